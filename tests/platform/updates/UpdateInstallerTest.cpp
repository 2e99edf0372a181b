/*
 * Exercises the install side of an update: finding the channel from a marker file, choosing the
 * package command, running it through pkexec, swapping an AppImage and working out what to start
 * again. FakePkexec takes the place of the real pkexec, recording the arguments and returning a
 * chosen exit code, so no package is installed. Failures are expected as UpdateException, and the
 * tests compare both its failure kind and, where it is predictable, its message. PATH and APPIMAGE
 * belong to the whole process, so tests that depend on them set them through ScopedEnvironment.
 * Files are kept in temporary folders made for each test or case.
 */
#include "platform/core/Errors.h"
#include "platform/updates/UpdateException.h"
#include "platform/updates/UpdateInstaller.h"

#include "tests/support/FakePkexec.h"
#include "tests/support/ScopedEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::core;
using namespace quorin::core::updates;
using vellix::testing::FakePkexec;
using vellix::testing::ScopedEnvironment;

namespace {

// An ASSERT leaves only this function, so after a failed open the calling test carries on, already
// marked as failed. The file is closed on return, which puts the bytes on disk before the caller
// goes on to use them.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// ASSERT needs a function that returns void, so EXPECT is used here; a failed open is reported and
// gives empty bytes.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

TEST(UpdateInstallerTest, DetectsTheChannelFromTheMarkerBesideTheProgram)
{
    struct Case {
        const char *Name;
        // Without a value no marker file is written at all, which differs from an empty marker.
        std::optional<QByteArray> Marker;
        std::optional<QString> AppImage;
        InstallChannel Expected;
    };
    const QString image = QStringLiteral("/tmp/Vellix.AppImage");
    // A UTF-8 byte order mark and white space around the key are ignored, but letter case is not,
    // so "Linux-Deb" gives None. The linux-appimage marker counts only together with the path of a
    // running image; the marker alone gives None.
    const Case cases[] = {
        {"NoMarker", std::nullopt, std::nullopt, InstallChannel::None},
        {"Deb", QByteArray("linux-deb\n"), std::nullopt, InstallChannel::LinuxDeb},
        {"DebWithMarkAndSpaces", QByteArray("\xEF\xBB\xBF  linux-deb \r\n"), std::nullopt, InstallChannel::LinuxDeb},
        {"Rpm", QByteArray("linux-rpm"), std::nullopt, InstallChannel::LinuxRpm},
        {"OtherCase", QByteArray("Linux-Deb"), std::nullopt, InstallChannel::None},
        {"AppImageRunning", QByteArray("linux-appimage"), image, InstallChannel::LinuxAppImage},
        {"AppImageNotRunning", QByteArray("linux-appimage"), std::nullopt, InstallChannel::None},
        {"WindowsKey", QByteArray("windows-installer\n"), std::nullopt, InstallChannel::None},
        {"Unknown", QByteArray("snap"), std::nullopt, InstallChannel::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new folder for each case keeps the marker of one case from being found by the next.
        QTemporaryDir dir;
        if (c.Marker) {
            WriteFile(dir.filePath(QString::fromLatin1(InstallChannels::MarkerFileName)), *c.Marker);
        }
        EXPECT_EQ(InstallChannels::Detect(dir.path(), c.AppImage), c.Expected);
    }
}

// Detect has to answer None here instead of throwing, the same result as for a missing marker.
TEST(UpdateInstallerTest, AMarkerThatCannotBeReadGivesNoChannel)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QString::fromLatin1(InstallChannels::MarkerFileName));
    ASSERT_TRUE(QDir().mkpath(marker)); // a folder in its place cannot be read as a file
    EXPECT_EQ(InstallChannels::Detect(dir.path(), std::nullopt), InstallChannel::None);
}

