/*
 * Builds small PDF sources for the edit tests and reads the edited files back with qpdf and
 * pdftotext. The builders work on bytes in memory; Prepared turns such bytes into one of the
 * source variants and OpenVariant hands them to the engine with the matching password. The helpers
 * check with EXPECT, so a failing tool marks the calling test as failed and the helper still
 * returns or runs on.
 */
#include "tests/engine/edits/EditTestSupport.h"

#include "engine/PdfDocument.h"
#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfUpdate.h"
#include "platform/core/Json.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

namespace vellix::testing {

using quorin::pdfengine::PdfRect;

QString SaveChecked(const quorin::pdfengine::PdfDocument &document, const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    document.Save(file);
    // Closed before qpdf runs, so that buffered bytes reach the disk and qpdf sees the whole file.
    file.close();
    const ProgramResult check = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    // qpdf exits with 3 when it only has warnings, so asking for 0 rules out warnings as well as
    // errors.
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    return path;
}

std::optional<PdfRect> QpdfPageBox(const QString &path, int pageIndex, const char *key)
{
    const ProgramResult result = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--json"), path});
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    const auto json = quorin::core::Json::parse(result.Output.toStdString());
    // The page list names the page's object, such as "3 0 R". In qpdf's JSON the element at index
    // 1 of "qpdf" holds the objects, keyed here as "obj:3 0 R".
    const std::string object = json.at("pages").at(pageIndex).at("object").get<std::string>();
    const auto &page = json.at("qpdf").at(1).at("obj:" + object).at("value");
    // Looks at the page's own dictionary only: a box inherited from the page tree also counts as
    // missing.
    if (!page.contains(key)) {
        return std::nullopt;
    }
    const auto &box = page.at(key);
    return PdfRect{box.at(0).get<double>(), box.at(1).get<double>(), box.at(2).get<double>(), box.at(3).get<double>()};
}

QString PdfToText(const QString &path, int page, const QString &password)
{
    const QString number = QString::number(page);
    QStringList arguments {QStringLiteral("-f"), number, QStringLiteral("-l"), number};
    if (!password.isEmpty()) {
        arguments << QStringLiteral("-upw") << password;
    }
    // The "-" makes pdftotext write to standard output instead of a file beside the source.
    arguments << path << QStringLiteral("-");
    const ProgramResult result = RunProgram(QStringLiteral("pdftotext"), arguments);
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    return result.Output;
}

QByteArray Deflate(const QByteArray &bytes)
{
    // An upper bound to allocate by; compress replaces it with the length really used, and the
    // buffer is cut to that below.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    QByteArray compressed(static_cast<qsizetype>(size), Qt::Uninitialized);
    EXPECT_EQ(compress(reinterpret_cast<Bytef *>(compressed.data()), &size,
                       reinterpret_cast<const Bytef *>(bytes.constData()), static_cast<uLong>(bytes.size())),
              Z_OK);
    compressed.truncate(static_cast<qsizetype>(size));
    return compressed;
}

// /Length counts the data alone; the line break before endstream is not part of it.
QByteArray StreamObject(const QByteArray &dictionary, const QByteArray &data)
{
    return "<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data
        + "\nendstream";
}

QByteArray OnePagePdf(const QByteArray &content, int rotate, const QByteArray &extraResources,
                      const std::vector<QByteArray> &extraObjects, const QByteArray &pageExtra, double width,
                      double height)
{
    // The order fixes the object numbers, which the references inside the strings rely on: the
    // page is 3, its content 4 and the font 5. A new entry belongs at the end, or the references
    // go astray.
    std::vector<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(width) + " " + QByteArray::number(height)
            + "] /Rotate " + QByteArray::number(rotate) + " /Resources << /Font << /F1 5 0 R >> " + extraResources
            + " >> /Contents 4 0 R " + pageExtra + " >>",
        StreamObject({}, content),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    };
    objects.insert(objects.end(), extraObjects.begin(), extraObjects.end());
    return BuildPdf(objects);
}

// Tests also pick a variant by its index, so the order matters.
std::vector<SourceVariant> SourceVariants()
{
    return {SourceVariant {"AsWritten", false, {}}, SourceVariant {"InheritedBoxAndTurned", true, {}},
        SourceVariant {"Aes256OpenPassword", false, QStringLiteral("open sesame")}};
}

namespace {

// Moves the first page's media box up to its parent in the page tree and turns the page a quarter.
QByteArray WithInheritedBoxAndTurn(const QByteArray &pdf)
{
    using namespace quorin::pdfengine::writing;
    const PdfFile file(pdf);
    PdfUpdate update(file);
    const std::shared_ptr<PdfReference> pageReference = file.PageReferences().front();
    // Works on copies of the page and its parent, which then go into the update as replacements.
    auto page = file.Dict(pageReference)->Copy();
    const auto parent = As<PdfReference>(page->Get(u"Parent"));
    auto pages = file.Dict(parent)->Copy();
    // Resolved first, so that the parent receives the box itself even if the page held a reference
    // to it.
    pages->Set(QStringLiteral("MediaBox"), file.Resolve(page->Get(u"MediaBox")));
    // The page has to give up its own box, since an entry on the page takes precedence over an
    // inherited one.
    page->Set(QStringLiteral("MediaBox"), nullptr).Set(QStringLiteral("Rotate"), PdfNumber::Of(90));
    // Both objects keep their numbers, so existing references to them still hold.
    update.Replace(pageReference->Number(), page);
    update.Replace(parent->Number(), pages);
    return update.Write();
}

} // namespace

QByteArray Prepared(const QTemporaryDir &dir, const QByteArray &pdf, const SourceVariant &variant)
{
    // The box move comes before the encryption, so it works on plain bytes and a variant could
    // combine the two.
    QByteArray prepared = variant.InheritedBoxAndTurned ? WithInheritedBoxAndTurn(pdf) : pdf;
    if (!variant.Password.isEmpty()) {
        const QString in = WriteTestFile(dir, QStringLiteral("to-encrypt.pdf"), prepared);
        const QString out = dir.filePath(QStringLiteral("encrypted.pdf"));
        (void)RunQpdf({in, QStringLiteral("--encrypt"), variant.Password, QStringLiteral("owner secret"),
            QStringLiteral("256"), QStringLiteral("--"), out});
        QFile file(out);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        prepared = file.readAll();
    }
    return prepared;
}

std::unique_ptr<quorin::pdfengine::PdfDocument> OpenVariant(
    const QTemporaryDir &dir, const QByteArray &pdf, const SourceVariant &variant)
{
    return quorin::pdfengine::PdfDocument::OpenBytes(Prepared(dir, pdf, variant), variant.OpenPassword());
}

} // namespace vellix::testing
