/*
 * Makes the localized texts of a history row: why a version was stored, when, and how large it is.
 */
#include "app/Versions/PdfHistoryTexts.h"

#include "platform/core/Formatting.h"
#include "platform/localization/Localizer.h"

#include <array>

namespace lumivelle::versions::PdfHistoryTexts {

namespace {

using quorin::localization::Localizer;

constexpr qint64 mebibyte = 1024 * 1024;

} // namespace

bool IsKnownReason(const QString &reason)
{
    static const std::array<QString, 4> known {
        QStringLiteral("opened"), QStringLiteral("change"), QStringLiteral("saved"), QStringLiteral("before-restore")};
    return std::find(known.cbegin(), known.cend(), reason) != known.cend();
}

QString ReasonText(const QString &reason)
{
    // "saved" becomes the key "pdf.history.reason.saved"; an unknown reason is shown as it stands
    // instead of asking for a key.
    return IsKnownReason(reason) ? Localizer::Current().Get(QStringLiteral("pdf.history.reason.") + reason) : reason;
}

QString FormatTime(const QDateTime &time, const QDateTime &now)
{
    const Localizer &texts = Localizer::Current();
    const QLocale culture = texts.FormatCulture();
    const QDateTime local = time.toLocalTime();
    const QDate today = now.toLocalTime().date();
    const QString shortTime = quorin::core::Format::DateTime(local, u"t", culture);
    // Calendar days in local time decide, not elapsed hours: at 00:10 a version from 23:50 already
    // counts as yesterday's.
    if (local.date() == today) {
        return texts.Format(QStringLiteral("pdf.history.today"), {shortTime});
    }
    if (local.date() == today.addDays(-1)) {
        return texts.Format(QStringLiteral("pdf.history.yesterday"), {shortTime});
    }
    return quorin::core::Format::DateTime(local, u"g", culture);
}

QString FormatSize(qint64 bytes)
{
    const QLocale culture = Localizer::Current().FormatCulture();
    if (bytes < mebibyte) {
        // The division rounds down and the minimum is 1, so 0 bytes and 2047 bytes both give 1 KB.
        return quorin::core::Format::Integer(std::max<qint64>(1, bytes / 1024), u"N0", culture) + QStringLiteral(" KB");
    }
    // Divided as a double to keep one decimal: 1572864 bytes give 1.5 in the culture's notation.
    return quorin::core::Format::Number(static_cast<double>(bytes) / mebibyte, u"N1", culture) + QStringLiteral(" MB");
}

} // namespace lumivelle::versions::PdfHistoryTexts
