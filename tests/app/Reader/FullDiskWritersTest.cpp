// Every writer of new files on a disk that refuses a write: the failure is reported as the full disk it
// is ("There is not enough free space on …", never "Unknown error"), and nothing is left where the file
// would have gone, neither a cut-off file nor a temporary one. The worker runs inside the test's process,
// so the disk fault reaches its writes (protect, repair, export, …) as well as the application's. Then
// protect and Save As through a real worker process into a small tmpfs that fills up.

#include "app/Editing/EditingController.h"
#include "app/Export/ExportController.h"
#include "app/Forms/FormsController.h"
#include "app/Reader/PageOperations/SplitChoice.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Signing/CertificateSignViewModel.h"
#include "app/Tabs/TabsController.h"
#include "app/ToolDialogs/CompressViewModel.h"
#include "app/ToolDialogs/ExportImagesViewModel.h"
#include "app/ToolDialogs/ProtectViewModel.h"
#include "app/Tools/ToolsController.h"
#include "app/Versions/PdfVersionHistory.h"
#include "app/Versions/VersionsController.h"
#include "engine/creation/PdfCreateRequest.h"
#include "engine/export/PdfExport.h"
#include "platform/core/filesystem/TempFileManager.h"
#include "platform/core/filesystem/WorkFolder.h"
#include "tests/app/kit/AppFixturePdfs.h"
#include "tests/app/kit/ReaderWorkerFixture.h"
#include "tests/support/DiskFault.h"
#include "tests/support/TestPki.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerTestFiles.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/Pages/SettingsPageViewModel.h"
#include "ui/RelayCommand.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/shell/NotificationItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <unistd.h>

namespace {

using lumivelle::reader::PdfTabViewModel;
using lumivelle::signing::CertificateSignViewModel;
using lumivelle::tooldialogs::CompressViewModel;
using lumivelle::tooldialogs::ExportImagesViewModel;
using lumivelle::tooldialogs::ProtectViewModel;
using quorin::core::filesystem::DiskStep;
using quorin::pdfengine::conversion::PdfExportFormat;
using vellix::testing::AwaitInTest;
using vellix::testing::DiskFault;
using vellix::testing::ProgramResult;
using vellix::testing::RunProgram;
using vellix::testing::TestPki;

const QString NoSpace = QStringLiteral("There is not enough free space on ");

// Everything under folder, folders and hidden files included, as paths relative to it.
QStringList EntriesUnder(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        entries.append(QDir(folder).relativeFilePath(it.next()));
    }
    entries.sort();
    return entries;
}

// The newest error notification's message, and how many there are.
struct ErrorNotices {
    int Count = 0;
    QString Last;
};

// The reader over an in-process worker, its tool dialogs answered by the kind of dialog.
class FullDiskWritersTest : public vellix::testing::ReaderWorkerFixture
{
public:
    // Starts the disk fault of the run; a writer calls it just before the write under test.
    using Arm = std::function<void()>;

    // The writers of the table reach the reader, its dialogs and the test's folder.
    using ReaderWorkerFixture::m_app;
    using ReaderWorkerFixture::m_dialogs;
    using ReaderWorkerFixture::m_dir;
    using ReaderWorkerFixture::m_reader;

    static void SetUpTestSuite()
    {
        s_pki = std::make_unique<TestPki>();
        s_pki->IssueLeaf(QStringLiteral("Ana Example"), TestPki::KeyKind::Ecdsa);
        s_pki->ExportPkcs12(QStringLiteral("Ana Example"));
    }
    static void TearDownTestSuite() { s_pki.reset(); }

