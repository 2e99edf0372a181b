// Marks through a real worker process on a real manual: a highlight from the text selection, a rectangle
// and an arrow drawn on the page, saved as a new file that poppler renders and qpdf lists, then reopened
// as editable marks that can be selected, moved and the move undone.

#include "app/Editing/EditingController.h"
#include "app/Marks/MarksController.h"
#include "app/Navigation/NavigationController.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/MarkStyle.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Reader/Text/TextSelection.h"
#include "app/Search/SearchController.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/ReaderWorkerFixture.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerProcessTest.h"
#include "tests/support/WorkerTestFiles.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using lumivelle::ReaderPageViewModel;
using lumivelle::reader::MarkTool;
using lumivelle::reader::PdfPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfMarkKind;
using vellix::testing::AwaitInTest;
using vellix::testing::RunProgram;

namespace {

// The subtypes of the annotations on the first page, as qpdf reads the file.
QStringList AnnotationSubtypes(const QString &path)
{
    const auto json = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), path});
    EXPECT_EQ(json.ExitCode, 0) << json.Output.left(400).toStdString();
    const nlohmann::json parsed = nlohmann::json::parse(json.Output.toStdString(), nullptr, false);
    QStringList subtypes;
    if (parsed.is_discarded()) {
        return subtypes;
    }
    const nlohmann::json &objects = parsed.at("qpdf").at(1);
    const auto value = [&objects](const nlohmann::json &reference) -> const nlohmann::json & {
        return objects.at("obj:" + reference.get<std::string>()).at("value");
    };
    const nlohmann::json &page = value(parsed.at("pages").at(0).at("object"));
    if (!page.contains("/Annots")) {
        return subtypes;
    }
    // The page's /Annots is an array, or a reference to one.
    const nlohmann::json &annots = page.at("/Annots").is_string() ? value(page.at("/Annots")) : page.at("/Annots");
    for (const nlohmann::json &reference : annots) {
        const nlohmann::json &annotation = value(reference);
        if (annotation.contains("/Subtype") && annotation.contains("/LumivelleMark")) {
            subtypes.append(QString::fromStdString(annotation.at("/Subtype").get<std::string>()));
        }
    }
    subtypes.sort();
    return subtypes;
}

// Whether the first page rendered by pdftoppm at 72 dpi has a pixel of the mark colour within 3 pixels of
// the point (PDF points on a page whose box starts at the origin).
bool RenderedNear(const QString &path, const QString &folder, double x, double y, quint32 argb)
{
    const QString stem = folder + QStringLiteral("/page");
    const auto render = RunProgram(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), QStringLiteral("1"),
            QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), path, stem});
    EXPECT_EQ(render.ExitCode, 0) << render.Output.toStdString();
    const QImage image(stem + QStringLiteral(".png"));
    const QColor wanted = QColor::fromRgba(argb);
    const int px = qRound(x);
    const int py = qRound(image.height() - y);
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            const QColor seen = image.pixelColor(px + dx, py + dy);
            if (std::abs(seen.red() - wanted.red()) + std::abs(seen.green() - wanted.green())
                    + std::abs(seen.blue() - wanted.blue())
                < 60) {
                return true;
            }
        }
    }
    return false;
}

class MarksControllerWorkerTest : public vellix::testing::ReaderWorkerFixture
{
protected:
    [[nodiscard]] PdfPageViewModel *FirstPage() const { return m_reader->SelectedDocument()->Pages().front(); }

    [[nodiscard]] std::vector<PdfMark> Marks() const
    {
        return AwaitInTest(m_reader->Marks()->MarksOfAsync(FirstPage()));
    }

    [[nodiscard]] std::optional<PdfMark> MarkOf(PdfMarkKind kind) const
    {
        for (const PdfMark &mark : Marks()) {
            if (mark.Kind == kind) {
                return mark;
            }
        }
        return std::nullopt;
    }

    [[nodiscard]] QStringList Notices() const
    {
        QStringList messages;
        for (const auto *item : m_app->Shell->Notifications()->Items()) {
            messages.append(item->Title() + QStringLiteral(" | ") + item->Message());
        }
        return messages;
    }
};

