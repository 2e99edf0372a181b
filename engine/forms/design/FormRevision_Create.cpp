/*
 * Adds new form fields to the update and holds the helpers that the other edits share, such as
 * page lookup and the form defaults. A new field is usually one object that serves as both field
 * and widget, while radio buttons are widgets under a separate group object. Create checks the
 * name and picks the path, Widget builds and adds the annotation, and the caller then links it to
 * the page and the form. Existing fields are looked up in the opened file, not among the objects
 * already added to the update.
 */
#include "engine/forms/design/FormRevision_p.h"

#include "engine/PdfException.h"
#include "engine/forms/design/FormAppearances_p.h"
#include "engine/forms/design/FormObjects_p.h"
#include "engine/forms/design/PdfFormEditor.h"
#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfUpdate.h"
#include "platform/core/Errors.h"

#include <QSet>

#include <cmath>

namespace quorin::pdfengine::formdesign {

namespace {

using writing::As;
using writing::PdfArray;
using writing::PdfBool;
using writing::PdfDictionary;
using writing::PdfFieldSpec;
using writing::PdfFieldType;
using writing::PdfNumber;
using writing::PdfObjectPtr;
using writing::PdfReference;

// Smallest width and height of a new field, inclusive: 4 by 4 is accepted, 3.9 by 20 is refused.
constexpr double minimumFieldSize = 4;

// In PDF the number of components selects the colour space; the three given by the callers here
// mean RGB.
std::shared_ptr<PdfArray> Colour(std::initializer_list<double> components)
{
    std::vector<PdfObjectPtr> items;
    for (const double component : components) {
        items.push_back(std::make_shared<PdfNumber>(component));
    }
    return std::make_shared<PdfArray>(std::move(items));
}

// Used for the refusal message in Describe. A value outside the enumeration leaves the switch and
// is shown as its number.
QString TypeName(PdfFieldType type)
{
    switch (type) {
    case PdfFieldType::PushButton:
        return QStringLiteral("PushButton");
    case PdfFieldType::CheckBox:
        return QStringLiteral("CheckBox");
    case PdfFieldType::RadioButton:
        return QStringLiteral("RadioButton");
    case PdfFieldType::ComboBox:
        return QStringLiteral("ComboBox");
    case PdfFieldType::ListBox:
        return QStringLiteral("ListBox");
    case PdfFieldType::Text:
        return QStringLiteral("Text");
    case PdfFieldType::Signature:
        return QStringLiteral("Signature");
    case PdfFieldType::Unknown:
        return QStringLiteral("Unknown");
    }
    return QString::number(static_cast<qint32>(type));
}

// The types that get an on and an off appearance stream. A push button is not among them; Describe
// refuses it.
bool IsButton(PdfFieldType type)
{
    return type == PdfFieldType::CheckBox || type == PdfFieldType::RadioButton;
}

void DescribeChoice(PdfDictionary &field, const PdfFieldSpec &spec)
{
    const bool combo = spec.Type == PdfFieldType::ComboBox;
    // A combo box is also made editable, so the user may type a value of their own; a list box
    // gets neither flag.
    field.Set(QStringLiteral("FT"), Name(QStringLiteral("Ch")))
        .Set(QStringLiteral("Ff"),
             Integer(Flags(spec) | (combo ? PdfFormEditor::FlagCombo | PdfFormEditor::FlagEdit : 0)));
    QStringList choices;
    // An absent option list is handled as an empty one. Empty strings are dropped first, so a list
    // of nothing but empty strings is refused as well.
    for (const QString &option : spec.Options.value_or(QStringList {})) {
        if (!option.isEmpty()) {
            choices.append(option);
        }
    }
    if (choices.isEmpty()) {
        Fail(QStringLiteral("A list needs at least one choice."));
    }
    std::vector<PdfObjectPtr> items;
    for (const QString &choice : choices) {
        items.push_back(Text(choice));
    }
    field.Set(QStringLiteral("Opt"), std::make_shared<PdfArray>(std::move(items)));
    // A preset value that is not among the choices is silently left out: with choices A and B, the
    // value C produces no "V".
    if (!spec.Value.isEmpty() && choices.contains(spec.Value)) {
        field.Set(QStringLiteral("V"), Text(spec.Value));
    }
}

// The field entries of a widget that is its own field.
void Describe(PdfDictionary &field, const PdfFieldSpec &spec)
{
    field.Set(QStringLiteral("T"), Text(spec.Name.trimmed()));
    if (!spec.Tooltip.isEmpty()) {
        field.Set(QStringLiteral("TU"), Text(spec.Tooltip));
    }
    // Radio buttons don't come through here: Create always gives them a parent, and their field
    // entries are in the group.
    switch (spec.Type) {
    case PdfFieldType::CheckBox:
        // The value Off agrees with the "AS" state that AddButtonAppearance sets, so the box
        // starts unchecked.
        field.Set(QStringLiteral("FT"), Name(QStringLiteral("Btn")))
            .Set(QStringLiteral("Ff"), Integer(Flags(spec)))
            .Set(QStringLiteral("V"), Name(QStringLiteral("Off")));
        return;
    case PdfFieldType::ComboBox:
    case PdfFieldType::ListBox:
        DescribeChoice(field, spec);
        return;
    case PdfFieldType::Text:
        field.Set(QStringLiteral("FT"), Name(QStringLiteral("Tx")))
            .Set(QStringLiteral("Ff"), Integer(Flags(spec) | (spec.Multiline ? PdfFormEditor::FlagMultiline : 0)));
        if (!spec.Value.isEmpty()) {
            field.Set(QStringLiteral("V"), Text(spec.Value));
        }
        return;
    case PdfFieldType::Signature:
        field.Set(QStringLiteral("FT"), Name(QStringLiteral("Sig"))).Set(QStringLiteral("Ff"), Integer(Flags(spec)));
        return;
    default:
        Fail(TypeName(spec.Type) + QStringLiteral(" fields cannot be added."));
    }
}

// The entry under key resolved to a dictionary and copied, or a new dictionary.
std::shared_ptr<PdfDictionary> CopyOrNew(const writing::PdfFile &file, const PdfDictionary &owner, QStringView key)
{
    // The entry may be direct or a reference. The caller sets the result back as a direct
    // dictionary, so a referenced original stays as it is for its other users.
    const auto existing = As<PdfDictionary>(file.Resolve(owner.Get(key)));
    return existing ? existing->Copy() : std::make_shared<PdfDictionary>();
}

} // namespace

// The page list is read once, so page indexes refer to the file as opened.
FormRevision::FormRevision(const writing::PdfFile &file, writing::PdfUpdate &update)
    : m_file(file)
    , m_update(update)
    , m_pages(file.PageReferences())
{
}

// Page indexes start at 0; a negative one or one past the end throws.
std::shared_ptr<PdfReference> FormRevision::PageOf(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_pages.size()) {
        throw PdfException::PageNotFound(index);
    }
    return m_pages[static_cast<size_t>(index)];
}

