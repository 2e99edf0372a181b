#pragma once

#include <QByteArray>
#include <QString>

namespace quorin::pdfengine::ocr {

// All bytes of a file; FileNotFoundException when it is missing, IOException when it cannot be read.
[[nodiscard]] QByteArray ReadFileBytes(const QString &path);

// Copies source over target in one step: readers of target never see a half-copied file, and a
// failure leaves target as it was.
void CopyReplacing(const QString &source, const QString &target);

} // namespace quorin::pdfengine::ocr
