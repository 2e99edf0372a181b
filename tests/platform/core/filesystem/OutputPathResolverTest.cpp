/*
 * Checks how an output path is made: a file name is cleaned, a template is expanded into a name,
 * and a collision policy then settles the final path. The helpers fix the counter at 7 and the
 * date, so expansions can be compared as plain text. Collisions are first tested against a set of
 * taken paths without touching the disk, then against a real source file that must not become its
 * own output.
 */
#include "platform/core/filesystem/OutputPathResolver.h"
#include "platform/core/Errors.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace quorin::core;
using namespace quorin::core::filesystem;

namespace {

// The zone is one hour ahead of UTC, so a conversion to UTC would print 20 instead of 21 as the
// hour.
const QDateTime SampleDate(QDate(2026, 12, 16), QTime(21, 5, 9), QTimeZone(3600));

QString Expand(const char *nameTemplate, const char *source = "/docs/2026/report.pdf", const char *extension = ".pdf")
{
    return OutputPathResolver::ExpandTemplate(
        QString::fromUtf8(nameTemplate), QString::fromUtf8(source), QString::fromUtf8(extension), 7, SampleDate);
}

// Returns the message of the FormatException, or a text no case expects when nothing is thrown, so
// a missing error shows up as a plain mismatch. Other exceptions pass through and fail the test.
QString FormatErrorOf(const char *nameTemplate)
{
    try {
        (void)Expand(nameTemplate);
    } catch (const FormatException &error) {
        return error.Message();
    }
    return QStringLiteral("no error");
}

} // namespace

TEST(OutputPathResolverTest, SanitizesFileNames)
{
    // The three forbidden characters turn into underscores, while the trailing dot is dropped.
    EXPECT_EQ(OutputPathResolver::SanitizeFileName(QStringLiteral("a:b*c?.")), QStringLiteral("a_b_c_"));
    // Dots and spaces are stripped from the end until nothing is left; the result is empty and no
    // error.
    EXPECT_EQ(OutputPathResolver::SanitizeFileName(QStringLiteral(". . ..")), QString());
    // A leading space stays, and the control characters U+0001 and U+0085 are replaced like
    // forbidden ones.
    EXPECT_EQ(OutputPathResolver::SanitizeFileName(QStringLiteral(" lead\x01tab\u0085")), QStringLiteral(" lead_tab_"));
    EXPECT_THROW((void)OutputPathResolver::SanitizeFileName(QString()), ArgumentNullException);
}

TEST(OutputPathResolverTest, ExpandsEveryToken)
{
    struct Case {
        const char *Name;
        const char *Template;
        const char *Expected;
    };
    const Case cases[] = {
        {"Default", "{name}.{ext}", "report.pdf"},
        {"PaddedCounter", "{name}-{counter:000}.{ext}", "report-007.pdf"},
        {"EmptyCounterFormat", "{counter:}", "7"},
        {"AnyLetterCase", "{NAME}{Name}{name}", "reportreportreport"},
        {"BareDate", "{date}", "2026-12-16"},
        {"DateFormatKeepsOwnClock", "{date:yyyy-MM-dd HH-mm-ss}", "2026-12-16 21-05-09"},
        {"StrayClosingBrace", "a}b", "a}b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Expand(c.Template), QString::fromUtf8(c.Expected));
    }
    // The slash comes from the template and is cleaned too: the result is one file name, not a
    // folder and a file.
    EXPECT_EQ(Expand("{parent}/{name}", "/docs/2026/report.pdf"), QStringLiteral("2026_report"));
    // The extension may be given with or without its dot; the token yields it without.
    EXPECT_EQ(Expand("{ext}", "/x/a.pdf", "pdf"), QStringLiteral("pdf"));
}

TEST(OutputPathResolverTest, ReportsTemplateErrorsWithTheirMessages)
{
    EXPECT_EQ(FormatErrorOf("{size}"), QStringLiteral("Unknown naming template token '{size}'."));
    // The position counts from zero and points at the opening brace, after the three letters.
    EXPECT_EQ(FormatErrorOf("abc{name"), QStringLiteral("Unclosed token in naming template at position 3."));
    // Expansion leaves the dots alone, but cleaning strips them, which leaves no name.
    EXPECT_EQ(FormatErrorOf("..."), QStringLiteral("Naming template produced an empty file name."));
    EXPECT_THROW((void)Expand("   "), ArgumentException);
}

TEST(OutputPathResolverTest, ResolvesCollisionsByPolicy)
{
    const QSet<QString> taken {
        QStringLiteral("/out/report.pdf"), QStringLiteral("/out/report (1).pdf"), QStringLiteral("/out/notes")};
    const auto exists = [&taken](const QString &path) { return taken.contains(path); };
    struct Case {
        const char *Name;
        const char *Wanted;
        CollisionPolicy Policy;
        ResolvedOutput Expected;
    };
    // The last field of the expected result is true just where an existing file is to be replaced.
    // For AutoRename, report.pdf and report (1).pdf are both taken, so the number goes on to 2;
    // without an extension the number goes at the end of the name.
    const Case cases[] = {
        {"FreePathWithFail", "/out/free.pdf", CollisionPolicy::Fail,
            {OutputResolution::Write, QStringLiteral("/out/free.pdf"), false}},
        {"Skip", "/out/report.pdf", CollisionPolicy::Skip,
            {OutputResolution::Skip, QStringLiteral("/out/report.pdf"), false}},
        {"Overwrite", "/out/report.pdf", CollisionPolicy::Overwrite,
            {OutputResolution::Write, QStringLiteral("/out/report.pdf"), true}},
        {"AutoRenameSkipsTaken", "/out/report.pdf", CollisionPolicy::AutoRename,
            {OutputResolution::Write, QStringLiteral("/out/report (2).pdf"), false}},
        {"AutoRenameWithoutExtension", "/out/notes", CollisionPolicy::AutoRename,
            {OutputResolution::Write, QStringLiteral("/out/notes (1)"), false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(OutputPathResolver::Resolve(QString::fromUtf8(c.Wanted), c.Policy, std::nullopt, exists), c.Expected);
    }
    EXPECT_THROW((void)OutputPathResolver::Resolve(
                     QStringLiteral("/out/report.pdf"), CollisionPolicy::Fail, std::nullopt, exists),
        IOException);
}

TEST(OutputPathResolverTest, NeverResolvesOntoItsSource)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("report.pdf"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The folder sub does not exist, so the two paths can be matched only by resolving the dots in
    // the text.
    const QString sameViaDots = dir.filePath(QStringLiteral("sub/../report.pdf"));

    const ResolvedOutput renamed = OutputPathResolver::Resolve(sameViaDots, CollisionPolicy::AutoRename, source);
    EXPECT_EQ(
        renamed, (ResolvedOutput {OutputResolution::Write, dir.filePath(QStringLiteral("report (1).pdf")), false}));
    EXPECT_EQ(OutputPathResolver::Resolve(source, CollisionPolicy::Skip, source).Resolution, OutputResolution::Skip);
    for (const CollisionPolicy policy : {CollisionPolicy::Overwrite, CollisionPolicy::Fail}) {
        try {
            (void)OutputPathResolver::Resolve(source, policy, source);
            ADD_FAILURE() << "expected an IOException";
        } catch (const IOException &error) {
            // An ordinary collision under Fail is an IOException as well; the text shows that the
            // check against the source came first.
            EXPECT_EQ(error.Message(),
                QStringLiteral("The output path is the same as the source file. Overwriting "
                               "source files is not allowed."));
        }
    }
}
