/*
 * Paints an icon outline in one colour, stretched to the item's size. The setters ignore equal
 * values, otherwise they schedule a repaint and then notify.
 */
#include "ui/Themes/IconShape.h"

#include "ui/theming/IconSet.h"

#include <QPainter>

namespace quorin::ui::themes {

IconShape::IconShape(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

QObject *IconShape::Geometry() const
{
    // The property type is a non-const QObject pointer, so the const is cast away.
    return const_cast<theming::IconGeometry *>(m_geometry.data());
}

void IconShape::SetGeometry(QObject *geometry)
{
    // An object of another type casts to null, which clears the icon.
    const auto *icon = qobject_cast<const theming::IconGeometry *>(geometry);
    if (m_geometry == icon) {
        return;
    }
    m_geometry = icon;
    update();
    Q_EMIT GeometryChanged();
}

void IconShape::SetColor(const QColor &color)
{
    if (m_color == color) {
        return;
    }
    m_color = color;
    update();
    Q_EMIT ColorChanged();
}

void IconShape::paint(QPainter *painter)
{
    // The QPointer becomes null when the geometry is destroyed elsewhere.
    if (!m_geometry || width() <= 0 || height() <= 0) {
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    const double box = theming::IconSet::BoxSize;
    // Each axis scales on its own: with a box of 24, a 48 by 24 item doubles the width only.
    painter->scale(width() / box, height() / box);
    painter->fillPath(m_geometry->Outline(), m_color);
}

} // namespace quorin::ui::themes
