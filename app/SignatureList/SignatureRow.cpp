/*
 * Turns the validator's record of one signature into the texts, brush key and flags the list
 * shows. WorstOf reduces the record to a single verdict, and LookOf maps that verdict to a text
 * key and a brush, so the sentence and its colour always agree. SignedAt likewise gives Validity
 * and CertificateOutOfDate the same moment to judge the certificate by. Nothing is cached: each
 * getter reads the record again, and those that write texts ask the current Localizer.
 */
#include "app/SignatureList/SignatureRow.h"

#include "platform/core/Formatting.h"
#include "platform/localization/Localizer.h"

#include <QDateTime>
#include <QStringList>

namespace lumivelle::signing {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::signing::PdfRevocationStatus;
using quorin::pdfengine::signing::PdfSignatureInfo;
using quorin::pdfengine::signing::PdfSignatureStatus;

// A long date with a short time in the formatting culture, as the list writes signing and time-stamp times.
QString LongDateShortTime(const QDateTime &time)
{
    const QLocale culture = Localizer::Current().FormatCulture();
    const QDateTime local = time.toLocalTime();
    return quorin::core::Format::DateTime(local, u"D", culture) + QLatin1Char(' ')
        + quorin::core::Format::DateTime(local, u"t", culture);
}

// The revocation data's time, short date with short time, or "?" when the data names none.
QString RevocationTimeText(const PdfSignatureInfo &info)
{
    if (!info.RevocationTime) {
        return QStringLiteral("?");
    }
    return quorin::core::Format::DateTime(
        info.RevocationTime->toLocalTime(), u"g", Localizer::Current().FormatCulture());
}

// The verdicts, worst first, with their text key and theme brush.
enum class Verdict { Invalid, NotChecked, Revoked, ChangedAfter, Untrusted, Valid };

// Both pointers refer to string literals, so a look stays valid after LookOf has returned.
struct VerdictLook {
    const char *Key;
    const char *Brush;
};

// A verdict added to the enum needs its own case here, because whatever the switch does not return
// ends at the valid look.
VerdictLook LookOf(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Invalid:
        return {"pdf.sigs.invalid", "Quorin.ErrorBrush"};
    case Verdict::NotChecked:
        return {"pdf.sigs.unsupported", "Quorin.TextSecondaryBrush"};
    case Verdict::Revoked:
        return {"pdf.sigs.revoked", "Quorin.ErrorBrush"};
    case Verdict::ChangedAfter:
        return {"pdf.sigs.changedLater", "Quorin.WarningBrush"};
    case Verdict::Untrusted:
        return {"pdf.sigs.untrusted", "Quorin.WarningBrush"};
    case Verdict::Valid:
        break;
    }
    return {"pdf.sigs.valid", "Quorin.SuccessBrush"};
}

// The worst fact known about an intact signature, or the engine's own verdict for the others.
Verdict WorstOf(const SignatureRow &row)
{
    // The engine's status comes first: only the two intact ones go on to the checks below, whose
    // order is the ranking. A ValidUntrusted signature in a file changed later, with no
    // revocation, reads as ChangedAfter; its missing trust shows only when neither of the other
    // facts holds.
    switch (row.Info().Status) {
    case PdfSignatureStatus::Invalid:
        return Verdict::Invalid;
    case PdfSignatureStatus::Valid:
    case PdfSignatureStatus::ValidUntrusted:
        break;
    default:
        return Verdict::NotChecked;
    }
    if (row.IsRevoked()) {
        return Verdict::Revoked;
    }
    if (row.ChangedAfter()) {
        return Verdict::ChangedAfter;
    }
    return row.Info().Status == PdfSignatureStatus::Valid ? Verdict::Valid : Verdict::Untrusted;
}

} // namespace

SignatureRow::SignatureRow(PdfSignatureInfo info)
    : m_info(std::move(info))
{ }

QString SignatureRow::Signer() const
{
    return m_info.Signer.isEmpty() ? m_info.FieldName : m_info.Signer;
}

QString SignatureRow::Status() const
{
    return Localizer::Current().Get(QString::fromLatin1(LookOf(WorstOf(*this)).Key));
}

QString SignatureRow::ToneKey() const
{
    return QString::fromLatin1(LookOf(WorstOf(*this)).Brush);
}

QString SignatureRow::When() const
{
    return m_info.SigningTime ? LongDateShortTime(*m_info.SigningTime) : QString();
}

QString SignatureRow::Timestamp() const
{
    // The token's time decides whether there is a line at all, and HasTimestamp follows from it;
    // the two flags only choose the wording.
    if (!m_info.TimestampTime) {
        return {};
    }
    const QString authority = m_info.TimestampAuthority.isEmpty() ? QStringLiteral("?") : m_info.TimestampAuthority;
    // A token that matches this signature but comes from an authority nobody here vouches for is
    // reported as such; "does not match" is kept for tokens whose imprint or signature fails.
    const QString key = m_info.TimestampValid ? QStringLiteral("pdf.sigs.timestamp")
        : m_info.TimestampGenuine             ? QStringLiteral("pdf.sigs.timestamp.untrusted")
                                              : QStringLiteral("pdf.sigs.timestamp.bad");
    return Localizer::Current().Format(key, {LongDateShortTime(*m_info.TimestampTime), authority});
}

