#include "engine/PdfDocumentTrees.h"

#include "engine/PdfDocument.h"
#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfObject.h"
#include "platform/core/Errors.h"

#include <QSet>

namespace quorin::pdfengine::PdfDocumentTrees {

namespace {

using writing::As;
using writing::PdfArray;
using writing::PdfDictionary;
using writing::PdfFile;
using writing::PdfObjectPtr;
using writing::PdfReference;

// One walk over a tree of dictionaries linked by "Kids". Every node must be an indirect object that no
// other path has reached; the walk stops at the first fault.
class TreeWalk
{
public:
    TreeWalk(const PdfFile &file, int maxDepth, int maxNodes)
        : m_file(file)
        , m_maxDepth(maxDepth)
        , m_maxNodes(maxNodes)
    { }

    // The node's dictionary, or null (with the walk failed) when it is not a new node within bounds.
    std::shared_ptr<PdfDictionary> Enter(const PdfObjectPtr &node, int depth)
    {
        const auto reference = As<PdfReference>(node);
        if (!reference || depth > m_maxDepth || m_visited.size() >= m_maxNodes
            || m_visited.contains(reference->Number())) {
            m_sound = false;
            return nullptr;
        }
        m_visited.insert(reference->Number());
        auto dictionary = m_file.Dict(reference);
        if (!dictionary) {
            m_sound = false;
        }
        return dictionary;
    }

    // The node's kids, or null when it has none.
    std::shared_ptr<PdfArray> Kids(const PdfDictionary &node) const
    {
        return As<PdfArray>(m_file.Resolve(node.Get(u"Kids")));
    }

    [[nodiscard]] bool Sound() const { return m_sound; }

private:
    const PdfFile &m_file;
    const int m_maxDepth;
    const int m_maxNodes;
    QSet<qint32> m_visited;
    bool m_sound = true;
};

int CountPages(TreeWalk &walk, const PdfObjectPtr &node, int depth)
{
    const auto dictionary = walk.Enter(node, depth);
    if (!dictionary) {
        return 0;
    }
    if (dictionary->NameOf(u"Type") == QLatin1String("Page")) {
        return 1;
    }
    const auto kids = walk.Kids(*dictionary);
    int pages = 0;
    for (std::size_t i = 0; kids && walk.Sound() && i < kids->Items().size(); ++i) {
        pages += CountPages(walk, kids->Items()[i], depth + 1);
    }
    return pages;
}

void WalkFields(TreeWalk &walk, const PdfObjectPtr &node, int depth)
{
    const auto dictionary = walk.Enter(node, depth);
    const auto kids = dictionary ? walk.Kids(*dictionary) : nullptr;
    for (std::size_t i = 0; kids && walk.Sound() && i < kids->Items().size(); ++i) {
        WalkFields(walk, kids->Items()[i], depth + 1);
    }
}

std::shared_ptr<PdfDictionary> Catalog(const PdfFile &file)
{
    return file.Dict(file.Root());
}

} // namespace

std::unique_ptr<PdfFile> ReadCleanly(QByteArray bytes, const std::optional<QString> &password)
{
    try {
        // PDFium opens a file without a password when its user password is empty; ours takes it as "".
        return std::make_unique<PdfFile>(std::move(bytes), password.value_or(QString()));
    } catch (const core::Exception &) {
        return nullptr;
    }
}

bool IsSoundPageTree(const PdfFile &file, int pageCount)
{
    try {
        const auto catalog = Catalog(file);
        if (!catalog) {
            return false;
        }
        TreeWalk walk(file, MaxPageTreeDepth, PdfDocument::MaxComposedPages * 2);
        const int pages = CountPages(walk, catalog->Get(u"Pages"), 0);
        return walk.Sound() && pages == pageCount;
    } catch (const core::Exception &) {
        return false; // a node that cannot be read
    }
}

bool IsSoundFieldTree(const PdfFile &file)
{
    try {
        const auto catalog = Catalog(file);
        const auto form = catalog ? file.Dict(catalog->Get(u"AcroForm")) : nullptr;
        const auto fields = form ? As<PdfArray>(file.Resolve(form->Get(u"Fields"))) : nullptr;
        if (!fields) {
            return catalog != nullptr;
        }
        TreeWalk walk(file, MaxFieldTreeDepth, MaxFieldNodes);
        for (std::size_t i = 0; walk.Sound() && i < fields->Items().size(); ++i) {
            WalkFields(walk, fields->Items()[i], 0);
        }
        return walk.Sound();
    } catch (const core::Exception &) {
        return false;
    }
}

} // namespace quorin::pdfengine::PdfDocumentTrees
