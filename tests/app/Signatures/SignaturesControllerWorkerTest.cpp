// Hand signatures and stamps over a real worker process on a real manual: a drawn signature and an
// APPROVED stamp placed with clicks, saved as a new file, and checked with pdftoppm and qpdf.

#include "app/Editing/EditingController.h"
#include "app/HandSignatures/HandSignature.h"
#include "app/HandSignatures/SignatureViewModel.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Reader/StampChoice.h"
#include "app/Reader/Stamps/SignatureDesk.h"
#include "app/Signatures/SignaturesController.h"
#include "app/Signing/CertificateSigningController.h"
#include "app/Tabs/TabsController.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/ReaderWorkerFixture.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerProcessTest.h"
#include "tests/support/WorkerTestFiles.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using lumivelle::ReaderPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using lumivelle::signing::SignatureViewModel;
using vellix::testing::AwaitInTest;
using vellix::testing::RunProgram;

namespace {

class SignaturesControllerWorkerTest : public vellix::testing::ReaderWorkerFixture
{
protected:
    // The first page of path rendered by pdftoppm at 72 dpi (one pixel a point).
    [[nodiscard]] QImage Render(const QString &path) const
    {
        const QString stem = m_dir.filePath(QStringLiteral("render"));
        const auto result = RunProgram(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"),
                QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), path,
                stem});
        EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
        return QImage(stem + QStringLiteral(".png"));
    }

    // How many pixels of the box (in pixels from the top left) are close to the colour.
    static int PixelsNear(const QImage &image, const QRect &box, QColor colour)
    {
        int count = 0;
        for (int y = std::max(0, box.top()); y <= std::min(image.height() - 1, box.bottom()); ++y) {
            for (int x = std::max(0, box.left()); x <= std::min(image.width() - 1, box.right()); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (std::abs(pixel.red() - colour.red()) < 40 && std::abs(pixel.green() - colour.green()) < 40
                    && std::abs(pixel.blue() - colour.blue()) < 40) {
                    ++count;
                }
            }
        }
        return count;
    }
};

TEST_F(SignaturesControllerWorkerTest, ADrawnSignatureAndAnApprovedStampAreSavedAsAnnotationsThatRender)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    PdfTabViewModel *tab = AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(manual, std::nullopt, true));
    ASSERT_NE(tab, nullptr);
    const double scale = tab->Zoom() * 96 / 72; // DIP per point
    // Every change shows the document in a new tab, so the first page is looked up anew for each click.
    const auto firstPage = [this] { return m_reader->SelectedDocument()->Pages().front(); };

    // The editor's user draws a zigzag and keeps it.
    m_reader->Signatures()->Signatures().SetPresenter([](SignatureViewModel *model) -> QCoro::Task<> {
        model->beginStroke({20, 120});
        for (const QPointF point : {QPointF(80, 40), QPointF(140, 120), QPointF(200, 40), QPointF(260, 120)}) {
            model->extendStroke(point);
        }
        model->endStroke();
        model->UseCommand()->Execute();
        co_return;
    });
    AwaitInTest(qobject_cast<quorin::ui::AsyncRelayCommand *>(m_reader->Signatures()->Command("createSignatureCommand"))
                    ->ExecuteAsync());
    ASSERT_TRUE(AwaitInTest(m_reader->CertificateSigning()->PlaceSignatureAsync(firstPage(), 100 * scale, 100 * scale)))
        << Errors().join(u'\n').toStdString();

    qobject_cast<quorin::ui::RelayCommand *>(m_reader->Signatures()->Command("useStampCommand"))
        ->Execute(QVariant::fromValue(lumivelle::reader::StampChoice::ReadyMade().front()));
    ASSERT_TRUE(AwaitInTest(m_reader->CertificateSigning()->PlaceSignatureAsync(firstPage(), 100 * scale, 300 * scale)))
        << Errors().join(u'\n').toStdString();

    const QString saved = m_dir.filePath(QStringLiteral("signed.pdf"));
    ASSERT_TRUE(AwaitInTest(m_reader->Editing()->SaveToAsync(m_reader->SelectedDocument(), saved)))
        << Errors().join(u'\n').toStdString();

    // qpdf lists both annotations of the first page, the ink and the stamp with its word.
    const auto json = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), saved});
    ASSERT_EQ(json.ExitCode, 0) << json.Output.left(400).toStdString();
    const nlohmann::json parsed = nlohmann::json::parse(json.Output.toStdString());
    std::vector<std::string> subtypes;
    std::vector<std::string> contents;
    const nlohmann::json &objects = parsed.at("qpdf").at(1);
    const auto object = [&objects](const std::string &reference) -> const nlohmann::json & {
        return objects.at("obj:" + reference).at("value");
    };
    const nlohmann::json &page = object(parsed.at("pages").at(0).at("object").get<std::string>());
    ASSERT_TRUE(page.contains("/Annots")) << json.Output.left(2000).toStdString();
    const nlohmann::json &annots
        = page.at("/Annots").is_string() ? object(page.at("/Annots").get<std::string>()) : page.at("/Annots");
    for (const auto &reference : annots) {
        const nlohmann::json &annotation = object(reference.get<std::string>());
        subtypes.push_back(annotation.at("/Subtype").get<std::string>());
        if (annotation.contains("/Contents")) {
            contents.push_back(annotation.at("/Contents").get<std::string>());
        }
    }
    EXPECT_NE(std::find(subtypes.begin(), subtypes.end(), "/Ink"), subtypes.end());
    EXPECT_NE(std::find(subtypes.begin(), subtypes.end(), "/Stamp"), subtypes.end());
    EXPECT_NE(std::find(contents.begin(), contents.end(), "u:APPROVED"), contents.end());

    // pdftoppm draws the blue ink below and right of the first click and the green stamp at the second.
    const QImage rendered = Render(saved);
    ASSERT_FALSE(rendered.isNull());
    EXPECT_GT(PixelsNear(rendered, QRect(100, 100, 170, 64), QColor(0x1E, 0x3A, 0x8A)), 40);
    EXPECT_GT(PixelsNear(rendered, QRect(95, 295, 150, 40), QColor(0x2E, 0x7D, 0x32)), 40);
}

} // namespace