void FormRevision::Create(const PdfFieldSpec &spec)
{
    const QString name = spec.Name.trimmed();
    // A dot separates the parts of a full field name, so "a.b" would read as field b under a.
    if (name.isEmpty() || name.contains(u'.')) {
        Fail(QStringLiteral("A field needs a name (without dots)."));
    }
    const std::shared_ptr<PdfReference> page = PageOf(spec.Page);
    // This must come before the duplicate check: for a radio button an existing name means joining
    // that group, not a conflict.
    if (spec.Type == PdfFieldType::RadioButton) {
        if (const std::shared_ptr<PdfReference> group = FindField(name)) {
            JoinRadioGroup(spec, page, group);
            return;
        }
    }
    if (m_update.FieldNames().contains(name)) {
        Fail(QStringLiteral("There is already a field named \u201C") + name + QStringLiteral("\u201D."));
    }
    if (spec.Type == PdfFieldType::RadioButton) {
        CreateRadioGroup(spec, name, page);
        return;
    }
    // Without a parent, the one object is both annotation and field, so the same reference goes to
    // the page and to the form.
    const std::shared_ptr<PdfReference> widget = Widget(page, spec, nullptr);
    m_update.AddAnnotation(*page, widget);
    m_update.AddFields({widget}, FormDefaults());
}

// The existing field's type and flags are left as they are: the new button only becomes one more kid.
void FormRevision::JoinRadioGroup(const PdfFieldSpec &spec, const std::shared_ptr<PdfReference> &page,
                                  const std::shared_ptr<PdfReference> &reference)
{
    const auto dictionary = As<PdfDictionary>(m_file.Resolve(reference));
    if (!dictionary) {
        throw core::InvalidDataException(QStringLiteral("The radio group was not found."));
    }
    auto group = dictionary->Copy();
    // The link is made in both directions: the widget gets "Parent" here, and the group gets the
    // widget in "Kids" below.
    const std::shared_ptr<PdfReference> widget = Widget(page, spec, reference);
    // A missing or unreadable "Kids" gives an empty list, so the new button becomes the first kid.
    std::vector<PdfObjectPtr> kids = ResolvedItems(group->Get(u"Kids"));
    kids.push_back(widget);
    group->Set(QStringLiteral("Kids"), std::make_shared<PdfArray>(std::move(kids)));
    m_update.Replace(reference->Number(), group);
    m_update.AddAnnotation(*page, widget);
    // The group is already in the form's field tree, so no field is passed; adding the widget
    // would list it as a field of its own.
    m_update.AddFields({}, FormDefaults());
}

