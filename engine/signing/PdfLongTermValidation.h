#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace quorin::pdfengine::signing {

struct PdfValidationDataResult {
    QByteArray Pdf; // the whole file with the update appended
    int Certificates = 0; // certificate streams added in this run
    int RevocationAnswers = 0; // OCSP answers and CRLs added in this run
    QStringList NotCovered; // display names of certificates without a usable answer, in the order tried

    [[nodiscard]] bool operator==(const PdfValidationDataResult &other) const = default;
};

// Keeps the evidence that a document's certificate signatures were valid inside the document: every
// signer's and time-stamping authority's chain and a revocation answer for each link go into the
// document security store by one incremental update, so they can be checked later without the network.
class PdfLongTermValidation
{
public:
    // Receives an address and an OCSP request (none for a CRL download) and returns the reply body, or
    // none. I/O, cancellation, time-out and invalid-operation errors count as no reply; others end Add.
    using Fetch
        = std::function<std::optional<QByteArray>(const QUrl &address, const std::optional<QByteArray> &request)>;

    // Throws PdfException when the document has no usable certificate signature, the reader's errors
    // for an unreadable file and InvalidDataException when the catalog is missing.
    [[nodiscard]] static PdfValidationDataResult Add(
        const QByteArray &pdf, const Fetch &fetch, const std::optional<QString> &password = std::nullopt);
};

} // namespace quorin::pdfengine::signing
