/*
 * Runs the scanner over a small real tree and compares the paths it yields, relative to the
 * temporary folder and in order. The fixture builds the tree anew for each test, and Scan drains
 * the scanner into a list. The tests then vary the options, the inputs and the stop token.
 */
#include "platform/core/filesystem/FileScanner.h"
#include "platform/core/Errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::core;
using namespace quorin::core::filesystem;

namespace {

class FileScannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tree mixes letter cases, hidden names, a partial write and nested folders, so that
        // each option changes the result.
        for (const char *name : {"in/a.pdf", "in/b.PDF", "in/notes.txt", "in/.c.pdf.0123.partial", "in/.hidden.pdf",
                 "in/sub/d.pdf", "in/.secret/e.pdf", "out/x.pdf", "in/inner/f.pdf"}) {
            const QString path = m_dir.filePath(QString::fromUtf8(name));
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // The first argument is the target: link-out leads to a folder beside the scanned one,
        // link-in to a folder within it.
        ASSERT_TRUE(QFile::link(m_dir.filePath(QStringLiteral("out")), In() + QStringLiteral("/link-out")));
        ASSERT_TRUE(QFile::link(In() + QStringLiteral("/inner"), In() + QStringLiteral("/link-in")));
    }

    [[nodiscard]] QString In() const { return m_dir.filePath(QStringLiteral("in")); }

    // Calls Next until it returns nothing. The order is kept, so the comparisons check it too, and
    // an exception from the scanner passes through to the test.
    [[nodiscard]] QStringList Scan(const QStringList &inputs, ScanOptions options, std::stop_token stop = {}) const
    {
        FileScanner scanner(inputs, std::move(options), std::move(stop));
        QStringList found;
        while (const std::optional<ScannedFile> file = scanner.Next()) {
            found << QDir(m_dir.path()).relativeFilePath(file->FullPath);
        }
        return found;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(FileScannerTest, FiltersAndReportsEachFileOnce)
{
    struct Case {
        const char *Name;
        ScanOptions Options;
        QStringList Expected;
    };
    const QSet<QString> pdf {QStringLiteral(".pdf")};
    // The options are, in order: recurse, extensions, follow links, include hidden. An empty
    // extension set lets every extension through, and ".pdf" also matches b.PDF. A folder's own
    // files come before its subfolders: in/b.PDF precedes in/.secret/e.pdf, which plain sorting by
    // path would turn round.
    const Case cases[] = {
        {"PdfRecursive", {true, pdf, false, false}, {"in/a.pdf", "in/b.PDF", "in/inner/f.pdf", "in/sub/d.pdf"}},
        {"TopLevelOnly", {false, pdf, false, false}, {"in/a.pdf", "in/b.PDF"}},
        {"EveryExtension", {false, {}, false, false}, {"in/a.pdf", "in/b.PDF", "in/notes.txt"}},
        {"HiddenIncluded", {true, pdf, false, true},
            {"in/.hidden.pdf", "in/a.pdf", "in/b.PDF", "in/.secret/e.pdf", "in/inner/f.pdf", "in/sub/d.pdf"}},
        // An unfinished atomic write is never a file to work on, whatever the filters let through.
        {"PartialWritesSkipped", {false, {}, false, true}, {"in/.hidden.pdf", "in/a.pdf", "in/b.PDF", "in/notes.txt"}},
        {"LinksInsideFollowedLinksOutNot", {true, pdf, true, false},
            {"in/a.pdf", "in/b.PDF", "in/inner/f.pdf", "in/link-in/f.pdf", "in/sub/d.pdf"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // a.pdf is reached through the folder and named again, but may appear once.
        EXPECT_EQ(Scan({In(), In() + QStringLiteral("/a.pdf")}, c.Options), c.Expected);
    }
}

TEST_F(FileScannerTest, TakesNamedFilesWhateverTheirAttributesAndIgnoresMissingInputs)
{
    const QStringList found = Scan({In() + QStringLiteral("/.hidden.pdf"), m_dir.filePath(QStringLiteral("missing")),
                                       In() + QStringLiteral("/.hidden.pdf")},
        ScanOptions {});
    EXPECT_EQ(found, QStringList {QStringLiteral("in/.hidden.pdf")});
}

TEST_F(FileScannerTest, StopsWhenCancelled)
{
    std::stop_source source;
    source.request_stop();
    EXPECT_THROW((void)Scan({In()}, ScanOptions {}, source.get_token()), OperationCanceledException);
}
