/*
 * Checks which open tab TabLookup::FindSameFile returns for a path, using a real temporary folder
 * that holds a file, a symbolic link and a hard link to it, and a subfolder. Two tabs are opened
 * over the scripted worker client, one on the existing file and one on a path with no file behind
 * it. A table of paths is then looked up against both tabs.
 */
#include "app/Tabs/TabLookup.h"

#include "app/Reader/PdfTabViewModel.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/kit/FakePdfWorkerClient.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using lumivelle::reader::PdfTabViewModel;
namespace TabLookup = lumivelle::reader::TabLookup;
using namespace vellix::testing;

namespace {

TEST(TabLookupTest, FindsTheTabOfTheSameFileOnlyByInodeOrExactCanonicalPath)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString manual = folder.filePath(QStringLiteral("Manual.pdf"));
    QFile file(manual);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QFile::link(manual, folder.filePath(QStringLiteral("link.pdf"))));
    ASSERT_EQ(::link(QFile::encodeName(manual).constData(),
                  QFile::encodeName(folder.filePath(QStringLiteral("hard.pdf"))).constData()),
        0);
    // The folder has to exist, since the file system resolves sub/../Manual.pdf only when sub is
    // there.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("sub")));

    const auto client = FakePdfWorkerClient::Create();
    const auto manualTab = OpenFakeTab(*client, manual, FakeDocument::WithPages(1));
    // gone.pdf is never created, so there is no inode to compare and only the cleaned path can
    // match.
    const auto missingTab
        = OpenFakeTab(*client, folder.filePath(QStringLiteral("gone.pdf")), FakeDocument::WithPages(1));
    const std::vector<PdfTabViewModel *> tabs {manualTab.get(), missingTab.get()};

    struct Case {
        const char *Name;
        QString Path;
        PdfTabViewModel *Expected;
    };
    // The rows that differ in letter case need a case-sensitive file system, where manual.pdf does
    // not exist beside Manual.pdf.
    const Case cases[] = {
        {"SamePath", manual, manualTab.get()},
        {"SymbolicLink", folder.filePath(QStringLiteral("link.pdf")), manualTab.get()},
        {"HardLink", folder.filePath(QStringLiteral("hard.pdf")), manualTab.get()},
        {"DotParts", folder.filePath(QStringLiteral("sub/../Manual.pdf")), manualTab.get()},
        {"OtherLetterCase", folder.filePath(QStringLiteral("manual.pdf")), nullptr},
        {"MissingFileSamePath", folder.filePath(QStringLiteral("sub/../gone.pdf")), missingTab.get()},
        {"MissingFileOtherCase", folder.filePath(QStringLiteral("GONE.pdf")), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TabLookup::FindSameFile(tabs, c.Path), c.Expected);
    }
    EXPECT_EQ(TabLookup::FindSameFile({}, manual), nullptr);
}

} // namespace
