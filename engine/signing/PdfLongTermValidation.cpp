/*
 * Gathers the evidence for a later offline check and appends it to the PDF as one update. Each
 * readable signature's CMS gives its signer and time-stamping authority, a chain is built for
 * each, and the links are asked about through the caller's fetch function. Nothing is written
 * until all the answers are in, so an exception from fetch leaves no half-made result. The update
 * then copies the old security store's arrays, appends what is new and points the catalog at the
 * result.
 */
#include "engine/signing/PdfLongTermValidation.h"

#include "engine/PdfException.h"
#include "engine/signing/CryptographicException.h"
#include "engine/signing/PdfRevocation.h"
#include "engine/signing/PdfSignatureValidator.h"
#include "engine/signing/PdfSignatureValidator_p.h"
#include "engine/signing/PdfSigner.h"
#include "engine/signing/PdfValidationStore.h"
#include "engine/signing/X509Certificate_p.h"
#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfObject.h"
#include "engine/writing/PdfUpdate.h"
#include "platform/core/Errors.h"

#include <QSet>

namespace quorin::pdfengine::signing {
namespace {

using namespace writing;

constexpr int optimalCompression = 9;

struct Answer {
    QByteArray Bytes;
    bool Ocsp = false;
};

// Every signer and time-stamping authority of the document, with the certificates that came with it.
std::vector<SignerAndCertificates> WorkList(const PdfFile &file)
{
    std::vector<SignerAndCertificates> work;
    for (const PdfSignatureValidator::Field &field : PdfSignatureValidator::Signatures(file)) {
        const auto contents = As<PdfString>(field.Signature->Get(u"Contents"));
        if (!contents) {
            continue;
        }
        try {
            // The Contents string is normally reserved larger than the CMS and padded, so only the
            // DER itself is passed on.
            const SignatureCms cms(PdfSigner::TrimDer(contents->Bytes()));
            const std::optional<X509Certificate> signer = cms.SignerCertificate();
            if (!signer) {
                continue;
            }
            work.push_back({*signer, cms.Certificates()});
            // The authority gets an entry of its own because its chain is built separately from
            // the signer's, with the certificates paired with it here.
            if (std::optional<SignerAndCertificates> authority = cms.TimestampSigner()) {
                work.push_back(std::move(*authority));
            }
        } catch (const CryptographicException &) {
            continue; // a signature that does not read has nothing to keep
        }
    }
    return work;
}

std::optional<QByteArray> Ask(
    const PdfLongTermValidation::Fetch &fetch, const QUrl &address, const std::optional<QByteArray> &request)
{
    try {
        return fetch(address, request);
    } catch (const core::IOException &) {
    } catch (const core::OperationCanceledException &) {
    } catch (const core::TimeoutException &) {
    } catch (const core::InvalidOperationException &) {
    }
    return std::nullopt; // an unreachable or failing server: the next address may answer
}

// OCSP addresses come first, and CRLs are downloaded only when none of them gave a usable reply. A
// reply must pass its check against the issuer, but its verdict is not looked at: an answer that
// says revoked is kept as evidence too.
std::optional<Answer> FindAnswer(
    const PdfLongTermValidation::Fetch &fetch, const X509Certificate &certificate, const X509Certificate &issuer)
{
    for (const QUrl &address : PdfRevocation::OcspUris(certificate)) {
        const std::optional<QByteArray> reply = Ask(fetch, address, PdfRevocation::OcspRequest(certificate, issuer));
        if (reply && PdfRevocation::CheckOcsp(*reply, certificate, issuer)) {
            return Answer {*reply, true};
        }
    }
    for (const QUrl &address : PdfRevocation::CrlUris(certificate)) {
        const std::optional<QByteArray> reply = Ask(fetch, address, std::nullopt);
        if (reply && PdfRevocation::CheckCrl(*reply, certificate, issuer)) {
            return Answer {*reply, false};
        }
    }
    return std::nullopt;
}

std::shared_ptr<PdfReference> AddFlateStream(PdfUpdate &update, const QByteArray &data)
{
    auto dictionary = std::make_shared<PdfDictionary>();
    dictionary->Set(QStringLiteral("Filter"), std::make_shared<PdfName>(QStringLiteral("FlateDecode")));
    // qCompress writes zlib data behind a four-byte length of its own.
    return update.Add(std::make_shared<PdfStream>(dictionary, qCompress(data, optimalCompression).mid(4)));
}

// Gives a new array that starts with the old store's items, so references from earlier runs stay
// listed; a missing entry, or one that is not an array, gives an empty one.
std::shared_ptr<PdfArray> CopiedArray(const PdfFile &file, const PdfDictionary &dss, QStringView key)
{
    const auto existing = As<PdfArray>(file.Resolve(dss.Get(key)));
    return existing ? std::make_shared<PdfArray>(existing->Items()) : std::make_shared<PdfArray>();
}

// Works on a copy so that other entries under Extensions survive; an ESIC entry that is already
// there is kept as it is, whatever its level.
std::shared_ptr<PdfDictionary> WithEsicExtension(const PdfFile &file, const PdfDictionary &catalog)
{
    const auto existing = file.Dict(catalog.Get(u"Extensions"));
    auto extensions = existing ? existing->Copy() : std::make_shared<PdfDictionary>();
    if (!extensions->Has(u"ESIC")) {
        auto esic = std::make_shared<PdfDictionary>();
        esic->Set(QStringLiteral("BaseVersion"), std::make_shared<PdfName>(QStringLiteral("1.7")));
        esic->Set(QStringLiteral("ExtensionLevel"), PdfNumber::Of(5));
        extensions->Set(QStringLiteral("ESIC"), esic);
    }
    return extensions;
}

} // namespace

PdfValidationDataResult PdfLongTermValidation::Add(
    const QByteArray &pdf, const Fetch &fetch, const std::optional<QString> &password)
{
    if (!fetch) {
        throw core::ArgumentNullException(QStringLiteral("fetch"));
    }
    const PdfFile file(pdf, password);
    const PdfValidationStore store = PdfValidationStore::Read(file);
    const std::vector<SignerAndCertificates> work = WorkList(file);
    if (work.empty()) {
        throw PdfException(PdfError::Unknown,
            QStringLiteral("The document has no certificate signatures to add validation data for."));
    }
    PdfValidationDataResult result;
    std::vector<X509Certificate> recorded;
    QSet<QString> seen;
    // Kept apart from seen because the last certificate of one chain is recorded without being
    // asked about, yet may have an issuer in another chain and must still be asked about there.
    QSet<QString> asked;
    std::vector<Answer> answers;
    const openssl::StorePtr system = SystemTrustStore();
    for (const SignerAndCertificates &item : work) {
        std::vector<X509Certificate> extra = item.Certificates;
        // Certificates kept by an earlier run can fill a gap in a chain whose signature did not
        // bring every link.
        extra.insert(extra.end(), store.Certificates().begin(), store.Certificates().end());
        std::vector<X509Certificate> chain;
        for (openssl::X509Ptr &link : BuildChain(item.Signer.Native().Certificate.get(), extra, system.get())) {
            chain.emplace_back(
                std::make_shared<const X509Certificate::Impl>(X509Certificate::Impl {std::move(link), {}}));
        }
        for (const X509Certificate &certificate : chain) {
            if (!seen.contains(certificate.Thumbprint())) {
                seen.insert(certificate.Thumbprint());
                recorded.push_back(certificate);
            }
        }
        // The last certificate has no issuer in the chain to check an answer against, so it is not
        // asked about: a chain of 3 asks for indexes 0 and 1. Writing the bound as i + 1 also
        // keeps an empty chain from wrapping below zero.
        for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
            if (asked.contains(chain[i].Thumbprint())) {
                continue;
            }
            // Marked before the request, so a certificate shared by two signers costs one search
            // and appears in NotCovered at most once.
            asked.insert(chain[i].Thumbprint());
            if (std::optional<Answer> answer = FindAnswer(fetch, chain[i], chain[i + 1])) {
                answers.push_back(std::move(*answer));
            } else {
                result.NotCovered.append(chain[i].DisplayName());
            }
        }
    }

