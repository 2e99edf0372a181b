#pragma once

#include "engine/PdfRect.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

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

// The text pdftotext finds on one page (one-based first and last page).
[[nodiscard]] QString PdfToText(const QString &path, int page);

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

} // namespace vellix::testing
