// The workflow and watch files on disk: their exact bytes, round trips, lenient and refused content, a
// damaged file moved aside before a save, and the texts of a step in the step list.

#include "app/Batch/WorkflowJson.h"
#include "app/Batch/WorkflowStep.h"
#include "app/Batch/WorkflowStore.h"
#include "platform/core/filesystem/SetAside.h"
#include "tests/app/kit/StringTables.h"
#include "tests/platform/core/logging/CapturingLogger.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using lumivelle::batch::PdfBatchAction;
using lumivelle::batch::PdfBatchExisting;
using lumivelle::batch::PdfBatchPayload;
using lumivelle::batch::SavedWorkflow;
using lumivelle::batch::WatchSettings;
using lumivelle::batch::WorkflowStep;
using lumivelle::batch::WorkflowStore;
namespace WorkflowJson = lumivelle::batch::WorkflowJson;
using vellix::testing::AwaitInTest;

namespace {

// A step as the batch page adds it: no inputs, no output folder, no password key, no steps.
PdfBatchPayload Step(PdfBatchAction action)
{
    // The empty list and the QString() values count as present, so they are stored as [] and ""
    // where a default payload would give null.
    return PdfBatchPayload(action, QStringList(), QString(), QStringLiteral("-x"), PdfBatchExisting::Skip);
}

// Uses EXPECT because ASSERT returns without a value and does not compile in a function that
// returns one. A file that cannot be opened therefore fails the test and yields empty bytes.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Creates the folder first, because a test may write a file before the store has saved anything.
// The bytes are complete on disk on return, as the QFile closes when it goes out of scope.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The lines of a file in the stored form, CR LF between them.
QByteArray Lines(std::initializer_list<const char *> lines)
{
    // Joining puts the line ends between the lines and none after the last, which matches the
    // stored form.
    QByteArrayList list;
    for (const char *line : lines) {
        list.push_back(line);
    }
    return list.join("\r\n");
}

// Each test gets its own temporary folder, logger and store. The order of the members matters: the
// store is built from the folder and the logger, so both must be declared before it, and it is
// destroyed before the folder is removed.
class WorkflowStoreTest : public ::testing::Test
{
protected:
    // The step texts are looked up in the string tables, so these are added once before the first
    // test of the suite runs.
    static void SetUpTestSuite() { vellix::testing::AddStringTables(); }

