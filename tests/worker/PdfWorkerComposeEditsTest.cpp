// Redaction and form-field design through a real worker process: the two edit kinds whose result is
// finished after the page edits (a whole new file, or updates appended to the saved bytes).

#include "engine/PdfDocument.h"
#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "engine/worker/RemotePdfDocument.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerTestFiles.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::worker;
using vellix::testing::AwaitInTest;
using vellix::testing::RunProgram;

namespace {

// Composes through a real worker and judges the resulting file with outside programs, by its
// structure, text and fields. The worker starts with the first open, not in SetUp.
class PdfWorkerComposeEditsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
        m_client = PdfWorkerClient::Create(PdfWorkerStarters::Process(vellix::testing::WorkerProgram()));
    }
    void TearDown() override { AwaitInTest(m_client->DisposeAsync()); }

    // Composes the manual's first page with the edits in the worker and writes the result to a file.
    [[nodiscard]] QString ComposeFirstPage(const std::vector<PdfPageEdit> &edits, const QString &name)
    {
        // Opened anew for each call, with no password, so no edit of one compose can reach the
        // next.
        const auto source = AwaitInTest(m_client->OpenAsync(m_manual, std::nullopt));
        QBuffer output;
        output.open(QIODevice::WriteOnly);
        // The plan has a single entry, document 0 and page 0, hence the 1 returned. Edits must
        // therefore refer to page 0.
        EXPECT_EQ(AwaitInTest(m_client->ComposeAsync({source}, {{0, 0, 0, 0, 0}}, edits, &output)), 1);
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is flushed and closed when it goes out of scope on return, so callers can hand
        // the path to another program at once.
        file.write(output.data());
        return path;
    }

    // A failing program is recorded without ending the test, and its output is still returned for
    // the checks that follow.
    static QString Run(const QString &program, const QStringList &arguments)
    {
        const auto result = RunProgram(program, arguments);
        EXPECT_EQ(result.ExitCode, 0) << program.toStdString() << ": " << result.Output.toStdString();
        return result.Output;
    }

    QTemporaryDir m_dir;
    QString m_manual;
    std::shared_ptr<PdfWorkerClient> m_client;
};

// Counts the saves a file has been through. Each full save ends with this marker and an
// incremental update appends another: a file saved once and updated twice gives 3.
[[nodiscard]] qsizetype Revisions(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().count("%%EOF");
}

// Redaction has to rewrite the file whole. An update appended to it would hide the text on the
// page but leave the old bytes, words included, further up in the file.
TEST_F(PdfWorkerComposeEditsTest, ARedactedPageIsWrittenAsOneRevisionWithoutTheText)
{
    const PdfSearchResult found = PdfDocument::Open(m_manual)->Search(QStringLiteral("Julian Seward"), true);
    ASSERT_FALSE(found.Hits.empty());
    // Just the first page is composed, so areas found on any other page would not fit the output.
    ASSERT_EQ(found.Hits.front().Page, 0);
    const std::vector<PdfPageEdit> edits{
        PdfRedactEdit{.Page = 0, .Areas = found.Hits.front().Rects, .Fill = 0x000000},
        PdfRemoveHiddenEdit{},
    };
    const QString path = ComposeFirstPage(edits, QStringLiteral("redacted.pdf"));

    Run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    // A single marker means that no earlier revision is left in the file.
    EXPECT_EQ(Revisions(path), 1);
    const QString text = Run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    EXPECT_FALSE(text.contains(QStringLiteral("Julian"))) << text.toStdString();
    // Other text of the page is still there, so the redaction took the marked areas and not the
    // whole page.
    EXPECT_TRUE(text.contains(QStringLiteral("libbzip2"))) << text.toStdString();
}

// Fields are added after the page edits, whatever their place in the list, each as its own update.
// The worker's save plus two fields gives three revisions.
TEST_F(PdfWorkerComposeEditsTest, DesignedFieldsAreAppendedAsOneUpdateEachAfterThePageEdits)
{
    using writing::PdfFieldCreateEdit;
    using writing::PdfFieldSpec;
    using writing::PdfFieldType;
    // Each field is 200 wide and 20 high: from 72 to 272 across, and for a bottom of 100 up to
    // 120.
    const auto field = [](const QString &name, PdfFieldType type, double bottom) {
        return PdfFieldCreateEdit{PdfFieldSpec{
            .Name = name, .Type = type, .Page = 0, .Rect = PdfRect{72, bottom, 272, bottom + 20}}};
    };
    // The crop stands between the two fields on purpose of the check: taken strictly in list
    // order, a page edit would fall after the first appended update.
    const std::vector<PdfPageEdit> edits{
        field(QStringLiteral("Reviewer"), PdfFieldType::Text, 100),
        PdfCropEdit{.Pages = {0}, .Left = 5, .Top = 5, .Right = 5, .Bottom = 5},
        field(QStringLiteral("Approved"), PdfFieldType::CheckBox, 60),
    };
    const QString path = ComposeFirstPage(edits, QStringLiteral("form.pdf"));

    Run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    // The worker's own save, then one update for each designed field.
    EXPECT_EQ(Revisions(path), 3);
    // Limits the JSON to the form, so the names are found as fields and not elsewhere in the file.
    const QString json = Run(QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=acroform"), path});
    EXPECT_TRUE(json.contains(QStringLiteral("\"fullname\": \"Reviewer\""))) << json.toStdString();
    EXPECT_TRUE(json.contains(QStringLiteral("\"fullname\": \"Approved\""))) << json.toStdString();
    const auto reopened = PdfDocument::Open(path);
    EXPECT_TRUE(reopened->HasForm());
    // Five off each side make 10, which shows that the crop was kept under the later updates.
    EXPECT_NEAR(reopened->GetPageGeometry(0).Width, PdfDocument::Open(m_manual)->GetPageGeometry(0).Width - 10, 0.01);
}

} // namespace
