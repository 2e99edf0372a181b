/*
 * Checks how the reader's session and ribbon state go into the settings table as JSON and come
 * back. The fixture puts a WorkspaceStateStore on a StateStore on the test database. Tests reach a
 * row from both sides: they save through the store and read the raw JSON with sqlite3, or put raw
 * JSON in through the StateStore and load it through the store. A recording logger tells input
 * that is merely incomplete from input that is unreadable. The two kinds of state differ when a
 * write fails: a session save throws, a ribbon save is logged and dropped.
 */
#include "app/Reader/WorkspaceStateStore.h"

#include "platform/storage/StateStore.h"
#include "tests/platform/storage/StorageTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using lumivelle::reader::FitMode;
using lumivelle::reader::RibbonState;
using lumivelle::reader::Session;
using lumivelle::reader::SessionTab;
using lumivelle::reader::WorkspaceStateStore;
using quorin::core::LogLevel;
using namespace vellix::testing;

namespace {

// The StateStore takes these names bare, while the table holds them with the prefix "state.",
// which StoredRow adds.
const QString sessionRow = QStringLiteral("pdf.session");
const QString ribbonRow = QStringLiteral("pdf.ribbon");

class WorkspaceStateStoreTest : public DatabaseTest
{
protected:
    // Builds from the bottom up: the base class first, then the StateStore on its database, then
    // the store under test on that.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_state = std::make_unique<quorin::storage::StateStore>(m_database);
        m_store = std::make_unique<WorkspaceStateStore>(*m_state, m_logger);
    }

    // The row as another program reads it from the database file.
    [[nodiscard]] QString StoredRow(const QString &section) const
    {
        // A second process sees just what has been committed to the file, so a match also shows
        // that the save got there.
        return RunProgram(QStringLiteral("sqlite3"),
            {DatabasePath(), QStringLiteral("SELECT json FROM settings WHERE section = 'state.%1';").arg(section)})
            .Output.trimmed();
    }

    std::shared_ptr<RecordingLogger> m_logger = std::make_shared<RecordingLogger>();
    // Members are destroyed in reverse order, so m_store goes before the StateStore it was built
    // on.
    std::unique_ptr<quorin::storage::StateStore> m_state;
    std::unique_ptr<WorkspaceStateStore> m_store;
};

TEST_F(WorkspaceStateStoreTest, WritesCompactCamelCaseDocumentsThatReadBack)
{
    const Session session {{SessionTab {QStringLiteral("/home/ana/Übersicht.pdf"), 3, 1.5, FitMode::None, 1, true},
                               SessionTab {QStringLiteral("/home/ana/b.pdf"), 1, 1.0, FitMode::Page, 0, false}},
        1};
    m_store->SaveSession(session);
    m_store->SaveRibbon(RibbonState {5, true});

    // The text is compared whole, so the key order, the fit written by name, a zoom of 1.0 with
    // its decimal and the unescaped Ü are all part of the stored format.
    EXPECT_EQ(StoredRow(sessionRow),
        QStringLiteral("{\"tabs\":[{\"path\":\"/home/ana/Übersicht.pdf\",\"page\":3,\"zoom\":1.5,\"fit\":\"None\","
                       "\"rotation\":1,\"pinned\":true},{\"path\":\"/home/ana/b.pdf\",\"page\":1,\"zoom\":1.0,"
                       "\"fit\":\"Page\",\"rotation\":0,\"pinned\":false}],\"selected\":1}"));
    EXPECT_EQ(StoredRow(ribbonRow), QStringLiteral("{\"tab\":5,\"collapsed\":true}"));
    EXPECT_EQ(m_store->LoadSession(), session);
    EXPECT_EQ(m_store->LoadRibbon(), (RibbonState {5, true}));
}

TEST_F(WorkspaceStateStoreTest, NothingStoredIsNoSessionAndNoRibbon)
{
    EXPECT_FALSE(m_store->LoadSession());
    EXPECT_FALSE(m_store->LoadRibbon());
    EXPECT_TRUE(m_logger->Records().empty());
}

