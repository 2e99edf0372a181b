// The command palette as the reader's features declare it: every declared command that can run without
// a parameter is offered with its title and keys, and a palette entry does what the ribbon's button does.

#include "app/PdfCommands.h"

#include "app/Editing/EditingController.h"
#include "app/Marks/MarksController.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Tabs/TabsController.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/ReaderWorkerFixture.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerTestFiles.h"
#include "ui/commands/FeatureController.h"
#include "ui/shell/CommandPaletteViewModel.h"
#include "ui/shell/ObjectRefListModel.h"
#include "ui/shell/ShellCommand.h"
#include "ui/shell/ShellViewModel.h"

#include <QKeySequence>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <variant>

namespace {

using quorin::ui::commands::CommandDeclaration;
using quorin::ui::commands::FeatureController;
using quorin::ui::shell::ShellCommand;
using vellix::testing::AwaitInTest;
using vellix::testing::RunUntil;

// Commands that act on where a context menu was opened: the palette has no such point to give them.
const std::set<std::string> pointCommands {"addTextHereCommand", "addNoteHereCommand"};

bool TakesParameter(const CommandDeclaration &declaration)
{
    return std::holds_alternative<quorin::ui::commands::WithParameter>(declaration.Run)
        || std::holds_alternative<quorin::ui::commands::AsyncWithParameter>(declaration.Run);
}

ShellCommand *Entry(const quorin::ui::shell::ShellViewModel &shell, const char *id)
{
    for (ShellCommand *command : shell.Commands()) {
        if (command->Id() == QLatin1String(id)) {
            return command;
        }
    }
    return nullptr;
}

QString PortableText(const char *gesture)
{
    return QKeySequence(QString::fromLatin1(gesture)).toString(QKeySequence::PortableText);
}

// Every declared command of every reader feature is in the palette with its localised title and its keys,
// and the palette finds it by that title; only a command that needs a parameter the palette cannot give
// (a row of a list, a tab of a menu, a saved signature, the point of a context menu) stays out.
TEST(PdfCommandsTest, EveryCommandTheReaderCanRunIsInThePaletteWithItsKeys)
{
    vellix::testing::AppTestContext app;
    auto *palette = app.Shell->Palette();
    std::set<std::string> ids;
    for (const FeatureController *feature : app.PageOf<lumivelle::ReaderPageViewModel>()->Features()) {
        for (const CommandDeclaration &declaration : feature->Declarations()) {
            SCOPED_TRACE(declaration.Name);
            if (declaration.Id == nullptr) {
                EXPECT_TRUE(TakesParameter(declaration) || pointCommands.contains(declaration.Name))
                    << "runs without a parameter but is not offered";
                continue;
            }
            EXPECT_TRUE(ids.insert(declaration.Id).second) << "two commands share the id " << declaration.Id;
            ShellCommand *entry = Entry(*app.Shell, declaration.Id);
            ASSERT_NE(entry, nullptr);
            const QString title = entry->Title();
            EXPECT_FALSE(title.isEmpty());
            EXPECT_NE(title, QString::fromLatin1(declaration.TitleKey)) << "the title key has no text";
            EXPECT_EQ(entry->GestureText(), declaration.Gesture ? PortableText(declaration.Gesture) : QString());
            if (declaration.AlternateGesture != nullptr) {
                EXPECT_TRUE(entry->KeyBindings().contains(QKeySequence(QString::fromLatin1(declaration.AlternateGesture))));
            }
            palette->Open();
            palette->SetQuery(title);
            EXPECT_GE(palette->Results()->IndexOf(entry), 0) << title.toStdString();
            palette->Close();
        }
    }
}

// The page's own keys for undo, redo and Save As are the window's, from the declarations.
TEST(PdfCommandsTest, UndoRedoAndSaveAsHaveTheirKeys)
{
    vellix::testing::AppTestContext app;
    const struct {
        const char *Id;
        QList<QKeySequence> Keys;
    } cases[] = {
        {"pdf.undo", {QKeySequence(QStringLiteral("Ctrl+Z"))}},
        {"pdf.redo", {QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))}},
        {"pdf.saveAs", {QKeySequence(QStringLiteral("Ctrl+S"))}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Id);
        const ShellCommand *entry = Entry(*app.Shell, c.Id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->KeyBindings(), c.Keys);
    }
}

