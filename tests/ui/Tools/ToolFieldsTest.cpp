/*
 * Exercises the fields a tool page is built from: number, choice, text, file path, output, note
 * and list. The two static helpers of the output field are tested without a page; the other tests
 * share a fixture that starts the sample page and use its fields or build new ones on it. The
 * fixture's desktop object stands in for pickers and clipboard, so a test sets the answer first,
 * then awaits the field's action and reads the text, path or error that results. Change signals
 * are counted to show that an action without effect stays silent.
 */
#include "tests/ui/SignalCounter.h"
#include "tests/ui/Tools/ToolsFixture.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/Tools/ToolChoice.h"

#include <QFile>
#include <QTemporaryDir>

using quorin::ui::tools::ChoiceField;
using quorin::ui::tools::ListField;
using quorin::ui::tools::NoteField;
using quorin::ui::tools::NumberField;
using quorin::ui::tools::OutputField;
using quorin::ui::tools::ToolRow;
using quorin::ui::tools::ToolSeverity;
using vellix::testing::AwaitInTest;
using vellix::testing::ProcessUntil;
using vellix::testing::SampleToolPage;

namespace {

struct JsonCase {
    const char *Name;
    QString Text;
    bool IsJson;
};

TEST(ToolFieldsTest, LooksLikeJsonAcceptsOnlyStrictObjectsAndArrays)
{
    // 1024 nested arrays are the deepest text accepted; one more level is refused although its
    // brackets still balance.
    const QString deep = QString(1024, u'[') + QString(1024, u']');
    const QString tooDeep = QString(1025, u'[') + QString(1025, u']');
    const std::vector<JsonCase> cases = {
        {"EmptyObject", QStringLiteral("{}"), true},
        {"ArrayWithBlankLines", QStringLiteral("\n\n  [1, 2]  \n\n"), true},
        {"NestedObject", QStringLiteral("{\"a\": {\"b\": [true, null, 1.5e3]}}"), true},
        {"LoneBrace", QStringLiteral("{"), false},
        {"UnquotedKey", QStringLiteral("{a}"), false},
        {"TrailingComma", QStringLiteral("[1,]"), false},
        {"Comment", QStringLiteral("{/* note */}"), false},
        {"TopLevelNumber", QStringLiteral("123"), false},
        {"TopLevelString", QStringLiteral("\"text\""), false},
        {"MismatchedEnds", QStringLiteral("{]"), false},
        {"Empty", QString(), false},
        {"OnlySpaces", QStringLiteral("    "), false},
        {"TrailingText", QStringLiteral("{} {}"), false},
        {"NonBreakingSpaceOutside", QStringLiteral("\u00A0{}\u00A0"), false},
        {"NestedAtTheLimit", deep, true},
        {"NestedBeyondTheLimit", tooDeep, false},
    };
    for (const JsonCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(OutputField::LooksLikeJson(c.Text), c.IsJson);
    }
}

TEST(ToolFieldsTest, EditorFileNameKeepsJsonNamesAndRenamesOthers)
{
    // Only the last extension is replaced, so archive.tar.gz becomes archive.tar.json. The test
    // for .json ignores case and leaves the name as it was written, and a missing name falls back
    // to result.json.
    const struct {
        const char *Name;
        std::optional<QString> SaveName;
        QString Expected;
    } cases[] = {
        {"JsonName", QStringLiteral("report.json"), QStringLiteral("report.json")},
        {"UpperCaseExtension", QStringLiteral("data.JSON"), QStringLiteral("data.JSON")},
        {"TextName", QStringLiteral("keys.txt"), QStringLiteral("keys.json")},
        {"TwoExtensions", QStringLiteral("archive.tar.gz"), QStringLiteral("archive.tar.json")},
        {"NoExtension", QStringLiteral("claims"), QStringLiteral("claims.json")},
        {"NoSaveName", std::nullopt, QStringLiteral("result.json")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(OutputField::EditorFileName(c.SaveName), c.Expected);
    }
}

// Starts the sample page before each test, so the bodies can call Sample() straight away.
class ToolFieldsPageTest : public vellix::testing::ToolsTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before Start() can use it.
        ToolsTest::SetUp();
        Start();
    }
};