    PdfUpdate update(file);
    const auto catalogReference = file.Root();
    const auto stored = file.Dict(catalogReference);
    if (!stored) {
        throw core::InvalidDataException(QStringLiteral("The document catalog is missing."));
    }
    auto catalog = stored->Copy();
    const auto existingDss = file.Dict(catalog->Get(u"DSS"));
    auto dss = existingDss ? existingDss->Copy() : std::make_shared<PdfDictionary>();
    const PdfDictionary empty;
    const PdfDictionary &old = existingDss ? *existingDss : empty;
    auto certs = CopiedArray(file, old, u"Certs");
    auto crls = CopiedArray(file, old, u"CRLs");
    auto ocsps = CopiedArray(file, old, u"OCSPs");
    // Only certificates are matched against the store. When a second run finds the same chains it
    // adds no certificate streams, but the answers it fetches are appended to the older ones.
    QSet<QString> storedThumbprints;
    for (const X509Certificate &certificate : store.Certificates()) {
        storedThumbprints.insert(certificate.Thumbprint());
    }
    for (const X509Certificate &certificate : recorded) {
        if (!storedThumbprints.contains(certificate.Thumbprint())) {
            certs->Items().push_back(AddFlateStream(update, certificate.Der()));
            ++result.Certificates;
        }
    }
    for (const Answer &answer : answers) {
        (answer.Ocsp ? ocsps : crls)->Items().push_back(AddFlateStream(update, answer.Bytes));
        ++result.RevocationAnswers;
    }
    dss->Set(QStringLiteral("Certs"), certs);
    dss->Set(QStringLiteral("CRLs"), crls->Items().empty() ? nullptr : crls);
    dss->Set(QStringLiteral("OCSPs"), ocsps->Items().empty() ? nullptr : ocsps);
    catalog->Set(QStringLiteral("DSS"), update.Add(dss));
    catalog->Set(QStringLiteral("Extensions"), WithEsicExtension(file, *stored));
    // The changed catalog keeps its object number, so references to it stay valid.
    update.Replace(catalogReference->Number(), catalog);
    result.Pdf = update.Write();
    return result;
}

} // namespace quorin::pdfengine::signing
