/*
 * Holds the chosen text look as list indexes, an optional size and two flags, and turns them into
 * names, numbers and colours. Setters store the value as given and signal only a real change;
 * limits are applied on reading, so an index out of range is kept but reads as the nearest entry.
 * Each single change also raises LookChanged, which is enough for a listener that needs the whole
 * look. LoadFrom goes the other way, from a mark back to indexes, through the same setters.
 */
#include "app/Reader/Notes/TextStyle.h"

#include "engine/marks/PdfMark.h"

#include <QFontDatabase>

#include <algorithm>

namespace lumivelle::reader {

namespace {

template<typename T, std::size_t N>
T Clamped(const std::array<T, N> &list, int index)
{
    // In a list of four, index -1 gives the first entry and 9 the last. The list must not be
    // empty.
    return list[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(N) - 1))];
}

// By family, in the order of TextStyle::Families.
const std::array<QStringList, 4> &FaceLists()
{
    // The order within a row matters: earlier faces are preferred, and the third is both the last
    // one displayed and the fallback. There must be as many rows as Families has entries, since
    // FontFace limits its index by that list and then looks up a face built from these rows.
    static const std::array<QStringList, 4> faces {
        QStringList {QStringLiteral("Segoe UI"), QStringLiteral("Arial"), QStringLiteral("sans-serif"),
            QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")},
        QStringList {QStringLiteral("Georgia"), QStringLiteral("Times New Roman"), QStringLiteral("serif"),
            QStringLiteral("DejaVu Serif"), QStringLiteral("Liberation Serif")},
        QStringList {QStringLiteral("Consolas"), QStringLiteral("Courier New"), QStringLiteral("monospace"),
            QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono")},
        QStringList {QStringLiteral("Segoe Script"), QStringLiteral("Ink Free"), QStringLiteral("Segoe Print"),
            QStringLiteral("cursive"), QStringLiteral("Comic Neue")},
    };
    return faces;
}

// How many names of a face list make its display text; the rest are the Linux faces.
constexpr int displayedFaces = 3;

} // namespace

TextStyle::TextStyle(QObject *parent)
    : QObject(parent)
{
    for (auto changed : {&TextStyle::FamilyIndexChanged, &TextStyle::SizeValueChanged, &TextStyle::ColorIndexChanged,
             &TextStyle::BoldChanged, &TextStyle::ItalicChanged}) {
        // Signal connected to signal: a LoadFrom that changes everything raises LookChanged five
        // times.
        connect(this, changed, this, &TextStyle::LookChanged);
    }
}

void TextStyle::SetFamilyIndex(int value)
{
    if (m_familyIndex == value) {
        return;
    }
    m_familyIndex = value;
    Q_EMIT FamilyIndexChanged();
}

void TextStyle::SetSizeValue(std::optional<double> value)
{
    if (m_sizeValue == value) {
        return;
    }
    m_sizeValue = value;
    Q_EMIT SizeValueChanged();
}

QVariant TextStyle::SizeVariant() const
{
    return m_sizeValue ? QVariant(*m_sizeValue) : QVariant();
}

void TextStyle::SetSizeVariant(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Anything that is not a number clears the size, and Size then returns the default; the text
    // "12.5" is accepted as 12.5.
    SetSizeValue(value.isValid() && ok ? std::optional<double>(number) : std::nullopt);
}

void TextStyle::SetColorIndex(int value)
{
    if (m_colorIndex == value) {
        return;
    }
    m_colorIndex = value;
    Q_EMIT ColorIndexChanged();
}

void TextStyle::SetBold(bool value)
{
    if (m_bold == value) {
        return;
    }
    m_bold = value;
    Q_EMIT BoldChanged();
}

void TextStyle::SetItalic(bool value)
{
    if (m_italic == value) {
        return;
    }
    m_italic = value;
    Q_EMIT ItalicChanged();
}

QString TextStyle::FamilyName() const
{
    return QString::fromLatin1(Clamped(Families, m_familyIndex));
}

double TextStyle::Size() const
{
    // Limiting here rather than in the setter leaves m_sizeValue as it was entered, while users of
    // the size get one within range.
    return std::clamp(m_sizeValue.value_or(DefaultSize), MinSize, MaxSize);
}

quint32 TextStyle::Color() const
{
    return Clamped(Colors, m_colorIndex);
}

QColor TextStyle::Brush() const
{
    // fromRgb ignores the alpha byte, so the colour is opaque although the list entry may carry no
    // alpha.
    return QColor::fromRgb(Color());
}

QString TextStyle::FontFamily() const
{
    // The first family reads "Segoe UI, Arial, sans-serif". This is text for display; FontFace
    // gives the single face to draw with.
    return Clamped(FaceLists(), m_familyIndex).mid(0, displayedFaces).join(QStringLiteral(", "));
}

QString TextStyle::FontFace() const
{
    return FamilyFaces().at(std::clamp(m_familyIndex, 0, static_cast<int>(Families.size()) - 1));
}

QList<QColor> TextStyle::Swatches()
{
    QList<QColor> swatches;
    for (const quint32 rgb : Colors) {
        swatches.append(QColor::fromRgb(rgb));
    }
    return swatches;
}

QStringList TextStyle::FamilyFaces()
{
    // Asking the font database is slow and every page's text editor reads the faces: they are looked up
    // once per run, as the fonts installed rarely change while it lasts.
    static const QStringList faces = [] {
        QStringList found;
        for (const QStringList &list : FaceLists()) {
            // The first installed face in list order wins: without Segoe UI but with Arial and
            // DejaVu Sans, the result is Arial. The font database needs the QGuiApplication, so
            // the first call must come after it is created.
            const auto installed = std::find_if(list.begin(), list.end(), QFontDatabase::hasFamily);
            // The generic name lets fontconfig choose when none of the faces is installed.
            found.append(installed != list.end() ? *installed : list.at(displayedFaces - 1));
        }
        return found;
    }();
    return faces;
}

void TextStyle::LoadFrom(const quorin::pdfengine::PdfMark &mark)
{
    const auto family = std::find_if(
        Families.begin(), Families.end(), [&](const char *name) { return mark.Font == QLatin1String(name); });
    // A font name that matches no family selects the first one.
    SetFamilyIndex(family == Families.end() ? 0 : static_cast<int>(family - Families.begin()));
    // Limited before it is stored, so the size value itself, not just Size, is within range after
    // loading.
    SetSizeValue(std::clamp(mark.FontSize, MinSize, MaxSize));
    // The alpha byte is dropped to compare plain RGB: 0xFF112233 is looked up as 0x112233.
    const quint32 rgb = mark.Color & 0x00FFFFFFu;
    const auto colour = std::find(Colors.begin(), Colors.end(), rgb);
    // A colour outside the list leaves the current index alone, unlike an unknown family, so Color
    // may then differ from the mark's.
    if (colour != Colors.end()) {
        SetColorIndex(static_cast<int>(colour - Colors.begin()));
    }
    SetBold(mark.Bold);
    SetItalic(mark.Italic);
}

} // namespace lumivelle::reader
