/*
 * Checks how SettingsService reads, normalises, stores, announces, exports and imports the
 * application's settings. Documents reach it as raw text put straight into the settings table, as
 * text handed to Deserialize, or as files for import. Stored text is read leniently: what cannot
 * be read gives way to defaults and the document is kept aside. Deserialize and import refuse such
 * input with an InvalidDataException. Tests often build a second service on the same database, so
 * that they see what was stored and not what the first one holds in memory.
 */
#include "platform/storage/SettingsService.h"

#include "platform/core/Errors.h"
#include "platform/storage/StoredJson.h"
#include "tests/platform/storage/StorageTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quorin::storage;
using quorin::core::InvalidDataException;
using quorin::core::settings::AppSettings;
using quorin::core::settings::ThemePreference;
using vellix::testing::AwaitInTest;
using vellix::testing::DatabaseTest;
using vellix::testing::ManualClock;
using vellix::testing::RunProgram;

namespace {

// The three messages are compared word for word, so a change of wording in the service has to be
// made here too.
const QString notValidJson = QStringLiteral("The settings file is not valid JSON.");
const QString notAnObject = QStringLiteral("Settings must be a JSON object.");
const QString missingOrTooLarge = QStringLiteral("The settings file is missing or too large.");

// Gives the message of the refusal, or a fixed text when nothing was thrown, so a missing error
// shows up as a readable difference. Exceptions of other types are not caught and fail the test.
QString InvalidDataMessage(const std::function<void()> &action)
{
    try {
        action();
    } catch (const InvalidDataException &error) {
        return error.Message();
    }
    return QStringLiteral("(no error)");
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Keeps every record a service announced.
struct ChangedRecorder {
    explicit ChangedRecorder(SettingsService &service)
    {
        // The lambda holds this recorder's address and the connection lives as long as the
        // service. The recorder must therefore not be copied or moved, and the service must
        // announce nothing after the recorder is gone.
        QObject::connect(&service, &SettingsService::Changed, &service,
            [this](const AppSettings &settings) { Announced.push_back(settings); });
    }
    std::vector<AppSettings> Announced;
};

class SettingsServiceTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The manual clock makes the time written with each save predictable.
        m_service = std::make_unique<SettingsService>(m_database, m_clock.Clock());
    }

    // Writes the document past Save, so no normalising takes place and broken text can be stored.
    // REPLACE lets a test call this repeatedly, each time putting a new document in the 'app' row.
    void StoreRaw(const QString &json) const
    {
        m_database->Open()
            ->Prepare(QStringLiteral("INSERT OR REPLACE INTO settings(section, "
                                     "json, updated_utc) VALUES ('app', $j, 'x')"))
            .BindText("$j", json)
            .Run();
    }

    // Returns the columns joined by '|', as sqlite3 prints them, or an empty string when the table
    // has no rows.
    [[nodiscard]] QString StoredRow() const
    {
        const auto result = RunProgram(
            QStringLiteral("sqlite3"), {DatabasePath(), QStringLiteral("SELECT section, updated_utc FROM settings;")});
        return result.Output.trimmed();
    }

    [[nodiscard]] QString FilePath(const char *name) const { return m_folder.filePath(QString::fromLatin1(name)); }

    ManualClock m_clock;
    std::unique_ptr<SettingsService> m_service;
};

TEST_F(SettingsServiceTest, NewDatabaseLoadsDefaultsAndFirstSaveCreatesTheRow)
{
    EXPECT_EQ(m_service->Load().ToString(), AppSettings().ToString());
    // Loading the defaults must not write them: the row appears only with the first save.
    EXPECT_EQ(StoredRow(), QString());

    AppSettings dark;
    dark.Theme = ThemePreference::Dark;
    m_service->Save(dark);
    // The time is that of the manual clock, which this test never moves, written with seven
    // decimals and the offset from UTC.
    EXPECT_EQ(StoredRow(), QStringLiteral("app|2026-03-01T09:00:00.0000000+00:00"));
}

