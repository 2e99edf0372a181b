#pragma once

#include <QMetaType>
#include <QString>

namespace lumivelle::reader {

// The box drawn over one form-field widget, in DIP of the page as displayed, with the field's label
// placed inside a box wide enough for it and beside a narrower one.
struct FieldBox {
    Q_GADGET
    Q_PROPERTY(double left MEMBER Left)
    Q_PROPERTY(double top MEMBER Top)
    Q_PROPERTY(double width MEMBER Width)
    Q_PROPERTY(double height MEMBER Height)
    Q_PROPERTY(bool required MEMBER Required)
    Q_PROPERTY(bool readOnly MEMBER ReadOnly)
    Q_PROPERTY(QString label MEMBER Label)
    Q_PROPERTY(bool designing MEMBER Designing)
    Q_PROPERTY(bool hasLabel READ HasLabel)
    Q_PROPERTY(bool labelInside READ LabelInside)
    Q_PROPERTY(double labelSize READ LabelSize)
    Q_PROPERTY(double labelLeft READ LabelLeft)
    Q_PROPERTY(double labelTop READ LabelTop)
    Q_PROPERTY(double labelWidth READ LabelWidth)

public:
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    bool Required = false;
    bool ReadOnly = false;
    QString Label;
    bool Designing = false;

    [[nodiscard]] bool HasLabel() const { return !Label.isEmpty(); }
    [[nodiscard]] bool LabelInside() const { return Width >= 48; }
    [[nodiscard]] double LabelSize() const;
    [[nodiscard]] double LabelLeft() const { return LabelInside() ? 4 : Width + 4; }
    [[nodiscard]] double LabelTop() const;
    [[nodiscard]] double LabelWidth() const;

    [[nodiscard]] bool operator==(const FieldBox &other) const = default;
};

} // namespace lumivelle::reader
