/*
 * Changes and deletes form widgets by writing replacement objects into the update, while reading
 * comes from the file as it was opened. Both paths find the widget through its page and its
 * position in "Annots", then ask whether it has a parent field. That answer decides where the
 * field entries live: in the parent when there is one, otherwise in the widget itself. Deletion
 * unlinks the widget from the page first and then from its parent or from the form's "Fields".
 */
#include "engine/forms/design/FormRevision_p.h"

#include "engine/forms/design/FormAppearances_p.h"
#include "engine/forms/design/FormObjects_p.h"
#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfUpdate.h"

#include <algorithm>
#include <cmath>

namespace quorin::pdfengine::formdesign {

namespace {

using writing::As;
using writing::PdfArray;
using writing::PdfDictionary;
using writing::PdfFieldSpec;
using writing::PdfObjectPtr;
using writing::PdfReference;

// The bits ChangeOwnField clears before it sets them again from the specification. Bits outside
// this mask, such as the combo flag of a choice field, survive a change.
constexpr qint64 ownFieldFlags = PdfFormEditor::FlagReadOnly | PdfFormEditor::FlagRequired
    | PdfFormEditor::FlagMultiline;
// The narrower mask for a parent field. Multiline is not in it, so a change made through one kid
// leaves that bit as it was.
constexpr qint64 specFlags = PdfFormEditor::FlagReadOnly | PdfFormEditor::FlagRequired;

// The items without the references to one object.
std::shared_ptr<PdfArray> Without(std::vector<PdfObjectPtr> items, qint32 number)
{
    std::erase_if(items, [number](const PdfObjectPtr &item) {
        // Matching is by object number, so every repeated reference to the object goes, while
        // direct items and references to other objects keep their order.
        const auto reference = As<PdfReference>(item);
        return reference && reference->Number() == number;
    });
    return std::make_shared<PdfArray>(std::move(items));
}

// An empty tooltip removes the old one.
void SetTooltip(PdfDictionary &field, const QString &tooltip)
{
    field.Set(QStringLiteral("TU"), tooltip.isEmpty() ? nullptr : Text(tooltip));
}

} // namespace

void FormRevision::Change(const writing::PdfFieldUpdateEdit &edit)
{
    // Both lookups throw on a bad page or widget index, before anything is put into the update.
    const NumberedDictionary widget = WidgetAt(PageOf(edit.Page), edit.WidgetIndex);
    auto changed = widget.Dictionary->Copy();
    changed->Set(QStringLiteral("Rect"), Rect(edit.Spec.Rect));
    const std::optional<NumberedDictionary> parent = ParentOf(*widget.Dictionary);
    if (parent) {
        ChangeParent(*parent, edit.Spec);
    } else {
        ChangeOwnField(*changed, edit.Spec);
    }
    // Text and choice widgets are redrawn by the viewer from the changed entries; buttons and
    // signatures keep the appearances they were made with.
    const std::optional<QString> type = changed->NameOf(u"FT");
    // A widget with neither a type nor a parent is treated like text here and loses its appearance
    // too.
    if (type == u"Tx" || type == u"Ch" || (!parent && !type)) {
        changed->Set(QStringLiteral("AP"), nullptr);
    }
    m_update.Replace(widget.Reference->Number(), changed);
    // No field is new, so the list is empty; the call is made for the form defaults.
    m_update.AddFields({}, FormDefaults());
}

// The widget is one of the field's kids: only the name, the tooltip and the two lowest flags change.
void FormRevision::ChangeParent(const NumberedDictionary &parent, const PdfFieldSpec &spec)
{
    auto field = parent.Dictionary->Copy();
    const QString name = spec.Name.trimmed();
    // A blank name keeps the old "T" instead of erasing it.
    if (!name.isEmpty()) {
        field->Set(QStringLiteral("T"), Text(name));
    }
    SetTooltip(*field, spec.Tooltip);
    const qint64 oldFlags = IntegerOf(m_file.Resolve(field->Get(u"Ff")));
    // Old bits outside the mask are kept and the two masked ones come from the specification:
    // read-only plus multiline, changed to required, becomes multiline plus required.
    field->Set(QStringLiteral("Ff"), Integer((oldFlags & ~specFlags) | Flags(spec)));
    m_update.Replace(parent.Reference->Number(), field);
}

void FormRevision::ChangeOwnField(PdfDictionary &widget, const PdfFieldSpec &spec) const
{
    const std::optional<QString> type = widget.NameOf(u"FT");
    const bool text = type == u"Tx";
    QString name = spec.Name.trimmed();
    // A blank name falls back to the widget's present name, and to "Field" when it has no readable
    // one, so "T" is always written.
    if (name.isEmpty()) {
        const auto oldName = As<writing::PdfString>(m_file.Resolve(widget.Get(u"T")));
        name = oldName ? oldName->Decode() : QStringLiteral("Field");
    }
    widget.Set(QStringLiteral("T"), Text(name));
    SetTooltip(widget, spec.Tooltip);
    const qint64 oldFlags = IntegerOf(m_file.Resolve(widget.Get(u"Ff")));
    // For types other than text the multiline bit is cleared, because the mask below contains it
    // and nothing sets it again.
    const qint64 multiline = text && spec.Multiline ? PdfFormEditor::FlagMultiline : 0;
    widget.Set(QStringLiteral("Ff"), Integer((oldFlags & ~ownFieldFlags) | Flags(spec) | multiline));
    // An absent or empty option list leaves the existing "Opt" alone.
    if (type == u"Ch" && spec.Options && !spec.Options->isEmpty()) {
        std::vector<PdfObjectPtr> choices;
        for (const QString &option : *spec.Options) {
            if (!option.isEmpty()) {
                choices.push_back(Text(option));
            }
        }
        widget.Set(QStringLiteral("Opt"), std::make_shared<PdfArray>(std::move(choices)));
    }
    // Zero is accepted and means automatic size in PDF. A negative, infinite or not-a-number size
    // keeps the old "DA"; 12 gives "/Helv 12 Tf 0 g".
    if (text && spec.FontSize >= 0 && std::isfinite(spec.FontSize)) {
        widget.Set(QStringLiteral("DA"),
                   Text(QStringLiteral("/Helv ") + ContentNumber(spec.FontSize) + QStringLiteral(" Tf 0 g")));
    }
}

void FormRevision::Delete(int page, int widgetIndex)
{
    const std::shared_ptr<PdfReference> pageReference = PageOf(page);
    const NumberedDictionary widget = WidgetAt(pageReference, widgetIndex);
    const qint32 widgetNumber = widget.Reference->Number();
    RemoveFromPage(pageReference, widgetNumber);
    qint32 field = widgetNumber;
    const std::optional<NumberedDictionary> parent = ParentOf(*widget.Dictionary);
    // A parent without a "Kids" array is passed over, and the widget's own number is then looked
    // for in the form's fields.
    if (parent && As<PdfArray>(m_file.Resolve(parent->Dictionary->Get(u"Kids")))) {
        if (RemoveFromParent(*parent, widgetNumber)) {
            return;
        }
        // The last kid is gone, so the parent itself is what must leave the field list.
        field = parent->Reference->Number();
    }
    // The removed objects stay in the file, unreferenced: an incremental update only adds.
    RemoveFromFields(field);
}

NumberedDictionary FormRevision::WidgetAt(const std::shared_ptr<PdfReference> &page, int index) const
{
    const auto pageDictionary = As<PdfDictionary>(m_file.Resolve(page));
    const std::vector<PdfObjectPtr> annotations =
        pageDictionary ? ResolvedItems(pageDictionary->Get(u"Annots")) : std::vector<PdfObjectPtr> {};
    // The index counts every annotation of the page, not just widgets: with a link at 0 and a text
    // field at 1, the field is index 1 and index 0 is refused.
    if (index >= 0 && static_cast<size_t>(index) < annotations.size()) {
        // An annotation written directly in the array has no object number to replace it by, so it
        // counts as not found.
        const auto reference = As<PdfReference>(annotations[static_cast<size_t>(index)]);
        const auto dictionary = reference ? As<PdfDictionary>(m_file.Resolve(reference)) : nullptr;
        if (dictionary && dictionary->NameOf(u"Subtype") == u"Widget") {
            return {reference, dictionary};
        }
    }
    Fail(QStringLiteral("The form field was not found."));
}

std::optional<NumberedDictionary> FormRevision::ParentOf(const PdfDictionary &widget) const
{
    const auto reference = As<PdfReference>(widget.Get(u"Parent"));
    const auto dictionary = reference ? As<PdfDictionary>(m_file.Resolve(reference)) : nullptr;
    if (!dictionary) {
        return std::nullopt;
    }
    return NumberedDictionary {reference, dictionary};
}

void FormRevision::RemoveFromPage(const std::shared_ptr<PdfReference> &page, qint32 widget)
{
    const auto pageDictionary = As<PdfDictionary>(m_file.Resolve(page));
    // No null check is needed: WidgetAt has already found a widget through this same page
    // dictionary.
    const PdfObjectPtr annotations = pageDictionary->Get(u"Annots");
    // When the array is an object of its own, replacing that object is enough and the page stays
    // untouched. A direct array can only change together with its page.
    if (const auto reference = As<PdfReference>(annotations)) {
        m_update.Replace(reference->Number(), Without(ResolvedItems(reference), widget));
        return;
    }
    auto changed = pageDictionary->Copy();
    changed->Set(QStringLiteral("Annots"), Without(ResolvedItems(annotations), widget));
    m_update.Replace(page->Number(), changed);
}

bool FormRevision::RemoveFromParent(const NumberedDictionary &parent, qint32 widget)
{
    const std::shared_ptr<PdfArray> kids = Without(ResolvedItems(parent.Dictionary->Get(u"Kids")), widget);
    // Returns before touching the parent, which the caller then unlinks as a whole.
    if (kids->Items().empty()) {
        return false;
    }
    auto changed = parent.Dictionary->Copy();
    changed->Set(QStringLiteral("Kids"), kids);
    m_update.Replace(parent.Reference->Number(), changed);
    return true;
}

void FormRevision::RemoveFromFields(qint32 field)
{
    const auto catalog = As<PdfDictionary>(m_file.Resolve(m_file.Root()));
    const auto found = catalog ? As<PdfDictionary>(m_file.Resolve(catalog->Get(u"AcroForm"))) : nullptr;
    if (!found) {
        return;
    }
    const PdfObjectPtr fields = found->Get(u"Fields");
    if (const auto fieldsReference = As<PdfReference>(fields)) {
        if (As<PdfArray>(m_file.Resolve(fieldsReference))) {
            m_update.Replace(fieldsReference->Number(), Without(ResolvedItems(fieldsReference), field));
        }
        // "Fields" held by reference is replaced under its own number, so the form dictionary
        // needs no new copy.
        return;
    }
    const auto array = As<PdfArray>(fields);
    if (!array) {
        return;
    }
    auto form = found->Copy();
    form->Set(QStringLiteral("Fields"), Without(array->Items(), field));
    m_update.ReplaceForm(form);
}

} // namespace quorin::pdfengine::formdesign
