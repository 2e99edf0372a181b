#include "app/Reader/ReaderPageViewModel.h"

#include "app/PdfCommands.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderCommandTable.h"
#include "platform/storage/StateStore.h"
#include "tests/app/Reader/ReaderPageFixture.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/hosting/FirstScreen.h"
#include "ui/shell/ShellCommand.h"

#include <QScopeGuard>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

using lumivelle::ReaderPageViewModel;
using lumivelle::reader::PdfTabViewModel;

namespace {

// The reader page over the scripted worker: its own state, the ribbon, the panels and its command table.
class ReaderPageViewModelTest : public vellix::testing::ReaderPageFixture
{
};

TEST_F(ReaderPageViewModelTest, SelectingTheSelectedTabOrOneThatIsNotOpenChangesNothing)
{
    PdfTabViewModel *a = Open(m_reader, QStringLiteral("a.pdf"));
    const auto stranger = vellix::testing::OpenFakeTab(*m_client, Script(QStringLiteral("other.pdf")), {});
    QSignalSpy selected(&m_reader, &ReaderPageViewModel::SelectedDocumentChanged);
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
    const auto endStart = qScopeGuard([] { FirstScreen::End(); });
    FirstScreen::Begin(true);
    ReaderPageViewModel launched {*m_app.Context, m_client, false};
    ReaderPageViewModel secondary {*m_app.Context, m_client, true};
    EXPECT_TRUE(launched.AwaitsFirstDocument());
    EXPECT_FALSE(secondary.AwaitsFirstDocument());
    QSignalSpy changed(&launched, &ReaderPageViewModel::AwaitsFirstDocumentChanged);

    FirstScreen::Shown(); // the first page is drawn, or nothing could be opened
    EXPECT_FALSE(launched.AwaitsFirstDocument());
    EXPECT_EQ(changed.count(), 1);
}

// Each command the reader offers is a row of the one table, of the kind the row says; a row whose
// operation is not built offers nothing.
TEST_F(ReaderPageViewModelTest, EveryOfferedCommandMatchesItsRowOfTheTable)
{
    int offered = 0;
    for (const auto &row : lumivelle::reader::ReaderCommandTable::Rows()) {
        SCOPED_TRACE(row.Name);
        QObject *command = m_reader.Command(row.Name);
        const bool hasProperty = m_reader.metaObject()->indexOfProperty(row.Name) >= 0;
        EXPECT_EQ(command != nullptr, hasProperty);
        if (command == nullptr) {
            continue;
        }
        ++offered;
        EXPECT_EQ(m_reader.property(row.Name).value<QObject *>(), command);
        const bool plain = row.Kind == lumivelle::reader::CommandKind::Plain
            || row.Kind == lumivelle::reader::CommandKind::PlainWithParameter;
        EXPECT_EQ(qobject_cast<quorin::ui::RelayCommand *>(command) != nullptr, plain);
        EXPECT_EQ(qobject_cast<quorin::ui::AsyncRelayCommand *>(command) != nullptr, !plain);
    }
    EXPECT_EQ(lumivelle::reader::ReaderCommandTable::Rows().size(), 3U);
    EXPECT_GT(offered, 0);
    // The application's palette offers the reader's close now that it exists.
    const auto commands = lumivelle::PdfCommands::Create(*m_app.Context, m_reader);
    EXPECT_TRUE(std::any_of(commands.cbegin(), commands.cend(),
        [](const auto &command) { return command->Id() == QStringLiteral("pdf.close"); }));
}

} // namespace
