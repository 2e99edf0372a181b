/*
 * Supplies the ready-made stamps, with each one's word looked up by key and its colour made ready
 * for display.
 */
#include "app/Reader/StampChoice.h"

#include "platform/localization/Localizer.h"

namespace lumivelle::reader {

QString StampChoice::Text() const
{
    return quorin::localization::Localizer::Current().Get(Key);
}

QColor StampChoice::Brush() const
{
    // fromRgba takes over the alpha byte, so 0x002E7D32 would be invisible without the next step.
    QColor brush = QColor::fromRgba(Color);
    brush.setAlphaF(1.0);
    return brush;
}

const std::vector<StampChoice> &StampChoice::ReadyMade()
{
    static const std::vector<StampChoice> stamps {
        {QStringLiteral("pdf.stamp.approved"), 0xFF2E7D32},
        {QStringLiteral("pdf.stamp.reviewed"), 0xFF1565C0},
        {QStringLiteral("pdf.stamp.final"), 0xFF1565C0},
        {QStringLiteral("pdf.stamp.draft"), 0xFFEF6C00},
        {QStringLiteral("pdf.stamp.confidential"), 0xFFC62828},
        {QStringLiteral("pdf.stamp.notApproved"), 0xFFC62828},
    };
    return stamps;
}

} // namespace lumivelle::reader
