#include "app/Reader/ReaderPageViewModel.h"

#include "app/StartupArguments.h"
#include "app/Welcome/RecentFileItem.h"
#include "app/Welcome/WelcomePageViewModel.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/AppFixturePdfs.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"

#include <gtest/gtest.h>

using lumivelle::ReaderPageViewModel;
using lumivelle::WelcomePageViewModel;
using vellix::testing::AppTestContext;
using vellix::testing::AwaitInTest;
using vellix::testing::DialogKind;
using vellix::testing::FakeDocument;
using vellix::testing::FakePdfWorkerClient;
using vellix::testing::ScriptedDialogService;

namespace {

// A reader over the scripted worker, with the welcome page that hands it its files.
class ReaderPageViewModelTest : public ::testing::Test
{
protected:
    ReaderPageViewModelTest() { m_app.Context->SetDialogs(m_dialogs); }

    QString Script(const QString &name)
    {
        const QString path = m_app.PlainFile(name);
        m_client->AddDocument(path, FakeDocument::WithPages(2));
        return path;
    }

    [[nodiscard]] QStringList Opened() const
    {
        QStringList paths;
        for (const auto &call : m_client->Opens()) {
            paths.append(call.Path);
        }
        return paths;
    }

    AppTestContext m_app;
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    std::shared_ptr<ScriptedDialogService> m_dialogs = std::make_shared<ScriptedDialogService>();
    ReaderPageViewModel m_reader {*m_app.Context, m_client, false};
    WelcomePageViewModel m_welcome {*m_app.Context, m_reader};
};

TEST_F(ReaderPageViewModelTest, TheOpenTaskAsksForPdfFilesAndOpensTheChosenOnes)
{
    const QString first = Script(QStringLiteral("first.pdf"));
    const QString second = Script(QStringLiteral("second.pdf"));
    m_dialogs->OpenFilesAnswers.push_back({first, second});

    AwaitInTest(m_welcome.OpenCommand()->ExecuteAsync());

    ASSERT_EQ(m_dialogs->AskedKinds(), std::vector<DialogKind> {DialogKind::OpenFiles});
    const auto &asked = m_dialogs->Asked.front();
    EXPECT_EQ(asked.Title, QStringLiteral("Open PDF files"));
    EXPECT_TRUE(asked.AllowMultiple);
    ASSERT_TRUE(asked.Filters);
    EXPECT_EQ(asked.Filters->front().Patterns, QStringList {QStringLiteral("*.pdf")});
    EXPECT_EQ(Opened(), (QStringList {first, second}));
    EXPECT_EQ(m_welcome.RecentFiles()->Count(), 2);
}

TEST_F(ReaderPageViewModelTest, ACancelledPickerOpensNothing)
{
    m_dialogs->OpenFilesAnswers.push_back({});
    AwaitInTest(m_welcome.OpenCommand()->ExecuteAsync());
    EXPECT_TRUE(m_client->Opens().empty());
    EXPECT_EQ(m_welcome.RecentFiles()->Count(), 0);
}

TEST_F(ReaderPageViewModelTest, ARecentEntryOpensThroughTheReader)
{
    const QString path = Script(QStringLiteral("recent.pdf"));
    (void)AwaitInTest(m_reader.OpenFilesAsync({path}));
    ASSERT_EQ(m_welcome.RecentFiles()->Count(), 1);

    m_welcome.OpenRecentCommand()->Execute(QVariant::fromValue<QObject *>(m_welcome.RecentFiles()->At(0)));

    ASSERT_TRUE(vellix::testing::RunUntil([&] { return m_client->Opens().size() == 2; }));
    EXPECT_EQ(Opened(), (QStringList {path, path}));
    m_welcome.OpenRecentCommand()->Execute(QVariant()); // no item: nothing
    EXPECT_EQ(m_client->Opens().size(), 2U);
}

// The main window's reader opens the command line's files once the pages exist, then each later
// launch's files.
TEST(ReaderLaunchFilesTest, OpensTheFilesOfTheLaunchAndOfLaterLaunches)
{
    QTemporaryDir files;
    const QString first = vellix::testing::FixturePlainPdf(files);
    const QString later = vellix::testing::FixtureThreePagePdf(files);
    lumivelle::StartupArguments::SetFiles({first});
    AppTestContext app;
    auto *welcome = app.PageOf<WelcomePageViewModel>();
    const auto listed = [welcome](const QString &path) {
        for (int row = 0; row < welcome->RecentFiles()->Count(); ++row) {
            if (welcome->RecentFiles()->At(row)->Path() == path) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(vellix::testing::RunUntil([&] { return listed(first); }));
    lumivelle::StartupArguments::SetFiles({});

    app.Context->RequestOpenFiles({later});
    EXPECT_TRUE(vellix::testing::RunUntil([&] { return listed(later); }));
}

} // namespace
