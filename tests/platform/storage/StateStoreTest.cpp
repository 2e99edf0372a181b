/*
 * Checks that UI-state documents survive a trip through the settings table. A sample struct with
 * its own JSON conversions goes in through Set and comes back through Get, while SetText and
 * GetText reach the raw text, so a test can plant a document that does not fit. Rows lists the
 * section names with the sqlite3 program to show how the store's names map to rows. A document
 * that cannot be read gives an empty result, whereas a refused name is an error.
 */
#include "platform/storage/StateStore.h"

#include "tests/platform/storage/StorageTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace quorin::storage;
using vellix::testing::DatabaseTest;
using vellix::testing::ManualClock;
using vellix::testing::RunProgram;

namespace {

// A UI-state document as an owner would describe it.
struct WindowState {
    int Width = 0;
    bool Maximized = false;
    QString Tab;

    friend bool operator==(const WindowState &, const WindowState &) = default;
};

// The JSON library finds this and from_json by argument-dependent lookup, so both must stay in the
// same namespace as WindowState. Their keys must agree, or a saved document cannot be read back.
void to_json(quorin::core::Json &j, const WindowState &s)
{
    j = quorin::core::Json{{"width", s.Width}, {"maximized", s.Maximized}, {"tab", s.Tab}};
}

// Each at() throws when the key is missing or the value is not an object, and get() throws on a
// wrong type. There are no defaults, so a document either fits completely or fails, which Get
// reports as an empty result.
void from_json(const quorin::core::Json &j, WindowState &s)
{
    s.Width = j.at("width").get<int>();
    s.Maximized = j.at("maximized").get<bool>();
    s.Tab = j.at("tab").get<QString>();
}

class StateStoreTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_store = std::make_unique<StateStore>(m_database, m_clock.Clock());
    }

    // Sorted by name, so the expected text does not depend on the order in which rows were
    // written.
    [[nodiscard]] QString Rows() const
    {
        return RunProgram(QStringLiteral("sqlite3"),
            {DatabasePath(), QStringLiteral("SELECT section FROM settings ORDER BY section;")})
            .Output.trimmed();
    }

    ManualClock m_clock;
    std::unique_ptr<StateStore> m_store;
};

TEST_F(StateStoreTest, DocumentsRoundTripUnderPrefixedRows)
{
    // A name that was never set gives an empty result, not a default-constructed document.
    EXPECT_FALSE(m_store->Get<WindowState>(QStringLiteral("shell")));
    const WindowState state{1280, true, QStringLiteral("Übersicht")};
    m_store->Set(QStringLiteral("shell"), state);
    // The prefix is added even when the name already begins with it, so this document lands in
    // "state.state.defaultApp" and cannot collide with one named "defaultApp".
    m_store->Set(QStringLiteral("state.defaultApp"), WindowState{});

    EXPECT_EQ(m_store->Get<WindowState>(QStringLiteral("shell")), state);
    EXPECT_EQ(m_store->Get<WindowState>(QStringLiteral("state.defaultApp")), WindowState{});
    EXPECT_EQ(Rows(), QStringLiteral("state.shell\nstate.state.defaultApp"));
}

TEST_F(StateStoreTest, DocumentThatNoLongerFitsGivesNothingAndStays)
{
    // Valid JSON of the wrong shape: an array has no "width" key, so the conversion throws. The
    // text planted further down is not JSON at all. Both must end in the same empty result.
    m_store->SetText(QStringLiteral("pdf.session"), QStringLiteral("[1, 2, 3]"));
    EXPECT_FALSE(m_store->Get<WindowState>(QStringLiteral("pdf.session")));
    m_store->SetText(QStringLiteral("pdf.ribbon"), QStringLiteral("{ not json"));
    EXPECT_FALSE(m_store->Get<WindowState>(QStringLiteral("pdf.ribbon")));
    // A failed read must not delete or overwrite the stored text.
    EXPECT_EQ(m_store->GetText(QStringLiteral("pdf.session")), QStringLiteral("[1, 2, 3]"));
}

TEST_F(StateStoreTest, ReservedAndBlankNamesAreRefused)
{
    const struct {
        const char *Name;
        QString Section;
        QString Message;
    } cases[] = {
        {"Settings", QStringLiteral("app"), QStringLiteral("Use SettingsService for application settings.")},
        {"Blank", QStringLiteral(" "), QStringLiteral("The state document needs a name.")},
        {"Empty", QString(), QStringLiteral("The state document needs a name.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Reading and writing are both tried with each name, since both must refuse it. The
        // section "app" belongs to the application settings.
        for (const auto &call : {std::function<void()>([&] { (void)m_store->Get<WindowState>(c.Section); }),
                 std::function<void()>([&] { m_store->Set(c.Section, WindowState{}); })}) {
            try {
                call();
                ADD_FAILURE() << "accepted";
            } catch (const quorin::core::ArgumentException &error) {
                // Only the beginning is compared, which leaves room for text after it in the
                // exception's message.
                EXPECT_TRUE(error.Message().startsWith(c.Message)) << error.Message().toStdString();
                EXPECT_EQ(error.ParamName(), QStringLiteral("section"));
            }
        }
    }
    // No refused Set may have left a row behind.
    EXPECT_EQ(Rows(), QString());
}

} // namespace