    QTemporaryDir m_dir;
    std::shared_ptr<vellix::testing::CapturingLogger> m_log = std::make_shared<vellix::testing::CapturingLogger>();
    // The data/pdf folder does not exist yet, so the first save has to create it.
    WorkflowStore m_store {m_dir.filePath(QStringLiteral("data/pdf")), m_log};
};

TEST_F(WorkflowStoreTest, WritesBothFilesByteForByteInTheStoredForm)
{
    PdfBatchPayload compress = Step(PdfBatchAction::Compress);
    // Level is moved off its default of 1 so that one changed value shows among the defaults. The
    // step keeps its own suffix -x beside the workflow's -small.
    compress.Level = 3;
    AwaitInTest(m_store.SaveWorkflowsAsync({SavedWorkflow {QStringLiteral("Shrink"), QStringLiteral("-small"), {compress}}}));
    // Pins two-space indents, CR LF line ends, no line end after the last bracket, and empty lists
    // on one line. Enumerations are stored as names, and unset members are written too.
    EXPECT_EQ(ReadAll(m_store.WorkflowsPath()),
        Lines({"[", "  {", "    \"Name\": \"Shrink\",", "    \"Suffix\": \"-small\",", "    \"Steps\": [", "      {",
            "        \"Action\": \"Compress\",", "        \"Inputs\": [],", "        \"OutputFolder\": \"\",",
            "        \"Suffix\": \"-x\",", "        \"Existing\": \"Skip\",", "        \"Level\": 3,",
            "        \"RemoveMetadata\": false,", "        \"ImageFormat\": 0,", "        \"Dpi\": 150,",
            "        \"Quality\": 90,", "        \"Text\": \"\",", "        \"Position\": 0,", "        \"FontSize\": 10,",
            "        \"Color\": 4473924,", "        \"Opacity\": 1,", "        \"Rotation\": 0,",
            "        \"PrintIndex\": 0,", "        \"AllowCopy\": true,", "        \"AllowEdit\": true,",
            "        \"SecretKey\": \"\",", "        \"Languages\": null,", "        \"Tesseract\": \"\",",
            "        \"ModelFolder\": \"\",", "        \"OcrDpi\": 300,", "        \"Steps\": null", "      }", "    ]",
            "  }", "]"}));

    // The default set-up writes its empty workflow as a full object, not as null, with an interval
    // of 5 minutes.
    AwaitInTest(m_store.SaveWatchAsync(WatchSettings {}));
    EXPECT_EQ(ReadAll(m_store.WatchPath()),
        Lines({"{", "  \"Enabled\": false,", "  \"Folder\": \"\",", "  \"OutputFolder\": \"\",",
            "  \"IntervalMinutes\": 5,", "  \"Workflow\": {", "    \"Name\": \"\",", "    \"Suffix\": \"\",",
            "    \"Steps\": []", "  }", "}"}));

    // Saving no workflows replaces the earlier content with an empty list and does not delete the
    // file.
    AwaitInTest(m_store.SaveWorkflowsAsync({}));
    EXPECT_EQ(ReadAll(m_store.WorkflowsPath()), QByteArray("[]"));
}

TEST_F(WorkflowStoreTest, WorkflowsAndTheWatchSetUpSurviveASaveAndALoad)
{
    PdfBatchPayload stamp = Step(PdfBatchAction::Watermark);
    stamp.Text = QStringLiteral("ENTWURF – vertraulich");
    stamp.Opacity = 0.35;
    stamp.Rotation = 45;
    stamp.Color = 0xB0B0B0;
    PdfBatchPayload ocr = Step(PdfBatchAction::Ocr);
    ocr.Languages = QStringList {QStringLiteral("deu"), QStringLiteral("eng")};
    // The names mix umlauts and Japanese to test the encoding. The second workflow has neither
    // suffix nor steps and must still be kept in its place in the list.
    const std::vector<SavedWorkflow> workflows {
        {QStringLiteral("Prüfung Ärzte 日本"), QStringLiteral("-geprüft"), {ocr, stamp}},
        {QStringLiteral("Empty"), QString(), {}}};
    AwaitInTest(m_store.SaveWorkflowsAsync(workflows));
    EXPECT_EQ(m_store.LoadWorkflows(), workflows);

    const WatchSettings watch {true, QStringLiteral("/srv/inbox"), QStringLiteral("/srv/out"), 1440, workflows.front()};
    AwaitInTest(m_store.SaveWatchAsync(watch));
    EXPECT_EQ(m_store.LoadWatch(), watch);
    const QByteArray bytes = ReadAll(m_store.WatchPath());
    // The file has no byte order mark and no final line end. Equal counts of LF and CR LF mean
    // that no LF stands alone, as one would if part of the text were written with a different line
    // end.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.endsWith('\n'));
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    // Saving and loading sound files must log nothing; a record here would mean that a good file
    // was taken for a damaged one.
    EXPECT_TRUE(m_log->Records().empty());
}

TEST_F(WorkflowStoreTest, NoFileGivesTheDefaultsAndCreatesNothing)
{
    // A missing file is an ordinary state. Loading gives defaults and must not create the folder
    // as a side effect.
    EXPECT_TRUE(m_store.LoadWorkflows().empty());
    EXPECT_EQ(m_store.LoadWatch(), WatchSettings());
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("data/pdf"))));
}

// Name labels a failure, Text is the raw file content, and Usable tells whether reading must give
// a value.
struct ReadCase {
    const char *Name;
    const char *Text;
    bool Usable;
};

