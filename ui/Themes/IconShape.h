#pragma once

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace quorin::ui::theming {
class IconGeometry;
}

namespace quorin::ui::themes {

// Fills an icon of the set, scaled from its 24-unit box to the item's size, with antialiased edges on
// every scene-graph backend: the outline is painted into a texture at the window's device pixel ratio,
// so icons stay smooth at 1x, 1.5x and 2x.
class IconShape : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *geometry READ Geometry WRITE SetGeometry NOTIFY GeometryChanged)
    Q_PROPERTY(QColor color READ Color WRITE SetColor NOTIFY ColorChanged)

public:
    explicit IconShape(QQuickItem *parent = nullptr);

    [[nodiscard]] QObject *Geometry() const;
    void SetGeometry(QObject *geometry);
    [[nodiscard]] QColor Color() const { return m_color; }
    void SetColor(const QColor &color);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void GeometryChanged();
    void ColorChanged();

private:
    QPointer<const theming::IconGeometry> m_geometry;
    QColor m_color;
};

} // namespace quorin::ui::themes
