#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace quorin::pdfengine::creation::PdfImageExport {

using ContentWriter = std::function<void(QIODevice &output)>;

// Writes a file so that path holds it only once it is complete: write fills path + ".partial"
// (created or truncated), which is flushed to the disk, closed and then moved over path in one step,
// replacing an existing file. A failure of write, of creating the file or of the move reaches the
// caller unchanged; path then keeps its previous content and the ".partial" file stays behind,
// closed, for the caller to inspect or remove.
void WriteAtomic(const QString &path, const ContentWriter &write);

// Writes all of data to output; IOException when the device takes less.
void WriteAll(QIODevice &output, const QByteArray &data);

} // namespace quorin::pdfengine::creation::PdfImageExport
