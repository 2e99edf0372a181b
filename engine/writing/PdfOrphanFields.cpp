#include "engine/writing/PdfOrphanFields.h"

#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfUpdate.h"

#include <QSet>

#include <optional>

namespace quorin::pdfengine::writing::PdfOrphanFields {

namespace {

using Items = std::vector<PdfObjectPtr>;

// Walks the field tree once and collects the changes in the update. A node reached twice (shared by two
// parents, or a cycle) is looked at once and otherwise kept, so a hostile tree can neither multiply the
// walk nor lose a field that is still shown somewhere.
class FieldPruner
{
public:
    FieldPruner(const PdfFile &file, PdfUpdate &update)
        : m_file(file)
        , m_update(update)
        , m_onPages(AnnotationsOnPages())
    {
    }

    // Prunes the tree below the form; true when anything was cut.
    bool Prune(const PdfDictionary &form)
    {
        const std::optional<Items> fields = KeptOf(form.Get(u"Fields"), 0);
        if (!fields) {
            return false;
        }
        m_emptied = fields->empty();
        auto changed = form.Copy();
        bool formChanged = StoreArray(*changed, QStringLiteral("Fields"), *fields);
        // A calculated field that left the tree must not be kept alive by the calculation order.
        const Items order = ItemsOf(changed->Get(u"CO"));
        Items keptOrder = WithoutRemoved(order);
        if (keptOrder.size() != order.size()) {
            formChanged = StoreArray(*changed, QStringLiteral("CO"), std::move(keptOrder)) || formChanged;
        }
        if (formChanged) {
            m_form = changed;
        }
        return true;
    }

    // The form dictionary with changed direct entries, or null when only referenced arrays changed.
    [[nodiscard]] const std::shared_ptr<PdfDictionary> &ChangedForm() const { return m_form; }
    // Whether no field is left at the top of the form.
    [[nodiscard]] bool Emptied() const { return m_emptied; }

private:
    [[nodiscard]] QSet<qint32> AnnotationsOnPages() const
    {
        QSet<qint32> numbers;
        for (const auto &page : m_file.PageReferences()) {
            const auto dictionary = As<PdfDictionary>(m_file.Resolve(page));
            for (const PdfObjectPtr &annotation : dictionary ? ItemsOf(dictionary->Get(u"Annots")) : Items {}) {
                if (const auto reference = As<PdfReference>(annotation)) {
                    numbers.insert(reference->Number());
                }
            }
        }
        return numbers;
    }

    // The items of a field array without the cut ones, or nothing when none was cut.
    [[nodiscard]] std::optional<Items> KeptOf(const PdfObjectPtr &array, int depth)
    {
        Items kept;
        bool cut = false;
        for (const PdfObjectPtr &item : ItemsOf(array)) {
            if (IsCut(item, depth)) {
                cut = true;
            } else {
                kept.push_back(item);
            }
        }
        return cut ? std::optional<Items>(std::move(kept)) : std::nullopt;
    }

    // True when the node leaves its parent: a widget no page lists, or a field whose kids all left. Changes
    // of a node that stays are stored in the update.
    [[nodiscard]] bool IsCut(const PdfObjectPtr &node, int depth)
    {
        // A direct dictionary cannot be listed by a page either, but it is not ours to judge: it stays.
        const auto reference = As<PdfReference>(node);
        if (reference && m_removed.contains(reference->Number())) {
            return true; // listed twice: cut wherever it is listed, or it would stay in the file
        }
        // Too deep, direct or already seen: kept as it is.
        if (depth > PdfUpdate::MaxFieldDepth || !reference || m_visited.contains(reference->Number())) {
            return false;
        }
        m_visited.insert(reference->Number());
        const auto dictionary = As<PdfDictionary>(m_file.Resolve(reference));
        if (!dictionary) {
            return false;
        }
        const PdfObjectPtr kids = dictionary->Get(u"Kids");
        const bool cut = ItemsOf(kids).empty() ? IsHiddenWidget(*reference, *dictionary)
                                               : IsEmptiedParent(*reference, *dictionary, depth);
        if (cut) {
            m_removed.insert(reference->Number());
        }
        return cut;
    }

    [[nodiscard]] bool IsHiddenWidget(const PdfReference &reference, const PdfDictionary &dictionary) const
    {
        return dictionary.NameOf(u"Subtype") == u"Widget" && !m_onPages.contains(reference.Number());
    }

