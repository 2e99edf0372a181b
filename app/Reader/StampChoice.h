#pragma once

#include <QColor>
#include <QMetaType>
#include <QString>

#include <vector>

namespace lumivelle::reader {

// One ready-made stamp of the stamp menu: a localisation key for its word and its ARGB colour.
struct StampChoice {
    Q_GADGET
    Q_PROPERTY(QString key MEMBER Key)
    Q_PROPERTY(QString text READ Text)
    Q_PROPERTY(QColor brush READ Brush)

public:
    QString Key;
    quint32 Color = 0;

    // The stamp's word in the current language, read anew on every call so it follows the language.
    [[nodiscard]] QString Text() const;
    // The colour, fully opaque.
    [[nodiscard]] QColor Brush() const;

    // The six ready-made stamps in menu order.
    [[nodiscard]] static const std::vector<StampChoice> &ReadyMade();

    friend bool operator==(const StampChoice &, const StampChoice &) = default;
};

} // namespace lumivelle::reader