// Even a single button gets a group object, so that a later button of the same name can join it as
// another kid.
void FormRevision::CreateRadioGroup(const PdfFieldSpec &spec, const QString &name,
                                    const std::shared_ptr<PdfReference> &page)
{
    auto group = std::make_shared<PdfDictionary>();
    group->Set(QStringLiteral("FT"), Name(QStringLiteral("Btn")))
        .Set(QStringLiteral("T"), Text(name))
        .Set(QStringLiteral("Ff"),
             Integer(Flags(spec) | PdfFormEditor::FlagNoToggleToOff | PdfFormEditor::FlagRadio))
        .Set(QStringLiteral("V"), Name(QStringLiteral("Off")));
    if (!spec.Tooltip.isEmpty()) {
        group->Set(QStringLiteral("TU"), Text(spec.Tooltip));
    }
    // The group is added first because the widget needs its reference for "Parent".
    const std::shared_ptr<PdfReference> groupReference = m_update.Add(group);
    const std::shared_ptr<PdfReference> widget = Widget(page, spec, groupReference);
    // The group is written with the update, so its kids can still be set after it was added.
    group->Set(QStringLiteral("Kids"), std::make_shared<PdfArray>(std::vector<PdfObjectPtr> {widget}));
    m_update.AddAnnotation(*page, widget);
    // The group goes into the form's fields and the widget only onto the page.
    m_update.AddFields({groupReference}, FormDefaults());
}

// Builds the complete annotation and adds it as an object. Linking it to the page and the form is
// left to the caller. A null parent means the widget carries the field entries itself.
std::shared_ptr<PdfReference> FormRevision::Widget(const std::shared_ptr<PdfReference> &page, const PdfFieldSpec &spec,
                                                   const std::shared_ptr<PdfReference> &parent)
{
    // Written this way round so that a rectangle of not-a-number corners is refused too: its sizes
    // would otherwise reach the appearance streams as text no viewer reads.
    const bool largeEnough = std::isfinite(spec.Rect.Width()) && std::isfinite(spec.Rect.Height())
        && spec.Rect.Width() >= minimumFieldSize && spec.Rect.Height() >= minimumFieldSize;
    if (!largeEnough) {
        Fail(QStringLiteral("The field is too small."));
    }
    auto characteristics = std::make_shared<PdfDictionary>();
    characteristics->Set(QStringLiteral("BC"), Colour({0.55, 0.6, 0.68})).Set(QStringLiteral("BG"), Colour({1, 1, 1}));
    auto widget = std::make_shared<PdfDictionary>();
    widget->Set(QStringLiteral("Type"), Name(QStringLiteral("Annot")))
        .Set(QStringLiteral("Subtype"), Name(QStringLiteral("Widget")))
        .Set(QStringLiteral("Rect"), Rect(spec.Rect))
        .Set(QStringLiteral("P"), page)
        .Set(QStringLiteral("F"), Integer(4))
        .Set(QStringLiteral("MK"), characteristics);
    if (parent) {
        widget->Set(QStringLiteral("Parent"), parent);
    } else {
        Describe(*widget, spec);
    }
    if (IsButton(spec.Type)) {
        // The characteristics are already in the widget as "MK"; the caption is added through the
        // same shared dictionary.
        AddButtonAppearance(*widget, *characteristics, spec);
    } else {
        // A size that is not positive and finite becomes 0, automatic size in PDF, and gives
        // "/Helv 0 Tf 0 g".
        const double fontSize = spec.FontSize > 0 && std::isfinite(spec.FontSize) ? spec.FontSize : 0;
        widget->Set(QStringLiteral("DA"),
                    Text(QStringLiteral("/Helv ") + ContentNumber(fontSize) + QStringLiteral(" Tf 0 g")));
    }
    return m_update.Add(widget);
}

// Adds both appearance streams as new objects, the on appearance first.
void FormRevision::AddButtonAppearance(PdfDictionary &widget, PdfDictionary &characteristics,
                                       const PdfFieldSpec &spec)
{
    const bool round = spec.Type == PdfFieldType::RadioButton;
    // "AS" names the state to show and must match a key of the "N" dictionary built below.
    widget.Set(QStringLiteral("DA"), Text(QStringLiteral("/ZaDb 0 Tf 0 g")))
        .Set(QStringLiteral("AS"), Name(QStringLiteral("Off")));
    // The caption is a ZapfDingbats character: "l" is the dot and "4" the check mark.
    characteristics.Set(QStringLiteral("CA"), Text(round ? QStringLiteral("l") : QStringLiteral("4")));
    const std::shared_ptr<PdfReference> on = m_update.Add(Mark(spec.Rect, round));
    const std::shared_ptr<PdfReference> off = m_update.Add(Box(spec.Rect, round));
    auto normal = std::make_shared<PdfDictionary>();
    // ExportName never returns Off; otherwise the second entry would overwrite the on appearance.
    normal->Set(ExportName(spec.ExportValue), on).Set(QStringLiteral("Off"), off);
    auto appearances = std::make_shared<PdfDictionary>();
    appearances->Set(QStringLiteral("N"), normal);
    widget.Set(QStringLiteral("AP"), appearances);
}

