#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

namespace quorin::pdfengine {
struct PdfMark;
}

namespace lumivelle::reader {

// The font family, size, colour, bold and italic of new and edited text boxes; one per reader, bound to
// the text editor's toolbar. The size is kept as entered (the box may be empty) and read clamped. UI
// thread only.
class TextStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the reader")
    Q_PROPERTY(int familyIndex READ FamilyIndex WRITE SetFamilyIndex NOTIFY FamilyIndexChanged)
    Q_PROPERTY(QVariant sizeValue READ SizeVariant WRITE SetSizeVariant NOTIFY SizeValueChanged)
    Q_PROPERTY(int colorIndex READ ColorIndex WRITE SetColorIndex NOTIFY ColorIndexChanged)
    Q_PROPERTY(bool bold READ Bold WRITE SetBold NOTIFY BoldChanged)
    Q_PROPERTY(bool italic READ Italic WRITE SetItalic NOTIFY ItalicChanged)
    Q_PROPERTY(QString familyName READ FamilyName NOTIFY FamilyIndexChanged)
    Q_PROPERTY(double size READ Size NOTIFY SizeValueChanged)
    Q_PROPERTY(QColor brush READ Brush NOTIFY ColorIndexChanged)
    Q_PROPERTY(QString fontFace READ FontFace NOTIFY FamilyIndexChanged)
    Q_PROPERTY(QList<QColor> swatches READ Swatches CONSTANT)
    Q_PROPERTY(QStringList familyFaces READ FamilyFaces CONSTANT)

public:
    static constexpr std::array<const char *, 4> Families {"Sans", "Serif", "Mono", "Hand"};
    static constexpr std::array<quint32, 5> Colors {0x000000, 0x444444, 0xD32F2F, 0x1E5AA8, 0x2E7D32};
    static constexpr double DefaultSize = 14;
    static constexpr double MinSize = 4;
    static constexpr double MaxSize = 200;

    explicit TextStyle(QObject *parent = nullptr);

    [[nodiscard]] int FamilyIndex() const { return m_familyIndex; }
    void SetFamilyIndex(int value);
    [[nodiscard]] std::optional<double> SizeValue() const { return m_sizeValue; }
    void SetSizeValue(std::optional<double> value);
    // The size box's value: a number, or null while the box is empty.
    [[nodiscard]] QVariant SizeVariant() const;
    void SetSizeVariant(const QVariant &value);
    [[nodiscard]] int ColorIndex() const { return m_colorIndex; }
    void SetColorIndex(int value);
    [[nodiscard]] bool Bold() const { return m_bold; }
    void SetBold(bool value);
    [[nodiscard]] bool Italic() const { return m_italic; }
    void SetItalic(bool value);

    // "Sans", "Serif", "Mono" or "Hand": the name the mark writer knows.
    [[nodiscard]] QString FamilyName() const;
    // Points, 4 to 200; 14 while the size box is empty.
    [[nodiscard]] double Size() const;
    // RGB without alpha.
    [[nodiscard]] quint32 Color() const;
    [[nodiscard]] QColor Brush() const;
    // The display list of the family ("Georgia, Times New Roman, serif").
    [[nodiscard]] QString FontFamily() const;
    // The installed face the editor shows the family in: the first of the display list and then the Linux
    // faces of the same role, so that the editor shows what the mark writer will draw.
    [[nodiscard]] QString FontFace() const;
    [[nodiscard]] static QList<QColor> Swatches();
    // The face of every family, in the order of Families, for a font list that shows each in its own;
    // looked up in the font database once per run.
    [[nodiscard]] static QStringList FamilyFaces();

    // Takes the look of a text mark: an unknown font selects "Sans", an unknown colour keeps the choice.
    void LoadFrom(const quorin::pdfengine::PdfMark &mark);

Q_SIGNALS:
    void FamilyIndexChanged();
    void SizeValueChanged();
    void ColorIndexChanged();
    void BoldChanged();
    void ItalicChanged();
    // Any of the above: what an open editor follows.
    void LookChanged();

private:
    int m_familyIndex = 0;
    std::optional<double> m_sizeValue = DefaultSize;
    int m_colorIndex = 0;
    bool m_bold = false;
    bool m_italic = false;
};

} // namespace lumivelle::reader