    PdfTabViewModel *Open(const QString &path, std::optional<QString> password = std::nullopt)
    {
        if (password) {
            m_dialogs->PasswordAnswers.push_back(password);
        }
        PdfTabViewModel *tab = AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(path, std::nullopt, true));
        EXPECT_NE(tab, nullptr);
        return tab;
    }

    // A PDF of several hundred kilobytes, so that its copies take several writes to the disk.
    QString Manual()
    {
        if (m_manual.isEmpty()) {
            m_manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
        }
        return m_manual;
    }

    QString WithAttachment()
    {
        const QString note = m_dir.filePath(QStringLiteral("note.txt"));
        QFile file(note);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100000, 'n'));
        file.close();
        const QString path = m_dir.filePath(QStringLiteral("attached.pdf"));
        if (!QFileInfo::exists(path)) {
            const ProgramResult made = RunProgram(QStringLiteral("qpdf"),
                {vellix::testing::FixtureThreePagePdf(m_dir), QStringLiteral("--add-attachment"), note,
                    QStringLiteral("--"), path});
            EXPECT_TRUE(made.ExitCode == 0 || made.ExitCode == 3) << made.Output.toStdString();
        }
        return path;
    }

    // Where the reader keeps this run's working copies and the documents it makes.
    [[nodiscard]] QString WorkRoot() const { return m_app->Context->WorkFolder().Path(); }

    // Everything under folder once the queued version snapshots have run: a snapshot pins a working copy
    // in the work folder for a moment.
    [[nodiscard]] QStringList SettledEntries(const QString &folder) const
    {
        m_reader->Versions()->VersionHistory()->Pending().waitForFinished();
        QCoreApplication::processEvents();
        return EntriesUnder(folder);
    }

    [[nodiscard]] ErrorNotices Errors() const
    {
        ErrorNotices notices;
        for (const auto *item : m_app->Shell->Notifications()->Items()) {
            if (item->IsError()) {
                ++notices.Count;
                if (notices.Count == 1) {
                    notices.Last = item->Message(); // the newest comes first
                }
            }
        }
        return notices;
    }

    // The compress dialog arms the fault after its trial, so that the fault meets the copy to the chosen file.
    Arm m_armAfterTrial;

protected:
    [[nodiscard]] quorin::pdfengine::worker::PdfWorkerStarter Starter() const override
    {
        return quorin::pdfengine::worker::PdfWorkerStarters::InProcess();
    }

    // The protect, compress, page-images and signing dialogs answer as a user would.
    void SetUp() override
    {
        ReaderWorkerFixture::SetUp();
        m_reader->Tools()->SetToolDialogPresenter([this](QObject *model) -> QCoro::Task<> {
            if (auto *protect = qobject_cast<ProtectViewModel *>(model)) {
                protect->SetPermissionsPassword(QStringLiteral("owner"));
                protect->SetPermissionsConfirm(QStringLiteral("owner"));
                protect->ProtectCommand()->Execute();
            } else if (auto *compress = qobject_cast<CompressViewModel *>(model)) {
                co_await compress->TryAsync();
                EXPECT_FALSE(compress->HasProblem()) << compress->Problem().toStdString();
                m_armAfterTrial();
                compress->SaveCommand()->Execute();
            } else if (auto *images = qobject_cast<ExportImagesViewModel *>(model)) {
                images->ExportCommand()->Execute(); // every page at the dialog's defaults
            } else if (auto *sign = qobject_cast<CertificateSignViewModel *>(model)) {
                const bool loaded = co_await sign->LoadFileAsync(
                    s_pki->Path(QStringLiteral("Ana Example.p12")), QString::fromLatin1(TestPki::Pkcs12Password));
                EXPECT_TRUE(loaded);
                sign->SetVisible(false);
                sign->SignCommand()->Execute();
            } else {
                ADD_FAILURE() << "unexpected dialog " << model->metaObject()->className();
            }
        });
        QCoreApplication::processEvents();
    }

private:
    static inline std::unique_ptr<TestPki> s_pki;
    QString m_manual;
};

// One writer: what it writes and where its failure is said to be.
struct WriterCase {
    // Writes into folder (an empty folder of the test), calling arm just before the write under test.
    using Writer
        = std::function<void(FullDiskWritersTest &test, const QString &folder, const FullDiskWritersTest::Arm &arm)>;

    const char *Name;
    Writer Write;
    // The file is written in the run's work folder (a working copy or a new document) rather than one the user chose.
    bool InWorkFolder = false;
};

void SaveFile(FullDiskWritersTest &test, const QString &target)
{
    test.m_dialogs->SaveFileAnswers.push_back(target);
}

using SettingsPage = quorin::ui::pages::SettingsPageViewModel;

// A data action of the settings page that writes the file named name, chosen in its save picker.
WriterCase::Writer SettingsAction(quorin::ui::AsyncRelayCommand *(SettingsPage::*command)() const, const char *name)
{
    return [command, name](FullDiskWritersTest &t, const QString &folder, const FullDiskWritersTest::Arm &arm) {
        SettingsPage page(*t.m_app->Context);
        SaveFile(t, QDir(folder).filePath(QString::fromLatin1(name)));
        arm();
        AwaitInTest((page.*command)()->ExecuteAsync());
        QCoreApplication::processEvents(); // the page's notice is posted
    };
}

