#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace quorin::pdfengine {
struct PdfMark;
}

namespace lumivelle::reader {

// The style that new annotation marks get, chosen from fixed palettes: the line and text colour, the
// highlight colour, the stroke width and whether shapes are filled. It writes itself into a mark and
// reads itself back from a selected one. Colours are 0xAARRGGBB, widths in points. An index outside its
// palette reads as the nearest end. UI thread only; not persisted.
class MarkStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the reader")
    Q_PROPERTY(int colorIndex READ ColorIndex WRITE SetColorIndex NOTIFY ColorIndexChanged)
    Q_PROPERTY(int highlightIndex READ HighlightIndex WRITE SetHighlightIndex NOTIFY HighlightIndexChanged)
    Q_PROPERTY(int widthIndex READ WidthIndex WRITE SetWidthIndex NOTIFY WidthIndexChanged)
    Q_PROPERTY(bool filled READ Filled WRITE SetFilled NOTIFY FilledChanged)
    Q_PROPERTY(QColor colorBrush READ ColorBrush NOTIFY ColorIndexChanged)
    Q_PROPERTY(QColor highlightBrush READ HighlightBrush NOTIFY HighlightIndexChanged)
    Q_PROPERTY(double width READ Width NOTIFY WidthIndexChanged)
    Q_PROPERTY(QList<QColor> colorSwatches READ ColorSwatches CONSTANT)
    Q_PROPERTY(QList<QColor> highlightSwatches READ HighlightSwatches CONSTANT)
    Q_PROPERTY(QList<double> widths READ WidthList CONSTANT)

public:
    static constexpr std::array<quint32, 6> Colors {
        0xFFE53935, 0xFFFB8C00, 0xFF43A047, 0xFF1E88E5, 0xFF8E24AA, 0xFF212121};
    static constexpr std::array<quint32, 5> HighlightColors {
        0xFFFFEB3B, 0xFFA5F3A5, 0xFF9AD0FF, 0xFFFFB3D9, 0xFFFFC97A};
    static constexpr std::array<double, 4> Widths {1, 2, 4, 8};

    // Red, yellow, 2 points, not filled.
    explicit MarkStyle(QObject *parent = nullptr);

    [[nodiscard]] int ColorIndex() const { return m_colorIndex; }
    void SetColorIndex(int value);
    [[nodiscard]] int HighlightIndex() const { return m_highlightIndex; }
    void SetHighlightIndex(int value);
    [[nodiscard]] int WidthIndex() const { return m_widthIndex; }
    void SetWidthIndex(int value);
    [[nodiscard]] bool Filled() const { return m_filled; }
    void SetFilled(bool value);

    [[nodiscard]] quint32 Color() const;
    [[nodiscard]] quint32 HighlightColor() const;
    [[nodiscard]] double Width() const;
    // The pale tint of Color when shapes are filled, else 0 (no fill).
    [[nodiscard]] quint32 Fill() const;
    [[nodiscard]] QColor ColorBrush() const { return Brush(Color()); }
    [[nodiscard]] QColor HighlightBrush() const { return Brush(HighlightColor()); }
    [[nodiscard]] static QList<QColor> ColorSwatches();
    [[nodiscard]] static QList<QColor> HighlightSwatches();
    [[nodiscard]] static QList<double> WidthList();

    // Writes the style into the members that the mark's kind draws with; text boxes, pictures,
    // redactions and foreign kinds keep theirs.
    void ApplyTo(quorin::pdfengine::PdfMark &mark) const;
    // Takes the style of a selected mark. A highlight sets only the highlight colour; other kinds set
    // the colour and width when the palettes hold them (else the choice stays) and the fill flag.
    void LoadFrom(const quorin::pdfengine::PdfMark &mark);

    // One quarter of the colour mixed with three quarters of white, opaque.
    [[nodiscard]] static quint32 Tint(quint32 argb);
    [[nodiscard]] static QColor Brush(quint32 argb) { return QColor::fromRgba(argb); }

Q_SIGNALS:
    void ColorIndexChanged();
    void HighlightIndexChanged();
    void WidthIndexChanged();
    void FilledChanged();

private:
    int m_colorIndex = 0;
    int m_highlightIndex = 0;
    int m_widthIndex = 1;
    bool m_filled = false;
};

} // namespace lumivelle::reader