// What the watch file may hold: the usable texts give the set-up checked in the test, the others the
// defaults, as if there were no file.
TEST_F(WorkflowStoreTest, ReadsWhatTheFormAllowsAndRefusesTheRest)
{
    // An interval of 0 is taken as it stands, while 3000000000 is refused because it exceeds the
    // 32-bit maximum of 2147483647. A byte order mark is accepted on reading although saving
    // writes none. The byte FF cannot occur in UTF-8, so that text is refused as a whole.
    const ReadCase watchCases[] = {
        {"OnlyEnabled", R"({"Enabled": true})", true},
        {"Null", "null", true},
        {"ZeroInterval", R"({"Enabled": true, "IntervalMinutes": 0})", true},
        {"ByteOrderMark", "\xEF\xBB\xBF{\"Enabled\": true}", true},
        {"UnknownAndLowerCaseKeysSkipped", R"({"enabled": false, "Enabled": true, "Extra": [1, {"a": 2}]})", true},
        {"NullMembers", R"({"Enabled": true, "Folder": null, "Workflow": null})", true},
        {"IntervalAsText", R"({"Enabled": true, "IntervalMinutes": "5"})", false},
        {"IntervalTooLarge", R"({"Enabled": true, "IntervalMinutes": 3000000000})", false},
        {"IntervalFraction", R"({"Enabled": true, "IntervalMinutes": 5.5})", false},
        {"EnabledAsNumber", R"({"Enabled": 1})", false},
        {"CutOff", R"({"Enabled": true, "Folder": "/srv)", false},
        {"Comment", "{\"Enabled\": true // on\n}", false},
        {"TrailingComma", R"({"Enabled": true,})", false},
        {"Array", "[]", false},
        {"UnknownAction", R"({"Enabled": true, "Workflow": {"Steps": [{"Action": "Shred"}]}})", false},
        {"InvalidUtf8", "{\"Enabled\": true, \"Folder\": \"\xFF\"}", false},
    };
    for (const ReadCase &c : watchCases) {
        SCOPED_TRACE(c.Name);
        const std::optional<WatchSettings> read = WorkflowJson::ReadWatch(QByteArray(c.Text));
        ASSERT_EQ(read.has_value(), c.Usable);
        // The null text is usable but sets nothing, so it is left out of the checks for an enabled
        // set-up.
        if (read && QByteArray(c.Text).contains("\"Enabled\": true")) {
            EXPECT_TRUE(read->Enabled);
            EXPECT_TRUE(read->Folder.isEmpty());
            // Among the usable texts that get here, one names the interval and gives 0; the others
            // must show the default of 5.
            EXPECT_EQ(read->IntervalMinutes, QByteArray(c.Text).contains("IntervalMinutes") ? 0 : 5);
            EXPECT_TRUE(read->Workflow.Steps.empty());
        }
    }
    const QByteArray deep = QByteArray(70, '[') + QByteArray(70, ']');
    EXPECT_FALSE(WorkflowJson::ReadWorkflows(deep).has_value());
    // The unknown key holds 50 nested lists inside 4 outer levels, 54 in all. It is skipped
    // without making the workflows unusable.
    const QByteArray shallow = "[{\"Steps\": [{\"Text\": \"ok\", \"Extra\": " + QByteArray(50, '[') + QByteArray(50, ']') + "}]}]";
    EXPECT_TRUE(WorkflowJson::ReadWorkflows(shallow).has_value());
}

TEST_F(WorkflowStoreTest, ReadsWorkflowsLenientlyWhereTheFormAllowsIt)
{
    // A null text gives a list that is present but empty, which is different from the missing
    // value that refused content gives.
    EXPECT_TRUE(WorkflowJson::ReadWorkflows("null")->empty());
    EXPECT_TRUE(WorkflowJson::ReadWorkflows("[]")->empty());
    EXPECT_FALSE(WorkflowJson::ReadWorkflows("{}").has_value());

    // The lower-case "name" is unknown, so the first name stays empty. The null step and the null
    // workflow are dropped, which leaves two workflows, the first with one step. Null for Name or
    // Steps counts as empty.
    const auto read = WorkflowJson::ReadWorkflows(
        R"([{"name": "lower", "Steps": [{"Action": 3, "Existing": 1}, null]}, null, {"Name": null, "Steps": null}])");
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 2u);
    EXPECT_TRUE(read->at(0).Name.isEmpty());
    ASSERT_EQ(read->at(0).Steps.size(), 1u);
    EXPECT_EQ(read->at(0).Steps.front().Action, PdfBatchAction::ExportImages);
    EXPECT_EQ(read->at(0).Steps.front().Existing, PdfBatchExisting::Rename);
    EXPECT_TRUE(read->at(1).Steps.empty());
    // Written back under the member names.
    const QByteArray written = WorkflowJson::WriteWorkflows(*read);
    // The numbers 3 and 1 that were read come back as names, so a saved file does not keep the
    // numeric form.
    EXPECT_TRUE(written.contains("\"Action\": \"ExportImages\""));
    EXPECT_TRUE(written.contains("\"Existing\": \"Rename\""));
}