// A time-stamp counts only when it is fully valid; one that is merely genuine does not. With a
// claimed time of 10:00 and a token of 10:05, a valid token gives 10:05 and an untrusted one
// 10:00. Without either time the result is empty.
std::optional<QDateTime> SignatureRow::SignedAt() const
{
    return m_info.TimestampValid && m_info.TimestampTime ? m_info.TimestampTime : m_info.SigningTime;
}

// Builds up to two sentences, one for the time of signing and one for now. For a certificate valid
// from day 100 to day 200, signed on day 150 and read on day 250, the first says it was valid then
// and the second that it expired on day 200.
QString SignatureRow::Validity() const
{
    if (!m_info.CertificateNotBefore || !m_info.CertificateNotAfter) {
        return {};
    }
    const Localizer &texts = Localizer::Current();
    const QDateTime &from = *m_info.CertificateNotBefore;
    const QDateTime &until = *m_info.CertificateNotAfter;
    QStringList sentences;
    // Without a known signing time the first sentence is left out, and only the present state is
    // told.
    if (const std::optional<QDateTime> signedAt = SignedAt()) {
        if (*signedAt > until) {
            sentences.append(texts.Format(QStringLiteral("pdf.sigs.cert.signedExpired"), {LongDateShortTime(until)}));
        } else if (*signedAt < from) {
            sentences.append(texts.Format(QStringLiteral("pdf.sigs.cert.signedEarly"), {LongDateShortTime(from)}));
        } else {
            sentences.append(texts.Get(QStringLiteral("pdf.sigs.cert.signedValid")));
        }
    }
    // QDateTime compares moments, not clock readings, so a UTC now can be held against limits in
    // another time zone. Both limits count as valid: a certificate is expired only after until.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString key = now > until ? QStringLiteral("pdf.sigs.cert.expired")
        : now < from                ? QStringLiteral("pdf.sigs.cert.notYet")
                                    : QStringLiteral("pdf.sigs.cert.validUntil");
    // The date must suit the key chosen above: the start for a certificate not yet valid,
    // otherwise the end.
    sentences.append(texts.Format(key, {LongDateShortTime(now < from ? from : until)}));
    return sentences.join(QLatin1Char(' '));
}

bool SignatureRow::CertificateOutOfDate() const
{
    // Uses the same limits as the first sentence of Validity, so the two must change together. If
    // the signing time or either limit is unknown, the answer is false and nothing is stressed.
    const std::optional<QDateTime> signedAt = SignedAt();
    return signedAt && m_info.CertificateNotBefore && m_info.CertificateNotAfter
        && (*signedAt > *m_info.CertificateNotAfter || *signedAt < *m_info.CertificateNotBefore);
}

QString SignatureRow::Purpose() const
{
    QStringList parts;
    for (const QString &part : {m_info.Reason, m_info.Location}) {
        if (!part.isEmpty()) {
            parts.append(part);
        }
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString SignatureRow::Changes() const
{
    // The signature's status plays no part here, so a broken signature in a changed file still
    // gets the sentence about the change, while ChangedAfter keeps it from being stressed.
    const Localizer &texts = Localizer::Current();
    // A signature over the whole file wins even when the validator also saw only validation data after it.
    if (m_info.CoversWholeFile) {
        return texts.Get(QStringLiteral("pdf.sigs.whole"));
    }
    if (m_info.OnlyValidationDataAfter) {
        return texts.Get(QStringLiteral("pdf.sigs.onlyLtv"));
    }
    return texts.Get(QStringLiteral("pdf.sigs.changedAfter"));
}

bool SignatureRow::ChangedAfter() const
{
    // A broken signature says so in its verdict; stressing the later change as well would mislead.
    return !m_info.CoversWholeFile && !m_info.OnlyValidationDataAfter && m_info.Status != PdfSignatureStatus::Invalid;
}

QString SignatureRow::LongTerm() const
{
    // Without stored validation data the revocation status is not looked at, and HasLongTerm is
    // false. Only the good and revoked texts carry a time, which falls back to a question mark.
    if (!m_info.HasValidationData) {
        return {};
    }
    const Localizer &texts = Localizer::Current();
    switch (m_info.Revocation) {
    case PdfRevocationStatus::Good:
        return texts.Format(QStringLiteral("pdf.sigs.ltv.good"), {RevocationTimeText(m_info)});
    case PdfRevocationStatus::Incomplete:
        return texts.Get(QStringLiteral("pdf.sigs.ltv.incomplete"));
    case PdfRevocationStatus::Revoked:
        return texts.Format(QStringLiteral("pdf.sigs.ltv.revoked"), {RevocationTimeText(m_info)});
    default:
        return texts.Get(QStringLiteral("pdf.sigs.ltv.none"));
    }
}

bool SignatureRow::IsRevoked() const
{
    // For an intact signature this outranks both a later change and missing trust in WorstOf.
    return m_info.Revocation == PdfRevocationStatus::Revoked;
}

QString SignatureRow::Page() const
{
    // Page counts from 0, so 0 is a real page, shown as 1, and only negative values mean there is
    // none.
    if (m_info.Page < 0) {
        return {};
    }
    return Localizer::Current().Format(QStringLiteral("pdf.sigs.page"), {m_info.Page + 1});
}

} // namespace lumivelle::signing
