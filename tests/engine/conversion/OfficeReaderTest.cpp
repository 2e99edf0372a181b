/*
 * Checks the conversion of Word, Excel and PowerPoint files to Markdown and on to PDF. An embedded
 * Python script writes the sample files, so the reader is not tested against files made by its own
 * code. Good files are compared as exact Markdown and then followed through PdfCreator and
 * pdftotext, where the expected words must appear in order. Damaged or oversized files must end in
 * a set error code and message.
 */
#include "engine/conversion/OfficeReader.h"

#include "engine/PdfException.h"
#include "engine/creation/PdfCreator.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::conversion;
using vellix::testing::ProgramResult;
using vellix::testing::RunProgram;

namespace {

// Office files written by independent writers: python-docx and openpyxl for Word and Excel, and Python's
// zipfile for the packages no library writes (a presentation, damaged and hostile parts).
constexpr const char *fixtureScript = R"py(
import sys, zipfile
kind, path = sys.argv[1], sys.argv[2]
P = 'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"'
A = 'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"'
R = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
def sp(paragraphs, ph=''):
    body = ''.join('<a:p><a:r><a:t>%s</a:t></a:r></a:p>' % p for p in paragraphs)
    return '<p:sp><p:nvSpPr><p:nvPr>%s</p:nvPr></p:nvSpPr><p:txBody>%s</p:txBody></p:sp>' % (ph, body)
def package(entries, declared=None):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            z.writestr(name, data)
if kind == 'docx':
    import docx
    d = docx.Document()
    d.add_heading('Quarterly report', level=0)
    d.add_paragraph('Sales rose in every region.')
    d.add_heading('Regions', level=2)
    d.add_paragraph('North', style='List Bullet')
    d.add_paragraph('South', style='List Bullet')
    t = d.add_table(rows=2, cols=2)
    t.cell(0, 0).text = 'Region'; t.cell(0, 1).text = 'Total'
    t.cell(1, 0).text = 'North'; t.cell(1, 1).text = '12 | 5'
    d.add_paragraph('')
    d.add_paragraph('- starts with a hyphen')
    d.save(path)
elif kind == 'xlsx':
    import openpyxl
    from openpyxl.styles import Font
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = 'Totals'
    ws['C1'] = 'Header'; ws['A3'] = 'left'; ws['B3'] = 42; ws['C3'] = True
    ws['D3'] = '=B3*2'  # openpyxl stores no calculated value
    wb.create_sheet('Empty')
    long = wb.create_sheet('Long')
    long['A1'] = 'first'
    long.cell(row=6000, column=1).font = Font(bold=True)
    wb.save(path)
elif kind == 'pptx':
    rels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId2" Target="slides/slide1.xml"/>'
            '<Relationship Id="rId3" Target="/ppt/slides/slide2.xml"/></Relationships>')
    presentation = ('<p:presentation %s %s><p:sldIdLst><p:sldId r:id="rId9"/><p:sldId r:id="rId2"/>'
                    '<p:sldId r:id="rId3"/></p:sldIdLst></p:presentation>' % (P, R))
    table = ('<a:tbl><a:tr><a:tc><a:txBody><a:p><a:r><a:t>Q1</a:t></a:r></a:p></a:txBody></a:tc>'
             '<a:tc><a:txBody><a:p><a:r><a:t>Q2</a:t></a:r></a:p></a:txBody></a:tc></a:tr>'
             '<a:tr><a:tc><a:txBody><a:p><a:r><a:t>10</a:t></a:r></a:p></a:txBody></a:tc>'
             '<a:tc><a:txBody><a:p><a:r><a:t>12</a:t></a:r></a:p></a:txBody></a:tc></a:tr></a:tbl>')
    slide1 = ('<p:sld %s %s><p:cSld><p:spTree>%s%s<p:graphicFrame>%s</p:graphicFrame></p:spTree></p:cSld></p:sld>'
              % (P, A, sp(['Overview'], '<p:ph type="title"/>'), sp(['Growth', 'Hiring', 'Risks']), table))
    # Another prefix for the same namespace: names are matched by namespace, not by prefix.
    slide2 = ('<q:sld xmlns:q="http://schemas.openxmlformats.org/presentationml/2006/main" %s><q:cSld><q:spTree>'
              '<q:sp><q:txBody><a:p><a:r><a:t>Closing words</a:t></a:r></a:p></q:txBody></q:sp>'
              '</q:spTree></q:cSld></q:sld>' % A)
    package([('ppt/presentation.xml', presentation), ('ppt/_rels/presentation.xml.rels', rels),
             ('ppt/slides/slide1.xml', slide1), ('ppt/slides/slide2.xml', slide2)])
elif kind == 'doctype':
    package([('word/document.xml', '<?xml version="1.0"?><!DOCTYPE d [<!ENTITY e "boom">]>'
              '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"/>')])