// A file that does not load stays until the next save, which first moves it aside with a warning.
TEST_F(WorkflowStoreTest, ADamagedFileIsMovedAsideBeforeItIsReplaced)
{
    // Runs both files through the same sequence. Each Save writes something other than the
    // defaults, because the test later tells a successful save by LoadsDefaults turning false.
    const struct {
        const char *Name;
        QString Path;
        std::function<bool()> LoadsDefaults;
        std::function<void()> Save;
    } cases[] = {
        {"Workflows", m_store.WorkflowsPath(), [this] { return m_store.LoadWorkflows().empty(); },
            [this] { AwaitInTest(m_store.SaveWorkflowsAsync({SavedWorkflow {QStringLiteral("New"), {}, {}}})); }},
        {"Watch", m_store.WatchPath(), [this] { return m_store.LoadWatch() == WatchSettings(); },
            [this] { AwaitInTest(m_store.SaveWatchAsync(WatchSettings {true, {}, {}, 9, {}})); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // The text breaks off inside a string, as after an interrupted write, so it is not valid
        // JSON for either file.
        const QByteArray damaged = "[{\"Name\": \"Kept by the user\", \"Steps\": [{\"Action\": \"Compr";
        WriteAll(c.Path, damaged);
        EXPECT_TRUE(c.LoadsDefaults());
        EXPECT_EQ(ReadAll(c.Path), damaged); // loading leaves it alone

        // Counted after the load and before the save, so the check below sees just what the save
        // logs. The logger is shared by both rounds, so its records add up.
        const size_t warnings = m_log->Records().size();
        c.Save();
        // Both files live in the same folder, so the pattern starts with the file's own name.
        // Otherwise the second round would also find the copy set aside in the first.
        const QStringList aside = QDir(QFileInfo(c.Path).path())
                                      .entryList({QFileInfo(c.Path).fileName() + QLatin1String(".unreadable-*")});
        ASSERT_EQ(aside.size(), 1);
        // The copy must hold the damaged bytes unchanged, so that the user's content can still be
        // recovered by hand.
        EXPECT_EQ(ReadAll(QDir(QFileInfo(c.Path).path()).filePath(aside.front())), damaged);
        EXPECT_FALSE(c.LoadsDefaults());
        ASSERT_EQ(m_log->Records().size(), warnings + 1);
        EXPECT_EQ(m_log->Records().back().Level, quorin::core::LogLevel::Warning);
        // The warning has to name the copy, since that is how its place can be found.
        EXPECT_TRUE(m_log->Records().back().Message.contains(aside.front()));
    }
    // Saving the watch file in the second round must leave the workflows from the first as they
    // were.
    ASSERT_EQ(m_store.LoadWorkflows().size(), 1u);
    EXPECT_EQ(m_store.LoadWorkflows().front().Name, QStringLiteral("New"));
}

// The same file rewritten keeps no copy; only a file that does not load is set aside.
TEST_F(WorkflowStoreTest, ASoundFileIsReplacedWithoutACopy)
{
    AwaitInTest(m_store.SaveWorkflowsAsync({SavedWorkflow {QStringLiteral("One"), {}, {}}}));
    AwaitInTest(m_store.SaveWorkflowsAsync({SavedWorkflow {QStringLiteral("Two"), {}, {}}}));
    // The listing covers the whole folder, so a leftover temporary file would fail the test just
    // as a copy set aside would.
    EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("data/pdf"))).entryList(QDir::Files),
        QStringList {QStringLiteral("workflows.json")});
    EXPECT_EQ(m_store.LoadWorkflows().front().Name, QStringLiteral("Two"));
}

