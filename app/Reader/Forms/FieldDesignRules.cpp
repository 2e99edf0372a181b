#include "app/Reader/Forms/FieldDesignRules.h"

#include <QLocale>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace lumivelle::reader::FieldDesignRules {

namespace {

using quorin::pdfengine::PdfFormField;
using quorin::pdfengine::PdfRect;
using quorin::pdfengine::writing::PdfFieldSpec;
using quorin::pdfengine::writing::PdfFieldType;

constexpr double minSide = 4;
constexpr double maxSide = 2000;
constexpr double copyGap = 8;
constexpr int maxChoices = 1000;
constexpr int maxCopyNumber = 10001;

constexpr std::array<PdfFieldType, 6> toolTypes {PdfFieldType::Text, PdfFieldType::CheckBox, PdfFieldType::RadioButton,
    PdfFieldType::ComboBox, PdfFieldType::ListBox, PdfFieldType::Signature};

std::optional<double> SideOf(const QString &piece)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(piece, &ok);
    return ok && value >= minSide && value <= maxSide ? std::optional(value) : std::nullopt;
}

} // namespace

bool IsFieldTool(int tool)
{
    return tool >= FirstFieldTool && tool <= LastFieldTool;
}

PdfFieldType FieldTypeOf(int tool)
{
    return IsFieldTool(tool) ? toolTypes.at(size_t(tool - FirstFieldTool)) : PdfFieldType::Text;
}

QSizeF ClickSize(PdfFieldType type)
{
    switch (type) {
    case PdfFieldType::CheckBox:
    case PdfFieldType::RadioButton:
        return {14, 14};
    case PdfFieldType::ListBox:
        return {160, 70};
    case PdfFieldType::Signature:
        return {180, 50};
    default:
        return {180, 20};
    }
}

QString PrefixKey(PdfFieldType type)
{
    switch (type) {
    case PdfFieldType::CheckBox:
        return QStringLiteral("pdf.field.prefix.checkbox");
    case PdfFieldType::RadioButton:
        return QStringLiteral("pdf.field.prefix.radiobutton");
    case PdfFieldType::ComboBox:
        return QStringLiteral("pdf.field.prefix.combobox");
    case PdfFieldType::ListBox:
        return QStringLiteral("pdf.field.prefix.listbox");
    case PdfFieldType::Signature:
        return QStringLiteral("pdf.field.prefix.signature");
    default:
        return QStringLiteral("pdf.field.prefix.text");
    }
}

std::optional<QString> FreeName(const QString &prefix, const QSet<QString> &names, int first, int last)
{
    for (int number = first; number <= last; ++number) {
        QString name = prefix + QString::number(number);
        if (!names.contains(name)) {
            return name;
        }
    }
    return std::nullopt;
}

std::optional<QString> CopyName(const QString &name, const QSet<QString> &names)
{
    static const QRegularExpression trailingNumber(QStringLiteral("\\s*\\d+$"));
    QString base = name;
    base.remove(trailingNumber);
    return FreeName(base.isEmpty() ? name : base, names, 2, maxCopyNumber);
}

std::optional<QString> FreeChoice(const std::function<QString(int)> &choice, const QSet<QString> &used)
{
    QSet<QString> keys;
    for (const QString &value : used) {
        keys.insert(ExportKey(value));
    }
    for (int number = 1; number <= maxChoices; ++number) {
        QString text = choice(number);
        if (!keys.contains(ExportKey(text))) {
            return text;
        }
    }
    return std::nullopt;
}

QString ExportKey(const QString &value)
{
    QString key;
    for (const QChar c : value.trimmed()) {
        if (c.isLetter() || c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('_')) {
            key.append(c);
        }
    }
    return key;
}

PdfRect CopyRect(const PdfFormField &field)
{
    const double height = field.Top - field.Bottom;
    const double below = field.Bottom - copyGap - height;
    if (below >= 0) {
        return PdfRect {field.Left, below, field.Right, field.Bottom - copyGap};
    }
    const double width = field.Right - field.Left;
    return PdfRect {field.Right + copyGap, field.Bottom, field.Right + copyGap + width, field.Top};
}

PdfFieldSpec SpecOf(const PdfFormField &field, const PdfRect &rect, double fontSize)
{
    PdfFieldSpec spec;
    spec.Name = field.Name;
    spec.Type = field.Type;
    spec.Page = field.Page;
    spec.Rect = rect;
    spec.Tooltip = field.Tooltip;
    spec.Required = field.Required;
    spec.ReadOnly = field.ReadOnly;
    spec.Multiline = field.Multiline;
    spec.ExportValue = field.ExportValue;
    if (field.IsChoice()) {
        spec.Options = field.Options;
    }
    spec.FontSize = fontSize;
    return spec;
}

std::optional<QSizeF> TryParseSize(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[×xX* ;]"));
    QStringList pieces;
    for (const QString &piece : text.split(separators)) {
        if (!piece.trimmed().isEmpty()) {
            pieces.append(piece.trimmed());
        }
    }
    if (pieces.size() != 2) {
        return std::nullopt;
    }
    const std::optional<double> width = SideOf(pieces.at(0));
    const std::optional<double> height = SideOf(pieces.at(1));
    return width && height ? std::optional(QSizeF(*width, *height)) : std::nullopt;
}

QString SizeText(double width, double height)
{
    const QLocale locale;
    return locale.toString(std::nearbyint(width), 'f', 0) + QStringLiteral(" × ")
        + locale.toString(std::nearbyint(height), 'f', 0);
}

} // namespace lumivelle::reader::FieldDesignRules
