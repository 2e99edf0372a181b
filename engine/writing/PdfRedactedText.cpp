/*
 * Searches the parts of a PDF outside the page content for a set of texts and blocks out what it
 * finds. Remove opens the file and hands it to a Remover, whose Run goes through the outline, the
 * document information, the XMP metadata, the page annotations and the form fields in turn.
 * Changed copies go into one shared PdfUpdate, so the opened file itself is not altered. The
 * update is written only when something was recorded; otherwise the caller gets its input back.
 */
#include "engine/writing/PdfRedactedText.h"

#include "engine/PdfTextSearch.h"
#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfUpdate.h"

#include <initializer_list>

namespace quorin::pdfengine::writing::PdfRedactedText {

namespace {

constexpr int maxDepth = 32;

// The text with every occurrence of the texts replaced, or nothing when none occurs.
std::optional<QString> Replaced(QString text, const QSet<QString> &texts)
{
    bool changed = false;
    for (const QString &redacted : texts) {
        const std::vector<PdfTextSearch::Span> spans = PdfTextSearch::FindAll(text, redacted, false);
        // Goes from the last span to the first, because Replacement has five characters and need
        // not have the length of the hit. With two-character hits at 0 and 10, replacing the one
        // at 10 first leaves 0 valid; the other way round the second hit would have moved to 13.
        for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
            text.replace(span->Start, span->Count, QString::fromUtf16(Replacement));
            changed = true;
        }
    }
    return changed ? std::optional(text) : std::nullopt;
}

// Finds the texts in one file's objects and records the changed objects in one update.
class Remover
{
public:
    Remover(const PdfFile &file, const QSet<QString> &texts)
        : m_file(file)
        , m_update(file)
        , m_texts(texts)
    { }

    [[nodiscard]] std::optional<QByteArray> Run()
    {
        const auto catalog = m_file.Dict(m_file.Root());
        if (catalog) {
            if (const auto outlines = m_file.Dict(catalog->Get(u"Outlines"))) {
                Outline(outlines->Get(u"First"), 0);
            }
            Info();
            Metadata(*catalog);
            for (const std::shared_ptr<PdfReference> &page : m_file.PageReferences()) {
                Annotations(page);
            }
            Fields(*catalog);
        }
        return m_changed ? std::optional(m_update.Write()) : std::nullopt;
    }

private:
    // The dictionary with its strings under keys replaced; null when none held a text.
    std::shared_ptr<PdfDictionary> Strings(
        const PdfDictionary &dictionary, std::initializer_list<QStringView> keys) const
    {
        std::shared_ptr<PdfDictionary> changed;
        for (const QStringView key : keys) {
            const auto string = As<PdfString>(m_file.Resolve(dictionary.Get(key)));
            const std::optional<QString> replaced = string ? Replaced(string->Decode(), m_texts) : std::nullopt;
            if (replaced) {
                // The copy is made at the first hit and reused for further keys, so a null result
                // tells callers that there is nothing to store.
                changed = changed ? changed : dictionary.Copy();
                changed->Set(key.toString(), PdfString::Text(*replaced));
            }
        }
        return changed;
    }

    void Store(const PdfObjectPtr &object, const std::shared_ptr<PdfDictionary> &changed)
    {
        if (const auto reference = As<PdfReference>(object); reference && changed) {
            m_update.Replace(reference->Number(), changed);
            m_changed = true;
        }
    }

    // Whether the object is an indirect one not looked at before: each is looked at once, so a cycle ends.
    bool FirstVisit(const PdfObjectPtr &object)
    {
        const auto reference = As<PdfReference>(object);
        if (!reference || m_seen.contains(reference->Number())) {
            return false;
        }
        m_seen.insert(reference->Number());
        return true;
    }

    // The items of one outline level from item on, and their children.
    void Outline(PdfObjectPtr item, int depth)
    {
        // Siblings are followed by the loop and only children recurse, so a long list of chapters
        // costs no stack. The depth is checked first, so an item that is too deep is not marked as
        // seen.
        while (depth <= maxDepth && FirstVisit(item)) {
            const auto dictionary = m_file.Dict(item);
            if (!dictionary) {
                return;
            }
            Store(item, Strings(*dictionary, {u"Title"}));
            Outline(dictionary->Get(u"First"), depth + 1);
            item = dictionary->Get(u"Next");
        }
    }

    void Info()
    {
        const PdfObjectPtr info = m_file.Trailer()->Get(u"Info");
        if (const auto dictionary = m_file.Dict(info)) {
            Store(info, Strings(*dictionary, {u"Title", u"Author", u"Subject", u"Keywords"}));
        }
    }