TEST_F(MarksControllerWorkerTest, HighlightRectangleAndArrowAreSavedRenderedListedAndComeBackEditable)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    ASSERT_NE(AwaitInTest(m_reader->OpenPathAsync(manual, std::nullopt, true)), nullptr);

    // The first page's text, highlighted through the command, which finds text selected.
    AwaitInTest(m_reader->Search()->SelectPageAsync());
    ASSERT_FALSE(m_reader->SelectedDocument()->SelectedText().isEmpty());
    ASSERT_TRUE(AwaitInTest(m_reader->Marks()->MarkSelectedTextAsync(MarkTool::Highlight)))
        << Notices().join(u'\n').toStdString();
    ASSERT_TRUE(m_reader->Marks()->HasSelectedMark());
    EXPECT_EQ(m_reader->Marks()->SelectedMark()->Kind, PdfMarkKind::Highlight);
    EXPECT_TRUE(m_reader->SelectedDocument()->SelectedText().isEmpty()) << "the marked selection is cleared";
    EXPECT_TRUE(FirstPage()->HasFrame());

    const double k = m_reader->SelectedDocument()->Zoom() * 96 / 72;
    ASSERT_TRUE(AwaitInTest(m_reader->Marks()->AddDrawnMarkAsync(
        FirstPage(), MarkTool::Rectangle, {QPointF(100 * k, 80 * k), QPointF(300 * k, 200 * k)})));
    ASSERT_TRUE(m_reader->Marks()->HasSelectedMark());
    EXPECT_EQ(m_reader->Marks()->SelectedMark()->Kind, PdfMarkKind::Rectangle);
    EXPECT_TRUE(FirstPage()->Frame()->Resizable);
    ASSERT_TRUE(AwaitInTest(m_reader->Marks()->AddDrawnMarkAsync(FirstPage(), MarkTool::Arrow,
        {QPointF(100 * k, 500 * k), QPointF(140 * k, 520 * k), QPointF(300 * k, 600 * k)})));
    EXPECT_EQ(m_reader->Marks()->SelectedMark()->Kind, PdfMarkKind::Arrow);
    EXPECT_EQ(m_reader->Marks()->SelectedMark()->Strokes.front().size(), 4U)
        << "an arrow runs from the first to the last point";
    EXPECT_EQ(m_reader->SelectedDocument()->History().Count(), 4);

    const QString saved = m_dir.filePath(QStringLiteral("manual-marked.pdf"));
    m_dialogs->SaveFileAnswers.push_back(saved);
    ASSERT_TRUE(AwaitInTest(m_reader->Editing()->SaveAsAsync(m_reader->SelectedDocument())));
    EXPECT_EQ(RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved}).ExitCode, 0);
    EXPECT_EQ(AnnotationSubtypes(saved),
        (QStringList {QStringLiteral("/Highlight"), QStringLiteral("/Ink"), QStringLiteral("/Square")}));

    // The rectangle's left edge is drawn in the mark colour.
    const std::optional<PdfMark> rectangle = MarkOf(PdfMarkKind::Rectangle);
    ASSERT_TRUE(rectangle.has_value());
    EXPECT_TRUE(RenderedNear(saved, m_dir.path(), rectangle->Left + 1, (rectangle->Top + rectangle->Bottom) / 2,
        lumivelle::reader::MarkStyle::Colors.front()));

    // Reopened (the saved file is what the tab shows now), the marks are ours again: select, move, undo.
    ASSERT_EQ(m_reader->SelectedDocument()->Path(), saved);
    ASSERT_EQ(Marks().size(), 3U);
    for (const PdfMark &mark : Marks()) {
        EXPECT_FALSE(mark.Foreign) << quorin::pdfengine::ToString(mark.Kind).toStdString();
    }
    const lumivelle::reader::MarkFrame probe = FirstPage()->Owner().FrameOf(*FirstPage(), *rectangle);
    ASSERT_TRUE(
        AwaitInTest(m_reader->Marks()->SelectMarkAtAsync(FirstPage(), probe.Left + 2, probe.Top + probe.Height / 2)));
    ASSERT_EQ(m_reader->Marks()->SelectedMark()->Id, rectangle->Id);
    ASSERT_TRUE(AwaitInTest(m_reader->Marks()->MoveSelectedMarkAsync(40 * k, 20 * k)));
    ASSERT_TRUE(m_reader->Marks()->HasSelectedMark());
    EXPECT_EQ(m_reader->Marks()->SelectedMark()->Id, rectangle->Id) << "the moved mark is selected again";
    EXPECT_NEAR(m_reader->Marks()->SelectedMark()->Left, rectangle->Left + 40, 0.5);
    EXPECT_NEAR(m_reader->Marks()->SelectedMark()->Top, rectangle->Top - 20, 0.5);

    AwaitInTest(m_reader->Editing()->StepAsync(true));
    EXPECT_NEAR(MarkOf(PdfMarkKind::Rectangle)->Left, rectangle->Left, 0.01);
    EXPECT_TRUE(Notices().filter(QStringLiteral("Could not")).isEmpty()) << Notices().join(u'\n').toStdString();
}