TEST_F(WorkspaceStateStoreTest, ReadsWhatOtherWritersMayStore)
{
    struct Case {
        const char *Name;
        const char *Json;
        Session Expected;
    };
    const QString path = QStringLiteral("/a.pdf");
    // A missing key takes its default: page 1, zoom 1.0, selected 0. A fit given as the number 0
    // is FitMode::None. "Tabs" and "Selected" count as unknown keys, so that case gives an empty
    // session with selected 0, not 4.
    const Case cases[] = {
        {"OnlyAPathTakesTheDefaults", R"({"tabs":[{"path":"/a.pdf"}]})", Session {{SessionTab {path}}, 0}},
        {"EmptyObject", "{}", Session {}},
        {"FitInAnyLetterCase", R"({"tabs":[{"path":"/a.pdf","fit":"pAGE"}]})",
            Session {{SessionTab {path, 1, 1.0, FitMode::Page}}, 0}},
        {"FitAsNumber", R"({"tabs":[{"path":"/a.pdf","fit":0}],"selected":0})",
            Session {{SessionTab {path, 1, 1.0, FitMode::None}}, 0}},
        {"UnknownKeysIgnored", R"({"version":2,"tabs":[{"path":"/a.pdf","colour":"red"}],"selected":0})",
            Session {{SessionTab {path}}, 0}},
        {"KeysAreCaseSensitive", R"({"Tabs":[{"path":"/a.pdf"}],"Selected":4})", Session {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        m_state->SetText(sessionRow, QString::fromUtf8(c.Json));
        // An empty session must still come back as a value: "{}" gives Session {}, not
        // std::nullopt.
        EXPECT_EQ(m_store->LoadSession(), std::optional<Session>(c.Expected));
    }
    EXPECT_TRUE(m_logger->Records().empty());
}

TEST_F(WorkspaceStateStoreTest, UnreadableSessionIsNoSessionWithAWarningAndTheNextSaveReplacesIt)
{
    // One bad value rejects the whole document instead of falling back to a default for its key.
    // 4294967297 is 2^32 + 1 and would pass as page 1 if it were cut to 32 bits. A null selected
    // is an error, unlike a missing one.
    const char *unreadable[] = {
        "not json",
        R"({"tabs":[{"path":"/a.pdf"},],"selected":0})", // trailing comma
        R"(// comment
           {"tabs":[]})",
        R"({"tabs":{"path":"/a.pdf"}})",
        R"({"tabs":["/a.pdf"]})",
        R"({"tabs":[{"path":7}]})",
        R"({"tabs":[{"page":1.5}]})",
        R"({"tabs":[{"page":"2"}]})",
        R"({"tabs":[{"page":4294967297}]})",
        R"({"tabs":[{"fit":"Height"}]})",
        R"({"tabs":[{"fit":3}]})",
        R"({"tabs":[{"pinned":1}]})",
        R"({"selected":null})",
        "[]",
        "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
    };
    int warnings = 0;
    for (const char *json : unreadable) {
        SCOPED_TRACE(json);
        m_state->SetText(sessionRow, QString::fromUtf8(json));
        EXPECT_FALSE(m_store->LoadSession());
        // The logger is not cleared between inputs, so the expected count grows by exactly one per
        // load.
        EXPECT_EQ(static_cast<int>(m_logger->Records().size()), ++warnings);
        EXPECT_EQ(m_logger->Records().back().Level, LogLevel::Warning);
    }

    const Session fresh {{SessionTab {QStringLiteral("/b.pdf")}}, 0};
    m_store->SaveSession(fresh);
    EXPECT_EQ(m_store->LoadSession(), fresh);
}

TEST_F(WorkspaceStateStoreTest, StoredRibbonTabIsClampedToTheSevenTabs)
{
    struct Case {
        const char *Json;
        std::optional<RibbonState> Expected;
    };
    // The valid tabs are 0 to 6, so 9 becomes 6 and -2 becomes 0. A number out of range is
    // clamped, but a tab of the wrong type gives no ribbon.
    const Case cases[] = {
        {R"({"tab":9,"collapsed":true})", RibbonState {6, true}},
        {R"({"tab":-2})", RibbonState {0, false}},
        {R"({"tab":4})", RibbonState {4, false}},
        {R"({"tab":6})", RibbonState {6, false}},
        {R"({"collapsed":true})", RibbonState {0, true}},
        {R"({"tab":"Tools"})", std::nullopt},
        {"{", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Json);
        m_state->SetText(ribbonRow, QString::fromUtf8(c.Json));
        EXPECT_EQ(m_store->LoadRibbon(), c.Expected);
    }
}

TEST_F(WorkspaceStateStoreTest, RibbonFailuresAreLoggedAndIgnored)
{
    m_store->SaveRibbon(RibbonState {2, false});
    // A database that can no longer be written: the ribbon write is dropped, the session write is not.
    ASSERT_EQ(
        RunProgram(QStringLiteral("sqlite3"), {DatabasePath(), QStringLiteral("DROP TABLE settings;")}).ExitCode, 0);
    quorin::storage::QuorinDatabase::ReleaseConnections();

    m_store->SaveRibbon(RibbonState {3, true});
    EXPECT_FALSE(m_store->LoadRibbon());
    // The failed save and the failed load account for the two records.
    EXPECT_EQ(m_logger->Records().size(), 2u);
    EXPECT_ANY_THROW(m_store->SaveSession(Session {}));
}

} // namespace
