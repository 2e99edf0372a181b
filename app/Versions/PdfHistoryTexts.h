#pragma once

#include <QDateTime>
#include <QString>

namespace lumivelle::versions::PdfHistoryTexts {

// The reasons the version history stores: "opened", "change", "saved", "before-restore".
[[nodiscard]] bool IsKnownReason(const QString &reason);
// A known reason's localised text; any other reason as it was stored.
[[nodiscard]] QString ReasonText(const QString &reason);
// The time in local time: "Today 14:05", "Yesterday 14:05", else the culture's short date and time.
// now is the present moment (its local date decides today).
[[nodiscard]] QString FormatTime(const QDateTime &time, const QDateTime &now = QDateTime::currentDateTime());
// Below 1,048,576 bytes whole kibibytes (at least 1) with " KB", from there mebibytes with one decimal and
// " MB", in the formatting culture.
[[nodiscard]] QString FormatSize(qint64 bytes);

} // namespace lumivelle::versions::PdfHistoryTexts
