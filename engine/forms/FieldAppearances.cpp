/*
 * Gives text form fields a freshly typeset appearance and returns the PDF with those changes.
 * Typeset looks up each requested widget with Find, widens it to the whole field with
 * WithSiblings, reads value and style with FieldOf and has Appearance draw them. Everything is
 * read from the one PdfFile while new and replaced objects gather in one PdfUpdate, which is
 * written at the end. Widgets that cannot be typeset are skipped, and if none is changed the input
 * bytes come back as they were.
 */
#include "engine/forms/FieldAppearances.h"

#include "engine/creation/TextPdfWriter.h"
#include "engine/forms/design/FormAppearances_p.h"
#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfObjectCopy.h"
#include "engine/writing/PdfUpdate.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace quorin::pdfengine::forms::FieldAppearances {

namespace {

using namespace writing;
using formdesign::ContentNumber;

// Bits of the field flags Ff. PDF counts them from 1, so the multiline flag, bit 13, is 1 << 12.
constexpr qint64 multilineFlag = 1 << 12;
constexpr qint64 passwordFlag = 1 << 13;
constexpr qint64 combFlag = 1 << 24;
// In points, on each side of the text; the automatic font size in FieldOf allows for it twice.
constexpr double padding = 2;
// Bounds the climb through Parent entries, so a file whose parents form a loop cannot hang it.
constexpr int maxParents = 32;

// A field attribute of the widget or, when it has none, of the nearest field above it.
PdfObjectPtr Inherited(const PdfFile &file, std::shared_ptr<PdfDictionary> node, QStringView key)
{
    for (int level = 0; node && level < maxParents; ++level) {
        if (const PdfObjectPtr value = node->Get(key)) {
            return file.Resolve(value);
        }
        node = file.Dict(node->Get(u"Parent"));
    }
    return nullptr;
}

// An attribute that is missing or is not a string reads as empty text.
QString TextOf(const PdfFile &file, const std::shared_ptr<PdfDictionary> &widget, QStringView key)
{
    const auto string = As<PdfString>(Inherited(file, widget, key));
    return string ? string->Decode() : QString();
}

double NumberOf(const PdfObjectPtr &object, double fallback = 0)
{
    const auto number = As<PdfNumber>(object);
    return number ? number->Value() : fallback;
}

// The size and the colour (0xAARRGGBB) of a default appearance such as "/Helv 10 Tf 0 0.5 1 rg".
struct Style {
    double Size = 0;
    quint32 Color = 0xFF000000;
};

// Picks the font size and fill colour out of a default appearance by pattern; the font name is not
// read. What is not found keeps its default: size 0, which FieldOf treats as automatic, and opaque
// black.
Style StyleOf(const QString &appearance)
{
    Style style;
    static const QRegularExpression size(QStringLiteral("([0-9.]+)\\s+Tf"));
    static const QRegularExpression rgb(QStringLiteral("([0-9.]+)\\s+([0-9.]+)\\s+([0-9.]+)\\s+rg"));
    // The operator must be followed by white space or the end, so that longer operators starting
    // with g do not match.
    static const QRegularExpression grey(QStringLiteral("([0-9.]+)\\s+g(\\s|$)"));
    if (const QRegularExpressionMatch m = size.match(appearance); m.hasMatch()) {
        style.Size = m.captured(1).toDouble();
    }
    // Maps 0 to 1 onto 0 to 255, clamping values outside. For "0 0.5 1 rg" the channels are 0, 128
    // and 255, which makes the colour 0xFF0080FF.
    const auto channel
        = [](const QString &text) { return quint32(std::lround(std::clamp(text.toDouble(), 0.0, 1.0) * 255)); };
    if (const QRegularExpressionMatch m = rgb.match(appearance); m.hasMatch()) {
        style.Color = 0xFF000000 | channel(m.captured(1)) << 16 | channel(m.captured(2)) << 8 | channel(m.captured(3));
    } else if (const QRegularExpressionMatch g = grey.match(appearance); g.hasMatch()) {
        const quint32 level = channel(g.captured(1));
        style.Color = 0xFF000000 | level << 16 | level << 8 | level;
    }
    return style;
}

std::shared_ptr<PdfArray> Numbers(std::initializer_list<double> values)
{
    auto array = std::make_shared<PdfArray>();
    for (const double value : values) {
        array->Items().push_back(std::make_shared<PdfNumber>(value));
    }
    return array;
}

// The dictionary of a form XObject whose box starts at the origin. Appearance uses it twice, for
// the typeset text and for the widget's appearance around it.
std::shared_ptr<PdfDictionary> FormXObject(double width, double height, PdfObjectPtr resources)
{
    auto dictionary = std::make_shared<PdfDictionary>();
    dictionary->Set(QStringLiteral("Type"), std::make_shared<PdfName>(QStringLiteral("XObject")))
        .Set(QStringLiteral("Subtype"), std::make_shared<PdfName>(QStringLiteral("Form")))
        .Set(QStringLiteral("BBox"), Numbers({0, 0, width, height}))
        .Set(QStringLiteral("Resources"), std::move(resources));
    return dictionary;
}

// What one widget shows: its box, its value and how the value is set.
struct Field {
    double Width = 0;
    double Height = 0;
    QString Value;
    Style Look;
    bool Multiline = false;
    int Quadding = 0; // 0 left, 1 centred, 2 right
};

// The widget as a text field this can typeset, or nothing.
std::optional<Field> FieldOf(const PdfFile &file, const std::shared_ptr<PdfDictionary> &widget)
{
    // Type, flags, value, default appearance and alignment may stand on a field above the widget,
    // so they are read through Inherited. Rect and MK belong to the widget itself and are read
    // directly.
    const auto type = As<PdfName>(Inherited(file, widget, u"FT"));
    const qint64 flags = qint64(NumberOf(Inherited(file, widget, u"Ff")));
    const auto rect = As<PdfArray>(file.Resolve(widget->Get(u"Rect")));
    const auto characteristics = file.Dict(widget->Get(u"MK"));
    // Only a rotation that is not a full turn counts, so 360 is treated like 0.
    const bool turned = characteristics && std::fmod(NumberOf(file.Resolve(characteristics->Get(u"R"))), 360) != 0;
    // Password text must not be drawn in clear, and comb fields need one cell for each character.
    // These, turned widgets and fields other than text are left to the appearance they have.
    if (!type || type->Value() != QLatin1String("Tx") || (flags & (passwordFlag | combFlag)) != 0 || turned || !rect
        || rect->Items().size() != 4) {
        return std::nullopt;
    }
    Field field;
    // The two corners of a Rect may come in either order, hence the absolute differences.
    field.Width = std::fabs(NumberOf(file.Resolve(rect->Items()[2])) - NumberOf(file.Resolve(rect->Items()[0])));
    field.Height = std::fabs(NumberOf(file.Resolve(rect->Items()[3])) - NumberOf(file.Resolve(rect->Items()[1])));
    field.Value = TextOf(file, widget, u"V");
    QString appearance = TextOf(file, widget, u"DA");
    // With no default appearance on the widget or its parents, the one of the whole form in the
    // catalog applies.
    if (appearance.isEmpty()) {
        const auto catalog = file.Dict(file.Root());
        const auto form = catalog ? file.Dict(catalog->Get(u"AcroForm")) : nullptr;
        const auto shared = form ? As<PdfString>(file.Resolve(form->Get(u"DA"))) : nullptr;
        appearance = shared ? shared->Decode() : QString();
    }
    field.Look = StyleOf(appearance);
    field.Multiline = (flags & multilineFlag) != 0;
    field.Quadding = int(NumberOf(Inherited(file, widget, u"Q")));
    if (field.Value.isEmpty() || field.Width < 1 || field.Height < 1) {
        return std::nullopt;
    }
    if (field.Look.Size <= 0) { // "auto": a size the box holds, never above 12 points
        // The 1.2 allows for line height. A single-line box 14 high gives (14 - 4) / 1.2 = 8.3
        // points; one 20 high would give 13.3 and is held at 12. Very low boxes get 4 points, and
        // the overflow is clipped in Appearance.
        field.Look.Size = field.Multiline ? 12 : std::clamp((field.Height - 2 * padding) / 1.2, 4.0, 12.0);
    }
    return field;
}

// The widget's new normal appearance: the typeset value, placed in the box as the field's alignment asks
// (single lines centred vertically, several from the top), clipped to the box.
std::shared_ptr<PdfReference> Appearance(PdfUpdate &update, const Field &field)
{
    double width = 0;
    double height = 0;
    // RenderBox returns a small PDF of its own and sets width and height to the size of the
    // typeset text. A multiline field passes its box width, a single line passes 0.
    const QByteArray box = creation::TextPdfWriter::RenderBox(field.Value, QStringLiteral("Sans"), field.Look.Size,
        field.Look.Color, false, false, false, 0, padding, width, height, field.Multiline ? field.Width : 0);
    const PdfFile typeset(box);
    const auto page = typeset.Dict(typeset.PageReferences().at(0));
    const std::optional<QByteArray> content = page ? typeset.PageContent(*page) : std::nullopt;
    if (!content) {
        return nullptr;
    }
    // The resources belong to the small PDF, so they have to be copied into the update before the
    // text can refer to them there.
    PdfObjectCopy copy(typeset, update);
    const auto text = update.Add(
        std::make_shared<PdfStream>(FormXObject(width, height, copy.Copy(page->Get(u"Resources"))), *content));
    // In a box 200 wide, text 80 wide starts at 60 when centred and at 120 when set right. Text
    // wider than the box gives a negative start, and the clip cuts off the rest.
    const double x = field.Quadding == 1 ? (field.Width - width) / 2 : field.Quadding == 2 ? field.Width - width : 0;
    // The origin is at the bottom, so text 40 high in a multiline box 100 high sits at 60 to touch
    // the top.
    const double y = field.Multiline ? field.Height - height : (field.Height - height) / 2;
    auto objects = std::make_shared<PdfDictionary>();
    objects->Set(QStringLiteral("Fm0"), text);
    auto resources = std::make_shared<PdfDictionary>();
    resources->Set(QStringLiteral("XObject"), objects);
    // Clips to the box, moves to the computed place and draws the text form; q and Q keep both
    // from reaching further. The /Tx BMC and EMC pair marks the part that viewers replace when the
    // field is edited.
    const QString drawing
        = QStringLiteral("/Tx BMC\nq 0 0 %1 %2 re W n\n1 0 0 1 %3 %4 cm /Fm0 Do\nQ\nEMC\n")
              .arg(ContentNumber(field.Width), ContentNumber(field.Height), ContentNumber(x), ContentNumber(y));
    return update.Add(
        std::make_shared<PdfStream>(FormXObject(field.Width, field.Height, resources), drawing.toLatin1()));
}

// The widget's dictionary and its reference, or nothing when the page or the index does not hold one.
std::pair<std::shared_ptr<PdfReference>, std::shared_ptr<PdfDictionary>> Find(
    const PdfFile &file, const std::vector<std::shared_ptr<PdfReference>> &pages, const Widget &widget)
{
    if (widget.Page < 0 || widget.Page >= int(pages.size())) {
        return {};
    }
    const auto page = file.Dict(pages[size_t(widget.Page)]);
    const auto annotations = page ? As<PdfArray>(file.Resolve(page->Get(u"Annots"))) : nullptr;
    if (!annotations || widget.AnnotIndex < 0 || widget.AnnotIndex >= int(annotations->Items().size())) {
        return {};
    }
    const PdfObjectPtr &item = annotations->Items()[size_t(widget.AnnotIndex)];
    // An annotation stored directly in the array has no reference. Typeset skips it, since a
    // replacement needs an object number.
    return {As<PdfReference>(item), file.Dict(item)};
}

// The widget's reference and those of the other widgets of its field (the kids of its parent), which show
// the same value.
std::vector<std::shared_ptr<PdfReference>> WithSiblings(
    const PdfFile &file, const std::shared_ptr<PdfReference> &reference, const std::shared_ptr<PdfDictionary> &widget)
{
    std::vector<std::shared_ptr<PdfReference>> all {reference};
    const auto parent = file.Dict(widget->Get(u"Parent"));
    const auto kids = parent ? As<PdfArray>(file.Resolve(parent->Get(u"Kids"))) : nullptr;
    if (!kids || As<PdfName>(parent->Get(u"FT")) == nullptr) {
        return all; // a parent that is no field of its own holds fields, not widgets of this one
    }
    for (const PdfObjectPtr &kid : kids->Items()) {
        // The starting widget is already in the list and is among its parent's kids too, so it is
        // left out here.
        if (const auto sibling = As<PdfReference>(kid); sibling && sibling->Number() != reference->Number()) {
            all.push_back(sibling);
        }
    }
    return all;
}

} // namespace

