#include "engine/writing/PdfRedactionTraces.h"

#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfUpdate.h"
#include "platform/core/Errors.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace quorin::pdfengine::writing::PdfRedactionTraces {

namespace {

using Items = std::vector<PdfObjectPtr>;

// Structure trees nest a few levels in real files; a hostile one cannot make the walk run away.
constexpr int maxStructureDepth = 64;

// The marked-content ids a page's content still shows; nothing when the content cannot be read.
std::optional<QSet<qint64>> MarkedContentIds(const PdfFile &file, const PdfDictionary &page)
{
    const std::optional<QByteArray> content = file.PageContent(page);
    if (!content) {
        return std::nullopt;
    }
    static const QRegularExpression id(QStringLiteral("/MCID\\s+(\\d+)"));
    QSet<qint64> ids;
    for (auto it = id.globalMatch(QString::fromLatin1(*content)); it.hasNext();) {
        ids.insert(it.next().captured(1).toLongLong());
    }
    return ids;
}

// What a walk found below one node: whether marked content of it left a redacted page, and the node's
// changed copy when the node is direct and something inside it changed (the caller stores the copy).
struct Walked {
    bool Redacted = false;
    PdfObjectPtr Changed;
};

class StructureCleaner
{
public:
    StructureCleaner(const PdfFile &file, PdfUpdate &update, QHash<qint32, std::optional<QSet<qint64>>> pages)
        : m_file(file)
        , m_update(update)
        , m_pages(std::move(pages))
    { }

    // True when the update holds a changed node.
    [[nodiscard]] bool Changed() const { return m_changed; }

    void Clean(const PdfObjectPtr &root)
    {
        const auto dictionary = m_file.Dict(root);
        if (dictionary) {
            (void)Store(root, WalkDictionary(*dictionary, std::nullopt, 0));
        }
    }

private:
    // Stores a changed indirect node in the update, or hands a changed direct one to the caller.
    Walked Store(const PdfObjectPtr &node, Walked walked)
    {
        if (const auto reference = As<PdfReference>(node); reference && walked.Changed) {
            m_update.Replace(reference->Number(), walked.Changed);
            walked.Changed = nullptr;
            m_changed = true;
        }
        return walked;
    }

    Walked Walk(const PdfObjectPtr &node, std::optional<qint32> page, int depth)
    {
        if (depth > maxStructureDepth) {
            return {};
        }
        if (const auto reference = As<PdfReference>(node)) {
            if (m_visited.contains(reference->Number())) {
                return {};
            }
            m_visited.insert(reference->Number());
        }
        const PdfObjectPtr resolved = m_file.Resolve(node);
        if (const auto number = As<PdfNumber>(resolved)) {
            return Walked {.Redacted = IsGone(page, number->Integer())};
        }
        if (const auto array = As<PdfArray>(resolved)) {
            return Store(node, WalkArray(*array, page, depth));
        }
        if (const auto dictionary = As<PdfDictionary>(resolved)) {
            return Store(node, WalkDictionary(*dictionary, page, depth));
        }
        return {};
    }

    Walked WalkArray(const PdfArray &array, std::optional<qint32> page, int depth)
    {
        Walked result;
        Items items = array.Items();
        bool changed = false;
        for (PdfObjectPtr &item : items) {
            Walked walked = Walk(item, page, depth + 1);
            result.Redacted = result.Redacted || walked.Redacted;
            if (walked.Changed) {
                item = std::move(walked.Changed);
                changed = true;
            }
        }
        if (changed) {
            result.Changed = std::make_shared<PdfArray>(std::move(items));
        }
        return result;
    }

    Walked WalkDictionary(const PdfDictionary &dictionary, std::optional<qint32> page, int depth)
    {
        if (const auto own = As<PdfReference>(dictionary.Get(u"Pg"))) {
            page = own->Number();
        }
        const std::optional<QString> type = dictionary.NameOf(u"Type");
        if (type == QLatin1String("MCR")) {
            // Marked content inside a form XObject ("Stm") is out of this walk's sight and counts as kept.
            const auto id = As<PdfNumber>(m_file.Resolve(dictionary.Get(u"MCID")));
            return Walked {.Redacted = id && !dictionary.Has(u"Stm") && IsGone(page, id->Integer())};
        }
        if (type == QLatin1String("OBJR")) {
            return {};
        }
        Walked kids = Walk(dictionary.Get(u"K"), page, depth + 1);
        const bool speaks = dictionary.Has(u"Alt") || dictionary.Has(u"ActualText") || dictionary.Has(u"E");
        if (!kids.Changed && !(kids.Redacted && speaks)) {
            return Walked {.Redacted = kids.Redacted};
        }
        auto changed = dictionary.Copy();
        if (kids.Changed) {
            changed->Set(QStringLiteral("K"), kids.Changed);
        }
        if (kids.Redacted) {
            changed->Set(QStringLiteral("Alt"), nullptr)
                .Set(QStringLiteral("ActualText"), nullptr)
                .Set(QStringLiteral("E"), nullptr);
        }
        return Walked {.Redacted = kids.Redacted, .Changed = changed};
    }

    // Whether marked content id of page is no longer shown by a redacted page.
    [[nodiscard]] bool IsGone(std::optional<qint32> page, qint64 id) const
    {
        if (!page) {
            return false;
        }
        const auto found = m_pages.constFind(*page);
        return found != m_pages.constEnd() && (!found->has_value() || !(*found)->contains(id));
    }

    const PdfFile &m_file;
    PdfUpdate &m_update;
    // The redacted pages by object number, with the marked content each still shows.
    const QHash<qint32, std::optional<QSet<qint64>>> m_pages;
    QSet<qint32> m_visited;
    bool m_changed = false;
};

} // namespace

QByteArray Remove(const QByteArray &pdf, const std::vector<int> &pages, const std::optional<QString> &password)
{
    const PdfFile file(pdf, password.value_or(QString()));
    PdfUpdate update(file);
    bool changed = false;
    const std::vector<std::shared_ptr<PdfReference>> references = file.PageReferences();
    QHash<qint32, std::optional<QSet<qint64>>> redacted;
    for (const int index : pages) {
        if (index < 0 || std::size_t(index) >= references.size()) {
            continue;
        }
        const std::shared_ptr<PdfReference> &reference = references[std::size_t(index)];
        const auto page = file.Dict(reference);
        if (!page || redacted.contains(reference->Number())) {
            continue;
        }
        redacted.insert(reference->Number(), MarkedContentIds(file, *page));
        // A thumbnail is a small picture of the page as it was.
        if (page->Has(u"Thumb")) {
            auto withoutThumbnail = page->Copy();
            withoutThumbnail->Set(QStringLiteral("Thumb"), nullptr);
            update.Replace(reference->Number(), withoutThumbnail);
            changed = true;
        }
    }
    const auto catalog = file.Dict(file.Root());
    if (catalog && !redacted.isEmpty()) {
        StructureCleaner cleaner(file, update, std::move(redacted));
        cleaner.Clean(catalog->Get(u"StructTreeRoot"));
        changed = cleaner.Changed() || changed;
    }
    return changed ? update.Write() : pdf;
}

} // namespace quorin::pdfengine::writing::PdfRedactionTraces
