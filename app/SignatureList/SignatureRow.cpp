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
    const Localizer &texts = Localizer::Current();
    switch (m_info.Status) {
    case PdfSignatureStatus::Valid:
        return texts.Get(QStringLiteral("pdf.sigs.valid"));
    case PdfSignatureStatus::ValidUntrusted:
        return texts.Get(QStringLiteral("pdf.sigs.untrusted"));
    case PdfSignatureStatus::Invalid:
        return texts.Get(QStringLiteral("pdf.sigs.invalid"));
    default:
        return texts.Get(QStringLiteral("pdf.sigs.unsupported"));
    }
}

QString SignatureRow::ToneKey() const
{
    switch (m_info.Status) {
    case PdfSignatureStatus::Valid:
        return QStringLiteral("Quorin.SuccessBrush");
    case PdfSignatureStatus::ValidUntrusted:
        return QStringLiteral("Quorin.WarningBrush");
    case PdfSignatureStatus::Invalid:
        return QStringLiteral("Quorin.ErrorBrush");
    default:
        return QStringLiteral("Quorin.TextSecondaryBrush");
    }
}

QString SignatureRow::When() const
{
    return m_info.SigningTime ? LongDateShortTime(*m_info.SigningTime) : QString();
}

QString SignatureRow::Timestamp() const
{
    if (!m_info.TimestampTime) {
        return {};
    }
    const QString authority = m_info.TimestampAuthority.isEmpty() ? QStringLiteral("?") : m_info.TimestampAuthority;
    return Localizer::Current().Format(
        m_info.TimestampValid ? QStringLiteral("pdf.sigs.timestamp") : QStringLiteral("pdf.sigs.timestamp.bad"),
        {LongDateShortTime(*m_info.TimestampTime), authority});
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
    return m_info.Revocation == PdfRevocationStatus::Revoked;
}

QString SignatureRow::Page() const
{
    if (m_info.Page < 0) {
        return {};
    }
    return Localizer::Current().Format(QStringLiteral("pdf.sigs.page"), {m_info.Page + 1});
}

} // namespace lumivelle::signing
