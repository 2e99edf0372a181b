#pragma once

#include "engine/edits/PdfPageEdit.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorin::pdfengine {
class PdfDocument;
}

// The worker's requests whose engine operation does not exist yet. The host
// reads each request whole and calls one of these; each answers with a clear
// error reply until the engine operation lands, and then its body becomes the
// one call into the engine.
namespace quorin::pdfengine::worker::PdfWorkerPending {

struct ProtectRequest {
    QString Input;
    std::optional<QString> InputPassword;
    QString Output;
    QString UserPassword;
    QString OwnerPassword;
    int Print = 0; // None 0, Low 1, Full 2
    bool AllowCopy = false;
    bool AllowEdit = false;
    bool AllowComments = false;
    bool AllowForms = false;
    bool AllowAssemble = false;
};

struct CompressRequest {
    QString Input;
    std::optional<QString> InputPassword;
    QString Output;
    int Level = 0; // Lossless 0, Balanced 1, Strong 2, Smallest 3
    bool RemoveMetadata = false;
};

// Marks of one page, each later written as its JSON.
[[nodiscard]] std::vector<PdfMark> GetMarks(const PdfDocument &document, int page);
void Protect(const ProtectRequest &request);
void RemoveProtection(const QString &input, const QString &password, const QString &output);
// Answers the size of the written file.
[[nodiscard]] qint64 Compress(const CompressRequest &request);
// Rewrites the file without the objects nothing refers to any more (the old
// revisions among them); an encrypted file is opened with password and stays encrypted.
[[nodiscard]] QByteArray RemoveUnused(const QByteArray &pdf, const std::optional<QString> &password);

} // namespace quorin::pdfengine::worker::PdfWorkerPending