    [[nodiscard]] bool IsEmptiedParent(const PdfReference &reference, const PdfDictionary &dictionary, int depth)
    {
        const std::optional<Items> kept = KeptOf(dictionary.Get(u"Kids"), depth + 1);
        if (!kept) {
            return false;
        }
        if (kept->empty()) {
            return true;
        }
        auto changed = dictionary.Copy();
        bool dictionaryChanged = ForgetCutStates(*changed, ItemsOf(dictionary.Get(u"Kids")), *kept);
        dictionaryChanged = StoreArray(*changed, QStringLiteral("Kids"), *kept) || dictionaryChanged;
        if (dictionaryChanged) {
            m_update.Replace(reference.Number(), changed);
        }
        return false;
    }

    // A button group's value (and default value) is the name of the state of the button that is on: when
    // only cut buttons show that state, the name would still tell which was chosen, so the group is left
    // with none on and without that default. True when the field changed.
    [[nodiscard]] bool ForgetCutStates(PdfDictionary &field, const Items &kids, const Items &keptKids) const
    {
        QSet<QString> all;
        QSet<QString> kept;
        for (const PdfObjectPtr &kid : kids) {
            all.unite(StatesOf(kid));
        }
        for (const PdfObjectPtr &kid : keptKids) {
            kept.unite(StatesOf(kid));
        }
        bool changed = false;
        for (const QString &key : {QStringLiteral("V"), QStringLiteral("DV")}) {
            const auto state = As<PdfName>(m_file.Resolve(field.Get(key)));
            if (state && all.contains(state->Value()) && !kept.contains(state->Value())) {
                field.Set(key, key == QLatin1String("V") ? std::make_shared<PdfName>(QStringLiteral("Off")) : nullptr);
                changed = true;
            }
        }
        return changed;
    }

    // The appearance states a widget can show, from its normal appearances.
    [[nodiscard]] QSet<QString> StatesOf(const PdfObjectPtr &widget) const
    {
        QSet<QString> states;
        const auto dictionary = As<PdfDictionary>(m_file.Resolve(widget));
        const auto appearances = dictionary ? As<PdfDictionary>(m_file.Resolve(dictionary->Get(u"AP"))) : nullptr;
        const auto normal = appearances ? As<PdfDictionary>(m_file.Resolve(appearances->Get(u"N"))) : nullptr;
        for (const auto &entry : normal ? normal->Entries() : std::vector<PdfDictionary::Entry> {}) {
            states.insert(entry.first);
        }
        return states;
    }

    // Puts the items where owner keeps them: into the array object owner refers to, or into owner itself.
    // True when owner changed and must be stored by the caller.
    bool StoreArray(PdfDictionary &owner, const QString &key, Items items)
    {
        auto array = std::make_shared<PdfArray>(std::move(items));
        if (const auto reference = As<PdfReference>(owner.Get(key))) {
            m_update.Replace(reference->Number(), array);
            return false;
        }
        owner.Set(key, array);
        return true;
    }

    [[nodiscard]] Items WithoutRemoved(Items items) const
    {
        std::erase_if(items, [this](const PdfObjectPtr &item) {
            const auto reference = As<PdfReference>(item);
            return reference && m_removed.contains(reference->Number());
        });
        return items;
    }

    [[nodiscard]] Items ItemsOf(const PdfObjectPtr &array) const
    {
        const auto resolved = As<PdfArray>(m_file.Resolve(array));
        return resolved ? resolved->Items() : Items {};
    }

    const PdfFile &m_file;
    PdfUpdate &m_update;
    const QSet<qint32> m_onPages;
    QSet<qint32> m_visited;
    QSet<qint32> m_removed;
    std::shared_ptr<PdfDictionary> m_form;
    bool m_emptied = false;
};

} // namespace

QByteArray Remove(const QByteArray &pdf, const std::optional<QString> &password)
{
    const PdfFile file(pdf, password.value_or(QString()));
    const auto catalog = As<PdfDictionary>(file.Resolve(file.Root()));
    const auto form = catalog ? As<PdfDictionary>(file.Resolve(catalog->Get(u"AcroForm"))) : nullptr;
    if (!form) {
        return pdf;
    }
    PdfUpdate update(file);
    FieldPruner pruner(file, update);
    if (!pruner.Prune(*form)) {
        return pdf;
    }
    if (pruner.Emptied()) {
        // A form without fields still tells readers that the file is a form to fill in.
        auto withoutForm = catalog->Copy();
        withoutForm->Set(QStringLiteral("AcroForm"), nullptr);
        update.Replace(file.Root()->Number(), withoutForm);
    } else if (const std::shared_ptr<PdfDictionary> &changed = pruner.ChangedForm()) {
        update.ReplaceForm(changed);
    }
    return update.Write();
}

} // namespace quorin::pdfengine::writing::PdfOrphanFields
