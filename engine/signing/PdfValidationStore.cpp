/*
 * Gathers the validation data stored in a PDF and judges a certificate chain against it. Read
 * takes certificates, CRLs and OCSP answers from the catalog's DSS dictionary; Check then tries
 * the stored answers on each certificate of the chain paired with its issuer. Damaged entries are
 * dropped on reading, so they can weaken a verdict but do not stop the validation.
 */
#include "engine/signing/PdfValidationStore.h"

#include "engine/signing/CryptographicException.h"
#include "engine/signing/PdfRevocation.h"
#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfObject.h"

namespace quorin::pdfengine::signing {
namespace {

using namespace writing;

// The decoded streams of the DSS array under key; items that are not streams or do not decode are left out.
std::vector<QByteArray> Streams(const PdfFile &file, const PdfDictionary &dss, QStringView key)
{
    std::vector<QByteArray> out;
    const auto array = As<PdfArray>(file.Resolve(dss.Get(key)));
    if (!array) {
        return out;
    }
    // The limit counts the array entries looked at, not the streams kept, so skipped entries use
    // it up too.
    const std::size_t count = std::min(array->Items().size(), PdfValidationStore::MaxItems);
    for (std::size_t i = 0; i < count; ++i) {
        const auto stream = As<PdfStream>(file.Resolve(array->Items()[i]));
        if (!stream) {
            continue;
        }
        try {
            out.push_back(file.Decode(*stream));
        } catch (const core::Exception &) {
            continue; // an unsupported filter or damaged data
        }
    }
    return out;
}

// The store does not record which certificate an answer belongs to, so each one is tried on this
// pair; an empty result adds nothing to the list.
std::vector<RevocationAnswer> AnswersFor(
    const PdfValidationStore &store, const X509Certificate &certificate, const X509Certificate &issuer)
{
    std::vector<RevocationAnswer> answers;
    for (const QByteArray &ocsp : store.Ocsps()) {
        if (auto answer = PdfRevocation::CheckOcsp(ocsp, certificate, issuer)) {
            answers.push_back(*answer);
        }
    }
    for (const QByteArray &crl : store.Crls()) {
        if (auto answer = PdfRevocation::CheckCrl(crl, certificate, issuer)) {
            answers.push_back(*answer);
        }
    }
    return answers;
}

} // namespace

PdfValidationStore PdfValidationStore::Read(const PdfFile &file)
{
    const auto catalog = file.Dict(file.Root());
    const auto dss = catalog ? file.Dict(catalog->Get(u"DSS")) : nullptr;
    if (!dss) {
        return PdfValidationStore(false, {}, {}, {});
    }
    std::vector<X509Certificate> certificates;
    for (const QByteArray &der : Streams(file, *dss, u"Certs")) {
        try {
            certificates.push_back(X509Certificate::FromEncoded(der));
        } catch (const CryptographicException &) {
            continue;
        }
    }
    return PdfValidationStore(
        true, std::move(certificates), Streams(file, *dss, u"CRLs"), Streams(file, *dss, u"OCSPs"));
}

PdfValidationStore::Verdict PdfValidationStore::Check(const std::vector<X509Certificate> &chain,
    const std::optional<QDateTime> &timestamp, const std::optional<QDateTime> &signedAt) const
{
    if (!m_present || chain.size() < 2) {
        return {};
    }
    // With signedAt at 12:00, freshFrom is 11:45: a CRL issued at 11:50 covers its link, while one
    // from 11:30 only sets answered and leaves the chain Incomplete.
    const std::optional<QDateTime> freshFrom
        = signedAt ? std::optional(signedAt->addSecs(-FreshnessGraceSeconds)) : std::nullopt;
    std::size_t covered = 0;
    bool answered = false;
    std::optional<QDateTime> latest;
    // The last certificate has no issuer here to be checked with, so three certificates give two
    // pairs, and both must be covered for Good.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        const std::vector<RevocationAnswer> answers = AnswersFor(*this, chain[i], chain[i + 1]);
        for (const RevocationAnswer &answer : answers) {
            // Decided before freshness, because an old answer can still prove a revocation. With a
            // timestamp of 10:00, a revocation at 9:00 counts and one at 11:00 does not.
            const bool inTime = !timestamp || (answer.RevokedAt && *answer.RevokedAt <= *timestamp);
            if (answer.Revoked && inTime) {
                return {PdfRevocationStatus::Revoked, answer.RevokedAt};
            }
        }
        answered = answered || !answers.empty();
        bool fresh = false;
        for (const RevocationAnswer &answer : answers) {
            if (!freshFrom || answer.IssuedAt >= *freshFrom) {
                fresh = true;
                if (!latest || answer.IssuedAt > *latest) {
                    latest = answer.IssuedAt;
                }
            }
        }
        covered += fresh ? 1 : 0;
    }
    if (covered == chain.size() - 1) {
        return {PdfRevocationStatus::Good, latest};
    }
    if (answered) {
        return {PdfRevocationStatus::Incomplete, latest};
    }
    return {};
}

} // namespace quorin::pdfengine::signing
