/*
 * Checks the JSON form of a history record and the texts that must not become one. Both tests go
 * through StateJson and the record's JSON conversion, so a refused record surfaces as a
 * Json::exception. The first test fixes the exact text and the round trip; the second feeds one
 * broken record at a time.
 */
#include "app/Reader/HistoryRecord.h"

#include "app/Reader/StateJson.h"

#include <gtest/gtest.h>

using lumivelle::reader::HistoryRecord;
using quorin::core::Json;
namespace StateJson = lumivelle::reader::StateJson;

namespace {

// Parses and converts in one step, so an exception from either reaches the caller.
HistoryRecord Read(const char *text)
{
    return StateJson::Parse(QString::fromUtf8(text)).get<HistoryRecord>();
}

} // namespace

TEST(HistoryRecordTest, WritesEveryKeyInOrderAndReadsItBack)
{
    const HistoryRecord edited {QStringLiteral("/home/ana/Übersicht.pdf"), false, true,
        {QStringLiteral("0f.pdf"), QStringLiteral("1e.pdf")}, 1};
    const QString text = StateJson::Write(Json(edited));
    // The whole text is compared, so key order, the lack of spaces and the unescaped Ü all belong
    // to the format.
    EXPECT_EQ(text,
        QStringLiteral("{\"original\":\"/home/ana/Übersicht.pdf\",\"isNew\":false,\"protected\":true,"
                       "\"copies\":[\"0f.pdf\",\"1e.pdf\"],\"index\":1}"));
    EXPECT_EQ(StateJson::Parse(text).get<HistoryRecord>(), edited);
    EXPECT_TRUE(edited.HasUnsavedChanges());

    const HistoryRecord made = Read(R"({"original":"ab/Untitled.pdf","isNew":true,"copies":[],"index":0})");
    EXPECT_EQ(made, (HistoryRecord {QStringLiteral("ab/Untitled.pdf"), true, false, {}, 0}));
    EXPECT_TRUE(made.HasUnsavedChanges());
    // Leaving out isNew and protected is allowed. A listed copy alone does not count as unsaved:
    // here index is 0, while the edited record above stands at index 1 and the made one is new.
    EXPECT_FALSE(Read(R"({"original":"/a.pdf","copies":["x.pdf"],"index":0})").HasUnsavedChanges());
}

TEST(HistoryRecordTest, RefusesARecordThatCouldLeadOutsideItsFolderOrDoesNotAddUp)
{
    struct Case {
        const char *Name;
        const char *Text;
    };
    // A copy must be a plain file name without a leading dot. An original must be absolute, unless
    // isNew is true, when it must be relative and must not climb out. In the raw string, the two
    // backslashes are JSON's escape for one.
    const Case cases[] = {
        {"NotAnObject", R"(["/a.pdf"])"},
        {"NoOriginal", R"({"copies":[],"index":0})"},
        {"NoCopies", R"({"original":"/a.pdf","index":0})"},
        {"NoIndex", R"({"original":"/a.pdf","copies":[]})"},
        {"IndexPastTheCopies", R"({"original":"/a.pdf","copies":["x.pdf"],"index":2})"},
        {"NegativeIndex", R"({"original":"/a.pdf","copies":[],"index":-1})"},
        {"FractionalIndex", R"({"original":"/a.pdf","copies":["x.pdf"],"index":0.5})"},
        {"CopiesNotAnArray", R"({"original":"/a.pdf","copies":"x.pdf","index":0})"},
        {"CopyClimbingOut", R"({"original":"/a.pdf","copies":["../x.pdf"],"index":1})"},
        {"CopyInASubfolder", R"({"original":"/a.pdf","copies":["sub/x.pdf"],"index":1})"},
        {"CopyWithABackslash", R"({"original":"/a.pdf","copies":["..\\x.pdf"],"index":1})"},
        {"HiddenCopy", R"({"original":"/a.pdf","copies":[".x.pdf"],"index":1})"},
        {"CopyNotAString", R"({"original":"/a.pdf","copies":[1],"index":1})"},
        {"RelativeUserFile", R"({"original":"a.pdf","copies":["x.pdf"],"index":1})"},
        {"NewDocumentOutsideTheFolder", R"({"original":"/tmp/a.pdf","isNew":true,"copies":[],"index":0})"},
        {"NewDocumentClimbingOut", R"({"original":"ab/../../a.pdf","isNew":true,"copies":[],"index":0})"},
        {"EmptyOriginal", R"({"original":"","copies":["x.pdf"],"index":1})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Another exception type fails the case too, so the conversion has to report its own
        // checks as JSON errors.
        EXPECT_THROW((void)Read(c.Text), Json::exception);
    }
}
