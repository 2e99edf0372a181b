/*
 * Builds a whole running shell for a page test and takes it down again, with fakes in place of the
 * desktop's pickers and file associations. Open creates the context, hands it the fakes and builds
 * the shell on top, and Close undoes this in the opposite order. The fakes belong to the fixture
 * and go into each new context, so what a test sets on them lasts over a Restart, whereas the job
 * handler is replaced. Pages and rows belong to one run and must be fetched again after a Restart.
 */
#pragma once

#include "platform/core/integration/IFileAssociations.h"
#include "platform/jobs/JobQueue.h"
#include "platform/localization/Localizer.h"
#include "platform/storage/SettingsService.h"
#include "tests/platform/jobs/JobTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/shell/ShellDoubles.h"
#include "ui/Pages/AboutPageViewModel.h"
#include "ui/Pages/JobsPageViewModel.h"
#include "ui/Pages/SettingsPageViewModel.h"
#include "ui/shell/NotificationItem.h"

#include <gtest/gtest.h>

namespace vellix::testing {

// A desktop whose pickers answer what the test put in, and record what they were asked.
class PickerDialogService : public FakeDialogService
{
public:
    // Left as they are, these answer with no path or an empty list.
    std::optional<QString> SavePath;
    QStringList OpenPaths;
    std::optional<QString> Folder;
    QStringList SuggestedNames;

    // The body never suspends, so the answer is ready at once and a test need not run the event
    // loop for it. The other two pickers work the same way.
    QCoro::Task<QStringList> OpenFilesAsync(
        QString, bool, std::optional<std::vector<quorin::ui::services::FileFilter>>) override
    {
        QStringList paths = OpenPaths;
        co_return paths;
    }
    QCoro::Task<std::optional<QString>> OpenFolderAsync(QString) override
    {
        std::optional<QString> folder = Folder;
        co_return folder;
    }
    QCoro::Task<std::optional<QString>> SaveFileAsync(
        QString, QString suggestedName, std::optional<std::vector<quorin::ui::services::FileFilter>>) override
    {
        // Recorded before the answer, so the name is kept even when no path is given back.
        SuggestedNames.append(suggestedName);
        std::optional<QString> path = SavePath;
        co_return path;
    }
};

// File associations that answer as the test says, take the default when asked (unless told not to), and
// count what they were asked to do.
class FakeFileAssociations : public quorin::core::platform::IFileAssociations
{
public:
    bool Supported = true;
    // Mutable because MakeDefault is const in the interface and still has to change what IsDefault
    // says next.
    mutable bool Default = false;
    bool Takes = true;
    bool Opens = true;
    mutable int MadeDefault = 0;
    mutable int SettingsOpened = 0;