TEST_F(SettingsServiceTest, SaveNormalisesMakesCurrentAndAnnouncesEvenWithoutChange)
{
    ChangedRecorder changed(*m_service);
    AppSettings wild;
    wild.MaxConcurrentJobs = 500;
    wild.AccentColor = QStringLiteral("#00ff7f");

    m_service->Save(wild);
    // Saves the same record again. It changes nothing, yet it must be announced, which gives the
    // second entry.
    m_service->Save(m_service->Current());

    ASSERT_EQ(changed.Announced.size(), 2U);
    const auto announced = changed.Announced.at(0);
    // The announced record is the normalised one: 500 jobs become 64 and the colour is in
    // capitals. Listeners do not see the values as they were passed in.
    EXPECT_EQ(announced.MaxConcurrentJobs, 64);
    EXPECT_EQ(announced.AccentColor, QStringLiteral("#00FF7F"));
    EXPECT_EQ(m_service->Current(), announced);
    // A new service has nothing in memory, so this shows that the normalised colour reached the
    // database.
    EXPECT_EQ(SettingsService(m_database).Load().AccentColor, QStringLiteral("#00FF7F"));
}

TEST_F(SettingsServiceTest, UpdateAndRestoreDefaultsSaveThroughTheSamePath)
{
    m_service->Update([](AppSettings s) {
        // The spaces must be gone after the save, which shows that Update normalises just as Save
        // does.
        s.Language = QStringLiteral(" fr ");
        return s;
    });
    EXPECT_EQ(SettingsService(m_database).Load().Language, QStringLiteral("fr"));
    m_service->RestoreDefaults();
    EXPECT_EQ(SettingsService(m_database).Load().Language, QString());
}

TEST_F(SettingsServiceTest, FailedSaveKeepsCurrentAndAnnouncesNothing)
{
    ChangedRecorder changed(*m_service);
    // Without its table the write fails, after the service has already received the new record.
    m_database->Open()->Execute(QStringLiteral("DROP TABLE settings;"));
    AppSettings dark;
    dark.Theme = ThemePreference::Dark;

    EXPECT_THROW(m_service->Save(dark), SqliteException);
    // The current record may change only once the write has succeeded; otherwise memory and
    // database would disagree after an error.
    EXPECT_EQ(m_service->Current().Theme, ThemePreference::System);
    EXPECT_TRUE(changed.Announced.empty());
}

