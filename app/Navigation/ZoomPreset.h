#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lumivelle::reader {

// The zoom presets of the ribbon's zoom menus: each menu item carries its factor as text ("1.25" for
// 125 %), which reads the same in every interface language. UI thread only.
class ZoomPreset : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ZoomPreset(QObject *parent = nullptr);

    // The factor that tag stands for: a number with a point as its decimal separator (blanks around it,
    // a sign and an exponent allowed); none for any other text.
    [[nodiscard]] static std::optional<double> Parse(const QString &tag);

    // Zooms tab (a document tab) to the preset's factor, keeping the reading position; nothing without a
    // tab or for a tag that is not a number.
    Q_INVOKABLE void apply(QObject *tab, const QString &tag) const;
};

} // namespace lumivelle::reader
