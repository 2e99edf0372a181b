/*
 * Checks the reader page's own state and the way its commands are exposed. One test makes
 * selections that must have no effect, one follows a reader through a start until the first screen
 * is shown, and one walks the page's properties by reflection and compares each feature's
 * declarations with the commands looked up by name. The signal spies are attached after the set-up
 * steps, so they count only what the tested calls emit.
 */
#include "app/Reader/ReaderPageViewModel.h"

#include "app/PdfCommands.h"
#include "app/Reader/PdfTabViewModel.h"
#include "platform/storage/StateStore.h"
#include "tests/app/Reader/ReaderPageFixture.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/commands/FeatureController.h"
#include "ui/hosting/FirstScreen.h"
#include "ui/shell/ShellCommand.h"

#include <QMetaProperty>
#include <QScopeGuard>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

using lumivelle::ReaderPageViewModel;
using lumivelle::reader::PdfTabViewModel;

namespace {

// The reader page over the scripted worker: its own state and the commands of its features.
class ReaderPageViewModelTest : public vellix::testing::ReaderPageFixture
{
};

TEST_F(ReaderPageViewModelTest, SelectingTheSelectedTabOrOneThatIsNotOpenChangesNothing)
{
    PdfTabViewModel *a = Open(m_reader, QStringLiteral("a.pdf"));
    // A genuine tab over the same worker client, but opened outside the reader, so it is not among
    // the reader's tabs.
    const auto stranger = vellix::testing::OpenFakeTab(*m_client, Script(QStringLiteral("other.pdf")), {});
    QSignalSpy selected(&m_reader, &ReaderPageViewModel::SelectedDocumentChanged);
    // A marker in place of the stored session: if either selection below saved the session, the
    // marker would be overwritten.
    m_app.Context->State().SetText(QStringLiteral("pdf.session"), QStringLiteral("{}"));

    m_reader.SetSelectedDocument(a);
    m_reader.SetSelectedDocument(stranger.get());

    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(m_reader.SelectedDocument(), a);
    EXPECT_EQ(StoredSession(), QStringLiteral("{}"));
}

TEST_F(ReaderPageViewModelTest, WhileAStartOpensItsFilesTheMainReaderAwaitsItsFirstDocumentUntilTheFirstScreen)
{
    using quorin::ui::hosting::FirstScreen;
    EXPECT_FALSE(m_reader.AwaitsFirstDocument()) << "outside a start";
    // The start is process-wide state, so the guard ends it however the test is left; otherwise it
    // would reach into later tests.
    const auto endStart = qScopeGuard([] { FirstScreen::End(); });
    FirstScreen::Begin(true);
    // The fixture's reader was built before the start began, so two new ones are built within it;
    // the last argument tells a main reader (false) from a secondary one (true).
    ReaderPageViewModel launched {*m_app.Context, m_client, false};
    ReaderPageViewModel secondary {*m_app.Context, m_client, true};
    EXPECT_TRUE(launched.AwaitsFirstDocument());
    EXPECT_FALSE(secondary.AwaitsFirstDocument());
    QSignalSpy changed(&launched, &ReaderPageViewModel::AwaitsFirstDocumentChanged);

    FirstScreen::Shown(); // the first page is drawn, or nothing could be opened
    EXPECT_FALSE(launched.AwaitsFirstDocument());
    EXPECT_EQ(changed.count(), 1);
}

// Each command the reader offers is a declared command of one of its features, reached by the view as
// "feature.name" and of the kind its declaration says; the page has no command property of its own.
TEST_F(ReaderPageViewModelTest, EveryOfferedCommandIsADeclaredCommandOfAFeature)
{
    // Starting at propertyOffset leaves out inherited properties such as objectName.
    const QMetaObject *meta = m_reader.metaObject();
    int offered = 0;
    for (int index = meta->propertyOffset(); index < meta->propertyCount(); ++index) {
        const QByteArray name = meta->property(index).name();
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(name.endsWith("Command"));
        // A property that holds no feature controller casts to null and is skipped below.
        const auto *feature
            = qobject_cast<quorin::ui::commands::FeatureController *>(m_reader.property(name).value<QObject *>());
        if (feature == nullptr) {
            continue;
        }
        for (std::size_t i = 0; i < feature->Declarations().size(); ++i) {
            const quorin::ui::commands::CommandDeclaration &declaration = feature->Declarations()[i];
            // The lookup key joins the property name and the declared name with a dot, and must
            // lead to the very object the feature holds at the same index.
            QObject *command = m_reader.Command((name + '.' + declaration.Name).constData());
            ASSERT_NE(command, nullptr) << declaration.Name;
            EXPECT_EQ(command, feature->CommandAt(i));
            ++offered;
            // Plain and WithParameter declarations must give a RelayCommand; any other kind must
            // give an AsyncRelayCommand, and neither may pass for the other.
            const bool plain = std::holds_alternative<quorin::ui::commands::Plain>(declaration.Run)
                || std::holds_alternative<quorin::ui::commands::WithParameter>(declaration.Run);
            EXPECT_EQ(qobject_cast<quorin::ui::RelayCommand *>(command) != nullptr, plain);
            EXPECT_EQ(qobject_cast<quorin::ui::AsyncRelayCommand *>(command) != nullptr, !plain);
        }
    }
    // Without this the test would pass with nothing checked if no property held a feature.
    EXPECT_GT(offered, 0);
    // The application's palette offers the reader's close.
    const auto commands = lumivelle::PdfCommands::Create(*m_app.Context, m_reader);
    EXPECT_TRUE(std::any_of(commands.cbegin(), commands.cend(),
        [](const auto &command) { return command->Id() == QStringLiteral("pdf.close"); }));
}

} // namespace
