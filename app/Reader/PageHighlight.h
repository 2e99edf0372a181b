#pragma once

#include <QMetaType>

namespace lumivelle::reader {

// One rectangle drawn over a page, in DIP from the top-left corner of the page as displayed: a search
// hit (IsCurrent for the hit the search stands on) or a piece of the text selection. Equal when every
// member is, NaN matching NaN.
struct PageHighlight {
    Q_GADGET
    Q_PROPERTY(double left MEMBER Left)
    Q_PROPERTY(double top MEMBER Top)
    Q_PROPERTY(double width MEMBER Width)
    Q_PROPERTY(double height MEMBER Height)
    Q_PROPERTY(bool isCurrent MEMBER IsCurrent)

public:
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    bool IsCurrent = false;

    [[nodiscard]] bool operator==(const PageHighlight &other) const;
};

} // namespace lumivelle::reader