TEST_F(SettingsServiceTest, OlderDocumentsAreMigratedOnLoad)
{
    // A document without a schema version, or with null there, is treated as old, and its
    // "concurrency" value serves where "maxConcurrentJobs" is absent or null. In a document of
    // version 1 the old key is just an unknown key, so the default of 0 remains.
    const struct {
        const char *Name;
        const char *Json;
        int Expected;
    } cases[] = {
        {"OldKeyOnly", R"({"concurrency": 3})", 3},
        {"NewKeyWins", R"({"concurrency": 3, "maxConcurrentJobs": 5})", 5},
        {"NullNewKeyTakesOld", R"({"schemaVersion": null, "concurrency": 7, "maxConcurrentJobs": null})", 7},
        {"CurrentSchemaIgnoresOldKey", R"({"schemaVersion": 1, "concurrency": 3})", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        StoreRaw(QString::fromLatin1(c.Json));
        const AppSettings loaded = m_service->Load();
        EXPECT_EQ(loaded.MaxConcurrentJobs, c.Expected);
        EXPECT_EQ(loaded.SchemaVersion, 1);
    }
}

TEST_F(SettingsServiceTest, DocumentsAreReadStrictly)
{
    // Types are strict while unknown keys are ignored. A theme may be a name or a number: the
    // unknown number 42 falls back to System, but the unknown name "purple" is refused. 4294967296
    // is 2 to the power of 32, too large for a 32-bit integer. TooDeep nests 16 arrays in an
    // object, 17 levels in all.
    const struct {
        const char *Name;
        QString Json;
        QString Error; // empty: read
        // Empty in the cases that expect an error. Calling an empty std::function throws, so the
        // loop below uses it only where Error is empty.
        std::function<bool(const AppSettings &)> Expect;
    } cases[] = {
        {"ThemeName", QStringLiteral(R"({"theme": "dark"})"), {},
            [](const AppSettings &s) { return s.Theme == ThemePreference::Dark; }},
        {"ThemeNumber", QStringLiteral(R"({"theme": 2})"), {},
            [](const AppSettings &s) { return s.Theme == ThemePreference::Dark; }},
        {"UnknownThemeNumber", QStringLiteral(R"({"theme": 42})"), {},
            [](const AppSettings &s) { return s.Theme == ThemePreference::System; }},
        {"CamelCaseTheme", QStringLiteral(R"({"theme": "solarizedDark"})"), {},
            [](const AppSettings &s) { return s.Theme == ThemePreference::SolarizedDark; }},
        {"LargeNumberClamped", QStringLiteral(R"({"maxConcurrentJobs": 1000})"), {},
            [](const AppSettings &s) { return s.MaxConcurrentJobs == 64; }},
        {"CommentAndTrailingComma", QStringLiteral("{ // mine\n \"language\": \"de\", }"), {},
            [](const AppSettings &s) { return s.Language == QStringLiteral("de"); }},
        {"NullText", QStringLiteral(R"({"language": null})"), {},
            [](const AppSettings &s) { return s.Language.isEmpty(); }},
        {"UnknownKeyIgnored", QStringLiteral(R"({"future": [1], "effectiveMaxConcurrentJobs": 9})"), {},
            [](const AppSettings &s) { return s.MaxConcurrentJobs == 0; }},
        {"Shortcuts", QStringLiteral(R"({"shortcutOverrides": {"app.open": "Ctrl+O"}})"), {},
            [](const AppSettings &s) {
                return s.ShortcutOverrides->at(QStringLiteral("app.open")) == QStringLiteral("Ctrl+O");
            }},
        {"NumberAsText", QStringLiteral(R"({"maxConcurrentJobs": "3"})"), notValidJson, nullptr},
        {"FractionForInteger", QStringLiteral(R"({"recentItemsLimit": 2.5})"), notValidJson, nullptr},
        {"BeyondInt32", QStringLiteral(R"({"recentItemsLimit": 4294967296})"), notValidJson, nullptr},
        {"TextForFlag", QStringLiteral(R"({"showNotifications": "yes"})"), notValidJson, nullptr},
        {"UnknownThemeName", QStringLiteral(R"({"theme": "purple"})"), notValidJson, nullptr},
        {"ShortcutNotText", QStringLiteral(R"({"shortcutOverrides": {"a": 1}})"), notValidJson, nullptr},
        {"TooDeep",
            QStringLiteral(R"({"a":)") + QString(16, QLatin1Char('[')) + QString(16, QLatin1Char(']'))
                + QLatin1Char('}'),
            notValidJson, nullptr},
        {"Syntax", QStringLiteral(R"({"theme": )"), notValidJson, nullptr},
        {"Array", QStringLiteral("[]"), notAnObject, nullptr},
        {"Null", QStringLiteral("null"), notAnObject, nullptr},
        {"Number", QStringLiteral("42"), notAnObject, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Error.isEmpty()) {
            EXPECT_TRUE(c.Expect(SettingsService::Deserialize(c.Json)));
        } else {
            // The whole document is refused for one bad value, unlike in Load, which replaces only
            // that value.
            EXPECT_EQ(InvalidDataMessage([&] { (void)SettingsService::Deserialize(c.Json); }), c.Error);
        }
    }
}

TEST_F(SettingsServiceTest, AnUnreadableStoredDocumentGivesTheDefaultsAndIsKeptAside)
{
    const QString bad = QStringLiteral("not json");
    StoreRaw(bad);
    SettingsService service(m_database, m_clock.Clock());

    EXPECT_EQ(service.Load().ToString(), AppSettings().ToString());
    // Load does not throw for a broken document, so this flag is how a caller learns that defaults
    // took its place.
    EXPECT_TRUE(service.LoadedInvalidDocument());
    EXPECT_EQ(service.Current().ToString(), AppSettings().ToString());
    const auto kept = RunProgram(QStringLiteral("sqlite3"),
        {DatabasePath(), QStringLiteral("SELECT json FROM settings WHERE section = 'app.invalid';")});
    // The original text moves to a section of its own unchanged, so a later save to 'app' does not
    // destroy it.
    EXPECT_EQ(kept.Output.trimmed(), bad);

    StoreRaw(QStringLiteral("{}"));
    SettingsService healthy(m_database, m_clock.Clock());
    (void)healthy.Load();
    // A service that read a good document must not report the bad one that was stored before it.
    EXPECT_FALSE(healthy.LoadedInvalidDocument());
}

// A row written by a newer version: only the values this version cannot read take their defaults.
TEST_F(SettingsServiceTest, AValueFromANewerVersionFallsBackAloneAndTheOthersAreKept)
{
    // Two values cannot be read here: the theme name, and the text given where restoreWorkspace
    // needs a flag. The key futureKey is merely unknown. All the other values must come through as
    // written.
    const QString newer = QStringLiteral(R"({"schemaVersion": 1, "theme": "aurora-from-a-newer-version",
        "language": "de", "defaultOutputFolder": "/home/user/out", "maxConcurrentJobs": 3,
        "showNotifications": false, "restoreWorkspace": "per-window", "recentItemsLimit": 50,
        "hardwareAcceleration": false, "accentColor": "#12AB34", "sensitiveClipboardClearSeconds": 90,
        "workerMemoryLimitMegabytes": 3072, "shortcutOverrides": {"app.open": "Ctrl+O"}, "futureKey": {"a": 1}})");
    // Theme and RestoreWorkspace are left unset on purpose, so they hold the defaults that the two
    // unreadable values should fall back to.
    AppSettings expected;
    expected.Language = QStringLiteral("de");
    expected.DefaultOutputFolder = QStringLiteral("/home/user/out");
    expected.MaxConcurrentJobs = 3;
    expected.ShowNotifications = false;
    expected.RecentItemsLimit = 50;
    expected.HardwareAcceleration = false;
    expected.AccentColor = QStringLiteral("#12AB34");
    expected.SensitiveClipboardClearSeconds = 90;
    expected.WorkerMemoryLimitMegabytes = 3072;
    StoreRaw(newer);

    SettingsService service(m_database, m_clock.Clock());
    const AppSettings loaded = service.Load();
    EXPECT_EQ(loaded.Theme, ThemePreference::System);
    EXPECT_TRUE(loaded.RestoreWorkspace);
    // Checked on its own, because the next step puts the loaded map into the expected record,
    // after which the comparison no longer tests what the map contains.
    EXPECT_EQ(loaded.ShortcutOverrides->at(QStringLiteral("app.open")), QStringLiteral("Ctrl+O"));
    expected.ShortcutOverrides = loaded.ShortcutOverrides; // the map compares by identity
    EXPECT_EQ(loaded.ToString(), expected.ToString());
    // The document as the newer version wrote it is kept, so nothing it holds is lost.
    EXPECT_TRUE(service.LoadedInvalidDocument());
    const auto kept = RunProgram(QStringLiteral("sqlite3"),
        {DatabasePath(), QStringLiteral("SELECT json FROM settings WHERE section = 'app.invalid';")});
    EXPECT_EQ(kept.Output.trimmed(), newer);
    // Decisions made before the UI exists read it the same way.
    AppSettings peeked = SettingsService::Peek(DatabasePath());
    peeked.ShortcutOverrides = loaded.ShortcutOverrides;
    // Peek works from the path alone, without a service object, and must fall back value by value
    // just as Load does.
    EXPECT_EQ(peeked.ToString(), expected.ToString());
}

