/*
 * Checks how the default program for a file type is looked up and changed on a freedesktop system,
 * and how the program's own desktop file is built and registered. FreedesktopTest points the XDG
 * variables at a temporary folder, so the code under test and the real xdg-mime tool work on the
 * same private files and can be compared. The tests outside that fixture pass in a query, a
 * template or a search folder instead. External tools serve as a second opinion on the files and
 * on the lookup results.
 */
#include "platform/core/integration/FileAssociations.h"

#include "platform/core/Errors.h"
#include "platform/core/integration/DefaultAppSettings.h"
#include "platform/core/integration/DesktopEntry.h"
#include "platform/core/integration/MimeAppsList.h"
#include "platform/core/integration/PackageIdentity.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace quorin::core::platform;
using vellix::testing::RunProgram;

namespace {

const QString pdf = QStringLiteral("application/pdf");
// The macro supplies the source folder, so the tests read the desktop file from the source tree
// and need no installed copy.
const QString shippedDesktopFile
    = QStringLiteral(VELLIX_SOURCE_DIR "/platform/core/integration/desktop/vellix.desktop");

// The fixed last argument makes both commands concern PDF: "default" with an id runs "xdg-mime
// default id application/pdf", and "query" with "default" asks for the current choice.
vellix::testing::ProgramResult XdgMime(const QString &command, const QString &argument)
{
    return RunProgram(QStringLiteral("xdg-mime"), {command, argument, pdf});
}

void WriteFile(const QString &path, const QByteArray &content, QFile::Permissions permissions = {})
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    // Empty flags leave the permissions that the file was created with. Scripts pass read and
    // execute rights for the owner, as a program search skips files that cannot be executed.
    if (permissions) {
        file.setPermissions(permissions);
    }
}

// A desktop file whose program exists, as xdg-mime insists on that.
QByteArray ViewerEntry(const char *name)
{
    return QByteArray("[Desktop Entry]\nType=Application\nName=") + name
        + "\nExec=true %F\nMimeType=application/pdf;\n";
}

// A private freedesktop world: config and data folders (user and system), a program folder first on
// PATH, and no desktop session. Everything is put back afterwards.
class FreedesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char *name :
            {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP", "PATH"}) {
            // An unset variable is remembered as no value, which differs from an empty one, so
            // that TearDown can unset it again.
            m_saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        }
        Set("XDG_CONFIG_HOME", Path("config"));
        Set("XDG_CONFIG_DIRS", Path("system-config"));
        Set("XDG_DATA_HOME", Path("data"));
        // The system's MIME database stays reachable; its applications folder holds no mimeapps.list.
        Set("XDG_DATA_DIRS", Path("system-data") + QStringLiteral(":/usr/share"));
        // The private folder comes first, but the original PATH stays behind it because xdg-mime
        // and desktop-file-validate still have to be found.
        Set("PATH", Path("bin") + QLatin1Char(':') + qEnvironmentVariable("PATH"));
        // Without a desktop name no desktop-specific list applies, whatever session the tests are
        // started from.
        qunsetenv("XDG_CURRENT_DESKTOP");
        // A dummy program under the name vellix, so that a desktop file naming it finds an
        // executable on PATH.
        WriteFile(Path("bin/vellix"), "#!/bin/sh\nexit 0\n", QFile::ReadOwner | QFile::ExeOwner);
    }

    void TearDown() override
    {
        // Runs after a failed test too, so changed variables do not leak into the next one. If
        // SetUp stopped at its first check, the map is empty and nothing is touched.
        for (const auto &[name, value] : m_saved) {
            value ? qputenv(name, *value) : qunsetenv(name);
        }
    }

    [[nodiscard]] QString Path(const char *relative) const { return m_dir.filePath(QString::fromUtf8(relative)); }

    static void Set(const char *name, const QString &value) { qputenv(name, QFile::encodeName(value)); }

    void Install(const char *id, const QByteArray &entry) const
    {
        // An entry in the user's applications folder counts as installed, with its file name as
        // its id.
        WriteFile(QDir(Path("data/applications")).filePath(QString::fromUtf8(id)), entry);
    }

    void InstallShippedDesktopFile() const
    {
        QFile shipped(shippedDesktopFile);
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        Install(PackageIdentity::DesktopFileName, shipped.readAll());
    }

    QTemporaryDir m_dir;
    std::map<const char *, std::optional<QByteArray>> m_saved;
};