    void Metadata(const PdfDictionary &catalog)
    {
        const auto stream = As<PdfStream>(m_file.Resolve(catalog.Get(u"Metadata")));
        // Replaced is only a test here: its edited text is thrown away, and the entry is taken out
        // of the catalog instead of the stream being rewritten.
        if (!stream || !Replaced(QString::fromUtf8(m_file.Decode(*stream)), m_texts)) {
            return;
        }
        auto changed = catalog.Copy();
        changed->Set(QStringLiteral("Metadata"), nullptr);
        Store(m_file.Root(), changed);
    }

    void Annotations(const std::shared_ptr<PdfReference> &page)
    {
        const auto dictionary = m_file.Dict(page);
        const auto annotations = dictionary ? As<PdfArray>(m_file.Resolve(dictionary->Get(u"Annots"))) : nullptr;
        if (!annotations) {
            return;
        }
        for (const PdfObjectPtr &item : annotations->Items()) {
            const auto annotation = m_file.Dict(item);
            std::shared_ptr<PdfDictionary> changed = annotation ? Strings(*annotation, {u"Contents"}) : nullptr;
            if (changed) {
                changed->Set(QStringLiteral("RC"), nullptr); // the rich-text form of the same contents
                Store(item, changed);
            }
        }
    }

    void Fields(const PdfDictionary &catalog)
    {
        const auto form = m_file.Dict(catalog.Get(u"AcroForm"));
        const auto fields = form ? As<PdfArray>(m_file.Resolve(form->Get(u"Fields"))) : nullptr;
        if (!fields) {
            return;
        }
        bool valueChanged = false;
        for (const PdfObjectPtr &field : fields->Items()) {
            // Field stands on the left so that it runs for every entry; with valueChanged first,
            // the || would skip the remaining fields after the first change.
            valueChanged = Field(field, 0) || valueChanged;
        }
        // Field has dropped appearances by now, so readers must be told to draw new ones.
        // m_changed is already set: a true result means that a node was stored, and a node that
        // passed FirstVisit is a reference.
        if (valueChanged) {
            auto changed = form->Copy();
            changed->Set(QStringLiteral("NeedAppearances"), std::make_shared<PdfBool>(true));
            m_update.ReplaceForm(changed);
        }
    }

    // Replaces the texts in the field's values, and drops the appearances of the widgets that showed them.
    bool Field(const PdfObjectPtr &node, int depth)
    {
        const auto dictionary = depth <= maxDepth && FirstVisit(node) ? m_file.Dict(node) : nullptr;
        if (!dictionary) {
            return false;
        }
        bool changedBelow = false;
        if (const auto kids = As<PdfArray>(m_file.Resolve(dictionary->Get(u"Kids")))) {
            for (const PdfObjectPtr &kid : kids->Items()) {
                changedBelow = Field(kid, depth + 1) || changedBelow;
            }
        }
        std::shared_ptr<PdfDictionary> changed = Strings(*dictionary, {u"V", u"DV"});
        if (changed) {
            // A field merged with its only widget has the appearance in the same dictionary, and
            // it still shows the old value.
            changed->Set(QStringLiteral("AP"), nullptr);
            Store(node, changed);
            DropKidAppearances(*dictionary);
        }
        return changed != nullptr || changedBelow;
    }

    void DropKidAppearances(const PdfDictionary &field)
    {
        const auto kids = As<PdfArray>(m_file.Resolve(field.Get(u"Kids")));
        for (const PdfObjectPtr &kid : kids ? kids->Items() : std::vector<PdfObjectPtr>()) {
            const auto widget = m_file.Dict(kid);
            // A kid without T is a widget that merely shows this field's value; a kid with T is a
            // field of its own, which the walk in Field handles by its own V and DV.
            if (widget && widget->Has(u"AP") && !widget->Has(u"T")) {
                auto changed = widget->Copy();
                changed->Set(QStringLiteral("AP"), nullptr);
                Store(kid, changed);
            }
        }
    }

    const PdfFile &m_file;
    PdfUpdate m_update;
    const QSet<QString> &m_texts;
    // Shared by the outline and field walks. Annotations does not enter its items here, so a
    // widget met in a page's Annots can still be visited as a form field later.
    QSet<qint32> m_seen;
    bool m_changed = false;
};

} // namespace

QByteArray Remove(const QByteArray &pdf, const QSet<QString> &texts, const std::optional<QString> &password)
{
    // Returns before the file is opened, so with no texts neither a wrong password nor a damaged
    // file raises an error.
    if (texts.isEmpty()) {
        return pdf;
    }
    const PdfFile file(pdf, password);
    return Remover(file, texts).Run().value_or(pdf);
}

} // namespace quorin::pdfengine::writing::PdfRedactedText
