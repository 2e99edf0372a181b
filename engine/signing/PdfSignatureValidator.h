#pragma once

#include "engine/signing/PdfSignatureInfo.h"
#include "engine/signing/X509Certificate.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quorin::pdfengine::writing {
class PdfDictionary;
class PdfFile;
class PdfReference;
} // namespace quorin::pdfengine::writing

namespace quorin::pdfengine::signing {

class PdfValidationStore;

// Checks the signature fields of a PDF: intact signed bytes, the CMS, the signer's chain at the right
// time, the time-stamp, the revocation data stored in the document and what was added after signing.
// No networking. Stateless; each call owns its reader and certificates.
class PdfSignatureValidator
{
public:
    struct Field {
        QString Name; // full dotted name
        std::shared_ptr<writing::PdfDictionary> Signature;
        std::shared_ptr<writing::PdfReference> Page; // the widget's "P", when a reference
    };

    // Every signature field with a value, depth first in document order.
    [[nodiscard]] static std::vector<Field> Signatures(const writing::PdfFile &file);

    // One result per signature field. trustedRoots: roots trusted beside the system's. Throws the
    // reader's errors for a file that does not open; problems of one signature become its status.
    [[nodiscard]] static std::vector<PdfSignatureInfo> Validate(const QByteArray &pdf,
        const std::optional<QString> &password = std::nullopt, const std::vector<X509Certificate> &trustedRoots = {});

    // A PDF date ("D:yyyyMMddHHmmss" and an optional offset), or none.
    [[nodiscard]] static std::optional<QDateTime> ParseDate(const QString &text);

private:
    struct Context;
    [[nodiscard]] static PdfSignatureInfo Check(const Context &context, const Field &field, int page);
    [[nodiscard]] static bool OnlyValidationDataAfter(
        const writing::PdfFile &file, const QByteArray &pdf, qint64 signedEnd, const std::optional<QString> &password);
};

} // namespace quorin::pdfengine::signing