std::vector<WriterCase> Writers()
{
    using Test = FullDiskWritersTest;
    using Arm = FullDiskWritersTest::Arm;
    const auto in
        = [](const QString &folder, const char *name) { return QDir(folder).filePath(QString::fromLatin1(name)); };
    return {
        {"SaveAs",
            [](Test &t, const QString &folder, const Arm &arm) {
                PdfTabViewModel *tab = t.Open(t.Manual());
                // A name of its own each time: the tab of an earlier Save As shows saved.pdf, which is refused.
                const QString name = QStringLiteral("saved-%1.pdf").arg(QUuid::createUuid().toString(QUuid::Id128));
                arm();
                (void)AwaitInTest(t.m_reader->Editing()->SaveToAsync(tab, QDir(folder).filePath(name)));
            }},
        {"Protect",
            [in](Test &t, const QString &folder, const Arm &arm) {
                t.Open(t.Manual());
                SaveFile(t, in(folder, "protected.pdf"));
                arm();
                AwaitInTest(t.m_reader->Tools()->ProtectDocumentAsync());
            }},
        {"Unprotect",
            [in](Test &t, const QString &folder, const Arm &arm) {
                t.Open(vellix::testing::WorkerEncryptedCopy(t.m_dir, t.Manual()), QStringLiteral("secret"));
                SaveFile(t, in(folder, "unprotected.pdf"));
                arm();
                AwaitInTest(t.m_reader->Tools()->RemoveProtectionAsync());
            }},
        {"Compress",
            [in](Test &t, const QString &folder, const Arm &arm) {
                t.Open(t.Manual());
                SaveFile(t, in(folder, "compressed.pdf"));
                t.m_armAfterTrial = arm;
                AwaitInTest(t.m_reader->Tools()->CompressAsync());
            }},
        {"Repair",
            [in](Test &t, const QString &folder, const Arm &arm) {
                PdfTabViewModel *tab = t.Open(t.Manual());
                arm();
                (void)AwaitInTest(t.m_reader->Tools()->RepairAsync(tab, in(folder, "repaired.pdf")));
            }},
        {"Export",
            [in](Test &t, const QString &folder, const Arm &arm) {
                PdfTabViewModel *tab = t.Open(t.Manual());
                arm();
                (void)AwaitInTest(t.m_reader->Exporting()->ExportToAsync(
                    tab, PdfExportFormat::WordPictures, {0, 1}, in(folder, "pages.docx")));
            }},
        {"ImageExport",
            [](Test &t, const QString &folder, const Arm &arm) {
                t.Open(vellix::testing::FixtureThreePagePdf(t.m_dir));
                t.m_dialogs->OpenFolderAnswers.push_back(folder);
                arm();
                AwaitInTest(t.m_reader->Tools()->ExportImagesAsync());
            }},
        {"Split",
            [](Test &t, const QString &folder, const Arm &arm) {
                PdfTabViewModel *tab = t.Open(vellix::testing::FixtureThreePagePdf(t.m_dir));
                t.m_reader->Editing()->Split()->SetMode(lumivelle::reader::SplitMode::EachPage);
                arm();
                (void)AwaitInTest(t.m_reader->Editing()->SplitToAsync(tab, folder));
            }},
        {"ExtractPages",
            [in](Test &t, const QString &folder, const Arm &arm) {
                PdfTabViewModel *tab = t.Open(t.Manual());
                arm();
                (void)AwaitInTest(
                    t.m_reader->Editing()->WritePagesAsync(tab, in(folder, "extract.pdf"), {0, 2, 4}, true));
            }},
        {"ExtractAttachments",
            [](Test &t, const QString &folder, const Arm &arm) {
                PdfTabViewModel *tab = t.Open(t.WithAttachment());
                arm();
                (void)AwaitInTest(t.m_reader->Exporting()->ExtractAsync(tab, QStringLiteral("extract-attachments"),
                    QStringLiteral("pdf.inspect.attachmentsFolder"), QStringLiteral("pdf.inspect.attachmentsDone"),
                    folder));
            }},
        {"Create",
            [](Test &t, const QString &, const Arm &arm) {
                arm();
                (void)AwaitInTest(t.m_reader->TabsFeature()->CreateDocumentAsync(
                    quorin::pdfengine::creation::BlankPdfRequest {595, 842, 3}, QStringLiteral("new")));
            },
            true},
        {"Signing",
            [](Test &t, const QString &, const Arm &arm) {
                t.Open(t.Manual());
                arm();
                AwaitInTest(
                    t.m_reader
                        ->CommandAs<quorin::ui::AsyncRelayCommand>("certificateSigning.signWithCertificateCommand")
                        ->ExecuteAsync());
            },
            true},
        {"FormData",
            [in](Test &t, const QString &folder, const Arm &arm) {
                t.Open(vellix::testing::FixtureThreePagePdf(t.m_dir));
                SaveFile(t, in(folder, "values.json"));
                arm();
                AwaitInTest(t.m_reader->Forms()->ExportFormDataAsync());
            }},
        {"SettingsExport", SettingsAction(&SettingsPage::ExportSettingsCommand, "settings.json")},
        {"DiagnosticReport", SettingsAction(&SettingsPage::ExportDiagnosticsCommand, "report.zip")},
    };
}

