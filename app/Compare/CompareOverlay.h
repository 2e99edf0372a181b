#pragma once

#include <QMetaType>
#include <QString>

namespace lumivelle::compare {

// One highlighted box over a compared page picture, in the picture's display units with the origin at
// its top-left corner. Kind is "removed", "added" or "visual".
struct CompareOverlay {
    Q_GADGET
    Q_PROPERTY(double left MEMBER Left CONSTANT)
    Q_PROPERTY(double top MEMBER Top CONSTANT)
    Q_PROPERTY(double width MEMBER Width CONSTANT)
    Q_PROPERTY(double height MEMBER Height CONSTANT)
    Q_PROPERTY(QString kind MEMBER Kind CONSTANT)
    Q_PROPERTY(bool isRemoved READ IsRemoved CONSTANT)
    Q_PROPERTY(bool isAdded READ IsAdded CONSTANT)
    Q_PROPERTY(bool isVisual READ IsVisual CONSTANT)

public:
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    QString Kind;

    [[nodiscard]] bool IsRemoved() const { return Kind == QLatin1String("removed"); }
    [[nodiscard]] bool IsAdded() const { return Kind == QLatin1String("added"); }
    [[nodiscard]] bool IsVisual() const { return Kind == QLatin1String("visual"); }
    [[nodiscard]] bool operator==(const CompareOverlay &other) const = default;
};

} // namespace lumivelle::compare

Q_DECLARE_METATYPE(lumivelle::compare::CompareOverlay)
