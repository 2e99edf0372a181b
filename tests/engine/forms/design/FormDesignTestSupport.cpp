/*
 * Supplies the form-design tests with input PDFs, a checked way to apply edits, and readers for
 * the result. Designed runs the edits through PdfFormEditor::Apply and then walks the output
 * revision by revision, handing each prefix of the file to qpdf. Object, Entry and Form look at
 * the result through the engine's own PdfFile, while QpdfFields gives a second reading by qpdf, so
 * that a mistake shared by the engine's writer and parser can still show up.
 */
#include "tests/engine/forms/design/FormDesignTestSupport.h"

#include "engine/forms/design/PdfFormEditor.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/writing/WritingTestSupport.h"

#include <gtest/gtest.h>

namespace vellix::testing::formdesign {

using quorin::pdfengine::PdfFormEditor;
using quorin::pdfengine::PdfPageEdit;
namespace pdf = quorin::pdfengine::writing;
using vellix::testing::writing::QpdfInspect;

// Objects are numbered by their position in the list, so inserting a string shifts each later
// number and breaks the references here and in the tests. "city" and "agree" are field and widget
// in one dictionary, while the "pair" widgets take type and name from their parent. The flags 4098
// (4096 + 2) mean multiline and required; 4097 (4096 + 1) means multiline and read-only.
QByteArray HandMadeForm()
{
    return BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R /AcroForm 10 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots 4 0 R >>",
        "[5 0 R 6 0 R 7 0 R 8 0 R 9 0 R]",
        "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (note) >>",
        "<< /Type /Annot /Subtype /Widget /Rect [100 700 300 720] /P 3 0 R /FT /Tx /T (city) /Ff 4098 "
        "/DA (/Helv 9 Tf 0 g) /AP << /N 12 0 R >> >>",
        "<< /Type /Annot /Subtype /Widget /Rect [100 650 120 670] /P 3 0 R /FT /Btn /T (agree) /V /Off /AS /Off "
        "/AP << /N << /Sure 12 0 R /Off 12 0 R >> >> >>",
        "<< /Type /Annot /Subtype /Widget /Rect [100 600 200 620] /P 3 0 R /Parent 11 0 R >>",
        "<< /Type /Annot /Subtype /Widget /Rect [300 600 400 620] /P 3 0 R /Parent 11 0 R >>",
        "<< /Fields 13 0 R /DA (/Helv 0 Tf 0 g) >>",
        "<< /FT /Tx /T (pair) /Ff 4097 /TU (both) /Kids [8 0 R 9 0 R] >>",
        "<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length 0 >>\nstream\n\nendstream",
        "[6 0 R 7 0 R 11 0 R]",
    });
}

QByteArray PlainPage()
{
    return TextPdf({TextPage(QStringList {QStringLiteral("Application form")})});
}

// The checks are EXPECT rather than ASSERT because gtest's ASSERT macros need a function that
// returns void. After a failed check the bytes still go back to the caller.
QByteArray Designed(const QByteArray &pdf, const std::vector<PdfPageEdit> &edits)
{
    const QByteArray result = PdfFormEditor::Apply(pdf, edits);
    EXPECT_TRUE(result.startsWith(pdf)) << "the original bytes must stay a prefix";
    // The search begins behind the input, whose own end markers must not be counted as revisions.
    qsizetype end = pdf.size();
    for (size_t revision = 0; revision < edits.size(); ++revision) {
        const qsizetype marker = result.indexOf("%%EOF", end);
        EXPECT_GE(marker, 0) << "revision " << revision + 1 << " is missing";
        // Going on with -1 would set the end to 4 and hand qpdf a four-byte file.
        if (marker < 0) {
            break;
        }
        // The marker has five characters and its line break is optional. With a marker at 1800 the
        // revision ends at 1805, or at 1806 with the line break, and the bytes before that point
        // are a complete file of their own.
        end = marker + 5;
        if (end < result.size() && result.at(end) == '\n') {
            ++end;
        }
        const auto report = QpdfInspect(result.left(end), {QStringLiteral("--check")});
        EXPECT_EQ(report.ExitCode, 0) << "revision " << revision + 1 << ": " << report.Output.toStdString();
    }
    // With no edits the loop does not run, so the output must then be exactly as long as the
    // input.
    EXPECT_EQ(end, result.size()) << "one revision per edit, nothing after the last";
    return result;
}

std::shared_ptr<pdf::PdfDictionary> Object(const pdf::PdfFile &file, qint32 number)
{
    return file.Dict(file.Get(number));
}

// References are not followed, so a test can tell an indirect value ("10 0 R") from one written in
// place. A name is printed with its slash, which keeps "/absent" distinct from the missing case.
QString Entry(const pdf::PdfDictionary &dictionary, const QString &key)
{
    const pdf::PdfObjectPtr value = dictionary.Get(key);
    return value ? value->ToString() : QStringLiteral("absent");
}

// The catalog may hold the form as a reference, as in HandMadeForm, or directly, as after the
// first field is added to PlainPage; this lookup serves both.
std::shared_ptr<pdf::PdfDictionary> Form(const pdf::PdfFile &file)
{
    const auto catalog = file.Dict(file.Root());
    return catalog ? file.Dict(catalog->Get(u"AcroForm")) : nullptr;
}

quorin::core::Json QpdfFields(const QByteArray &pdf)
{
    const auto report = QpdfInspect(pdf, {QStringLiteral("--json"), QStringLiteral("--json-key=acroform")});
    EXPECT_EQ(report.ExitCode, 0) << report.Output.toStdString();
    // The last argument turns off parse exceptions. Unreadable output then becomes an empty list,
    // and the caller's check on size or names fails instead of the test being aborted.
    const quorin::core::Json json = quorin::core::Json::parse(report.Output.toStdString(), nullptr, false);
    return json.is_discarded() ? quorin::core::Json::array() : json["acroform"]["fields"];
}

} // namespace vellix::testing::formdesign