elif kind in ('bomb', 'declared'):
    package([('word/document.xml', b'<a>' + b' ' * (64 * 1024 * 1024) + b'</a>')])
    if kind == 'bomb':  # the sizes in both headers claim a small part
        data = bytearray(open(path, 'rb').read())
        data[22:26] = (1000).to_bytes(4, 'little')
        central = data.rfind(b'PK\x01\x02')
        data[central + 24:central + 28] = (1000).to_bytes(4, 'little')
        open(path, 'wb').write(bytes(data))
elif kind == 'plainzip':
    package([('readme.txt', 'hello')])
)py";

// Runs the script with the kind and the target path, which it reads as argv[1] and argv[2]. The
// kinds "declared" and "bomb" both hold a part of just over 64 MiB. For "bomb" the script then
// overwrites the uncompressed size with 1000, at offset 22 of the local header and offset 24 of
// the central one, so only counting bytes while inflating can catch it.
QString MakeFixture(const QTemporaryDir &dir, const QString &kind, const QString &name)
{
    const QString path = dir.filePath(name);
    // Debian's interpreter, where python3-docx and python3-openpyxl are installed.
    const ProgramResult result = RunProgram(
        QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(fixtureScript), kind, path});
    // A failure here does not stop the test, and the path is returned even if the script wrote no
    // file.
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    return path;
}

QString PdfText(const QTemporaryDir &dir, const QString &office)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    // The page is A4 in points. The result must be at least 1, and the PDF bytes collect in memory
    // through the buffer.
    EXPECT_GE(creation::PdfCreator::Create(creation::OfficePdfRequest {office, 595.28, 841.89}, buffer), 1);
    // Each call uses the same file name, so only the text returned is kept between calls.
    const QString path = vellix::testing::WriteTestFile(dir, QStringLiteral("converted.pdf"), pdf);
    return RunProgram(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).Output;
}

struct ConvertCase {
    const char *Name;
    const char *Kind;
    const char *File;
    // Compared as a whole, including the CRLF line ends and blank lines.
    QString Markdown;
    // Only has to occur in this order; line breaks and other text between the entries do not
    // matter.
    QStringList InPdfInOrder;
};

} // namespace

TEST(OfficeReaderTest, IndependentlyWrittenFilesBecomeMarkdownAndTypesetPdfs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Word: the empty paragraph vanishes, and the pipe in "12 | 5" and the leading hyphen are
    // escaped so that they do not turn into a table cell or a list. Excel: row 2 is empty and is
    // dropped, and the first row becomes the header, with blanks for A1, B1 and D1. A formula
    // without a stored value shows its own text. The sheet "Long" has only a bold, empty cell at
    // row 6000, yet that is enough to bring up the note about 5000 rows.
    const ConvertCase cases[] = {
        {"Word", "docx", "report.docx",
            QStringLiteral("# Quarterly report\r\n\r\nSales rose in every region.\r\n\r\n## Regions\r\n\r\n- North\r\n"
                           "- South\r\n| Region | Total |\r\n| --- | --- |\r\n| North | 12 \\| 5 |\r\n\r\n"
                           "\\- starts with a hyphen\r\n\r\n"),
            {QStringLiteral("Quarterly report"), QStringLiteral("Sales rose"), QStringLiteral("Regions"),
                QStringLiteral("North"), QStringLiteral("South"), QStringLiteral("Region"), QStringLiteral("Total"),
                QStringLiteral("- starts with a hyphen")}},
        {"Excel", "xlsx", "figures.xlsx",
            QStringLiteral("## Totals\r\n\r\n|  |  | Header |  |\r\n| --- | --- | --- | --- |\r\n"
                           "| left | 42 | TRUE | =B3*2 |\r\n\r\n"
                           "## Empty\r\n\r\n(empty)\r\n\r\n## Long\r\n\r\n| first |\r\n| --- |\r\n\r\n"
                           "(Only the first 5000 rows and 60 columns are shown.)\r\n\r\n"),
            {QStringLiteral("Totals"), QStringLiteral("Header"), QStringLiteral("left"), QStringLiteral("TRUE"),
                QStringLiteral("=B3*2"), QStringLiteral("Empty"), QStringLiteral("Long"), QStringLiteral("first")}},
        {"PowerPoint", "pptx", "deck.pptx",
            QStringLiteral("## Overview\r\n\r\n- Growth\r\n- Hiring\r\n- Risks\r\n\r\n| Q1 | Q2 |\r\n| --- | --- |\r\n"
                           "| 10 | 12 |\r\n\r\n## Slide 3\r\n\r\nClosing words\r\n\r\n"),
            {QStringLiteral("Overview"), QStringLiteral("Growth"), QStringLiteral("Risks"), QStringLiteral("Q1"),
                QStringLiteral("12"), QStringLiteral("Slide 3"), QStringLiteral("Closing words")}},
    };
    for (const ConvertCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = MakeFixture(dir, QString::fromLatin1(c.Kind), QString::fromLatin1(c.File));
        EXPECT_TRUE(OfficeReader::IsSupported(path));
        // For the presentation, rId9 has no relationship, so that slide is skipped but still
        // counted: the untitled slide after "Overview" is called "Slide 3". Three paragraphs
        // become a list, a single one stays plain text. Slide targets may be relative or start
        // with a slash.
        EXPECT_EQ(OfficeReader::ToMarkdown(path), c.Markdown);
        const QString text = PdfText(dir, path);
        // Where the last expected text was found; the next search starts there, not after its end.
        qsizetype at = 0;
        for (const QString &expected : c.InPdfInOrder) {
            const qsizetype found = text.indexOf(expected, at);
            EXPECT_GE(found, 0) << expected.toStdString() << " not found in order in:\n" << text.toStdString();
            // A missing text gives -1, and the maximum keeps the old position, so one miss does
            // not send later searches back to the start.
            at = std::max(at, found);
        }
    }
}