TEST_F(SettingsServiceTest, ExportAndImportRoundTrip)
{
    AppSettings custom;
    custom.Theme = ThemePreference::Nord;
    custom.DefaultOutputFolder = QStringLiteral("/home/user/out");
    custom.ShortcutOverrides = std::make_shared<const quorin::core::settings::ShortcutMap>(
        quorin::core::settings::ShortcutMap {{QStringLiteral("app.print"), QStringLiteral("Ctrl+Shift+P")}});
    m_service->Save(custom);
    const QString exported = FilePath("exported.json");
    // Waits for the export to finish, since the file is read directly afterwards.
    AwaitInTest(m_service->ExportAsync(exported, {}));

    const auto document = StoredJson::Parse(QString::fromUtf8([&] {
        QFile file(exported);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }()));
    EXPECT_EQ(document["theme"], "nord");
    // The derived value is written to the export, but on reading it is ignored like an unknown
    // key, so it cannot override maxConcurrentJobs on import.
    EXPECT_TRUE(document.contains("effectiveMaxConcurrentJobs"));

    // Reset before the recorder is connected: the import then has something to change, and its
    // announcement is the only one counted.
    m_service->RestoreDefaults();
    ChangedRecorder changed(*m_service);
    const AppSettings imported = AwaitInTest(m_service->ImportAsync(exported, {}));
    EXPECT_EQ(imported.Theme, ThemePreference::Nord);
    EXPECT_EQ(imported.DefaultOutputFolder, QStringLiteral("/home/user/out"));
    // The pointers are dereferenced because the import builds a map of its own; comparing the
    // pointers would fail although the contents are equal.
    EXPECT_EQ(*imported.ShortcutOverrides, *custom.ShortcutOverrides);
    EXPECT_EQ(changed.Announced.size(), 1U);
    EXPECT_EQ(SettingsService(m_database).Load().Theme, ThemePreference::Nord);
}

