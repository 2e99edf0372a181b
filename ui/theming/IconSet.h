#pragma once

#include <QObject>
#include <QPainterPath>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorin::ui::theming {

// One icon of the set: SVG path data in a 24 x 24 box. The design tokens hold one object per icon,
// made on first lookup, so an icon's identity is stable; the icon tones recognise icons by it.
class IconGeometry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ Name CONSTANT)
    Q_PROPERTY(QString path READ Path CONSTANT)
public:
    IconGeometry(QString name, QString path, QObject *parent = nullptr);

    [[nodiscard]] const QString &Name() const { return m_name; }
    [[nodiscard]] const QString &Path() const { return m_path; }
    // The path as an outline to fill, made on first use; empty when the path text does not parse.
    [[nodiscard]] const QPainterPath &Outline() const;

private:
    QString m_name;
    QString m_path;
    mutable std::optional<QPainterPath> m_outline;
};

namespace IconSet {

inline constexpr int BoxSize = 24;

// The 115 icon names in dictionary order (each is used as "Icon." + name).
[[nodiscard]] const QStringList &Names();

// The path text of an icon, or nothing for a name the set lacks.
[[nodiscard]] std::optional<QString> PathOf(const QString &name);

} // namespace IconSet

} // namespace quorin::ui::theming