TEST(OfficeReaderTest, BrokenAndHostileFilesAreRefusedWithTheirMessages)
{
    QTemporaryDir dir;
    // Checked before the table is built, because its rows already write their files into the
    // directory.
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char *Name;
        QString Path;
        PdfError Code;
        QString Message;
    };
    // The extension picks the kind of reader: the same plain zip gives a different message as
    // .docx, .xlsx and .pptx, and as .zip it is refused for its name. A document type definition
    // is refused as such, whether or not its entity is used. The two oversized files must give the
    // same answer, one by its declared size and one by what it really inflates to.
    const Case cases[] = {
        {"NotAZip", vellix::testing::WriteTestFile(dir, QStringLiteral("old.docx"), QByteArray(600, '\xD0')),
            PdfError::InvalidFormat,
            QStringLiteral("old.docx is not a valid Office file (older .doc/.xls/.ppt files are not supported).")},
        // Found by fuzzing: libzip answered "no such file" for it, which must not read as a missing file.
        {"DirectoryBeyondTheEnd",
            vellix::testing::FixturePath(QStringLiteral("conversion/directory-beyond-the-end.pptx")),
            PdfError::InvalidFormat,
            QStringLiteral(
                "directory-beyond-the-end.pptx is not a valid Office file (older .doc/.xls/.ppt files are not "
                "supported).")},
        {"OtherExtension", MakeFixture(dir, QStringLiteral("plainzip"), QStringLiteral("notes.zip")),
            PdfError::InvalidFormat, QStringLiteral("Choose a .docx, .xlsx or .pptx file.")},
        {"NoDocument", MakeFixture(dir, QStringLiteral("plainzip"), QStringLiteral("empty.docx")),
            PdfError::InvalidFormat, QStringLiteral("The Word file has no document.")},
        {"NoWorkbook", MakeFixture(dir, QStringLiteral("plainzip"), QStringLiteral("empty.xlsx")),
            PdfError::InvalidFormat, QStringLiteral("The Excel file has no workbook.")},
        {"NoPresentation", MakeFixture(dir, QStringLiteral("plainzip"), QStringLiteral("empty.pptx")),
            PdfError::InvalidFormat, QStringLiteral("The PowerPoint file has no presentation.")},
        {"DocumentTypeDefinition", MakeFixture(dir, QStringLiteral("doctype"), QStringLiteral("entities.docx")),
            PdfError::InvalidFormat,
            QStringLiteral("The file is damaged (word/document.xml: a document type definition is not allowed).")},
        {"DeclaredTooLarge", MakeFixture(dir, QStringLiteral("declared"), QStringLiteral("large.docx")),
            PdfError::TooLarge, QStringLiteral("The file is too large to convert.")},
        {"InflatesBeyondItsDeclaredSize", MakeFixture(dir, QStringLiteral("bomb"), QStringLiteral("bomb.docx")),
            PdfError::TooLarge, QStringLiteral("The file is too large to convert.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            (void)OfficeReader::ToMarkdown(c.Path);
            ADD_FAILURE() << "converted";
        } catch (const PdfException &error) {
            EXPECT_EQ(error.Error(), c.Code);
            EXPECT_EQ(error.Message(), c.Message);
        } catch (const quorin::core::Exception &error) {
            // Reports any other core exception as a failure of this row, so the rows after it
            // still run.
            ADD_FAILURE() << error.Message().toStdString();
        }
    }
    // A missing file is kept apart from a damaged one by its exception type.
    EXPECT_THROW((void)OfficeReader::ToMarkdown(dir.filePath(QStringLiteral("absent.docx"))),
        quorin::core::FileNotFoundException);
    EXPECT_FALSE(OfficeReader::IsSupported(QStringLiteral("report.doc")));
    // The file does not exist, so the answer rests on the name alone. Case is ignored, and the dot
    // in the directory name must not be taken for the start of the extension.
    EXPECT_TRUE(OfficeReader::IsSupported(QStringLiteral("/a.b/REPORT.DocX")));
}