TEST_F(SettingsServiceTest, RefusedImportsChangeNothing)
{
    // Spaces after the closing brace are valid JSON, so the document can be padded to exactly the
    // size limit and still be read. One more space gives the smallest file that is too large.
    QByteArray exactlyMax = R"({"theme": "dark"})";
    exactlyMax.append(QByteArray(SettingsService::MaxImportBytes - exactlyMax.size(), ' '));
    const struct {
        const char *Name;
        QByteArray Content; // empty: no file
        QString Error;
    } cases[] = {
        {"Missing", {}, missingOrTooLarge},
        {"OneByteTooLarge", exactlyMax + ' ', missingOrTooLarge},
        {"NotAnObject", "[1, 2]", notAnObject},
        {"NumberAsText", R"({"maxConcurrentJobs": "3"})", notValidJson},
    };
    ChangedRecorder changed(*m_service);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = FilePath(c.Name);
        // The case without content writes nothing, so its path names a file that does not exist.
        if (!c.Content.isEmpty()) {
            WriteFile(path, c.Content);
        }
        EXPECT_EQ(InvalidDataMessage([&] { (void)AwaitInTest(m_service->ImportAsync(path, {})); }), c.Error);
    }
    // Checked after all the refusals together: no announcement, no stored row, and the current
    // record still at its defaults.
    EXPECT_TRUE(changed.Announced.empty());
    EXPECT_EQ(StoredRow(), QString());
    EXPECT_EQ(m_service->Current().ToString(), AppSettings().ToString());

    const QString largest = FilePath("largest.json");
    WriteFile(largest, exactlyMax);
    // The limit is inclusive: a file of exactly MaxImportBytes is imported.
    EXPECT_EQ(AwaitInTest(m_service->ImportAsync(largest, {})).Theme, ThemePreference::Dark);
}

TEST_F(SettingsServiceTest, PeekFallsBackToDefaultsForAnythingUnreadable)
{
    const QString notDatabase = FilePath("not-a-database.db");
    WriteFile(notDatabase, QByteArray(4096, 'x'));
    StoreRaw(QStringLiteral("{ broken"));

    // Three different failures: no file at all, a file that is not a database, and a real database
    // whose settings text is broken. None of them may throw.
    for (const QString &path : {FilePath("missing.db"), notDatabase, DatabasePath()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(SettingsService::Peek(path).Theme, ThemePreference::System);
    }
    // Replaces the broken row, so that the same database now yields its stored value through Peek.
    StoreRaw(QStringLiteral(R"({"hardwareAcceleration": false})"));
    EXPECT_FALSE(SettingsService::Peek(DatabasePath()).HardwareAcceleration);
}

} // namespace
