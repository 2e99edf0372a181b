#include "app/Marks/MarksController.h"

#include "app/Reader/DocumentContext.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using lumivelle::marks::MarksController;
using lumivelle::reader::DocumentContext;
using lumivelle::reader::MarkFrame;
using lumivelle::reader::MarkTool;
using lumivelle::reader::PdfPageViewModel;
using lumivelle::reader::SelectableItems;
using vellix::testing::AppTestContext;
using vellix::testing::AwaitInTest;
using vellix::testing::FakePdfWorkerClient;

namespace {

// A QCoro task starts at once and nothing here waits, so the returned task is already finished.
QCoro::Task<bool> Answer(bool value)
{
    co_return value;
}

// Another feature's selectable items as the marks see them: one item that is selected or not, and a record
// of what the marks asked of it.
struct OtherFeature {
    // Setting this tells the controller nothing: a test that needs the change announced must call
    // RaiseSelection() itself.
    bool Selected = false;
    MarkTool OwnTool = MarkTool::Link;
    QStringList Calls;

    // The callbacks capture this, so the object must stay at its address and live for as long as
    // they may be called. A Change is optional: nullopt means the request is not for this feature,
    // which differs from a task that answers false.
    [[nodiscard]] SelectableItems Items()
    {
        using Change = SelectableItems::Change;
        // The callbacks are matched by position, so their order must follow the members of
        // SelectableItems.
        return {
            [this] { return Selected; },
            [this] {
                Selected = false;
                Calls.append(QStringLiteral("drop"));
            },
            [this] { Calls.append(QStringLiteral("frame")); },
            [this](double, double) -> Change { return Selected ? Change(Answer(true)) : std::nullopt; },
            [this](MarkFrame) -> Change { return Selected ? Change(Answer(true)) : std::nullopt; },
            [this]() -> Change {
                // A refused delete returns before it is recorded, so the list counts accepted
                // deletes only.
                if (!Selected) {
                    return std::nullopt;
                }
                Calls.append(QStringLiteral("delete"));
                return Change(Answer(true));
            },
            [this](PdfPageViewModel *, MarkTool tool, std::vector<QPointF>) -> Change {
                return tool == OwnTool ? Change(Answer(true)) : std::nullopt;
            },
        };
    }
};

class MarksControllerTest : public ::testing::Test
{
protected:
    // The body runs once every member exists, so the items join the document after the controller
    // was built on it.
    MarksControllerTest() { m_document.AddSelectables(m_other.Items()); }

    [[nodiscard]] QObject *Command(const char *name) const { return m_marks.Command(name); }

    // Members are built in this order and destroyed in reverse: the document needs the context and
    // the client, and the controller needs the document.
    AppTestContext m_app;
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    DocumentContext m_document {*m_app.Context, m_client, QStringLiteral("MarksControllerTest")};
    OtherFeature m_other;
    MarksController m_marks {m_document, nullptr};
};

} // namespace

TEST_F(MarksControllerTest, TheToolTogglesAndAnnouncesItselfAfterTheSelectionWasClearedForIt)
{
    std::vector<QString> order;
    QObject::connect(&m_marks, &MarksController::ToolChanging, [&](MarkTool tool) {
        // The flag is read while the signal is being delivered, which shows whether the drop came
        // before or after it.
        order.push_back(QStringLiteral("changing %1 selected %2").arg(int(tool)).arg(m_other.Selected));
    });
    QObject::connect(&m_marks, &MarksController::ToolChanged,
        [&] { order.push_back(QStringLiteral("changed %1").arg(m_marks.ToolValue())); });
    // Without a selection to lose, "selected 0" below would prove nothing.
    m_other.Selected = true;

    auto *useTool = qobject_cast<quorin::ui::RelayCommand *>(Command("useToolCommand"));
    ASSERT_NE(useTool, nullptr);
    useTool->Execute(QStringLiteral("Rectangle"));
    EXPECT_EQ(m_marks.Tool(), MarkTool::Rectangle);
    // Rectangle has the value 7. Comparing the whole list also proves that each signal came
    // exactly once.
    EXPECT_EQ(order, (std::vector<QString> {QStringLiteral("changing 7 selected 0"), QStringLiteral("changed 7")}));
    EXPECT_TRUE(m_other.Calls.contains(QStringLiteral("drop"))) << "another feature's selection goes with it";

    useTool->Execute(QStringLiteral("Rectangle"));
    EXPECT_EQ(m_marks.Tool(), MarkTool::Select) << "the current tool's button toggles back to Select";
    // Toggling back to Select has added entries of its own.
    order.clear();
    m_marks.SetTool(MarkTool::Select);
    EXPECT_TRUE(order.empty()) << "the same tool again announces nothing";
}