TEST_F(MarksControllerWorkerTest, ToolsToggleAndSmallTurnedOrBusyDrawingsChangeNothingButSayWhy)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    ASSERT_NE(AwaitInTest(m_reader->OpenPathAsync(manual, std::nullopt, true)), nullptr);
    quorin::ui::RelayCommand *useTool
        = qobject_cast<quorin::ui::RelayCommand *>(m_reader->Marks()->Command("useToolCommand"));
    ASSERT_NE(useTool, nullptr);
    useTool->Execute(QStringLiteral("Rectangle"));
    EXPECT_EQ(m_reader->Marks()->Tool(), MarkTool::Rectangle);
    useTool->Execute(7);
    EXPECT_EQ(m_reader->Marks()->Tool(), MarkTool::Select) << "the current tool's button toggles back to Select";
    useTool->Execute(QStringLiteral("rectangle"));
    EXPECT_EQ(m_reader->Marks()->Tool(), MarkTool::Select) << "names match case-sensitively";

    const double k = m_reader->SelectedDocument()->Zoom() * 96 / 72;
    // A 2-point-wide rectangle and a line 2 points long make nothing.
    EXPECT_FALSE(AwaitInTest(m_reader->Marks()->AddDrawnMarkAsync(
        FirstPage(), MarkTool::Rectangle, {QPointF(100, 100), QPointF(100 + 2 * k, 300)})));
    EXPECT_FALSE(AwaitInTest(m_reader->Marks()->AddDrawnMarkAsync(
        FirstPage(), MarkTool::Line, {QPointF(100, 100), QPointF(100 + k, 100 + k)})));
    EXPECT_EQ(m_reader->SelectedDocument()->History().Count(), 1);

    // A click with the pen is a stroke of two points half a point apart.
    ASSERT_TRUE(AwaitInTest(m_reader->Marks()->AddDrawnMarkAsync(FirstPage(), MarkTool::Pen, {QPointF(200, 200)})));
    const PdfMark ink = *m_reader->Marks()->SelectedMark();
    ASSERT_EQ(ink.Strokes.size(), 1U);
    ASSERT_EQ(ink.Strokes.front().size(), 4U);
    EXPECT_NEAR(ink.Strokes.front()[2] - ink.Strokes.front()[0], 0.5, 1e-6);

    // Selecting takes the mark's style without saving; a new colour restyles it as one more change.
    m_reader->Marks()->MarkStyle()->SetColorIndex(2);
    ASSERT_TRUE(vellix::testing::RunUntil([this] { return m_reader->SelectedDocument()->History().Count() == 3; }));
    ASSERT_TRUE(vellix::testing::RunUntil([this] { return m_reader->Marks()->HasSelectedMark(); }));
    EXPECT_EQ(m_reader->Marks()->SelectedMark()->Color, lumivelle::reader::MarkStyle::Colors.at(2));

    // Another tool clears the selection and its frame.
    m_reader->Marks()->UseTool(MarkTool::Pen);
    EXPECT_FALSE(m_reader->Marks()->HasSelectedMark());
    EXPECT_FALSE(FirstPage()->HasFrame());

    // While another change runs, a drawing is refused and the user is told.
    auto rotating = m_reader->Editing()->RotatePagesAsync(1);
    ASSERT_TRUE(m_reader->IsBusy());
    EXPECT_FALSE(AwaitInTest(
        m_reader->Marks()->AddDrawnMarkAsync(FirstPage(), MarkTool::Rectangle, {QPointF(10, 10), QPointF(200, 200)})));
    EXPECT_EQ(Notices().filter(QStringLiteral("Another change of the document is still running")).size(), 1)
        << Notices().join(u'\n').toStdString();
    ASSERT_TRUE(AwaitInTest(std::move(rotating)));

    // On a turned view nothing is placed, and the user learns why.
    m_reader->Navigation()->Rotate(1);
    EXPECT_FALSE(AwaitInTest(
        m_reader->Marks()->AddDrawnMarkAsync(FirstPage(), MarkTool::Rectangle, {QPointF(10, 10), QPointF(200, 200)})));
    EXPECT_EQ(Notices().filter(QStringLiteral("Turn the view back first")).size(), 1);
    EXPECT_EQ(m_reader->SelectedDocument()->History().Count(), 4);
}

