/*
 * Finds the signature fields of a PDF and turns each into one result. Validate opens the file
 * once, collects the fields by walking the form tree and passes each to Check together with the
 * file's bytes, its stored validation data and the extra roots. Check goes through format, byte
 * range, CMS, signature, time-stamp, chain and revocation in that order; the first failure settles
 * the status, and what was read before it stays in the result. The time-stamp has to come before
 * the chain because it can fix the moment at which the chain is judged.
 */
#include "engine/signing/PdfSignatureValidator.h"

#include "engine/signing/CryptographicException.h"
#include "engine/signing/PdfSignatureValidator_p.h"
#include "engine/signing/PdfSigner.h"
#include "engine/signing/PdfValidationStore.h"
#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfObject.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace quorin::pdfengine::signing {

using namespace writing;

// Holds references only, so it must not outlive the arguments and the local store of the Validate
// call that builds it.
struct PdfSignatureValidator::Context {
    const QByteArray &Pdf;
    const PdfValidationStore &Store;
    const std::vector<X509Certificate> &TrustedRoots;
};

namespace {

// Bounds the recursion of Walk, so that a Kids array leading back to its own ancestor cannot
// recurse without end. Depths 0 to 32 are visited, 33 is not.
constexpr int maxFieldDepth = 32;

// An absent entry and one that is not a string both read as empty text.
QString TextOf(const PdfDictionary &dictionary, QStringView key)
{
    const auto text = As<PdfString>(dictionary.Get(key));
    return text ? text->Decode() : QString();
}

// Adds the node first and its kids afterwards, so a parent precedes its children in out. The
// prefix is empty or the parent's full name with a closing dot: "Sig1" under the prefix "Form."
// becomes "Form.Sig1".
void Walk(const PdfFile &file, const PdfObjectPtr &node, const QString &prefix, int depth,
    std::vector<PdfSignatureValidator::Field> &out)
{
    if (depth > maxFieldDepth) {
        return;
    }
    const auto field = file.Dict(node);
    if (!field) {
        return;
    }
    QString name = prefix;
    if (const auto title = As<PdfString>(file.Resolve(field->Get(u"T")))) {
        name += title->Decode();
    } else {
        // A node without its own T, such as a bare widget below its field, goes by the parent's
        // name, so the dot meant for a child's title is taken off again.
        while (name.endsWith(QLatin1Char('.'))) {
            name.chop(1);
        }
    }
    if (field->NameOf(u"FT") == QStringLiteral("Sig")) {
        // A field that has not been signed has no dictionary as its value and gives no entry.
        if (auto value = As<PdfDictionary>(file.Resolve(field->Get(u"V")))) {
            // P stays an unresolved reference because Validate finds the page by comparing object
            // numbers.
            out.push_back({name, std::move(value), As<PdfReference>(field->Get(u"P"))});
        }
    }
    if (const auto kids = As<PdfArray>(file.Resolve(field->Get(u"Kids")))) {
        // An unnamed parent passes on an empty prefix, so that no child's name starts with a dot.
        const QString childPrefix = name.isEmpty() ? QString() : name + QLatin1Char('.');
        for (const PdfObjectPtr &kid : kids->Items()) {
            Walk(file, kid, childPrefix, depth + 1, out);
        }
    }
}

// Gives -1 for anything that is not a usable number, which Check's range test then refuses. The
// limit of 1e15 keeps llround within 64 bits and lets two results be added without overflow.
qint64 RoundedOrMinusOne(const PdfObjectPtr &value)
{
    const auto number = As<PdfNumber>(value);
    if (!number || !std::isfinite(number->Value()) || std::abs(number->Value()) > 1e15) {
        return -1;
    }
    return std::llround(number->Value());
}

// Whether the gap between the two signed ranges is exactly a hex string holding these contents and
// written as a "/Contents" value: anything else lets unsigned bytes stand in for signed ones.
bool GapIsTheContents(const QByteArray &pdf, qint64 from, qint64 to, const PdfString &contents)
{
    // The caller must have checked that 0 <= from <= to <= the file's length, since at() relies on
    // it. Two bytes is the least a hex string can have, namely "<>".
    if (to - from < 2 || pdf.at(from) != '<' || pdf.at(to - 1) != '>') {
        return false;
    }
    const QByteArray digits = pdf.mid(from + 1, to - from - 2);
    // QByteArray::fromHex skips characters that are not hex digits, so without this loop other
    // bytes could sit in the gap and the comparison below would still succeed.
    for (const char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    // For "<30AF>" the digits are "30AF", and the parsed string must be exactly the bytes 0x30 and
    // 0xAF.
    if (digits.size() % 2 != 0 || QByteArray::fromHex(digits) != contents.Bytes()) {
        return false;
    }
    // Trimming lets both "/Contents<" and "/Contents <" pass, while the same digits under another
    // key do not.
    const QByteArray before = pdf.left(from).trimmed();
    return before.endsWith("/Contents");
}

// Takes the result by value and adds only the verdict, so each early return in Check keeps the
// details gathered up to that point.
PdfSignatureInfo Finish(
    PdfSignatureInfo info, PdfSignatureStatus status, const QString &detail, const QString &diagnostics = {})
{
    info.Status = status;
    info.Detail = detail;
    info.Diagnostics = diagnostics;
    return info;
}

// The plain sentences for what the chain verifier found, in a fixed order whatever order it found them
// in, so that the explanation does not depend on the library's wording or on which roots were offered.
QString ChainSentences(const std::vector<int> &errors)
{
    const auto any = [&](std::initializer_list<int> codes) {
        return std::any_of(errors.begin(), errors.end(),
            [&](int error) { return std::find(codes.begin(), codes.end(), error) != codes.end(); });
    };
    // The tests below set the order of the sentences: an expired certificate and a missing issuer
    // always give the sentence about the root first, then the one about expiry.
    QStringList sentences;
    // At most one sentence about trust is given; a self-signed signer certificate is the more
    // specific finding and replaces the general one.
    if (any({X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT})) {
        sentences.append(QStringLiteral("The certificate is self-signed and not trusted on this computer."));
    } else if (any({X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN, X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT,
                   X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE})) {
        sentences.append(QStringLiteral("The certificate does not chain to a root trusted on this computer."));
    }
    if (any({X509_V_ERR_CERT_HAS_EXPIRED})) {
        sentences.append(QStringLiteral("A certificate of the chain had expired at the time of signing."));
    }
    if (any({X509_V_ERR_CERT_NOT_YET_VALID})) {
        sentences.append(QStringLiteral("A certificate of the chain was not yet valid at the time of signing."));
    }
    // Codes without a sentence of their own, or an empty list, still have to explain the status.
    if (sentences.isEmpty()) {
        sentences.append(QStringLiteral("The certificate chain could not be verified."));
    }
    return sentences.join(QLatin1Char(' '));
}

} // namespace

// Goes from the catalog through AcroForm to Fields. Where a step is missing or of another type the
// list is empty, so a document without a form just has no signatures.
std::vector<PdfSignatureValidator::Field> PdfSignatureValidator::Signatures(const PdfFile &file)
{
    std::vector<Field> out;
    const auto catalog = file.Dict(file.Root());
    const auto form = catalog ? file.Dict(catalog->Get(u"AcroForm")) : nullptr;
    const auto fields = form ? As<PdfArray>(file.Resolve(form->Get(u"Fields"))) : nullptr;
    if (!fields) {
        return out;
    }
    for (const PdfObjectPtr &field : fields->Items()) {
        Walk(file, field, QString(), 0, out);
    }
    return out;
}

std::vector<PdfSignatureInfo> PdfSignatureValidator::Validate(
    const QByteArray &pdf, const std::optional<QString> &password, const std::vector<X509Certificate> &trustedRoots)
{
    const PdfFile file(pdf, password);
    const std::vector<std::shared_ptr<PdfReference>> pages = file.PageReferences();
    const PdfValidationStore store = PdfValidationStore::Read(file);
    const Context context {pdf, store, trustedRoots};
    std::vector<PdfSignatureInfo> out;
    for (const Field &field : Signatures(file)) {
        // Stays -1 when the field has no P reference or when P matches none of the document's
        // pages.
        int page = -1;
        for (std::size_t i = 0; field.Page && i < pages.size(); ++i) {
            if (pages[i]->Number() == field.Page->Number()) {
                page = int(i);
                break;
            }
        }
        PdfSignatureInfo info = Check(context, field, page);
        const auto range = As<PdfArray>(field.Signature->Get(u"ByteRange"));
        // What follows the signed bytes matters only if the signature does not reach the end of
        // the file, and an Invalid one gives no intact revision to compare with. Check returns
        // Unsupported before it looks at the range, so the array's size and number types are
        // tested here again.
        if (!info.CoversWholeFile && info.Status != PdfSignatureStatus::Invalid && range && range->Items().size() == 4
            && As<PdfNumber>(range->Items()[2]) && As<PdfNumber>(range->Items()[3])) {
            // The signed bytes end at the second range's start plus its length: [0 100 300 50]
            // gives 350.
            const qint64 end = RoundedOrMinusOne(range->Items()[2]) + RoundedOrMinusOne(range->Items()[3]);
            info.OnlyValidationDataAfter = OnlyValidationDataAfter(file, pdf, end, password);
        }
        out.push_back(std::move(info));
    }
    return out;
}

PdfSignatureInfo PdfSignatureValidator::Check(const Context &context, const Field &field, int page)
{
    const PdfDictionary &signature = *field.Signature;
    PdfSignatureInfo info;
    info.FieldName = field.Name;
    info.Page = page;
    info.SubFilter = signature.NameOf(u"SubFilter").value_or(QString());
    info.Reason = TextOf(signature, u"Reason");
    info.Location = TextOf(signature, u"Location");
    // The dictionary's name and date are fallbacks; the certificate's display name and the CMS
    // signing time replace them below when present.
    info.Signer = TextOf(signature, u"Name");
    info.SigningTime = ParseDate(TextOf(signature, u"M"));
    // Both accepted formats keep the signed bytes outside the CMS, as the steps below expect. A
    // missing SubFilter is empty text here and also ends as Unsupported.
    if (info.SubFilter != QStringLiteral("adbe.pkcs7.detached")
        && info.SubFilter != QStringLiteral("ETSI.CAdES.detached")) {
        return Finish(info, PdfSignatureStatus::Unsupported,
            QStringLiteral("The ") + info.SubFilter + QStringLiteral(" signature format is not checked by this app."));
    }
    const auto range = As<PdfArray>(signature.Get(u"ByteRange"));
    const auto contents = As<PdfString>(signature.Get(u"Contents"));
    if (!range || range->Items().size() != 4 || !contents) {
        return Finish(
            info, PdfSignatureStatus::Invalid, QStringLiteral("The signature has no byte range or no contents."));
    }
    qint64 r[4];
    for (int i = 0; i < 4; ++i) {
        r[i] = RoundedOrMinusOne(range->Items()[std::size_t(i)]);
    }
    const qint64 length = context.Pdf.size();
    // The ranges must start at byte 0, must not overlap and must stay inside the file. With 350
    // bytes, [0 100 300 50] passes and leaves the gap from 100 to 300. A -1 in any of the four
    // places fails.
    const bool usable = r[0] == 0 && r[1] >= 0 && r[2] >= r[1] && r[3] >= 0 && r[2] + r[3] <= length;
    if (!usable || !GapIsTheContents(context.Pdf, r[1], r[2], *contents)) {
        return Finish(info, PdfSignatureStatus::Invalid,
            QStringLiteral("The byte range of the signature does not fit the file."));
    }
    // The signature cannot cover its own value, so the two ranges are joined without the gap
    // between them.
    const QByteArray signedBytes = context.Pdf.left(r[1]) + context.Pdf.mid(r[2], r[3]);
    std::optional<SignatureCms> cms;
    // The constructor throws for data that is not a CMS with a signer. Catching it here keeps one
    // damaged signature from ending the check of the others.
    try {
        cms.emplace(PdfSigner::TrimDer(contents->Bytes()));
    } catch (const CryptographicException &error) {
        return Finish(info, PdfSignatureStatus::Invalid, QStringLiteral("The signature could not be read."),
            QString::fromUtf8(error.what()));
    }
    info.CoversWholeFile = r[2] + r[3] == length;
    const std::optional<X509Certificate> certificate = cms->SignerCertificate();
    // Filled in before the signature is verified, so that an Invalid result can still name the
    // certificate it claims.
    if (certificate) {
        info.Signer = certificate->DisplayName().isEmpty() ? info.Signer : certificate->DisplayName();
        info.Issuer = certificate->IssuerDisplayName();
        info.CertificateNotBefore = certificate->NotBefore();
        info.CertificateNotAfter = certificate->NotAfter();
    }
    if (const std::optional<QDateTime> time = cms->SigningTime()) {
        info.SigningTime = time;
    }
    // This covers the content and the signature alone; trust in the certificate is settled
    // separately by VerifyChain.
    if (const std::optional<QString> problem = cms->Verify(signedBytes)) {
        return Finish(info, PdfSignatureStatus::Invalid,
            QStringLiteral("The signed content was changed or the signature is damaged."), *problem);
    }
    // These certificates only help to link the signer to a root. They are never anchors, so a
    // document cannot vouch for itself by carrying its own root.
    std::vector<X509Certificate> untrusted = cms->Certificates();
    untrusted.insert(untrusted.end(), context.Store.Certificates().begin(), context.Store.Certificates().end());
    const TimestampReading timestamp = cms->Timestamp(context.TrustedRoots, untrusted);
    info.TimestampTime = timestamp.Time;
    info.TimestampValid = timestamp.Valid;
    info.TimestampGenuine = timestamp.Genuine;
    info.TimestampAuthority = timestamp.Authority;
    // Everything below dereferences the certificate, so this return has to come first.
    if (!certificate) {
        return Finish(info, PdfSignatureStatus::ValidUntrusted,
            QStringLiteral("The signature does not include its certificate."));
    }
    // A token that is genuine but from an unknown authority is reported, yet its time is not used
    // to judge the chain.
    const std::optional<QDateTime> trustedTime
        = timestamp.Valid && timestamp.Time ? timestamp.Time : std::optional<QDateTime>();
    // A trusted time-stamp comes first, then the time the signer claims, then the present. A
    // certificate that has expired since is therefore still in time if it was valid at that
    // moment.
    const QDateTime at = trustedTime.value_or(info.SigningTime.value_or(QDateTime::currentDateTimeUtc()));
    const ChainReading chain = VerifyChain(*certificate, untrusted, context.TrustedRoots, at);
    // The proven time and the best known time are passed separately: the first is empty without a
    // trusted time-stamp, the second then falls back to the signer's claim and may be empty too.
    const PdfValidationStore::Verdict revocation
        = context.Store.Check(chain.Chain, trustedTime, trustedTime ? trustedTime : info.SigningTime);
    info.HasValidationData = context.Store.IsPresent();
    info.Revocation = revocation.Status;
    info.RevocationTime = revocation.Time;
    // Revocation outranks a trusted chain. The signed bytes are still intact, so the status is
    // ValidUntrusted and not Invalid.
    if (revocation.Status == PdfRevocationStatus::Revoked) {
        return Finish(info, PdfSignatureStatus::ValidUntrusted,
            QStringLiteral("A certificate of this signature was revoked (according to the revocation data stored in "
                           "the document)."));
    }
    // Incomplete or missing revocation data does not lower the status; it shows only in
    // Revocation.
    return chain.Trusted
        ? Finish(info, PdfSignatureStatus::Valid, QStringLiteral("The certificate chains to a trusted root."))
        : Finish(info, PdfSignatureStatus::ValidUntrusted, ChainSentences(chain.Errors), chain.Problems);
}

// Needs "D:" and all fourteen digits, so a shortened date such as "D:2020" gives none.
std::optional<QDateTime> PdfSignatureValidator::ParseDate(const QString &text)
{
    if (text.size() <= 15 || !text.startsWith(QStringLiteral("D:"))) {
        return std::nullopt;
    }
    const QString digits = text.mid(2, 14);
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    const QDateTime local = QDateTime::fromString(digits, QStringLiteral("yyyyMMddHHmmss"));
    if (!local.isValid()) {
        return std::nullopt;
    }
    // Without apostrophes "+02'00'" reads "+0200", which is 7200 seconds, and "-05'30'" reads
    // "-0530", which is -19800.
    QString rest = text.mid(16);
    rest.remove(QLatin1Char('\''));
    int offsetSeconds = 0;
    if (rest.size() >= 5 && (rest.startsWith(QLatin1Char('+')) || rest.startsWith(QLatin1Char('-')))) {
        bool hoursRead = false;
        bool minutesRead = false;
        const int hours = rest.mid(1, 2).toInt(&hoursRead);
        const int minutes = rest.mid(3, 2).toInt(&minutesRead);
        const int sign = rest.startsWith(QLatin1Char('-')) ? -1 : 1;
        const int offset = sign * (hours * 3600 + minutes * 60);
        constexpr int maxOffset = 14 * 3600;
        // An unreadable offset or one beyond 14 hours is dropped without rejecting the date; the
        // time then counts as UTC, just as with "Z" or no offset.
        if (hoursRead && minutesRead && std::abs(offset) <= maxOffset) {
            offsetSeconds = offset;
        }
    }
    // The clock time is kept as written and the offset is attached to it; nothing is converted.
    return QDateTime(local.date(), local.time(), Qt::OffsetFromUTC, offsetSeconds);
}

} // namespace quorin::pdfengine::signing