// The steps at which the disk refuses in turn: the first write, the last one of a clean run, the flush.
struct Refusal {
    const char *Name;
    DiskStep Step;
    bool Last; // the last write a clean run makes, instead of the first
};

constexpr Refusal refusals[] = {
    {"FirstWrite", DiskStep::Write, false},
    {"LastWrite", DiskStep::Write, true},
    {"FlushToDisk", DiskStep::Sync, false},
};

class FullDiskWriterTest : public FullDiskWritersTest, public ::testing::WithParamInterface<WriterCase>
{
};

TEST_P(FullDiskWriterTest, ReportsTheFullDiskAndLeavesNothingBehind)
{
    const WriterCase &c = GetParam();
    const QString folder = m_dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString watched = c.InWorkFolder ? WorkRoot() : folder;
    // The work folder's recovery records are written after every change, and a record the disk refuses is
    // only logged by design: the document's own writes are the ones under test.
    const QString skipped
        = c.InWorkFolder ? QString::fromLatin1(quorin::core::filesystem::WorkFolder::RecordSuffix) : QString();

    // A clean run first: it must succeed, and it tells how many writes the output takes.
    std::optional<DiskFault> fault;
    const QStringList before = SettledEntries(watched);
    c.Write(
        *this, folder, [&fault, &watched, &skipped] { fault.emplace(DiskStep::Write, 0, ENOSPC, watched, skipped); });
    ASSERT_TRUE(fault.has_value()) << "the writer never reached its write";
    const int writes = fault->Seen();
    fault.reset();
    ASSERT_EQ(Errors().Count, 0) << Errors().Last.toStdString();
    const QStringList written = SettledEntries(watched);
    ASSERT_GT(written.size(), before.size()) << "the clean run wrote nothing";
    ASSERT_GT(writes, 0);
    ASSERT_TRUE(QDir(folder).removeRecursively() && QDir().mkpath(folder));

    for (const Refusal &refusal : refusals) {
        SCOPED_TRACE(refusal.Name);
        const int nth = refusal.Last ? writes : 1;
        const QStringList start = SettledEntries(watched);
        const int errors = Errors().Count;
        c.Write(*this, folder, [&] { fault.emplace(refusal.Step, nth, ENOSPC, watched, skipped); });
        fault.reset();

        const ErrorNotices after = Errors();
        EXPECT_EQ(after.Count, errors + 1);
        EXPECT_TRUE(after.Last.startsWith(NoSpace + watched)) << after.Last.toStdString();
        EXPECT_FALSE(after.Last.contains(QStringLiteral("Unknown error"), Qt::CaseInsensitive));
        const QStringList left = SettledEntries(watched);
        if (refusal.Last && writes > 1) {
            // Files finished before the refused one may stay (the parts of a split before it), each whole.
            for (const QString &entry : left) {
                EXPECT_TRUE(start.contains(entry) || written.contains(entry)) << entry.toStdString();
            }
            EXPECT_LT(left.size() - start.size(), written.size() - before.size());
        } else {
            EXPECT_EQ(left, start) << left.join(u' ').toStdString();
        }
        ASSERT_TRUE(QDir(folder).removeRecursively() && QDir().mkpath(folder));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, FullDiskWriterTest, ::testing::ValuesIn(Writers()),
    [](const ::testing::TestParamInfo<WriterCase> &info) { return std::string(info.param.Name); });

// Versions that cannot be kept (the data folder's disk is full) are told once for the run, with the
// reason; the documents open and save all the same. A reader in another window shares the history and
// its notice.
TEST_F(FullDiskWritersTest, VersionsThatCannotBeKeptAreToldOncePerRun)
{
    const QString history = m_app->Context->Paths().History();
    const DiskFault full(DiskStep::Write, -1, ENOSPC, history);
    PdfTabViewModel *manual = Open(Manual());
    ASSERT_NE(manual, nullptr);
    PdfTabViewModel *pages = Open(vellix::testing::FixtureThreePagePdf(m_dir));
    ASSERT_NE(pages, nullptr);
    lumivelle::ReaderPageViewModel *secondary = m_reader->MoveToNewReader(pages);
    ASSERT_NE(secondary, nullptr);
    EXPECT_EQ(secondary->Versions()->VersionHistory(), m_reader->Versions()->VersionHistory());
    ASSERT_TRUE(AwaitInTest(
        secondary->Editing()->SaveToAsync(secondary->SelectedDocument(), m_dir.filePath(QStringLiteral("saved.pdf")))));
    m_reader->Versions()->VersionHistory()->Pending().waitForFinished();
    QCoreApplication::processEvents();

    QStringList notices;
    for (const auto *item : m_app->Shell->Notifications()->Items()) {
        if (item->Title() == QStringLiteral("Versions are not being kept")) {
            EXPECT_EQ(item->Severity(), quorin::ui::shell::NotificationSeverity::Warning);
            notices.append(item->Message());
        }
    }
    ASSERT_EQ(notices.size(), 1) << notices.join(u'\n').toStdString();
    EXPECT_TRUE(notices.first().startsWith(
        QStringLiteral("New versions of your PDFs cannot be stored on this device: ") + NoSpace + history + u'/'))
        << notices.first().toStdString();
    EXPECT_EQ(Errors().Count, 0) << Errors().Last.toStdString();
    AwaitInTest(secondary->SelectedDocument()->DisposeAsync());
}

// Protect and Save As through a real worker process into a small tmpfs: the disk really fills up.
class FullTmpfsTest : public vellix::testing::ReaderWorkerFixture
{
protected:
    void SetUp() override
    {
        ReaderWorkerFixture::SetUp();
        if (::geteuid() != 0) {
            GTEST_SKIP() << "mounting a small tmpfs needs root; this test runs as another user";
        }
        m_mount = m_dir.filePath(QStringLiteral("small"));
        ASSERT_TRUE(QDir().mkpath(m_mount));
        const ProgramResult mounted = RunProgram(QStringLiteral("mount"),
            {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=64k"),
                QStringLiteral("tmpfs"), m_mount});
        if (mounted.ExitCode != 0) {
            m_mount.clear();
            GTEST_SKIP() << "a tmpfs cannot be mounted here: " << mounted.Output.toStdString();
        }
    }

    void TearDown() override
    {
        if (!m_mount.isEmpty()) {
            EXPECT_EQ(RunProgram(QStringLiteral("umount"), {QStringLiteral("-l"), m_mount}).ExitCode, 0);
        }
        ReaderWorkerFixture::TearDown();
    }

    // Runs write, which fails for want of room in the tmpfs; checks the report and that the tmpfs is empty.
    void ExpectFullAndEmpty(const std::function<void(const QString &target)> &write)
    {
        const QString target = QDir(m_mount).filePath(QStringLiteral("copy.pdf"));
        const qsizetype errors = Errors().size();
        write(target);
        const QStringList after = Errors();
        ASSERT_EQ(after.size(), errors + 1) << after.join(u'\n').toStdString();
        EXPECT_TRUE(after.first().endsWith(QStringLiteral("| ") + NoSpace + m_mount + QLatin1Char('.')))
            << after.first().toStdString();
        EXPECT_TRUE(EntriesUnder(m_mount).isEmpty()) << EntriesUnder(m_mount).join(u' ').toStdString();
    }

    QString m_mount;
};

TEST_F(FullTmpfsTest, ProtectAndSaveAsIntoAFullDiskAreReportedAndLeaveNothing)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    ASSERT_GT(QFileInfo(manual).size(), 2 * 64 * 1024) << "the copy must not fit";
    PdfTabViewModel *tab = AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(manual, std::nullopt, true));
    ASSERT_NE(tab, nullptr);

    m_reader->Tools()->SetToolDialogPresenter([](QObject *model) -> QCoro::Task<> {
        auto *protect = qobject_cast<ProtectViewModel *>(model);
        EXPECT_NE(protect, nullptr);
        protect->SetPermissionsPassword(QStringLiteral("owner"));
        protect->SetPermissionsConfirm(QStringLiteral("owner"));
        protect->ProtectCommand()->Execute();
        co_return;
    });
    ExpectFullAndEmpty([this](const QString &target) {
        m_dialogs->SaveFileAnswers.push_back(target);
        AwaitInTest(m_reader->Tools()->ProtectDocumentAsync());
    });
    ExpectFullAndEmpty([this, tab](const QString &target) {
        EXPECT_FALSE(AwaitInTest(m_reader->Editing()->SaveToAsync(tab, target)));
    });
    EXPECT_EQ(m_reader->SelectedDocument(), tab) << "the tab still shows the document it showed";
}

} // namespace
