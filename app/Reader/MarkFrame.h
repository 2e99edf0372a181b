#pragma once

#include <QMetaType>

namespace lumivelle::reader {

// The selection frame of a mark or form field, in device-independent pixels of the page as displayed,
// with four corner handles when the item can be resized. A value: the reader builds a new frame whenever
// the selection, zoom, rotation or layout changes.
struct MarkFrame {
    Q_GADGET
    Q_PROPERTY(double left MEMBER Left)
    Q_PROPERTY(double top MEMBER Top)
    Q_PROPERTY(double width MEMBER Width)
    Q_PROPERTY(double height MEMBER Height)
    Q_PROPERTY(bool resizable MEMBER Resizable)
    Q_PROPERTY(double right READ Right)
    Q_PROPERTY(double bottom READ Bottom)

public:
    // Half the side of the square around a corner within which the pointer takes that corner's handle.
    static constexpr double Handle = 10;

    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    bool Resizable = false;

    [[nodiscard]] double Right() const { return Left + Width; }
    [[nodiscard]] double Bottom() const { return Top + Height; }

    // The handle under a point: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left, or -1. On a
    // frame smaller than two handles the lowest matching corner wins; a fixed frame has no handles.
    [[nodiscard]] int HandleAt(double x, double y) const;
    // Whether a point lies on the frame grown by margin on every side, edges included.
    [[nodiscard]] bool Contains(double x, double y, double margin) const;

    [[nodiscard]] bool operator==(const MarkFrame &other) const = default;
};

} // namespace lumivelle::reader