    bool IsSupported() const override { return Supported; }
    // Only .pdf can be the default, and without support the answer is false even when Default is
    // set.
    bool IsDefault(const QString &extension) const override { return Supported && Default && extension == ".pdf"; }
    bool MakeDefault(const QString &) const override
    {
        ++MadeDefault;
        // A refused request does not take away a default that was already there. The call is
        // counted either way.
        Default = Default || Takes;
        return Takes;
    }
    bool OpenDefaultAppSettings() const override
    {
        ++SettingsOpened;
        return Opens;
    }
};

// The shell with its real Jobs, Settings and About pages over a composition root on a private data root,
// whose queue runs the scripted job kind "test". Restart ends the run and starts a new one on the same
// root, as closing and starting the application would.
class PagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fixture.Root.isValid());
        quorin::localization::Localizer::Current().SetCulture(QStringLiteral("en"));
        // The module is filled before Open creates the context from the fixture. Restart keeps the
        // same order for its new handler.
        fixture.Module->MutableProduct().DefaultFileType = QStringLiteral(".pdf");
        fixture.Module->MutableProduct().AccentColor = QStringLiteral("#D63B3B");
        fixture.Module->Handlers = {handler};
        Open();
    }

    void TearDown() override { Close(); }

    void Open()
    {
        fixture.Create();
        // The fakes go in before the shell exists, so they are in place for whatever a page asks
        // while it is being built.
        fixture.Context->SetDialogs(desktop);
        fixture.Context->SetFileAssociations(associations);
        shell = std::make_unique<quorin::ui::shell::ShellViewModel>(*fixture.Context, FooterPages(), timer.Call());
    }

    void Close()
    {
        // TearDown runs even when SetUp stopped at its first check, and then there is no context
        // to close.
        if (!fixture.Context) {
            return;
        }
        // A job still held by the test could keep the shutdown below waiting, so the handlers are
        // let go first.
        handler->ReleaseAll();
        // The shell was built on a reference to the context, so it has to go before the context
        // does.
        shell.reset();
        AwaitInTest(fixture.Context->ShutdownJobsAsync());
        fixture.Context->Dispose();
        fixture.Context.reset();
        // Handles what the shutdown has posted, so that it does not turn up in the next run.
        QCoreApplication::processEvents();
    }

    // Close must come before the exchange, because it releases the jobs held by the old handler.
    // The data root stays, and with it the stored settings and jobs.
    void Restart(std::shared_ptr<ScriptedHandler> next = std::make_shared<ScriptedHandler>())
    {
        Close();
        handler = std::move(next);
        fixture.Module->Handlers = {handler};
        Open();
    }

    static quorin::ui::shell::FooterPageFactory FooterPages()
    {
        using namespace quorin::ui;
        return {
            .Jobs = [](hosting::QuorinContext &c) { return std::make_unique<pages::JobsPageViewModel>(c); },
            .Settings = [](hosting::QuorinContext &c) { return std::make_unique<pages::SettingsPageViewModel>(c); },
            .About = [](hosting::QuorinContext &c) { return std::make_unique<pages::AboutPageViewModel>(c); },
        };
    }

    // Needs an open shell. The reference ends with the present run, and the same goes for
    // Settings, About, Queue and Stored.
    [[nodiscard]] quorin::ui::pages::JobsPageViewModel &Jobs() const
    {
        return *qobject_cast<quorin::ui::pages::JobsPageViewModel *>(shell->JobsPage());
    }
    [[nodiscard]] quorin::ui::pages::SettingsPageViewModel &Settings() const
    {
        return *qobject_cast<quorin::ui::pages::SettingsPageViewModel *>(shell->SettingsPage());
    }
    [[nodiscard]] quorin::ui::pages::AboutPageViewModel &About() const
    {
        return *qobject_cast<quorin::ui::pages::AboutPageViewModel *>(shell->AboutPage());
    }
    [[nodiscard]] quorin::jobs::JobQueue &Queue() const { return *fixture.Context->Jobs(); }
    [[nodiscard]] quorin::storage::SettingsService &Stored() const { return fixture.Context->Settings(); }

    // The newest notification, or null.
    [[nodiscard]] quorin::ui::shell::NotificationItem *LastNotice() const
    {
        return shell->Notifications()->Count() > 0 ? shell->Notifications()->At(0) : nullptr;
    }

    // Lets posted reloads and queue updates arrive.
    static void Settle()
    {
        // Handling one event can post another, so a single turn may not be enough. This does not
        // wait for work on other threads: use ProcessUntil for that.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }

    std::shared_ptr<ScriptedHandler> handler = std::make_shared<ScriptedHandler>();
    ContextFixture fixture;
    std::shared_ptr<PickerDialogService> desktop = std::make_shared<PickerDialogService>();
    std::shared_ptr<FakeFileAssociations> associations = std::make_shared<FakeFileAssociations>();
    ManualTimer timer;
    // Declared last so that it is destroyed first, while the context and the timer it was given
    // still exist.
    std::unique_ptr<quorin::ui::shell::ShellViewModel> shell;
};

} // namespace vellix::testing