TEST(UpdateInstallerTest, NamesChannelsByTheirKeys)
{
    EXPECT_EQ(InstallChannels::Key(InstallChannel::LinuxDeb), QStringLiteral("linux-deb"));
    EXPECT_EQ(InstallChannels::Key(InstallChannel::LinuxAppImage), QStringLiteral("linux-appimage"));
    EXPECT_EQ(InstallChannels::Key(InstallChannel::WindowsInstaller), QStringLiteral("windows-installer"));
    EXPECT_EQ(InstallChannels::Key(InstallChannel::None), QString());
    // A number that matches none of the channels named above gets the same empty key as None, so
    // callers need no separate range check.
    EXPECT_EQ(InstallChannels::Key(InstallChannel(9)), QString());
}

TEST(UpdateInstallerTest, PicksThePackageToolThatExists)
{
    struct Case {
        const char *Name;
        InstallChannel Channel;
        QStringList Tools;
        QStringList Expected;
    };
    const QString f = QStringLiteral("/tmp/u.pkg");
    // Tools are looked up by full path but named in the command without it. With both dnf and
    // zypper present dnf wins, although zypper is listed first. When no tool is found the command
    // falls back to dpkg or rpm, with no check that these exist. The package path is the last
    // argument in each form.
    const Case cases[] = {
        {"Apt", InstallChannel::LinuxDeb, {QStringLiteral("/usr/bin/apt-get")},
            {QStringLiteral("apt-get"), QStringLiteral("install"), QStringLiteral("-y"),
                QStringLiteral("--allow-downgrades"), f}},
        {"Dpkg", InstallChannel::LinuxDeb, {}, {QStringLiteral("dpkg"), QStringLiteral("-i"), f}},
        {"DnfBeforeZypper", InstallChannel::LinuxRpm, {QStringLiteral("/usr/bin/zypper"), QStringLiteral("/usr/bin/dnf")},
            {QStringLiteral("dnf"), QStringLiteral("install"), QStringLiteral("-y"), f}},
        {"Zypper", InstallChannel::LinuxRpm, {QStringLiteral("/usr/bin/zypper")},
            {QStringLiteral("zypper"), QStringLiteral("--non-interactive"), QStringLiteral("install"),
                QStringLiteral("--allow-unsigned-rpm"), f}},
        {"Rpm", InstallChannel::LinuxRpm, {}, {QStringLiteral("rpm"), QStringLiteral("-U"), f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The lookup is passed in as a function, so the result depends on the case's list and not
        // on what the test machine has installed.
        EXPECT_EQ(UpdateInstaller::PackageCommand(c.Channel, f, [&](const QString &p) { return c.Tools.contains(p); }),
            c.Expected);
    }
}

TEST(UpdateInstallerTest, ReportsHowThePrivilegedRunEnded)
{
    struct Case {
        const char *Name;
        int Exit;
        QByteArray ErrorText;
        // No value means that the run must return normally.
        std::optional<UpdateFailure> Failure;
        QString Message;
    };
    // Exit codes 126 and 127 are pkexec's own, for a dismissed prompt and a missing authorisation,
    // so both are reported as a cancel and not as a failed install. Other non-zero codes name the
    // first word of the command, and any error text is trimmed and added after a space: code 100
    // gives "apt-get exited with code 100. E: Unable to locate package". With code 0 the error
    // text is ignored.
    const Case cases[] = {
        {"Success", 0, "ignored warning", std::nullopt, {}},
        {"FailedQuietly", 1, {}, UpdateFailure::InstallFailed, QStringLiteral("apt-get exited with code 1.")},
        {"FailedWithReason", 100, "  E: Unable to locate package\n", UpdateFailure::InstallFailed,
            QStringLiteral("apt-get exited with code 100. E: Unable to locate package")},
        {"PromptDismissed", 126, {}, UpdateFailure::InstallCancelled,
            QStringLiteral("The administrator password prompt was cancelled.")},
        {"NotAuthorised", 127, {}, UpdateFailure::InstallCancelled,
            QStringLiteral("The administrator password prompt was cancelled.")},
    };
    // The space in the path shows that each argument arrives whole, with no shell splitting it
    // into two.
    const QStringList command {QStringLiteral("apt-get"), QStringLiteral("install"), QStringLiteral("/tmp/a b.deb")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const FakePkexec pkexec;
        pkexec.SetExitStatus(c.Exit);
        pkexec.SetErrorText(c.ErrorText);
        try {
            UpdateInstaller::RunPrivileged(command);
            // Reached only when nothing was thrown, so it fails the cases that expect a failure.
            EXPECT_FALSE(c.Failure);
        } catch (const UpdateException &error) {
            ASSERT_TRUE(c.Failure);
            EXPECT_EQ(error.Failure(), *c.Failure);
            EXPECT_EQ(error.Message(), c.Message);
        }
        // The command must reach pkexec unchanged whether the run succeeds or fails.
        EXPECT_EQ(pkexec.Arguments(), command);
    }
}

TEST(UpdateInstallerTest, WithoutPkexecTheInstallFails)
{
    QTemporaryDir empty;
    // With an empty folder as the whole search path, pkexec cannot be found even on a machine that
    // has it.
    const ScopedEnvironment path("PATH", QFile::encodeName(empty.path()));
    try {
        UpdateInstaller::RunPrivileged({QStringLiteral("dpkg")});
        ADD_FAILURE() << "ran";
    } catch (const UpdateException &error) {
        EXPECT_EQ(error.Failure(), UpdateFailure::InstallFailed);
        EXPECT_EQ(error.Message(), QStringLiteral("pkexec is not installed."));
    }
}

TEST(UpdateInstallerTest, APackageIsHashedAgainRightBeforeItIsInstalled)
{
    const FakePkexec pkexec;
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("vellix.deb"));
    WriteFile(package, "package bytes");
    const QString digest
        = QString::fromLatin1(QCryptographicHash::hash("package bytes", QCryptographicHash::Sha256).toHex());
    // toHex() writes lower case, so passing the digest in upper case shows that the comparison
    // ignores case.
    UpdateInstaller::Prepare(InstallChannel::LinuxDeb, package, digest.toUpper());
    EXPECT_EQ(pkexec.Arguments().last(), package);

    // The first fake has already seen a run, so a second one is needed to show that the changed
    // file starts none.
    const FakePkexec untouched;
    WriteFile(package, "swapped bytes");
    try {
        UpdateInstaller::Prepare(InstallChannel::LinuxDeb, package, digest);
        ADD_FAILURE() << "installed a changed file";
    } catch (const UpdateException &error) {
        EXPECT_EQ(error.Failure(), UpdateFailure::BadDownload);
    }
    // The mismatch must be noticed before pkexec starts, and the refused file is deleted so that a
    // later attempt cannot pick it up.
    EXPECT_FALSE(untouched.Ran());
    EXPECT_FALSE(QFile::exists(package));
}

TEST(UpdateInstallerTest, NothingToPrepareForTheWindowsInstaller)
{
    const FakePkexec pkexec;
    // The path does not exist and the digest is empty, yet nothing is thrown: on this channel
    // Prepare leaves the file alone.
    UpdateInstaller::Prepare(InstallChannel::WindowsInstaller, QStringLiteral("/nonexistent/setup.exe"), {});
    EXPECT_FALSE(pkexec.Ran());
}

TEST(UpdateInstallerTest, AnAppImageUpdateNeedsARunningAppImage)
{
    const ScopedEnvironment appImage("APPIMAGE", {}); // empty counts as unset
    try {
        UpdateInstaller::Prepare(InstallChannel::LinuxAppImage, QStringLiteral("/tmp/new.AppImage"), {});
        ADD_FAILURE() << "prepared";
    } catch (const UpdateException &error) {
        EXPECT_EQ(error.Failure(), UpdateFailure::InstallFailed);
        EXPECT_EQ(error.Message(), QStringLiteral("Not running as an AppImage."));
    }
}

TEST(UpdateInstallerTest, TheReplacedAppImageKeepsItsModeAndStaysExecutable)
{
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("Vellix.AppImage"));
    const QString update = dir.filePath(QStringLiteral("updates/new.AppImage"));
    // Opening a file for writing does not create its folder, so this must come before the update
    // is written.
    QDir().mkpath(dir.filePath(QStringLiteral("updates")));
    WriteFile(image, "old image");
    WriteFile(update, "new image");
    // The old image gets mode 0750 and the update 0600. A plain move would leave the image
    // impossible to start, so the mode has to be carried over from the old file.
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup;
    ASSERT_TRUE(QFile::setPermissions(image, mode));
    ASSERT_TRUE(QFile::setPermissions(update, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const ScopedEnvironment appImage("APPIMAGE", QFile::encodeName(image));
    UpdateInstaller::Prepare(InstallChannel::LinuxAppImage, update, {});
    EXPECT_EQ(ReadFile(image), QByteArray("new image"));
    // Qt also reports the rights of the current user as separate flags. They were not part of the
    // mode set above, so they are masked out before comparing.
    EXPECT_EQ(QFile::permissions(image) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
        mode);
    // The new image passes through a file with this suffix beside the old one, and none may be
    // left behind.
    EXPECT_FALSE(QFile::exists(image + QStringLiteral(".update")));
}

TEST(UpdateInstallerTest, AnAppImageThatCannotBeReplacedIsNotWritable)
{
    QTemporaryDir dir;
    // Its folder is gone (as on a medium that was unmounted): neither the copy nor the move can happen.
    const QString image = dir.filePath(QStringLiteral("gone/Vellix.AppImage"));
    const QString update = dir.filePath(QStringLiteral("new.AppImage"));
    WriteFile(update, "new image");
    try {
        UpdateInstaller::ReplaceAppImage(update, image);
        ADD_FAILURE() << "replaced";
    } catch (const UpdateException &error) {
        EXPECT_EQ(error.Failure(), UpdateFailure::NotWritable);
        // Only the beginning is compared, because the reason after the colon can differ between
        // systems.
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Could not replace ") + image + QStringLiteral(": ")))
            << error.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(image + QStringLiteral(".update")));
    // A failed replacement must leave the downloaded file whole.
    EXPECT_EQ(ReadFile(update), QByteArray("new image"));
}

TEST(UpdateInstallerTest, RelaunchesThePackagedCommandOrTheAppImage)
{
    // For both package channels the path is /usr/bin/ followed by the command name, whether or not
    // such a file exists.
    EXPECT_EQ(UpdateInstaller::RelaunchPath(InstallChannel::LinuxDeb, QStringLiteral("vellix")),
        std::optional<QString>(QStringLiteral("/usr/bin/vellix")));
    EXPECT_EQ(UpdateInstaller::RelaunchPath(InstallChannel::LinuxRpm, QStringLiteral("vellix")),
        std::optional<QString>(QStringLiteral("/usr/bin/vellix")));
    EXPECT_EQ(UpdateInstaller::RelaunchPath(InstallChannel::WindowsInstaller, QStringLiteral("vellix")), std::nullopt);
    const ScopedEnvironment appImage("APPIMAGE", "/opt/Vellix.AppImage");
    // The command name is left empty because the path comes from APPIMAGE alone.
    EXPECT_EQ(UpdateInstaller::RelaunchPath(InstallChannel::LinuxAppImage, {}),
        std::optional<QString>(QStringLiteral("/opt/Vellix.AppImage")));
}

TEST(UpdateInstallerTest, CompletingWithoutARelaunchTargetStartsNothing)
{
    // A program that does not exist and a missing target must both pass quietly, since an
    // exception here would fail the test.
    EXPECT_NO_THROW(UpdateInstaller::CompleteAfterExit(
        InstallChannel::LinuxDeb, QStringLiteral("/tmp/u.deb"), QStringLiteral("/nonexistent/vellix")));
    EXPECT_NO_THROW(UpdateInstaller::CompleteAfterExit(InstallChannel::LinuxDeb, QStringLiteral("/tmp/u.deb"), {}));
    // The order of the switches is compared too. The outer parentheses keep the macro from taking
    // the commas between the braces as separators of its own arguments.
    EXPECT_EQ(UpdateInstaller::SetupArguments(),
        (QStringList {QStringLiteral("/SILENT"), QStringLiteral("/SUPPRESSMSGBOXES"), QStringLiteral("/NORESTART"),
            QStringLiteral("/CLOSEAPPLICATIONS"), QStringLiteral("/RELAUNCH=1")}));
}