TEST_F(ToolFieldsPageTest, IntValueClampsAndDropsTheFraction)
{
    // The range is 1 to 10. 12.7 is cut to 10, 3.99 loses its fraction and gives 3, and both an
    // empty field and -2.9 give the minimum, 1.
    NumberField field(&Sample(), QStringLiteral("test.rounds"), std::nullopt, std::nullopt, 1, 10);
    const struct {
        const char *Name;
        std::optional<double> Value;
        qint32 Expected;
    } cases[] = {
        {"EmptyGivesTheMinimum", std::nullopt, 1},
        {"AboveTheMaximum", 12.7, 10},
        {"FractionDropped", 3.99, 3},
        {"BelowTheMinimum", -2.9, 1},
        {"Whole", 7, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        field.SetValue(c.Value);
        EXPECT_EQ(field.IntValue(), c.Expected);
    }
    // This range is wider than a qint32, so two further rules show. -2.9 gives -2, where rounding
    // down would give -3, and 1e11 lies inside the range but saturates at 2147483647 instead of
    // overflowing.
    NumberField wide(&Sample(), QStringLiteral("test.rounds"), std::nullopt, -2.9, -10, 1e12);
    EXPECT_EQ(wide.IntValue(), -2) << "toward zero";
    wide.SetValue(1e11);
    EXPECT_EQ(wide.IntValue(), std::numeric_limits<qint32>::max());
}

TEST_F(ToolFieldsPageTest, RowTextMasksSecretsAndNamesTheSeverity)
{
    const struct {
        const char *Name;
        ToolSeverity Severity;
        bool Sensitive;
        QString Expected;
    } cases[] = {
        {"Plain", ToolSeverity::None, false, QStringLiteral("Key: value")},
        {"Sensitive", ToolSeverity::None, true, QStringLiteral("Key: \u2022\u2022\u2022")},
        {"Warning", ToolSeverity::Warning, false, QStringLiteral("Key: value (Warning)")},
        {"SensitiveError", ToolSeverity::Error, true, QStringLiteral("Key: \u2022\u2022\u2022 (Error)")},
        {"Info", ToolSeverity::Info, false, QStringLiteral("Key: value (Info)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // The masked form is three bullets for the five letters of "value", so it doesn't give
        // away the length. The severity is added in brackets after the value, masked or not, and
        // None adds nothing.
        const ToolRow row(&Sample(), QStringLiteral("Key"), QStringLiteral("value"), c.Severity, c.Sensitive);
        EXPECT_EQ(row.ToString(), c.Expected);
        EXPECT_EQ(row.IsInfo(), c.Severity == ToolSeverity::Info) << "a row without severity is not information";
        EXPECT_EQ(row.ShownValue(), c.Sensitive ? QStringLiteral("\u2022\u2022\u2022") : QStringLiteral("value"));
    }
}

TEST_F(ToolFieldsPageTest, ChoicesSelectByValueAndAnnounceOnlyRealChanges)
{
    // A field without options has no selection, and reading its value gives the default of the
    // requested type instead of failing.
    ChoiceField empty(&Sample(), QStringLiteral("test.format"), std::nullopt, {});
    EXPECT_EQ(empty.Selected(), nullptr);
    EXPECT_EQ(empty.Value<QString>(), QString());

    // The first option is selected from the start. "None" is shown exactly as passed, while the
    // other two labels are keys that come out as "Standard" and "URL-safe".
    ChoiceField field(&Sample(), QStringLiteral("test.format"), std::nullopt,
        {{QStringLiteral("std"), QStringLiteral("test.format.standard")}, {QVariant(), QStringLiteral("None"), true},
            {42, QStringLiteral("test.format.url")}});
    EXPECT_EQ(field.SelectedIndex(), 0);
    EXPECT_EQ(field.ChoiceLabels(),
        (QStringList {QStringLiteral("Standard"), QStringLiteral("None"), QStringLiteral("URL-safe")}));
    // Attached after construction, so it counts only the selections below: the unknown value and
    // the reselected option add nothing, null adds one and 42 adds the second.
    vellix::testing::SignalCounter changed(&field, &ChoiceField::Changed);
    field.Select(QStringLiteral("missing"));
    EXPECT_EQ(field.SelectedIndex(), 0) << "no option has that value";
    field.Select(QVariant());
    EXPECT_EQ(field.SelectedIndex(), 1) << "null picks the option whose value is null";
    field.SetSelected(field.Selected());
    EXPECT_EQ(changed.count(), 1);
    field.Select(42);
    EXPECT_EQ(field.Value<int>(), 42);
    // The selected value is the number 42, yet it isn't converted to the text "42".
    EXPECT_EQ(field.Value<QString>(), QString()) << "a value of another type gives the default";
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ToolFieldsPageTest, OutputFlagsFollowTextAndRevealState)
{
    SampleToolPage &page = Sample();
    OutputField &secret = *page.Encoded;
    // An empty secret has nothing to hide, so all three flags are off until a text is set.
    EXPECT_FALSE(secret.IsMasked());
    EXPECT_FALSE(secret.IsShown());
    EXPECT_FALSE(secret.CanHide());

    // This text is short enough to be classified at once, so IsJson can be read without running
    // the event loop.
    secret.SetText(QStringLiteral("{\"token\": \"abc\"}"));
    EXPECT_TRUE(secret.IsJson());
    EXPECT_FALSE(secret.CanOpenInEditor()) << "a secret never opens in the editor";
    EXPECT_TRUE(secret.IsMasked());
    EXPECT_FALSE(secret.IsMultilineShown());
    // Revealing turns on both the multi-line view and the hide action; before that, a masked JSON
    // text is not shown in the multi-line view.
    secret.SetIsRevealed(true);
    EXPECT_TRUE(secret.IsMultilineShown());
    EXPECT_TRUE(secret.CanHide());

    OutputField &report = *page.Report;
    report.SetText(QStringLiteral("[1]"));
    EXPECT_FALSE(report.CanOpenInEditor()) << "the page has no editor yet";
    QStringList opened;
    // The callback receives the text and the file name separately, so one run of the command adds
    // two entries. Setting it is also what turns CanOpenInEditor on for the text already present.
    page.SetOpenInEditor([&opened](const QString &text, const QString &name) { opened << text << name; });
    EXPECT_TRUE(report.CanOpenInEditor());
    report.OpenInEditorCommand()->Execute();
    EXPECT_EQ(opened, (QStringList {QStringLiteral("[1]"), QStringLiteral("report.json")}));

    // Saving depends on having a name, even while there is a text.
    report.SetSaveName(std::nullopt);
    EXPECT_FALSE(report.CanSave());
    // Clearing also takes back the JSON verdict of the earlier "[1]".
    report.Clear();
    EXPECT_TRUE(report.IsEmpty());
    EXPECT_FALSE(report.IsJson());
}

TEST_F(ToolFieldsPageTest, ALargeJsonResultIsRecognisedOffTheUiThread)
{
    OutputField &report = *Sample().Report;
    // With n for the limit this makes 2n + 3 characters of valid JSON, so the text stays over the
    // limit if that constant changes.
    const QString large
        = QStringLiteral("[") + QStringLiteral("1,").repeated(OutputField::JsonInlineLimit) + QStringLiteral("1]");
    report.SetText(large);
    EXPECT_FALSE(report.IsJson()) << "the answer comes from the pool";
    // The verdict arrives through the event loop, which has to run before the property can change.
    ASSERT_TRUE(ProcessUntil([&] { return report.IsJson(); }));

    // An answer for a text that was replaced meanwhile is dropped.
    report.SetText(large + QStringLiteral(" "));
    // The short text replaces the large one while its check may still be running, so a late "yes"
    // would now describe the wrong text.
    report.SetText(QStringLiteral("plain"));
    // Each round delivers queued events and then lets the pool finish, which gives a stale answer
    // the chance to arrive. Checking at once would pass even if that answer came later.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QThreadPool::globalInstance()->waitForDone();
    }
    // Delivers whatever the last wait left in the queue.
    QCoreApplication::processEvents();
    EXPECT_FALSE(report.IsJson());
}

TEST_F(ToolFieldsPageTest, NotesHideWhileEmptyAndListsClearWholly)
{
    NoteField &note = *Sample().Notice;
    EXPECT_EQ(note.Text(), QStringLiteral("Keys shown here are examples only."));
    EXPECT_TRUE(note.IsWarning());
    // An empty text hides the note whatever its severity.
    note.Set(ToolSeverity::Info, QString());
    EXPECT_FALSE(note.IsVisible());
    note.Set(ToolSeverity::None, QStringLiteral("Done"));
    EXPECT_TRUE(note.IsVisible());
    EXPECT_TRUE(note.IsInfo()) << "no severity reads as information on a note";

    ListField &list = *Sample().Rows;
    // The list makes the row, the test owns it for a moment, and Set takes it over by move; the
    // vector must not be used afterwards.
    std::vector<std::unique_ptr<ToolRow>> rows;
    rows.push_back(list.Row(QStringLiteral("A"), QStringLiteral("1")));
    list.Set(std::move(rows), QStringLiteral("one"));
    EXPECT_TRUE(list.HasRows());
    // Attached once the list has rows, so the single signal expected is the change from filled to
    // empty.
    vellix::testing::SignalCounter hasRows(&list, &ListField::HasRowsChanged);
    list.Clear();
    EXPECT_EQ(list.Rows().Count(), 0);
    EXPECT_EQ(list.Summary(), QString());
    EXPECT_EQ(hasRows.count(), 1);
}

TEST_F(ToolFieldsPageTest, LoadingAFileStopsAtFiveMegabytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Returns the full path. The QFile closes when the lambda ends, so the bytes are on disk
    // before a field reads them.
    const auto write = [&dir](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // The limit is 5 × 1024 × 1024 = 5242880 bytes. A file of exactly that size loads, and one
    // byte more is refused.
    const QString atLimit = write(QStringLiteral("limit.txt"), QByteArray(5 * 1024 * 1024, 'a'));
    const QString above = write(QStringLiteral("above.txt"), QByteArray(5 * 1024 * 1024 + 1, 'b'));
    // The length is given because the data contains zero bytes, where a plain C string would end.
    // FF FE marks little-endian UTF-16, followed by two bytes each for "h" and "i".
    const QString marked = write(QStringLiteral("utf16.txt"), QByteArray("\xFF\xFEh\0i\0", 6));
    auto &input = *Sample().Input;

    // The refused file comes first, while the input is empty, so any partly loaded text would
    // show.
    desktop->OpenPaths = {above};
    AwaitInTest(input.LoadFileAsync());
    EXPECT_TRUE(input.Text().isEmpty());
    EXPECT_EQ(
        Sample().Error(), QStringLiteral("above.txt is larger than 5 MB. Use the file mode of this tool instead."));

    desktop->OpenPaths = {atLimit};
    AwaitInTest(input.LoadFileAsync());
    EXPECT_EQ(input.Text().size(), 5 * 1024 * 1024);

    desktop->OpenPaths = {marked};
    AwaitInTest(input.LoadFileAsync());
    EXPECT_EQ(input.Text(), QStringLiteral("hi")) << "the byte-order mark names the encoding";

    // A device reports no size; the read itself stops at the limit.
    desktop->OpenPaths = {QStringLiteral("/dev/zero")};
    AwaitInTest(input.LoadFileAsync());
    EXPECT_EQ(input.Text(), QStringLiteral("hi"));
    EXPECT_EQ(Sample().Error(), QStringLiteral("zero is larger than 5 MB. Use the file mode of this tool instead."));

    // An empty list of paths is how the desktop object reports a cancelled picker.
    desktop->OpenPaths = {};
    AwaitInTest(input.LoadFileAsync());
    EXPECT_EQ(input.Text(), QStringLiteral("hi")) << "a cancelled picker changes nothing";
}

TEST_F(ToolFieldsPageTest, PasteReplacesTheTextAndGenerateFillsIt)
{
    auto &secret = *Sample().Secret;
    EXPECT_TRUE(secret.ShowPaste());
    EXPECT_FALSE(Sample().In<quorin::ui::tools::TextField>(Sample().Decode, QStringLiteral("test.input"))->ShowPaste())
        << "a plain single-line field has no paste button";
    // Starts with a text so that replacing it can be told apart from appending to it.
    secret.SetText(QStringLiteral("old"));
    desktop->Clipboard = QStringLiteral("from clipboard");
    AwaitInTest(secret.PasteAsync());
    EXPECT_EQ(secret.Text(), QStringLiteral("from clipboard"));
    // With no text on the clipboard, pasting keeps the current text instead of emptying the field.
    desktop->Clipboard.reset();
    AwaitInTest(secret.PasteAsync());
    EXPECT_EQ(secret.Text(), QStringLiteral("from clipboard"));

    // Attached after the pastes, so only the generate command can account for the one signal.
    vellix::testing::SignalCounter generated(&secret, &quorin::ui::tools::TextField::Generated);
    secret.GenerateCommand()->Execute();
    EXPECT_EQ(secret.Text(), QStringLiteral("generated-secret"));
    EXPECT_EQ(generated.count(), 1);
}

TEST_F(ToolFieldsPageTest, BrowsingFillsThePathFromThePickerOfItsKind)
{
    auto &target = *Sample().Target;
    // This target is a file to be written, so the answer comes from the save picker and not from
    // OpenPaths.
    desktop->SavePath = QStringLiteral("/tmp/out/encoded.txt");
    AwaitInTest(target.BrowseAsync());
    EXPECT_EQ(target.Path(), QStringLiteral("/tmp/out/encoded.txt"));
    EXPECT_EQ(desktop->SuggestedNames.last(), QStringLiteral("encoded.txt"));
    // No path stands for a cancelled picker.
    desktop->SavePath.reset();
    AwaitInTest(target.BrowseAsync());
    EXPECT_EQ(target.Path(), QStringLiteral("/tmp/out/encoded.txt")) << "a cancelled picker changes nothing";
}

} // namespace
