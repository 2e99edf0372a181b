// The create, export and report windows loaded offscreen over real models: their bindings, keys and
// pictures for a person in every theme (the 2x run repeats the screenshots).

#include "app/CreatePdf/CreateImageItem.h"
#include "app/CreatePdf/CreatePdfViewModel.h"
#include "app/ExportDialog/ExportChoice.h"
#include "app/ExportDialog/ExportViewModel.h"
#include "app/Inspection/InspectViewModel.h"
#include "app/Export/ToolDialogs.h"
#include "tests/app/kit/DialogViewFixture.h"
#include "tests/support/RunUntil.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using lumivelle::conversion::ExportViewModel;
using lumivelle::conversion::InspectViewModel;
using lumivelle::creation::CreatePdfViewModel;
namespace ToolDialogs = lumivelle::exporting::ToolDialogs;

namespace {

// The models are locals of each test and take hand-made data, so no document or worker is needed.
// m_view, inherited, loads the window; what the user does goes through it or straight into the
// model, and results are read from either side.
class CreateExportReportViewTest : public vellix::testing::DialogViewFixture
{
protected:
    void Load(const char *view, QObject *model) { LoadView(QUrl(QString::fromLatin1(view)), model); }

    // Writes a flat 240 by 160 picture into the test's folder; the suffix of the name picks the
    // file format. A failed save is recorded as a test failure, but the path is still returned.
    [[nodiscard]] QString Picture(const QString &name, QColor color) const
    {
        QImage image(240, 160, QImage::Format_RGB32);
        image.fill(color);
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    vellix::testing::ScriptedDialogService m_dialogs;
    // Deleted with its contents when the fixture goes, so the pictures last as long as the test
    // that loads them.
    QTemporaryDir m_dir;
};

TEST_F(CreateExportReportViewTest, ScreenshotsOfTheCreateWindowSwitchingKindsAndKeepingWhatWasEntered)
{
    CreatePdfViewModel model(m_dialogs);
    Load(ToolDialogs::CreatePdfView, &model);
    EXPECT_TRUE(Item(QStringLiteral("blankSection"))->isVisible());
    EXPECT_EQ(m_view.Read(QStringLiteral("heading"), "text").toString(), QStringLiteral("Blank pages"));
    Click(QStringLiteral("landscapeButton"));
    EXPECT_TRUE(model.Landscape());

    // Kind 0 is blank pages, 1 pictures and 2 text. A change in the model reaches the items
    // through bindings, so each one is followed by Settle before an item is read.
    model.SetKindIndex(1);
    m_view.Settle();
    EXPECT_FALSE(Item(QStringLiteral("blankSection"))->isVisible());
    EXPECT_TRUE(Item(QStringLiteral("imagesEmptyHint"))->isVisible());
    EXPECT_FALSE(m_view.Read(QStringLiteral("createButton"), "enabled").toBool());
    model.AddImages({Picture(QStringLiteral("Harbour at dawn, taken from the old lighthouse.png"), QColor(40, 90, 160)),
        Picture(QStringLiteral("b.png"), QColor(200, 120, 40)), Picture(QStringLiteral("c.png"), QColor(60, 140, 70))});
    // Thumbnails are filled in after AddImages has returned, so the event loop must run before the
    // screenshots. Without the third one there is no point in going on, hence ASSERT.
    ASSERT_TRUE(vellix::testing::RunUntil([&model] { return !model.Images().At(2)->Thumbnail().isNull(); }));
    m_view.Settle();
    EXPECT_FALSE(Item(QStringLiteral("imagesEmptyHint"))->isVisible());
    EXPECT_TRUE(m_view.Read(QStringLiteral("createButton"), "enabled").toBool());
    // Page choice 0 takes the margin box away; the screenshots are taken with choice 1 and the
    // first, long-named picture selected.
    model.SetImagePageIndex(0);
    m_view.Settle();
    EXPECT_FALSE(Item(QStringLiteral("imageMarginBox"))->isVisible());
    model.SetImagePageIndex(1);
    model.SetSelectedIndex(0);
    m_view.Settle();
    Screenshots(QStringLiteral("create-dialog-images"));

    model.SetKindIndex(2);
    // Set before the text, so the callout check below also shows that entering text leaves an
    // earlier problem standing.
    model.SetProblem(
        QStringLiteral("This file is larger than 20 MB. Open it in a text editor and paste the part you need."));
    model.SetText(QStringLiteral("# Weekly minutes\n\nEveryone agreed on the plan."));
    m_view.Settle();
    EXPECT_TRUE(Item(QStringLiteral("problemCallout"))->isVisible());
    Screenshots(QStringLiteral("create-dialog-text"));

    // Enter belongs to the text; Escape cancels.
    Item(QStringLiteral("bodyBox"))->forceActiveFocus();
    // The key goes to the window, which passes it to the item with focus, so the body box must
    // have focus first. An empty Result shows that Return did not create the document.
    QTest::keyClick(m_view.Window(), Qt::Key_Return);
    m_view.Settle();
    EXPECT_FALSE(model.Result().has_value());
    EXPECT_TRUE(model.Text().contains(QLatin1Char('\n')));
    QTest::keyClick(m_view.Window(), Qt::Key_Escape);
    m_view.Settle();
    EXPECT_FALSE(m_view.Window()->isVisible());
    EXPECT_FALSE(model.Result().has_value());
}

TEST_F(CreateExportReportViewTest, ScreenshotsOfTheExportWindowChoosingACardAndAPageRange)
{
    // Twelve pages with page 3 current, counted from 1, and the Word card chosen at the start.
    ExportViewModel model(12, 3, quorin::pdfengine::conversion::PdfExportFormat::WordText);
    Load(ToolDialogs::ExportView, &model);
    // Cards are numbered from 0 in the order of Choices, so card 3 is Excel. Choosing it must also
    // clear card 0, the initial one.
    Click(QStringLiteral("formatCard3"));
    EXPECT_EQ(model.Selected()->Extension(), QStringLiteral(".xlsx"));
    EXPECT_FALSE(model.Choices().At(0)->IsSelected());
    // Scope 2 is a typed range. The range is still empty, which counts as a problem: the message
    // shows, export is off, and the screenshots keep that state.
    model.SetScopeIndex(2);
    m_view.Settle();
    EXPECT_TRUE(Item(QStringLiteral("rangeBox"))->isVisible());
    EXPECT_TRUE(Item(QStringLiteral("problemText"))->isVisible());
    EXPECT_FALSE(m_view.Read(QStringLiteral("exportButton"), "enabled").toBool());
    Screenshots(QStringLiteral("export-dialog"));
    Item(QStringLiteral("rangeBox"))->forceActiveFocus();
    // Typed as keys rather than set on the model, so the way from the box back to the model is
    // tested too. The text "2-4" becomes the zero-based pages 1, 2, 3.
    for (const char key : {'2', '-', '4'}) {
        QTest::keyClick(m_view.Window(), key);
    }
    m_view.Settle();
    EXPECT_EQ(model.Pages(), (std::vector<int> {1, 2, 3}));
    Click(QStringLiteral("exportButton"));
    EXPECT_TRUE(model.Accepted());
    EXPECT_FALSE(m_view.Window()->isVisible());
}

TEST_F(CreateExportReportViewTest, ScreenshotsOfTheReportWithItsFactsChecksAndStructure)
{
    quorin::pdfengine::PdfInspection report;
    report.Pages = 48;
    report.ScannedPages = 48;
    report.Words = 15210;
    report.FileSize = 1468006;
    report.Version = QStringLiteral("1.7");
    // The counts in brackets add up to the 48 pages above.
    report.PageSizes = {QStringLiteral("612 × 792 pt (46)"), QStringLiteral("792 × 612 pt (2)")};
    report.Images = 3;
    report.Bookmarks = 12;
    report.JavaScripts = 2;
    report.Fonts = {{QStringLiteral("Helvetica"), false, 48},
        {QStringLiteral("ABCDEF+AnExtraordinarilyLongEmbeddedFontNameThatGoesOnAndOn-BoldItalic"), true, 1}};
    // One check that fails, one that passes and one that warns, so the pictures show each of these
    // states; the failed one has no detail text.
    report.Accessibility = {{QStringLiteral("tagged"), quorin::pdfengine::PdfCheckStatus::Fail, {}},
        {QStringLiteral("language"), quorin::pdfengine::PdfCheckStatus::Pass, QStringLiteral("en-US")},
        {QStringLiteral("fonts"), quorin::pdfengine::PdfCheckStatus::Warning, QStringLiteral("Helvetica")}};
    // Each call gives a new action that finishes at once, for the three callbacks this test
    // doesn't run.
    const auto nothing = [] { return []() -> QCoro::Task<> { co_return; }; };
    InspectViewModel model(
        QStringLiteral("Annual report <b>2026</b>.pdf"), report, nothing(), nothing(),
        []() -> QCoro::Task<std::optional<quorin::pdfengine::PdfStructureCheck>> {
            co_return quorin::pdfengine::PdfStructureCheck {
                quorin::pdfengine::PdfStructureStatus::Repairable, {QStringLiteral("xref entry 12 is not 20 bytes")}};
        },
        nothing());
    Load(ToolDialogs::InspectView, &model);
    // The name holds tags on purpose: the text property reads the same however it is drawn, so the
    // format is checked as well.
    EXPECT_EQ(
        m_view.Read(QStringLiteral("fileName"), "text").toString(), QStringLiteral("Annual report <b>2026</b>.pdf"));
    EXPECT_EQ(m_view.Read(QStringLiteral("fileName"), "textFormat").toInt(), 0); // plain text
    // Repair appears only once a check has found something repairable. The report names no
    // attachments but has 3 images, so just one of the two extract buttons is enabled.
    EXPECT_FALSE(Item(QStringLiteral("repairButton"))->isVisible());
    EXPECT_FALSE(m_view.Read(QStringLiteral("extractAttachmentsButton"), "enabled").toBool());
    EXPECT_TRUE(m_view.Read(QStringLiteral("extractImagesButton"), "enabled").toBool());
    Click(QStringLiteral("checkButton"));
    // The click only starts the check, a coroutine; HasStructure turns true when its answer has
    // arrived.
    ASSERT_TRUE(vellix::testing::RunUntil([&model] { return model.HasStructure(); }));
    m_view.Settle();
    EXPECT_TRUE(Item(QStringLiteral("repairButton"))->isVisible());
    EXPECT_TRUE(Item(QStringLiteral("structureCallout"))->isVisible());
    Screenshots(QStringLiteral("inspect-dialog"));
    QTest::keyClick(m_view.Window(), Qt::Key_Escape);
    m_view.Settle();
    EXPECT_FALSE(m_view.Window()->isVisible());
}

} // namespace
