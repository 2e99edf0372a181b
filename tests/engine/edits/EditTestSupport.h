#pragma once

#include "engine/PdfRect.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QTemporaryDir;

namespace quorin::pdfengine {
class PdfDocument;
}

namespace vellix::testing {

// Saves the whole document to dir/name, checks it with qpdf --check and returns the path.
[[nodiscard]] QString SaveChecked(const quorin::pdfengine::PdfDocument &document, const QTemporaryDir &dir,
                                  const QString &name);

// A page box ("/MediaBox", "/CropBox") of a page as qpdf's JSON shows it; nothing when the page
// dictionary has no such key.
[[nodiscard]] std::optional<quorin::pdfengine::PdfRect> QpdfPageBox(const QString &path, int pageIndex,
                                                                    const char *key);

// The text pdftotext finds on one page (one-based first and last page), opening the file with password
// when one is given.
[[nodiscard]] QString PdfToText(const QString &path, int page, const QString &password = {});

// A Flate (zlib) stream of bytes.
[[nodiscard]] QByteArray Deflate(const QByteArray &bytes);

// An indirect stream object with the given dictionary entries and data.
[[nodiscard]] QByteArray StreamObject(const QByteArray &dictionary, const QByteArray &data);

// A one-page document: page 612 x 792 (or the size given) with Rotate and the content stream given;
// resources name /F1 (Helvetica) and the extra resource entries. Objects: 1 catalog, 2 pages, 3 page,
// 4 content, 5 font, then extraObjects from 6 on.
[[nodiscard]] QByteArray OnePagePdf(const QByteArray &content, int rotate = 0,
                                    const QByteArray &extraResources = {},
                                    const std::vector<QByteArray> &extraObjects = {},
                                    const QByteArray &pageExtra = {}, double width = 612, double height = 792);

// A source file as one of the tables of edit tests hands it to the engine: as written, with the first
// page's media box inherited from the page tree and the page turned a quarter, or encrypted with AES-256
// under an open password. What an edit does must hold on each.
struct SourceVariant {
    const char *Name;
    bool InheritedBoxAndTurned = false;
    QString Password; // empty: not encrypted

    // The password to open the variant with; nothing when it is not encrypted.
    [[nodiscard]] std::optional<QString> OpenPassword() const
    {
        return Password.isEmpty() ? std::nullopt : std::optional<QString>(Password);
    }
};
[[nodiscard]] std::vector<SourceVariant> SourceVariants();
// pdf changed as the variant says (the box move and turn as an incremental update, the encryption by qpdf).
[[nodiscard]] QByteArray Prepared(const QTemporaryDir &dir, const QByteArray &pdf, const SourceVariant &variant);
// Opens pdf as the variant says, with its password.
[[nodiscard]] std::unique_ptr<quorin::pdfengine::PdfDocument> OpenVariant(
    const QTemporaryDir &dir, const QByteArray &pdf, const SourceVariant &variant);

} // namespace vellix::testing
