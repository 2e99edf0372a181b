// A hand signature made on the reader page with real pointer events: the editor drawn on, the signature
// saved and listed in the Fill & Sign menu, reused from there and put on the page with a click.

#include "app/HandSignatures/HandSignature.h"
#include "app/HandSignatures/SignatureViewModel.h"
#include "app/Marks/MarksController.h"
#include "app/Panels/PanelsController.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/Stamps/SignatureDesk.h"
#include "app/Signatures/SignaturesController.h"
#include "tests/app/Reader/View/ReaderViewFixture.h"
#include "tests/support/RunUntil.h"
#include "tests/support/WorkerTestFiles.h"

#include <QDir>
#include <QFile>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using lumivelle::reader::MarkTool;
using lumivelle::signing::HandSignature;
using lumivelle::signing::SignatureViewModel;
using quorin::pdfengine::PdfMarkKind;
using namespace vellix::testing;

namespace {

class ReaderSignaturesViewTest : public ReaderViewFixture
{
protected:
    ReaderSignaturesViewTest()
        : ReaderViewFixture(quorin::pdfengine::worker::PdfWorkerStarters::Process(WorkerProgram()))
    { }

    void SetUp() override
    {
        ReaderViewFixture::SetUp();
        Open({QStringLiteral("signed.pdf")});
        Load();
        // The editor opens in a window of its own, where the user draws two strokes and uses them.
        m_reader->Signatures()->Signatures().SetPresenter([this](SignatureViewModel *model) -> QCoro::Task<> {
            m_editor.Load(QUrl(QStringLiteral("qrc:/Lumivelle/HandSignatures/SignatureDialog.qml")),
                {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(model)}});
            Draw({{40, 120}, {90, 50}, {130, 115}, {180, 45}, {240, 110}, {320, 70}});
            Draw({{60, 140}, {300, 132}});
            auto *use = qobject_cast<QQuickItem *>(m_editor.Find(QStringLiteral("useButton")));
            QTest::mouseClick(
                m_editor.Window(), Qt::LeftButton, {}, use->mapToScene(use->boundingRect().center()).toPoint());
            m_editor.Settle();
            // As the dialog service does, the window goes before the editor's model does.
            m_editor.Unload();
            co_return;
        });
        m_reader->Panels()->SetRibbonTab(2);
        Settle();
    }

    void Draw(std::initializer_list<QPointF> points)
    {
        auto *pad = qobject_cast<QQuickItem *>(m_editor.Find(QStringLiteral("Pad")));
        ASSERT_NE(pad, nullptr);
        auto point = points.begin();
        QTest::mousePress(m_editor.Window(), Qt::LeftButton, {}, pad->mapToScene(*point).toPoint());
        for (++point; point != points.end(); ++point) {
            QTest::mouseMove(m_editor.Window(), pad->mapToScene(*point).toPoint());
        }
        QTest::mouseRelease(m_editor.Window(), Qt::LeftButton, {}, pad->mapToScene(*(points.end() - 1)).toPoint());
        m_editor.Settle();
    }

    void Click(const QString &name)
    {
        QQuickItem *item = Item(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        Press(item, Qt::LeftButton);
        Settle();
    }

    // An item of an open menu: menus show in the window's overlay, outside the page's own items.
    [[nodiscard]] QQuickItem *InMenu(const QString &name) const
    {
        return qobject_cast<QQuickItem *>(m_view.Find(name, m_view.Window()->contentItem()));
    }

    [[nodiscard]] QString SignaturesFile() const
    {
        return QDir(m_app.Context->Paths().Data()).filePath(QStringLiteral("pdf/signatures.json"));
    }

    QmlHarness m_editor;
};

TEST_F(ReaderSignaturesViewTest, ADrawnSignatureIsSavedListedReusedAndPlacedWithAClick)
{
    Click(QStringLiteral("SignButton"));
    ASSERT_TRUE(m_view.Read(QStringLiteral("SignButton.flyout"), "opened").toBool());
    EXPECT_EQ(InMenu(QStringLiteral("signature.0")), nullptr);

    Click(QStringLiteral("createSignature"));

    ASSERT_TRUE(RunUntil([this] { return QFile::exists(SignaturesFile()); }));
    EXPECT_EQ(m_reader->Marks()->Tool(), MarkTool::Signature);
    EXPECT_FALSE(m_view.Read(QStringLiteral("SignButton.flyout"), "opened").toBool()); // gave way to the page
    ASSERT_EQ(m_reader->Signatures()->SavedSignaturesList().size(), 1);
    const HandSignature saved = m_reader->Signatures()->SavedSignaturesList().front().value<HandSignature>();
    ASSERT_EQ(saved.Strokes.size(), 2u);
    EXPECT_EQ(saved.Strokes[0].size(), 12u);

    // The next time the menu lists it; its button makes it pending again.
    m_reader->Marks()->SetTool(MarkTool::Select);
    Settle();
    Click(QStringLiteral("SignButton"));
    ASSERT_TRUE(m_view.Read(QStringLiteral("SignButton.flyout"), "opened").toBool());
    QQuickItem *first = InMenu(QStringLiteral("signature.0"));
    ASSERT_NE(first, nullptr);
    Press(first, Qt::LeftButton);
    Settle();
    EXPECT_EQ(m_reader->Marks()->Tool(), MarkTool::Signature);
    ASSERT_TRUE(m_reader->Signatures()->Signatures().PendingSignature().has_value());
    EXPECT_EQ(m_reader->Signatures()->Signatures().PendingSignature()->Id, saved.Id);

    // A click on the page puts it there and selects it.
    QQuickItem *sheet = Item(QStringLiteral("sheet0"));
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(m_view.Window(), Qt::LeftButton, {}, sheet->mapToScene(QPointF(90, 120)).toPoint());
    ASSERT_TRUE(RunUntil([this] { return !m_reader->IsBusy() && m_reader->Marks()->HasSelectedMark(); }));
    EXPECT_EQ(m_reader->Marks()->SelectedMark()->Kind, PdfMarkKind::Ink);
    EXPECT_EQ(m_reader->Marks()->SelectedMark()->Color, HandSignature::BlueInk);
    EXPECT_EQ(m_reader->Marks()->Tool(), MarkTool::Select);
    EXPECT_FALSE(m_reader->Signatures()->Signatures().PendingSignature().has_value());
}

} // namespace
