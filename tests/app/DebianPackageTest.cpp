/*
 * Builds the Debian package with the packaging script, checks it and runs the program from an
 * unpacked copy without installing anything. The single test goes in order: build, lintian, the
 * Depends field, the unpacked files, then a start with a PDF. Success is read from outside the
 * program, through its database, the libraries its child processes have mapped and its exit code.
 * Everything is written under one temporary folder, and a program still running at the end is
 * killed.
 */
#include "tests/app/kit/VirtualDesktop.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using vellix::testing::RunProgram;
using vellix::testing::RunUntil;

namespace {

// The Debian package made from the tree the tests were built in: checked by lintian, unpacked into a
// private root and started from there, as an installed copy would be.
class DebianPackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also skips the test body, so a machine without these tools reports a
        // skipped test, not a failed build.
        for (const char *tool : {"dpkg-deb", "dpkg-shlibdeps", "lintian"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                GTEST_SKIP() << tool << " is not installed (scripts/setup installs it), so no package is built";
            }
        }
        ASSERT_TRUE(m_dir.isValid());
    }

    // This runs even when an ASSERT has ended the test early, so the program does not outlive the
    // temporary folder it works in.
    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
    }

    // Builds the package from the tree beside the test programs, without compiling anything.
    QString BuildPackage()
    {
        const QString build = QDir(vellix::testing::BinaryFolder()).absoluteFilePath(QStringLiteral(".."));
        const vellix::testing::ProgramResult made = RunProgram(QStringLiteral(VELLIX_SOURCE_DIR "/scripts/package"),
            {QStringLiteral("--build-dir"), build, QStringLiteral("--output"), m_dir.filePath(QStringLiteral("dist"))},
            600000);
        EXPECT_EQ(made.ExitCode, 0) << made.Output.toStdString();
        // The path of the package is the last line the script prints. Trimming comes first, since
        // a final line break would make the last section empty.
        return made.Output.trimmed().section(QLatin1Char('\n'), -1);
    }

    // The processes the program started, from any of its threads.
    [[nodiscard]] static std::vector<qint64> Children(qint64 process)
    {
        // Linux lists child processes per thread, under /proc/<process>/task/<thread>/children, so
        // the lists of all threads are joined. Reading only the main thread would miss a worker
        // started from another one.
        std::vector<qint64> children;
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(process));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile list(tasks.filePath(task + QStringLiteral("/children")));
            // A thread can end between the listing and this open; its list is then passed over.
            if (!list.open(QIODevice::ReadOnly)) {
                continue;
            }
            // Splitting an empty list still gives one empty entry, which would otherwise be added
            // as process 0.
            for (const QByteArray &id : list.readAll().simplified().split(' ')) {
                if (!id.isEmpty()) {
                    children.push_back(id.toLongLong());
                }
            }
        }
        return children;
    }

    [[nodiscard]] QString Field(const QString &deb, const char *name) const
    {
        return RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QString::fromLatin1(name)})
            .Output.trimmed();
    }

    QTemporaryDir m_dir;
    QProcess m_program;
};

