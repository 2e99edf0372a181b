#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class QTemporaryDir;

namespace quorin::pdfengine {
class PdfDocument;
}

namespace vellix::testing {

// Saves a document in full and returns the bytes.
[[nodiscard]] QByteArray SavedBytes(const quorin::pdfengine::PdfDocument &document);
// Saves a document in full to dir/name and returns the path.
[[nodiscard]] QString SaveDocument(const quorin::pdfengine::PdfDocument &document, const QTemporaryDir &dir,
                                   const QString &name);

// One page as pdfinfo reports it.
struct PdfInfoPage {
    double Width = 0;
    double Height = 0;
    int Rotation = 0;

    [[nodiscard]] bool operator==(const PdfInfoPage &other) const = default;
};

// Every page's size and rotation by pdfinfo; fails the test when pdfinfo does.
[[nodiscard]] std::vector<PdfInfoPage> PdfInfoPages(const QString &path);

// One "Key: value" line of pdfinfo's document summary, the value trimmed; empty when absent.
[[nodiscard]] QString PdfInfoValue(const QString &path, const QString &key);

// What poppler says on standard error while it renders every page at a low resolution (pdftoppm): unknown
// operators, missing resources and other faults other readers stumble over too; empty for a sound file.
// Fails the test when pdftoppm cannot render the file at all.
[[nodiscard]] QString PopplerWarnings(const QString &path, const QString &password = {});

// Fails the test unless qpdf --check accepts the file (opened with password when one is given).
void ExpectQpdfCheckPasses(const QString &path, const QString &password = {});

} // namespace vellix::testing