// Typesets the fields of the given widgets from the values already stored in the PDF; it does not
// set values itself.
QByteArray Typeset(const QByteArray &pdf, const std::vector<Widget> &widgets, const std::optional<QString> &password)
{
    const PdfFile file(pdf, password);
    PdfUpdate update(file);
    const std::vector<std::shared_ptr<PdfReference>> pages = file.PageReferences();
    // Object numbers of the widgets already replaced. Two requested widgets of one field reach the
    // same siblings, and this keeps each from being typeset twice.
    std::vector<qint32> done;
    for (const Widget &widget : widgets) {
        const auto [typed, typedDictionary] = Find(file, pages, widget);
        if (!typed || !typedDictionary) {
            continue;
        }
        for (const std::shared_ptr<PdfReference> &reference : WithSiblings(file, typed, typedDictionary)) {
            const auto dictionary = file.Dict(reference);
            if (!dictionary || std::find(done.begin(), done.end(), reference->Number()) != done.end()) {
                continue;
            }
            const std::optional<Field> field = FieldOf(file, dictionary);
            const std::shared_ptr<PdfReference> appearance = field ? Appearance(update, *field) : nullptr;
            if (!appearance) {
                continue;
            }
            // The change goes into a copy, so the dictionaries of the file that later lookups read
            // stay as they were loaded.
            auto changed = dictionary->Copy();
            auto states = std::make_shared<PdfDictionary>();
            states->Set(QStringLiteral("N"), appearance);
            changed->Set(QStringLiteral("AP"), states);
            update.Replace(reference->Number(), changed);
            done.push_back(reference->Number());
        }
    }
    if (done.empty()) {
        return pdf;
    }
    const auto catalog = file.Dict(file.Root());
    const auto form = catalog ? file.Dict(catalog->Get(u"AcroForm")) : nullptr;
    // NeedAppearances asks viewers to build appearances themselves, which would override the ones
    // written here.
    if (form && form->Has(u"NeedAppearances")) {
        auto changed = form->Copy();
        changed->Set(QStringLiteral("NeedAppearances"), nullptr);
        update.ReplaceForm(changed);
    }
    return update.Write();
}

} // namespace quorin::pdfengine::forms::FieldAppearances