TEST_F(DebianPackageTest, IsLintCleanAndRunsFromItsUnpackedTree)
{
    const QString deb = BuildPackage();
    ASSERT_TRUE(QFileInfo(deb).isFile()) << deb.toStdString();
    EXPECT_TRUE(QFileInfo(deb).fileName().startsWith(QStringLiteral("vellix_")));
    EXPECT_TRUE(deb.endsWith(QStringLiteral("_amd64.deb")));

    // Errors are looked for twice: through the exit code that --fail-on sets and through the "E: "
    // tags in the output.
    const vellix::testing::ProgramResult lint
        = RunProgram(QStringLiteral("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error"), deb}, 600000);
    EXPECT_EQ(lint.ExitCode, 0) << lint.Output.toStdString();
    EXPECT_FALSE(lint.Output.contains(QStringLiteral("E: "))) << lint.Output.toStdString();

    // Depends comes from the linked libraries, plus what Qt loads at run time.
    const QString depends = Field(deb, "Depends");
    for (const char *package : {"libc6", "libqt6core6", "libqt6quick6", "libqpdf29", "qml6-module-qtquick-controls"}) {
        EXPECT_TRUE(depends.contains(QString::fromLatin1(package))) << package << " in " << depends.toStdString();
    }

    // The -x option only extracts the files. It runs no maintainer scripts and needs no root
    // rights, so the system stays as it was.
    const QString root = m_dir.filePath(QStringLiteral("root"));
    const vellix::testing::ProgramResult unpacked = RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root});
    ASSERT_EQ(unpacked.ExitCode, 0) << unpacked.Output.toStdString();
    const QDir lib(root + QStringLiteral("/usr/lib/vellix"));
    for (const char *file : {"vellix", "vellix-worker", "vellix-worker-tools.so", "vellix-worker-export.so",
             "vellix-printing.so", "libpdfium.so"}) {
        EXPECT_TRUE(lib.exists(QString::fromLatin1(file))) << file;
    }
    QFile marker(lib.filePath(QStringLiteral("install-channel")));
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll().trimmed(), QByteArray("linux-deb"));
    // symLinkTarget() gives an absolute path, so a link relative to /usr/bin resolves inside the
    // private root. A link to the absolute installed path would lead out of it and fail here.
    EXPECT_EQ(QFileInfo(root + QStringLiteral("/usr/bin/vellix")).symLinkTarget(), lib.filePath(QStringLiteral("vellix")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/usr/share/applications/vellix.desktop")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/usr/share/icons/hicolor/48x48/apps/vellix.png")));

    // The unpacked program opens a PDF with the worker, its tools and PDFium from beside it. Its desktop file
    // lies in the system's data folders, so it does not register itself for the user.
    const QString data = m_dir.filePath(QStringLiteral("data"));
    const QString desktop = m_dir.filePath(QStringLiteral("desktop"));
    const QString pdf = m_dir.filePath(QStringLiteral("opened.pdf"));
    ASSERT_TRUE(QFile::copy(vellix::testing::FixturePath(QStringLiteral("reader/outline-accents.pdf")), pdf));
    QProcessEnvironment environment = vellix::testing::VellixEnvironment(data, desktop, QStringLiteral("offscreen"));
    // This replaces the system's data folders with the unpacked ones, so the desktop file found
    // there is the package's own.
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), root + QStringLiteral("/usr/share"));
    m_program.setProcessEnvironment(environment);
    m_program.setProcessChannelMode(QProcess::ForwardedChannels);
    m_program.start(root + QStringLiteral("/usr/bin/vellix"), {pdf});
    ASSERT_TRUE(m_program.waitForStarted());
    const QString database = data + QStringLiteral("/lumi-velle/data/quorin.db");
    // Reads the list of recent files with the sqlite3 program while the application runs. The
    // output equals the path only when that is the one row.
    const auto recent = [&] {
        return RunProgram(QStringLiteral("sqlite3"), {database, QStringLiteral("SELECT path FROM recent_items;")})
            .Output.trimmed();
    };
    // The wait also ends when the program stops, so a crash at the start fails at once instead of
    // using up the whole time limit. The check after it tells the two apart.
    EXPECT_TRUE(RunUntil([&] { return recent() == pdf || m_program.state() == QProcess::NotRunning; }, 120000));
    EXPECT_EQ(recent(), pdf) << vellix::testing::VellixLog(data).toStdString();
    // The page was read by a worker that runs with the package's own PDFium.
    const QString pdfium = lib.filePath(QStringLiteral("libpdfium.so"));
    // The full path inside the private root is compared, so a PDFium from elsewhere on the machine
    // does not count.
    EXPECT_TRUE(RunUntil([&] {
        return std::ranges::any_of(Children(m_program.processId()),
            [&](qint64 child) { return vellix::testing::MapsLibrary(child, pdfium); });
    }, 30000));
    // On Linux this sends SIGTERM, and exit code 0 shows that the program closed in an orderly
    // way.
    m_program.terminate();
    ASSERT_TRUE(m_program.waitForFinished(30000));
    EXPECT_EQ(m_program.exitCode(), 0) << vellix::testing::VellixLog(data).toStdString();
    // Checked after the exit, so that a registration made at any time during the run would be
    // found.
    EXPECT_FALSE(QFileInfo::exists(desktop + QStringLiteral("/applications/vellix.desktop")));
}

} // namespace
