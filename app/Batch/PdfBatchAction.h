#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace lumivelle::batch {

// What one step of a batch does to a file. Stored by value in job payloads and saved workflows, so the
// numbers never change.
enum class PdfBatchAction : qint32 {
    Compress = 0, // rewritten smaller at a compression level, optionally without metadata
    Protect = 1, // encrypted with an open password, a permissions password and permissions
    RemovePassword = 2, // rewritten without encryption
    ExportImages = 3, // every page saved as a picture into a folder; no PDF is produced
    PageNumbers = 4, // a text template stamped on every page
    Watermark = 5, // the same stamp as PageNumbers, with other defaults on the page
    RotateRight = 6, // every page turned by one quarter turn
    RotateLeft = 7, // every page turned by three quarter turns
    Flatten = 8, // annotations and form fields become page content
    Ocr = 9, // text recognised with Tesseract and added as an invisible text layer
};

// The member name ("RemovePassword"); a value outside the enumeration gives its number as text.
[[nodiscard]] QString PdfBatchActionName(PdfBatchAction action);
// The action of a member name, compared exactly; nothing for any other text.
[[nodiscard]] std::optional<PdfBatchAction> PdfBatchActionFromName(const QString &name);

} // namespace lumivelle::batch
