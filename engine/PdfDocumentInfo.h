#pragma once

#include <QString>

namespace quorin::pdfengine {

// What the reader shows about a document as a whole. Missing Info entries are empty texts; dates are
// already formatted for display (PdfDocument::FormatDate).
struct PdfDocumentInfo {
    QString Title;
    QString Author;
    QString Subject;
    QString Keywords;
    QString Creator;
    QString Producer;
    QString CreationDate;
    QString ModificationDate;
    QString Version; // "1.7"; empty when it cannot be told (a created document)
    bool IsEncrypted = false;
    bool CanPrint = false;
    bool CanCopy = false;
    bool CanModify = false;
    int SignatureCount = 0; // signatures that hold contents
    bool HasForm = false;

    [[nodiscard]] bool operator==(const PdfDocumentInfo &other) const = default;
};

} // namespace quorin::pdfengine