TEST_F(MarksControllerWorkerTest, TheSelectedMarkIsResizedDuplicatedBorderedFittedAndDeletedOneChangeAtATime)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    ASSERT_NE(AwaitInTest(m_reader->OpenPathAsync(manual, std::nullopt, true)), nullptr);
    m_reader->SelectedDocument()->SetZoom(1.5);
    const double k = 1.5 * 96 / 72;

    // A rectangle 15 points high whose lower edge is 20 points above the page bottom: no room below, so
    // its duplicate stands 10 points to its right.
    PdfMark low;
    low.Kind = PdfMarkKind::Rectangle;
    low.Left = 100;
    low.Right = 160;
    low.Bottom = 20;
    low.Top = 35;
    ASSERT_TRUE(AwaitInTest(m_reader->Marks()->AddMarkAsync(low)));
    const PdfMark original = *m_reader->Marks()->SelectedMark();
    EXPECT_EQ(original.Id.size(), 32);
    EXPECT_FALSE(original.Author.isEmpty());
    ASSERT_TRUE(AwaitInTest(m_reader->Marks()->DuplicateMarkAsync()));
    EXPECT_NE(m_reader->Marks()->SelectedMark()->Id, original.Id);
    EXPECT_NEAR(m_reader->Marks()->SelectedMark()->Left, original.Right + 10, 0.5);
    EXPECT_NEAR(m_reader->Marks()->SelectedMark()->Bottom, original.Bottom, 0.5);

    // A frame 2 DIP wide is refused; a real one gives the same mark, by id, a new rectangle.
    const lumivelle::reader::MarkFrame frame = *FirstPage()->Frame();
    EXPECT_FALSE(AwaitInTest(m_reader->Marks()->ResizeSelectedMarkAsync({frame.Left, frame.Top, 2, 40, true})));
    const QString duplicate = m_reader->Marks()->SelectedMark()->Id;
    ASSERT_TRUE(AwaitInTest(
        m_reader->Marks()->ResizeSelectedMarkAsync({frame.Left, frame.Top - 60, 300, 60 + frame.Height, true})));
    EXPECT_EQ(m_reader->Marks()->SelectedMark()->Id, duplicate);
    EXPECT_NEAR(m_reader->Marks()->SelectedMark()->Right - m_reader->Marks()->SelectedMark()->Left, 300 / k, 0.5);

    // A text box resized at zoom 1.5 to 300 x 60 DIP wraps at 150 points and is at least 30 high.
    PdfMark box;
    box.Kind = PdfMarkKind::TextBox;
    box.Text = QStringLiteral("Καλημέρα, a note on this page");
    box.Left = box.Right = 72;
    box.Top = box.Bottom = 700;
    ASSERT_TRUE(AwaitInTest(m_reader->Marks()->AddMarkAsync(box)));
    EXPECT_TRUE(m_reader->Marks()->IsTextBoxSelected());
    EXPECT_TRUE(m_reader->Marks()->CanEditSelectedMark());
    const lumivelle::reader::MarkFrame boxFrame = *FirstPage()->Frame();
    ASSERT_TRUE(AwaitInTest(m_reader->Marks()->ResizeSelectedMarkAsync({boxFrame.Left, boxFrame.Top, 300, 60, true})));
    EXPECT_NEAR(m_reader->Marks()->SelectedMark()->WrapWidth, 150, 0.01);
    EXPECT_NEAR(m_reader->Marks()->SelectedMark()->MinHeight, 30, 0.01);
    EXPECT_TRUE(m_reader->Marks()->IsSizedTextBoxSelected());
    ASSERT_TRUE(AwaitInTest(m_reader->Marks()->FitTextBoxAsync()));
    EXPECT_FALSE(m_reader->Marks()->IsSizedTextBoxSelected());

    // The border switches on and back off, one change each.
    const int before = m_reader->SelectedDocument()->History().Count();
    ASSERT_TRUE(AwaitInTest(m_reader->Marks()->ToggleTextBorderAsync()));
    EXPECT_EQ(m_reader->Marks()->SelectedMark()->Border, 0xFF6B7280U);
    ASSERT_TRUE(AwaitInTest(m_reader->Marks()->ToggleTextBorderAsync()));
    EXPECT_EQ(m_reader->Marks()->SelectedMark()->Border, 0U);
    EXPECT_EQ(m_reader->SelectedDocument()->History().Count(), before + 2);

    // A new colour leaves a text box as it is.
    m_reader->Marks()->MarkStyle()->SetColorIndex(4);
    EXPECT_FALSE(m_reader->IsBusy());
    EXPECT_EQ(m_reader->SelectedDocument()->History().Count(), before + 2);

    ASSERT_TRUE(
        qobject_cast<quorin::ui::AsyncRelayCommand *>(m_reader->Marks()->Command("deleteMarkCommand"))->CanExecute());
    ASSERT_TRUE(AwaitInTest(m_reader->Marks()->DeleteMarkAsync()));
    EXPECT_FALSE(m_reader->Marks()->HasSelectedMark());
    EXPECT_FALSE(MarkOf(PdfMarkKind::TextBox).has_value());
    EXPECT_EQ(Marks().size(), 2U);
    EXPECT_FALSE(
        qobject_cast<quorin::ui::AsyncRelayCommand *>(m_reader->Marks()->Command("deleteMarkCommand"))->CanExecute());
}

} // namespace