// Set changes a fresh Compress step. An empty Detail also means that HasDetail must be false.
struct TextCase {
    const char *Name;
    std::function<void(PdfBatchPayload &)> Set;
    const char *Title;
    const char *Detail;
};

TEST_F(WorkflowStoreTest, AStepShowsItsActionAndMainSetting)
{
    // Levels outside the range go to the nearest end: 7 shows the text of the highest level and -1
    // that of the lowest.
    const TextCase cases[] = {
        {"SmallestAboveRange", [](PdfBatchPayload &p) { p.Level = 7; }, "Compress", "Smallest"},
        {"LosslessBelowRange", [](PdfBatchPayload &p) { p.Level = -1; }, "Compress", "Lossless"},
        {"PngForAnUnknownFormat",
            [](PdfBatchPayload &p) {
                p.Action = PdfBatchAction::ExportImages;
                // An image format without a meaning falls back to PNG, although 1, the format for
                // JPEG, would be the nearer number.
                p.ImageFormat = 9;
            },
            "Export pages as images", "PNG — sharp, best for text"},
        {"Jpeg",
            [](PdfBatchPayload &p) {
                p.Action = PdfBatchAction::ExportImages;
                p.ImageFormat = 1;
            },
            "Export pages as images", "JPEG — small, best for photos"},
        {"StampText",
            [](PdfBatchPayload &p) {
                p.Action = PdfBatchAction::PageNumbers;
                // The text is shown as typed: the tags are not interpreted and {n} is not replaced
                // by a page number.
                p.Text = QStringLiteral("<b>{n}</b>");
            },
            "Add page numbers", "<b>{n}</b>"},
        {"OcrLanguages",
            [](PdfBatchPayload &p) {
                p.Action = PdfBatchAction::Ocr;
                p.Languages = QStringList {QStringLiteral("deu"), QStringLiteral("eng")};
            },
            "Recognize text (OCR)", "deu, eng"},
        {"OcrWithoutLanguages", [](PdfBatchPayload &p) { p.Action = PdfBatchAction::Ocr; }, "Recognize text (OCR)", ""},
        {"Protect", [](PdfBatchPayload &p) { p.Action = PdfBatchAction::Protect; }, "Protect with a password", ""},
        {"RotateLeft", [](PdfBatchPayload &p) { p.Action = PdfBatchAction::RotateLeft; }, "Rotate pages left", ""},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.Name);
        PdfBatchPayload settings = Step(PdfBatchAction::Compress);
        c.Set(settings);
        const WorkflowStep step(settings);
        EXPECT_EQ(step.Title(), QString::fromUtf8(c.Title));
        EXPECT_EQ(step.Detail(), QString::fromUtf8(c.Detail));
        EXPECT_EQ(step.HasDetail(), *c.Detail != '\0');
    }
}

TEST_F(WorkflowStoreTest, AStepReadsItsTextsInTheNewLanguageAndSaysSo)
{
    auto &localizer = quorin::localization::Localizer::Current();
    // The step is created before the language changes and is not touched again, so a new title
    // proves that the text is looked up on reading.
    const WorkflowStep step(Step(PdfBatchAction::Flatten));
    // The spy must be connected before the first switch, or that signal would be missed.
    QSignalSpy announced(&step, &WorkflowStep::TextsChanged);
    localizer.SetCulture(QStringLiteral("qps-ploc"));
    const QString pseudo = step.Title();
    // Going back to English also leaves the shared localizer in the language the other tests
    // expect.
    localizer.SetCulture(QStringLiteral("en"));
    EXPECT_NE(pseudo, QStringLiteral("Flatten forms and comments"));
    EXPECT_EQ(step.Title(), QStringLiteral("Flatten forms and comments"));
    // Two switches need at least two signals; more are allowed.
    EXPECT_GE(announced.count(), 2);
}

} // namespace
