#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMetaType>
#include <QPainterPath>
#include <QString>

#include <optional>
#include <vector>

namespace lumivelle::signing {

// A signature the user drew, typed or brought in as a picture, to be put on a page as a visible mark (not
// a certificate signature). The editor makes it, the store keeps it, the reader lists and places it; once
// made it is treated as a value. QML reads the derived members below; every field is public for the rest.
struct HandSignature {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER Id)
    Q_PROPERTY(QString kind MEMBER Kind)
    Q_PROPERTY(QString text MEMBER Text)
    Q_PROPERTY(bool isDrawn READ IsDrawn)
    Q_PROPERTY(bool isTyped READ IsTyped)
    Q_PROPERTY(bool isImage READ IsImage)
    Q_PROPERTY(QColor brush READ Brush)
    Q_PROPERTY(QString preview READ PreviewPath)
    Q_PROPERTY(QString imagePreview READ ImagePreviewUrl)
    Q_PROPERTY(QString scriptFont READ ScriptFont)

public:
    static constexpr const char *DrawKind = "draw";
    static constexpr const char *TypeKind = "type";
    static constexpr const char *ImageKind = "image";
    static constexpr quint32 BlueInk = 0xFF1E3A8A;
    static constexpr quint32 BlackInk = 0xFF111111;
    // The drawing pad's size, in which drawn strokes are measured (origin top left, y downwards).
    static constexpr double PadWidth = 520;
    static constexpr double PadHeight = 180;
    // The saved-signature list shows each one within this box.
    static constexpr double PreviewWidth = 150;
    static constexpr double PreviewHeight = 44;

    HandSignature();

    QString Id; // 32 lower-case hexadecimal digits
    QString Kind = QString::fromLatin1(DrawKind);
    // A drawn signature's strokes, each one flat run x0, y0, x1, y1, … in pad units.
    std::vector<std::vector<double>> Strokes;
    double Width = 0; // drawn: the pad's width; picture: its decoded width
    double Height = 0;
    QString Text; // typed: the name
    std::optional<QByteArray> Image; // picture: the file's bytes as read
    quint32 Color = BlueInk; // ARGB

    [[nodiscard]] bool IsDrawn() const { return Kind == QLatin1String(DrawKind); }
    [[nodiscard]] bool IsTyped() const { return Kind == QLatin1String(TypeKind); }
    [[nodiscard]] bool IsImage() const { return Kind == QLatin1String(ImageKind); }
    [[nodiscard]] QColor Brush() const { return QColor::fromRgba(Color); }

    // The ink of a drawn signature cropped to its bounds and scaled, keeping its proportions, to fit
    // maxWidth x maxHeight from (0, 0): one open figure per stroke. None for another kind, no strokes, or
    // no pad size. Strokes of fewer than two numbers hold no point and are left out.
    [[nodiscard]] std::optional<QPainterPath> PreviewGeometry(double maxWidth, double maxHeight) const;
    // PreviewGeometry(150, 44) as SVG path data for QML; empty when there is none.
    [[nodiscard]] QString PreviewPath() const;
    // The picture decoded anew, 150 pixels wide; none unless a picture that decodes.
    [[nodiscard]] std::optional<QImage> ImagePreview() const;
    // ImagePreview as a data URL for a QML Image; empty when there is none.
    [[nodiscard]] QString ImagePreviewUrl() const;
    // The face a typed signature is shown in: the one it is set in on the page (the first installed
    // handwriting face, else the sans-serif one).
    [[nodiscard]] static QString ScriptFont();

    friend bool operator==(const HandSignature &, const HandSignature &) = default;
};

// The figures of a path (move-to and line-to only) as SVG path data with invariant numbers.
[[nodiscard]] QString SvgPathData(const QPainterPath &path);

} // namespace lumivelle::signing

Q_DECLARE_METATYPE(lumivelle::signing::HandSignature)