// For example, " Red wine! " becomes Redwine. The test for Off follows the filtering, so "O.f.f"
// also becomes Yes, while "off" is kept because the comparison is case-sensitive.
QString FormRevision::ExportName(const QString &value)
{
    QString name;
    for (const QChar c : value.trimmed()) {
        if (c.isLetter() || c.isDigit() || c == u'-' || c == u'_') {
            name.append(c);
        }
    }
    return name.isEmpty() || name == u"Off" ? QStringLiteral("Yes") : name;
}

// Adds what is missing and keeps what is there: an existing "DA", other resources and fonts
// already named Helv or ZaDb stay. Only "NeedAppearances" is set regardless, so repeated calls are
// harmless.
void FormRevision::Defaults(PdfDictionary &form) const
{
    form.Set(QStringLiteral("NeedAppearances"), std::make_shared<PdfBool>(true));
    if (!form.Has(u"DA")) {
        form.Set(QStringLiteral("DA"), Text(QStringLiteral("/Helv 0 Tf 0 g")));
    }
    // Both levels are copied before they change, then put back from the inside out: fonts into
    // resources, resources into the form.
    const auto resources = CopyOrNew(m_file, form, u"DR");
    const auto fonts = CopyOrNew(m_file, *resources, u"Font");
    if (!fonts->Has(u"Helv")) {
        fonts->Set(QStringLiteral("Helv"), Helvetica());
    }
    if (!fonts->Has(u"ZaDb")) {
        fonts->Set(QStringLiteral("ZaDb"), ZapfDingbats());
    }
    resources->Set(QStringLiteral("Font"), fonts);
    form.Set(QStringLiteral("DR"), resources);
}

std::function<void(PdfDictionary &)> FormRevision::FormDefaults() const
{
    // The callback holds this revision by pointer, so the revision must still exist whenever the
    // update calls it.
    return [this](PdfDictionary &form) { Defaults(form); };
}

// Returns null when the file has no readable form. The walk starts at depth 0 with an empty parent
// name.
std::shared_ptr<PdfReference> FormRevision::FindField(const QString &name) const
{
    const auto catalog = As<PdfDictionary>(m_file.Resolve(m_file.Root()));
    const auto form = catalog ? As<PdfDictionary>(m_file.Resolve(catalog->Get(u"AcroForm"))) : nullptr;
    QSet<qint32> visited;
    return form ? FindIn(form->Get(u"Fields"), QString(), name, 0, visited) : nullptr;
}

// Depth first, in array order. A node reached twice (shared by two parents, or a cycle) is walked
// once, so a hostile tree cannot multiply the walk.
std::shared_ptr<PdfReference> FormRevision::FindIn(const PdfObjectPtr &kids, const QString &parentName,
                                                   const QString &name, int depth, QSet<qint32> &visited) const
{
    // At the depth limit the branch is given up and anything below it counts as not found.
    if (depth >= writing::PdfUpdate::MaxFieldDepth) {
        return nullptr;
    }
    for (const PdfObjectPtr &kid : ResolvedItems(kids)) {
        const auto reference = As<PdfReference>(kid);
        if (!reference || visited.contains(reference->Number())) {
            continue;
        }
        // Marked before descending, so a kid that points back to an ancestor is skipped.
        visited.insert(reference->Number());
        const auto node = As<PdfDictionary>(m_file.Resolve(reference));
        if (!node) {
            continue;
        }
        QString fullName = parentName;
        if (const auto title = As<writing::PdfString>(m_file.Resolve(node->Get(u"T")))) {
            // A kid titled City under Address has the full name Address.City. A node without a
            // title, such as a button of a radio group, keeps its parent's name.
            fullName = parentName.isEmpty() ? title->Decode() : parentName + u'.' + title->Decode();
        }
        // Tested before the kids, so a group is returned rather than one of its untitled buttons,
        // which share its name.
        if (fullName == name) {
            return reference;
        }
        if (auto found = FindIn(node->Get(u"Kids"), fullName, name, depth + 1, visited)) {
            return found;
        }
    }
    return nullptr;
}

// Only the array itself is resolved; its items stay references, which callers need for the object
// numbers. Null or anything that is not an array gives an empty list.
std::vector<PdfObjectPtr> FormRevision::ResolvedItems(const PdfObjectPtr &array) const
{
    const auto resolved = As<PdfArray>(m_file.Resolve(array));
    return resolved ? resolved->Items() : std::vector<PdfObjectPtr> {};
}

} // namespace quorin::pdfengine::formdesign