TEST_F(MarksControllerTest, TheSelectedItemOfAnotherFeatureIsWhatDeleteAndTheGesturesReach)
{
    auto *remove = qobject_cast<quorin::ui::AsyncRelayCommand *>(Command("deleteMarkCommand"));
    ASSERT_NE(remove, nullptr);
    EXPECT_FALSE(m_marks.HasSelectedItem());
    EXPECT_FALSE(remove->CanExecute());
    EXPECT_FALSE(AwaitInTest(m_marks.DeleteMarkAsync())) << "nothing selected, nothing deleted";

    QSignalSpy selection(&m_marks, &MarksController::SelectedMarkChanged);
    m_other.Selected = true;
    m_marks.RaiseSelection();
    EXPECT_EQ(selection.count(), 1);
    EXPECT_TRUE(m_marks.HasSelectedItem());
    // A selected item may belong to any feature, a selected mark only to the marks themselves.
    EXPECT_FALSE(m_marks.HasSelectedMark());
    EXPECT_TRUE(remove->CanExecute());
    EXPECT_TRUE(AwaitInTest(m_marks.MoveSelectedMarkAsync(4, 2)));
    EXPECT_TRUE(AwaitInTest(m_marks.ResizeSelectedMarkAsync(MarkFrame {1, 1, 20, 20})));
    EXPECT_TRUE(AwaitInTest(m_marks.DeleteMarkAsync()));
    // One entry for two calls: the first DeleteMarkAsync() ran with nothing selected and left no
    // record.
    EXPECT_EQ(m_other.Calls.filter(QStringLiteral("delete")).size(), 1);

    m_other.Calls.clear();
    m_marks.RefreshMarkFrame();
    // The exact match also shows that refreshing the frame does not drop the selection.
    EXPECT_EQ(m_other.Calls, QStringList {QStringLiteral("frame")});
    m_marks.ClearMarkSelection();
    EXPECT_FALSE(m_marks.HasSelectedItem());
}

// A tool's own command chooses it as its ribbon toggle does: a second run goes back to selecting.
TEST_F(MarksControllerTest, EachToolCommandChoosesItsToolAndASecondRunGoesBackToSelect)
{
    const struct {
        const char *Name;
        MarkTool Tool;
    } cases[] = {
        {"textToolCommand", MarkTool::Text},
        {"noteToolCommand", MarkTool::Note},
        {"penToolCommand", MarkTool::Pen},
        {"rectangleToolCommand", MarkTool::Rectangle},
        {"ellipseToolCommand", MarkTool::Ellipse},
        {"lineToolCommand", MarkTool::Line},
        {"arrowToolCommand", MarkTool::Arrow},
        {"linkToolCommand", MarkTool::Link},
        {"textFieldToolCommand", MarkTool::FieldText},
        {"checkBoxToolCommand", MarkTool::FieldCheck},
        {"radioButtonToolCommand", MarkTool::FieldRadio},
        {"comboBoxToolCommand", MarkTool::FieldCombo},
        {"listBoxToolCommand", MarkTool::FieldList},
        {"signatureFieldToolCommand", MarkTool::FieldSignature},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Invoking by name needs no cast to a command class. On the same thread the call is
        // direct, so the tool can be read on the next line.
        QMetaObject::invokeMethod(Command(c.Name), "execute", Q_ARG(QVariant, QVariant()));
        EXPECT_EQ(m_marks.Tool(), c.Tool);
        // This run also puts Select back, so each row starts from the same state.
        QMetaObject::invokeMethod(Command(c.Name), "execute", Q_ARG(QVariant, QVariant()));
        EXPECT_EQ(m_marks.Tool(), MarkTool::Select);
    }
}

TEST_F(MarksControllerTest, OnlyBuiltToolsAreOfferedAndEveryMarkCommandIsDeclaredOnce)
{
    // Counts through the raw values, so every number from 0 up to Link has to be an offered tool.
    for (int tool = 0; tool <= static_cast<int>(MarkTool::Link); ++tool) {
        SCOPED_TRACE(tool);
        EXPECT_TRUE(m_marks.offersTool(tool));
    }
    for (const char *name : {"useToolCommand", "highlightCommand", "underlineCommand", "strikeOutCommand",
             "duplicateMarkCommand", "deleteMarkCommand", "toggleTextBorderCommand", "fitTextBoxCommand"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(Command(name), nullptr);
        // Looking the name up through value() has to give the same object, not a second command.
        EXPECT_EQ(m_marks.value(QString::fromLatin1(name)).value<QObject *>(), Command(name));
    }
    // Each tool the ribbon chooses through the tool command is also a command of its own.
    for (const char *name : {"selectToolCommand", "textToolCommand", "noteToolCommand", "penToolCommand",
             "rectangleToolCommand", "ellipseToolCommand", "lineToolCommand", "arrowToolCommand", "linkToolCommand",
             "textFieldToolCommand", "checkBoxToolCommand", "radioButtonToolCommand", "comboBoxToolCommand",
             "listBoxToolCommand", "signatureFieldToolCommand"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(Command(name), nullptr);
    }
    // The 8 names of the first list and the 15 of the second make 23. A new command has to be
    // added to a list and to this number.
    EXPECT_EQ(m_marks.Declarations().size(), 23U);
}
