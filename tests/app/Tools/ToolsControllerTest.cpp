/*
 * Checks when the document tools may run and how they end when their reader disappears. Both tests
 * work on a reader whose worker is scripted, so no engine process is involved. The first follows
 * the commands as a tab is opened and deselected; the second puts its own presenter in place of
 * the dialog window and deletes the reader from inside it. Prompts and notices are counted before
 * and after, to prove that the ended tool stayed silent.
 */
#include "app/Tools/ToolsController.h"

#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "platform/core/Errors.h"
#include "tests/app/Reader/FakeReaderFixture.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QPointer>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using lumivelle::ReaderPageViewModel;
using lumivelle::tools::ToolsController;
using namespace vellix::testing;

namespace {

// The document tools of a reader over the scripted worker.
class ToolsControllerTest : public FakeReaderFixture
{
protected:
    // Null when the name is unknown or the command is of another type, so the first test asserts
    // the pointer before it asks anything of it.
    [[nodiscard]] quorin::ui::AsyncRelayCommand *Command(const char *name) const
    {
        return qobject_cast<quorin::ui::AsyncRelayCommand *>(m_reader.Tools()->Command(name));
    }

    [[nodiscard]] qsizetype Notices() const { return m_app.Shell->Notifications()->Items().size(); }
};

// The commands that need an open document. One that is not listed here is not covered by the test
// below.
constexpr const char *toolCommands[] = {"protectDocumentCommand", "removeProtectionCommand", "removeHiddenInfoCommand",
    "compressCommand", "exportImagesCommand"};

TEST_F(ToolsControllerTest, EveryToolWaitsForASelectedTab)
{
    for (const char *name : toolCommands) {
        SCOPED_TRACE(name);
        ASSERT_NE(Command(name), nullptr);
        EXPECT_FALSE(Command(name)->CanExecute());
    }
    Open(QStringLiteral("doc.pdf"), FakeDocument::WithPages(2));
    for (const char *name : toolCommands) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Command(name)->CanExecute());
    }
    // Only the selection is cleared and the tab is not closed, so the commands have to follow the
    // selection itself.
    m_reader.SetSelectedDocument(nullptr);
    for (const char *name : toolCommands) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Command(name)->CanExecute());
    }
}

// A reader that goes while its tool dialog is open ends the tool there: nothing more is asked, said or
// written, and the dialog's model goes with it.
TEST_F(ToolsControllerTest, AToolWhoseReaderGoesDuringItsDialogEndsQuietly)
{
    struct Case {
        const char *Name;
        std::function<QCoro::Task<>(ToolsController &tools)> Run;
    };
    const Case cases[] = {
        {"Protect", [](ToolsController &tools) { return tools.ProtectDocumentAsync(); }},
        {"Compress", [](ToolsController &tools) { return tools.CompressAsync(); }},
        {"ExportImages", [](ToolsController &tools) { return tools.ExportImagesAsync(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Made with new and held by a bare pointer, because the presenter below deletes it in the
        // middle of the tool's run.
        auto *reader = new ReaderPageViewModel(*m_app.Context, m_client, true);
        const QString path = m_app.PlainFile(QStringLiteral("%1.pdf").arg(QString::fromLatin1(c.Name)));
        m_client->AddDocument(path, FakeDocument::WithPages(2));
        ASSERT_NE(AwaitInTest(reader->TabsFeature()->OpenPathAsync(path, std::nullopt, true)), nullptr);
        // Turns null by itself when the dialog's model is destroyed, which is how the end of the
        // model is seen below.
        QPointer<QObject> shown;
        reader->Tools()->SetToolDialogPresenter([&shown, reader](QObject *model) -> QCoro::Task<> {
            shown = model;
            // As a real window does, the dialog shows from the event loop; the reader goes while it shows.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            // Has to stay the last step. The reader's tools were given this presenter, so what it
            // captured may go with them.
            delete reader;
        });
        // Counted after the document has been opened, so that only what the tool itself asks or
        // says makes a difference.
        const std::size_t asked = m_dialogs->Asked.size();
        const qsizetype notices = Notices();

        // The cancellation reaches the caller as an exception. The reader is gone after this line
        // and must not be touched.
        EXPECT_THROW(AwaitInTest(c.Run(*reader->Tools())), quorin::core::OperationCanceledException);
        EXPECT_TRUE(shown.isNull());
        EXPECT_EQ(m_dialogs->Asked.size(), asked);
        EXPECT_EQ(Notices(), notices);
    }
}

} // namespace
