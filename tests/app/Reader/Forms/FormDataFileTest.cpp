/*
 * Checks reading and writing of form data as JSON and XFDF. Parse gets only bytes and tells the
 * two formats apart by their content; ReadAsync adds the file and a size limit in front of it.
 * ToJson and ToXfdf are tested mostly by parsing their output again, so a change to a writer has
 * to keep Parse able to read it. Content that cannot be read ends in a FormatException, a file
 * that is too large in an IOException.
 */
#include "app/Reader/Forms/FormDataFile.h"
#include "platform/core/Errors.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using lumivelle::reader::FormDataValues;
namespace FormDataFile = lumivelle::reader::FormDataFile;
using vellix::testing::AwaitInTest;

namespace {

FormDataValues Values(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    FormDataValues values;
    for (const auto &[name, value] : entries) {
        values.Set(QString::fromUtf8(name), QString::fromUtf8(value));
    }
    return values;
}

// The input is kept as raw bytes because the byte order mark and the leading blank lines are part
// of what is tested.
struct ReadCase {
    const char *Name;
    QByteArray Bytes;
    FormDataValues Expected;
};

TEST(FormDataFileTest, ReadsJsonAndXfdfAsWritten)
{
    // Values that are not strings become text: true is "true", null is empty, and arrays and
    // objects become compact JSON. In XML, nested field names are joined with a dot, the first
    // value of a field counts, and namespace prefixes make no difference. When a whole XML field
    // appears twice, the later one wins.
    const ReadCase cases[] = {
        {"JsonValuesOfEveryKind", R"({"a": "1", "b": true, "c": null, "d": 12.5, "e": [1, "x"], "f": {"g": 2}})",
            Values({{"a", "1"}, {"b", "true"}, {"c", ""}, {"d", "12.5"}, {"e", R"([1,"x"])"}, {"f", R"({"g":2})"}})},
        {"JsonAfterBlankLines", "\n \t\r\n{\"Name\": \"Ada\"}", Values({{"Name", "Ada"}})},
        {"JsonWithByteOrderMark", "\xEF\xBB\xBF{\"Name\": \"Zoë\"}", Values({{"Name", "Zoë"}})},
        {"NamesDifferingInCase", R"({"name": "a", "Name": "b"})", Values({{"name", "a"}, {"Name", "b"}})},
        {"XfdfNestedFields",
            R"(<?xml version="1.0"?><xfdf xmlns="http://ns.adobe.com/xfdf/"><fields>
                 <field name="addr"><field name="city"><value>Oslo</value></field></field>
                 <field name="plain"><value>x</value><value>ignored</value></field>
               </fields></xfdf>)",
            Values({{"addr.city", "Oslo"}, {"plain", "x"}})},
        {"PlainXmlWithPrefixes",
            R"(<doc xmlns:q="urn:q"><q:fields><q:field name="a"><q:value>1</q:value></q:field></q:fields></doc>)",
            Values({{"a", "1"}})},
        {"LaterNameOverwrites",
            R"(<fields><field name="a"><value>1</value></field><field name="a"><value>2</value></field></fields>)",
            Values({{"a", "2"}})},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FormDataFile::Parse(c.Bytes), c.Expected);
    }
}

TEST(FormDataFileTest, RefusesWhatCannotBeReadSafely)
{
    // JSON is held to its strict form, without comments or trailing commas. A name given twice is
    // refused here, unlike in XML, where the later field overwrites the first. The XML that
    // declares an external entity is refused as a whole rather than read with the value left out.
    // The last case is well-formed JSON, refused for its 100 nested arrays alone.
    const std::pair<const char *, QByteArray> cases[] = {
        {"NotAnObject", "[1, 2]"},
        {"FieldNamedTwice", R"({"a": "1", "a": "2"})"},
        {"TrailingComma", R"({"a": "1",})"},
        {"Comment", "{\"a\": \"1\" /* note */}"},
        {"BrokenXml", "<fields><field name=\"a\">"},
        {"ExternalEntity",
            R"(<?xml version="1.0"?><!DOCTYPE xfdf [<!ENTITY secret SYSTEM "file:///etc/passwd">]>
               <xfdf><fields><field name="a"><value>&secret;</value></field></fields></xfdf>)"},
        {"TooDeep", QByteArray("{\"a\": ") + QByteArray(100, '[') + QByteArray(100, ']') + "}"},
    };
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW((void)FormDataFile::Parse(bytes), quorin::core::FormatException);
    }
    // A top-level array is reported with its own sentence, not as broken XML.
    try {
        (void)FormDataFile::Parse("[1]");
        // Reached only if Parse returned without throwing.
        FAIL();
    } catch (const quorin::core::FormatException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("The form data file does not hold one JSON object."));
    }
}

TEST(FormDataFileTest, WrittenFilesReadBackAndAreWellFormed)
{
    // The values hold what each format has to escape or encode: angle brackets, an ampersand,
    // quotes and a letter outside ASCII. "addr.city" must come back under the same dotted name.
    const FormDataValues values = Values({{"Name", "Ada <&> \"L\""}, {"Check1", "Off"}, {"addr.city", "Zoë"}});
    EXPECT_EQ(FormDataFile::Parse(FormDataFile::ToJson(values)), values);
    const QByteArray xfdf = FormDataFile::ToXfdf(values, QStringLiteral("form.pdf"));
    EXPECT_EQ(FormDataFile::Parse(xfdf), Values({{"Name", "Ada <&> \"L\""}, {"Check1", "Off"}, {"addr.city", "Zoë"}}));
    EXPECT_TRUE(xfdf.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(xfdf.contains(R"(<xfdf xmlns="http://ns.adobe.com/xfdf/" xml:space="preserve">)"))
        << xfdf.toStdString();
    EXPECT_TRUE(xfdf.contains(R"(<f href="form.pdf"/>)")) << xfdf.toStdString();
    EXPECT_TRUE(FormDataFile::ToJson(values).contains("\n  \"Name\": "));
    // Trimmed because only the empty object matters here, not the white space around it.
    EXPECT_EQ(FormDataFile::ToJson({}).trimmed(), QByteArray("{}"));
    // Without values the fields element is still written, as an empty one.
    EXPECT_TRUE(FormDataFile::ToXfdf({}, QStringLiteral("a.pdf")).contains("<fields/>"));
}

TEST(FormDataFileTest, RefusesAFileOverTheLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("big.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Resizing makes the file one byte too long without writing its content.
    ASSERT_TRUE(file.resize(FormDataFile::MaxBytes + 1));
    file.close();
    try {
        (void)AwaitInTest(FormDataFile::ReadAsync(path));
        FAIL();
    } catch (const quorin::core::IOException &error) {
        // The type and message show that the size stopped it: the file's content is no form data
        // either, but that would give a FormatException.
        EXPECT_EQ(error.Message(), QStringLiteral("The file is too large."));
    }
    const QString small = dir.filePath(QStringLiteral("small.json"));
    QFile smallFile(small);
    ASSERT_TRUE(smallFile.open(QIODevice::WriteOnly));
    smallFile.write(R"({"a": "b"})");
    // Closing flushes the buffered bytes, so that the read below finds the whole file.
    smallFile.close();
    EXPECT_EQ(AwaitInTest(FormDataFile::ReadAsync(small)), Values({{"a", "b"}}));
}

} // namespace
