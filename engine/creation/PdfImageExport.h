#pragma once

#include "engine/creation/PdfImageExportRequest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <stop_token>

class QIODevice;

namespace quorin::pdfengine {
class PdfDocument;
}

namespace quorin::pdfengine::creation::PdfImageExport {

inline constexpr double MinDpi = 36;
inline constexpr double MaxDpi = 600;
inline constexpr qint64 MaxPagePixels = 100000000; // a larger page is scaled down, keeping its proportions

// Renders pages of document into folder (created with its parents when missing): one PNG, JPEG or WebP
// file a page, named stem + "-page-" + the one-based page number padded to the digits of the page count,
// or one stem + ".tif" holding every page. Returns the paths written, in the order written; a page listed
// twice is written twice. A failure stops at its page (PageNotFound for an index outside the document,
// OperationCanceledException between pages, PdfException(WriteFailed) when encoding fails) and the files
// already written stay; a TIFF file is written only once every page has been rendered.
[[nodiscard]] QStringList Export(const PdfDocument &document, const PdfImageExportRequest &request,
                                 const QString &folder, const QString &stem, std::stop_token cancellation = {});

using ContentWriter = std::function<void(QIODevice &output)>;

// Writes a file so that path holds it only once it is complete: write fills a temporary file with a
// unique name in path's folder, which is flushed to the disk and then moved over path in one step,
// replacing an existing file. A failure of write, of creating the file or of the move reaches the
// caller unchanged; path then keeps its previous content and the temporary file is removed.
void WriteAtomic(const QString &path, const ContentWriter &write);

// Writes all of data to output; IOException when the device takes less.
void WriteAll(QIODevice &output, const QByteArray &data);

} // namespace quorin::pdfengine::creation::PdfImageExport