// The window binds every command's keys at once: two commands on one key would make it do nothing.
TEST(PdfCommandsTest, NoTwoCommandsOfTheWindowShareAKey)
{
    vellix::testing::AppTestContext app;
    std::map<QString, QString> owners;
    for (const ShellCommand *command : app.Shell->Commands()) {
        for (const QKeySequence &keys : command->KeyBindings()) {
            const QString text = keys.toString(QKeySequence::PortableText);
            const auto [at, added] = owners.emplace(text, command->Id());
            EXPECT_TRUE(added) << text.toStdString() << ": " << at->second.toStdString() << " and "
                               << command->Id().toStdString();
        }
    }
    EXPECT_EQ(owners.count(QStringLiteral("Ctrl+Z")), 1U);
}

class PdfCommandsWorkerTest : public vellix::testing::ReaderWorkerFixture
{
protected:
    // What a case can change: the page count, the first page's shown size, the tool and the history's position.
    [[nodiscard]] QString Effect() const
    {
        const auto *tab = m_reader->SelectedDocument();
        const auto size = tab->Pages().front()->Size();
        return QStringLiteral("%1 pages, first %2x%3, tool %4, %5 changes")
            .arg(tab->PageCount())
            .arg(qRound(size.Width))
            .arg(qRound(size.Height))
            .arg(static_cast<int>(m_reader->Marks()->Tool()))
            .arg(tab->History().Index());
    }

    // Runs command (a palette entry's forwarder or the button's command) and waits for its effect.
    [[nodiscard]] QString RunAndWait(const std::function<void()> &run) const
    {
        const QString before = Effect();
        run();
        EXPECT_TRUE(RunUntil([&] { return Effect() != before && !Busy(); })) << before.toStdString();
        return Effect();
    }

    [[nodiscard]] bool Busy() const
    {
        for (const FeatureController *feature : m_reader->Features()) {
            const auto declarations = feature->Declarations();
            for (std::size_t i = 0; i < declarations.size(); ++i) {
                if (feature->CommandAt(i)->property("isBusy").toBool()) {
                    return true;
                }
            }
        }
        return false;
    }

    // Puts the document and the tool back as they were before a case (changes: the history's position then).
    void Reset(int changes)
    {
        for (int index = m_reader->SelectedDocument()->History().Index(); index > changes; --index) {
            AwaitInTest(m_reader->Editing()->StepAsync(true));
            ASSERT_EQ(m_reader->SelectedDocument()->History().Index(), index - 1);
        }
        m_reader->Marks()->SetTool(lumivelle::reader::MarkTool::Select);
    }
};

// A palette entry does exactly what the ribbon's button for the same command does.
TEST_F(PdfCommandsWorkerTest, APaletteEntryDoesWhatItsButtonDoes)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    ASSERT_NE(AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(manual, std::nullopt, true)), nullptr);
    const auto entries = lumivelle::PdfCommands::Create(*m_app->Context, *m_reader);
    const struct {
        const char *Id;
        const char *Feature; // the button's command, as the ribbon names it
        const char *Command;
    } cases[] = {
        {"pdf.rotatePagesRight", "editing", "rotatePagesRightCommand"},
        {"pdf.deletePages", "editing", "deletePagesCommand"},
        {"pdf.highlight", "marks", "highlightCommand"},
        {"pdf.tool.pen", "marks", "penToolCommand"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Id);
        const int changes = m_reader->SelectedDocument()->History().Index();
        m_reader->Editing()->SetSelectedPages({0});
        const QString start = Effect();
        const auto entry = std::find_if(entries.begin(), entries.end(),
            [&c](const auto &candidate) { return candidate->Id() == QLatin1String(c.Id); });
        ASSERT_NE(entry, entries.end());
        const QString fromPalette = RunAndWait([&entry] { EXPECT_TRUE((*entry)->TryExecute()); });
        Reset(changes);
        ASSERT_EQ(Effect(), start);

        auto *feature = qobject_cast<FeatureController *>(m_reader->property(c.Feature).value<QObject *>());
        ASSERT_NE(feature, nullptr);
        QObject *button = feature->Command(c.Command);
        ASSERT_NE(button, nullptr);
        m_reader->Editing()->SetSelectedPages({0});
        const QString fromButton
            = RunAndWait([button] { QMetaObject::invokeMethod(button, "execute", Q_ARG(QVariant, QVariant())); });
        EXPECT_EQ(fromPalette, fromButton);
        EXPECT_NE(fromPalette, start);
        Reset(changes);
        EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
    }
}

} // namespace