TEST(FileAssociationsTest, ExtensionsMapToMimeTypes)
{
    struct Case {
        const char *Name;
        QString Extension;
        std::optional<QString> MimeType;
    };
    // The leading dot is required and letter case is ignored. An extension without a known type
    // gives no value; there is no generic fallback type.
    const Case cases[] = {
        {"Pdf", QStringLiteral(".pdf"), pdf},
        {"UpperCase", QStringLiteral(".PDF"), pdf},
        {"Text", QStringLiteral(".txt"), QStringLiteral("text/plain")},
        {"WithoutDot", QStringLiteral("pdf"), std::nullopt},
        {"DotOnly", QStringLiteral("."), std::nullopt},
        {"Unknown", QStringLiteral(".no-such-type"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FileAssociations::MimeTypeFor(c.Extension), c.MimeType);
    }
}

TEST(FileAssociationsTest, DefaultAppAsksForTheMimeTypeOfTheExtension)
{
    QStringList asked;
    std::optional<QString> answer = QStringLiteral("vellix.desktop");
    // The lambda holds references, so a later change to answer changes its reply, and asked
    // records the types that were requested.
    const FileAssociations::DefaultAppQuery query = [&](const QString &mimeType) {
        asked.append(mimeType);
        return answer;
    };

    EXPECT_EQ(FileAssociations::DefaultApp(QStringLiteral(".pdf"), query), answer);
    EXPECT_EQ(asked, QStringList(pdf));
    EXPECT_EQ(FileAssociations::DefaultApp(QStringLiteral(".no-such-type"), query), std::nullopt);
    // Still one request: an extension without a MIME type is answered without calling the query.
    EXPECT_EQ(asked.size(), 1);

    // An empty reply counts as no default, so callers need not tell it from a missing one.
    answer = QString();
    EXPECT_EQ(FileAssociations::DefaultApp(QStringLiteral(".pdf"), query), std::nullopt);

    try {
        (void)FileAssociations::DefaultApp(QStringLiteral(".pdf"), {});
        ADD_FAILURE() << "a missing query was accepted";
    } catch (const quorin::core::ArgumentNullException &error) {
        EXPECT_EQ(error.ParamName(), QStringLiteral("query"));
    }
}

TEST(FileAssociationsTest, DesktopFileIdsCompareExactly)
{
    // The injected query replies with a capital V. Desktop file ids are file names, where letter
    // case matters, so this must not count as the same program.
    const FreedesktopFileAssociations associations(QStringLiteral("vellix.desktop"),
        [](const QString &) { return std::optional(QStringLiteral("Vellix.desktop")); });
    EXPECT_TRUE(associations.IsSupported());
    EXPECT_FALSE(associations.IsDefault(QStringLiteral(".pdf")));
}

TEST_F(FreedesktopTest, ShippedDesktopFileIsValidAndOpensPdf)
{
    // The validator checks the file against the desktop entry format, independently of the code
    // under test.
    const auto check = RunProgram(QStringLiteral("desktop-file-validate"), {shippedDesktopFile});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();

    // Nothing is found before the file is copied into the private data folder. The same call after
    // that returns the id.
    EXPECT_EQ(PackageIdentity::FindInstalled(PackageIdentity::DesktopFileName), std::nullopt);
    InstallShippedDesktopFile();
    EXPECT_EQ(PackageIdentity::FindInstalled(PackageIdentity::DesktopFileName),
        QString::fromLatin1(PackageIdentity::DesktopFileName));

    // The desktop's own tool reads the file's association: offering it as default for PDF works.
    const auto made = XdgMime(QStringLiteral("default"), QStringLiteral("vellix.desktop"));
    ASSERT_EQ(made.ExitCode, 0) << made.Output.toStdString();
    // No query is passed, so this object uses the built-in lookup. It is kept through the rest of
    // the test to show that a changed default is noticed and not cached.
    const FreedesktopFileAssociations associations(QStringLiteral("vellix.desktop"));
    EXPECT_TRUE(associations.IsDefault(QStringLiteral(".pdf")));
    EXPECT_FALSE(associations.IsDefault(QStringLiteral(".txt")));

    // Once another program becomes the default through the system's tool, the same object has to
    // answer no.
    Install("other-viewer.desktop", ViewerEntry("Other"));
    ASSERT_EQ(XdgMime(QStringLiteral("default"), QStringLiteral("other-viewer.desktop")).ExitCode, 0);
    EXPECT_FALSE(associations.IsDefault(QStringLiteral(".pdf")));
}

TEST_F(FreedesktopTest, ProcessWithoutDesktopFileGetsTheUnsupportedAssociations)
{
    // The private folders hold no desktop file for this program, so the factory returns an object
    // whose operations report false instead of throwing.
    const auto associations = FileAssociations::ForCurrentProcess();
    EXPECT_FALSE(associations->IsSupported());
    EXPECT_FALSE(associations->IsDefault(QStringLiteral(".pdf")));
    EXPECT_FALSE(associations->OpenDefaultAppSettings());
    EXPECT_FALSE(associations->MakeDefault(QStringLiteral(".pdf")));
}

QByteArray ShippedTemplate()
{
    QFile shipped(shippedDesktopFile);
    return shipped.open(QIODevice::ReadOnly) ? shipped.readAll() : QByteArray();
}

// A missing file reads as empty bytes, so a comparison with the expected content fails without
// stopping the test.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(DesktopEntryTest, ExecNamesTheProgramQuotedAsTheDesktopEntrySpecificationAsks)
{
    struct Case {
        const char *Name;
        QString Program;
        std::optional<QString> ExecLine;
    };
    // A path with special characters is put in quotes. The quote and the dollar sign end up behind
    // two backslashes each: one from the quoting rule, doubled by the escaping of string values. A
    // percent sign is doubled because it would start a field code such as %F. Relative paths are
    // refused, and so are line breaks, which would add a second Exec line.
    const Case cases[] = {
        {"Plain", QStringLiteral("/opt/vellix/bin/vellix"), QStringLiteral("Exec=/opt/vellix/bin/vellix %F")},
        {"Space", QStringLiteral("/home/a b/vellix"), QStringLiteral("Exec=\"/home/a b/vellix\" %F")},
        {"QuoteAndDollar", QStringLiteral("/tmp/x\"$y/vellix"),
            QStringLiteral("Exec=\"/tmp/x\\\\\"\\\\$y/vellix\" %F")},
        {"Percent", QStringLiteral("/tmp/100%/vellix"), QStringLiteral("Exec=/tmp/100%%/vellix %F")},
        {"Relative", QStringLiteral("bin/vellix"), std::nullopt},
        {"LineBreak", QStringLiteral("/tmp/a\nExec=evil/vellix"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::optional<QByteArray> entry = DesktopEntry::ForProgram(ShippedTemplate(), c.Program);
        // Asserted so that the expected line can be dereferenced below whenever an entry was made.
        ASSERT_EQ(entry.has_value(), c.ExecLine.has_value());
        if (entry) {
            const QStringList lines = QString::fromUtf8(*entry).split(QLatin1Char('\n'));
            EXPECT_TRUE(lines.contains(*c.ExecLine)) << entry->toStdString();
            // Exactly one match shows that the template's own Exec line was replaced and not
            // merely joined by a new one. The search is for a substring, so a TryExec line would
            // count as well.
            EXPECT_EQ(lines.filter(QStringLiteral("Exec=")).size(), 1);
        }
    }
}

TEST_F(FreedesktopTest, FirstRunRegistrationIsValidOfferedForPdfAndMadeDefaultOnlyOnRequest)
{
    const QString program = Path("bin/vellix");
    const std::optional<QByteArray> entry = DesktopEntry::ForProgram(ShippedTemplate(), program);
    ASSERT_TRUE(entry);
    // Each icon names its size folder and file name, and ends up under icons/hicolor/size/apps in
    // the data folder. The contents are placeholders, as they are only compared byte for byte.
    const std::vector<DesktopEntry::IconFile> icons = {
        {QStringLiteral("48x48"), QStringLiteral("vellix.png"), QByteArray("png-48")},
        {QStringLiteral("scalable"), QStringLiteral("vellix.svg"), QByteArray("<svg/>")},
    };
    const QString id = QString::fromLatin1(PackageIdentity::DesktopFileName);

    // Another viewer is made the default first, so that a registration which took over the default
    // would be noticed.
    Install("other-viewer.desktop", ViewerEntry("Other"));
    ASSERT_EQ(XdgMime(QStringLiteral("default"), QStringLiteral("other-viewer.desktop")).ExitCode, 0);
    EXPECT_FALSE(DesktopEntry::IsInstalledSystemWide(id));
    // The result tells whether anything was written: true for the first call, false for the same
    // call repeated.
    EXPECT_TRUE(DesktopEntry::InstallForUser(Path("data"), id, *entry, icons));
    EXPECT_FALSE(DesktopEntry::InstallForUser(Path("data"), id, *entry, icons)); // nothing to change

    const QString installed = Path("data/applications/vellix.desktop");
    const auto check = RunProgram(QStringLiteral("desktop-file-validate"), {installed});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    EXPECT_EQ(ReadAll(Path("data/icons/hicolor/48x48/apps/vellix.png")), QByteArray("png-48"));
    EXPECT_EQ(ReadAll(Path("data/icons/hicolor/scalable/apps/vellix.svg")), QByteArray("<svg/>"));
    // Installing must not leave a MIME cache in the user's folder, because it would take
    // precedence over the system's cache.
    EXPECT_FALSE(QFileInfo::exists(Path("data/applications/mimeinfo.cache")));

    // Registering never takes the default from the program the user chose; the user's request does.
    const FreedesktopFileAssociations associations(id);
    EXPECT_FALSE(associations.IsDefault(QStringLiteral(".pdf")));
    EXPECT_TRUE(associations.MakeDefault(QStringLiteral(".pdf")));
    // The change is confirmed through xdg-mime, which shows that it was stored where other
    // programs look for it.
    const auto query = XdgMime(QStringLiteral("query"), QStringLiteral("default"));
    EXPECT_EQ(query.Output.trimmed(), id);
    EXPECT_TRUE(associations.IsDefault(QStringLiteral(".pdf")));
    // An extension that maps to no MIME type cannot be made a default, and the call reports that
    // with false.
    EXPECT_FALSE(associations.MakeDefault(QStringLiteral(".no-such-type")));

    // The system-data folder is listed in XDG_DATA_DIRS, so a copy there counts as installed for
    // the whole system.
    WriteFile(Path("system-data/applications/vellix.desktop"), *entry);
    EXPECT_TRUE(DesktopEntry::IsInstalledSystemWide(id));
}

// The other viewer is the default only through the system's MIME cache, the way a distribution's package makes it:
// a cache in the user's folder would be read first and silently win.
TEST_F(FreedesktopTest, RegistrationNeverChangesTheDefaultThatTheSystemCacheNames)
{
    WriteFile(Path("system-data/applications/other-viewer.desktop"), ViewerEntry("Other"));
    WriteFile(Path("system-data/applications/mimeinfo.cache"), "[MIME Cache]\napplication/pdf=other-viewer.desktop;\n");
    // Establishes the starting point: without it, the comparison at the end could hold merely
    // because no default was found at either time.
    const auto before = XdgMime(QStringLiteral("query"), QStringLiteral("default"));
    ASSERT_EQ(before.Output.trimmed(), QStringLiteral("other-viewer.desktop"));
    const QString id = QString::fromLatin1(PackageIdentity::DesktopFileName);
    const std::optional<QByteArray> entry = DesktopEntry::ForProgram(ShippedTemplate(), Path("bin/vellix"));
    ASSERT_TRUE(entry);

    EXPECT_TRUE(DesktopEntry::InstallForUser(Path("data"), id, *entry, {}));

    // The same question is asked before and after. Comparing the two answers shows that the new
    // desktop file alone did not change the choice, even though it is in place.
    EXPECT_EQ(
        XdgMime(QStringLiteral("query"), QStringLiteral("default")).Output.toStdString(), before.Output.toStdString());
    EXPECT_FALSE(FreedesktopFileAssociations(id).IsDefault(QStringLiteral(".pdf")));
    EXPECT_TRUE(QFileInfo::exists(Path("data/applications/vellix.desktop")));
}

struct ListCase {
    const char *Name;
    std::map<const char *, QByteArray> Files; // relative to the test folder
    const char *Desktop; // XDG_CURRENT_DESKTOP, or null
    std::optional<QString> Expected;
    bool SameAsXdgMime; // xdg-mime 1.1.3 only tries the first id of a list
};

// GoogleTest finds this function by the type of its argument and uses it to print the parameter;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const ListCase &c, std::ostream *out)
{
    *out << c.Name;
}

// Joins the private environment with the parameter, so each list case starts from fresh folders.
class MimeAppsListTest : public FreedesktopTest, public ::testing::WithParamInterface<ListCase>
{
};

TEST_P(MimeAppsListTest, FindsTheDefaultInLookupOrder)
{
    const ListCase &c = GetParam();
    // Both ids need a desktop file because the lookup passes over ids that are not installed. The
    // case with gone.desktop depends on that difference.
    Install("first.desktop", ViewerEntry("First"));
    Install("second.desktop", ViewerEntry("Second"));
    for (const auto &[path, content] : c.Files) {
        WriteFile(Path(path), content);
    }
    // The fixture has unset this variable, so cases without a desktop name leave it that way.
    if (c.Desktop) {
        qputenv("XDG_CURRENT_DESKTOP", c.Desktop);
    }

    EXPECT_EQ(MimeAppsList::DefaultFor(pdf), c.Expected);
    if (c.SameAsXdgMime && !c.Desktop) {
        const auto xdg = XdgMime(QStringLiteral("query"), QStringLiteral("default"));
        // xdg-mime prints nothing when there is no default, so a missing expectation is compared
        // as an empty string.
        EXPECT_EQ(xdg.Output.trimmed(), c.Expected.value_or(QString()));
    }
}

// Together the cases fix the order: the user's configuration before the system's, configuration
// before the applications folders, and a desktop-specific list before the general one. For
// "ubuntu:GNOME" the first name has no list, so gnome-mimeapps.list decides, with the name in
// lower case. Blanks around the equals sign are allowed, and added associations do not make a
// default. The final lambda turns the case names into test names, so they must consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Lists, MimeAppsListTest,
    ::testing::Values(
        ListCase {"UserConfigBeatsSystemConfig",
            {{"config/mimeapps.list", "[Default Applications]\napplication/pdf=second.desktop;\n"},
                {"system-config/mimeapps.list", "[Default Applications]\napplication/pdf=first.desktop;\n"}},
            nullptr, QStringLiteral("second.desktop"), true},
        ListCase {"ApplicationsFolderWhenConfigHasNone",
            {{"config/mimeapps.list", "[Default Applications]\ntext/plain=first.desktop\n"},
                {"system-data/applications/mimeapps.list", "[Default Applications]\napplication/pdf=first.desktop\n"}},
            nullptr, QStringLiteral("first.desktop"), true},
        ListCase {"AddedAssociationsAreNoDefault",
            {{"config/mimeapps.list",
                "[Added Associations]\napplication/pdf=second.desktop;\n"
                "[Default Applications]\ntext/plain=second.desktop\n"}},
            nullptr, std::nullopt, false},
        ListCase {"UninstalledIdIsSkipped",
            {{"config/mimeapps.list", "[Default Applications]\napplication/pdf=gone.desktop;second.desktop;\n"}},
            nullptr, QStringLiteral("second.desktop"), false},
        ListCase {"DesktopSpecificListFirst",
            {{"config/mimeapps.list", "[Default Applications]\napplication/pdf=first.desktop\n"},
                {"config/gnome-mimeapps.list", "[Default Applications]\napplication/pdf = second.desktop\n"}},
            "ubuntu:GNOME", QStringLiteral("second.desktop"), false}),
    [](const ::testing::TestParamInfo<ListCase> &info) { return std::string(info.param.Name); });

TEST_F(FreedesktopTest, QueryReadsTheListsItselfWithoutXdgMime)
{
    Install("first.desktop", ViewerEntry("First"));
    WriteFile(Path("config/mimeapps.list"), "[Default Applications]\napplication/pdf=gone.desktop;first.desktop\n");
    // This folder holds just the dummy program, so the answer has to come from reading the lists
    // directly. The uninstalled first id is passed over as well.
    Set("PATH", Path("bin")); // no xdg-mime here

    EXPECT_EQ(FileAssociations::QueryDefaultApplication(pdf), QStringLiteral("first.desktop"));
}

TEST(DefaultAppSettingsTest, OpensTheDesktopsPageOrTheFolderOfMimeappsList)
{
    QTemporaryDir bin;
    QTemporaryDir empty;
    ASSERT_TRUE(bin.isValid() && empty.isValid());
    // The KDE program is present only under its name with a 5, so the KDE case shows that this
    // name is tried too.
    for (const char *program : {"gnome-control-center", "systemsettings5", "xdg-open"}) {
        WriteFile(bin.filePath(QString::fromLatin1(program)), "#!/bin/sh\n", QFile::ReadOwner | QFile::ExeOwner);
    }
    const auto at = [&](const char *program) { return bin.filePath(QString::fromLatin1(program)); };
    // This is the real configuration folder, as the test does not use the private environment. It
    // is merely compared as an argument, and nothing is written there.
    const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);

    using Command = DefaultAppSettings::LaunchCommand;
    struct Case {
        const char *Name;
        QStringList Desktops;
        QString Folder;
        std::optional<Command> Expected;
    };
    // Desktop names match regardless of letter case, and unknown ones are passed over. If no
    // settings program fits or is present, xdg-open gets the configuration folder, and without
    // xdg-open there is no command.
    const Case cases[] = {
        {"Gnome", {QStringLiteral("GNOME")}, bin.path(),
            Command {at("gnome-control-center"), {QStringLiteral("default-apps")}}},
        {"GnomeAfterUnknownName", {QStringLiteral("ubuntu"), QStringLiteral("GNOME")}, bin.path(),
            Command {at("gnome-control-center"), {QStringLiteral("default-apps")}}},
        {"KdeWithItsOlderProgram", {QStringLiteral("kde")}, bin.path(),
            Command {at("systemsettings5"), {QStringLiteral("kcm_componentchooser")}}},
        {"KnownDesktopWithoutItsProgram", {QStringLiteral("XFCE")}, bin.path(),
            Command {at("xdg-open"), {configFolder}}},
        {"NoDesktop", {}, bin.path(), Command {at("xdg-open"), {configFolder}}},
        {"NothingToStart", {QStringLiteral("GNOME")}, empty.path(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The folder list takes the place of the program search on PATH, and the call only returns
        // the command, so no settings window opens during the test.
        EXPECT_EQ(DefaultAppSettings::CommandFor(c.Desktops, {c.Folder}), c.Expected);
    }
}

} // namespace
