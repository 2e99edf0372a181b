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

// One walk over a tree of dictionaries linked by "Kids". A node reached a second time, too deep or
// beyond the node count puts the tree out of bounds; a node that is not an indirect dictionary our
// reader can read is unreadable. A strict walk fails at either, a lenient one only at the first.
class TreeWalk
{
public:
    TreeWalk(const PdfFile &file, int maxDepth, int maxNodes, bool strict)
        : m_file(file)
        , m_maxDepth(maxDepth)
        , m_maxNodes(maxNodes)
        , m_strict(strict)
    { }

    // The node's dictionary, or null when the walk must not go below it. A direct dictionary cannot be
    // reached twice, but its kids can, so a lenient walk goes through it.
    std::shared_ptr<PdfDictionary> Enter(const PdfObjectPtr &node, int depth)
    {
        const auto reference = As<PdfReference>(node);
        if (depth > m_maxDepth || m_nodes >= m_maxNodes || (reference && m_visited.contains(reference->Number()))) {
            m_outOfBounds = true;
            return nullptr;
        }
        ++m_nodes;
        std::shared_ptr<PdfDictionary> dictionary;
        if (reference) {
            m_visited.insert(reference->Number());
            try {
                dictionary = m_file.Dict(reference);
            } catch (const core::Exception &) {
                dictionary = nullptr; // a damaged object
            }
        } else if (!m_strict) {
            dictionary = As<PdfDictionary>(node);
        }
        m_unreadable = m_unreadable || !dictionary;
        return dictionary;
    }

    // The node's kids, or null when it has none or they cannot be read.
    std::shared_ptr<PdfArray> Kids(const PdfDictionary &node)
    {
        try {
            return As<PdfArray>(m_file.Resolve(node.Get(u"Kids")));
        } catch (const core::Exception &) {
            m_unreadable = true;
            return nullptr;
        }
    }

    [[nodiscard]] bool Failed() const { return m_outOfBounds || (m_strict && m_unreadable); }
    [[nodiscard]] bool OutOfBounds() const { return m_outOfBounds; }

private:
    const PdfFile &m_file;
    const int m_maxDepth;
    const int m_maxNodes;
    const bool m_strict;
    QSet<qint32> m_visited;
    int m_nodes = 0;
    bool m_outOfBounds = false;
    bool m_unreadable = false;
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
    for (std::size_t i = 0; kids && !walk.Failed() && i < kids->Items().size(); ++i) {
        pages += CountPages(walk, kids->Items()[i], depth + 1);
    }
    return pages;
}

void WalkFields(TreeWalk &walk, const PdfObjectPtr &node, int depth)
{
    const auto dictionary = walk.Enter(node, depth);
    const auto kids = dictionary ? walk.Kids(*dictionary) : nullptr;
    for (std::size_t i = 0; kids && !walk.Failed() && i < kids->Items().size(); ++i) {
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
        TreeWalk walk(file, MaxPageTreeDepth, PdfDocument::MaxComposedPages * 2, true);
        const int pages = CountPages(walk, catalog->Get(u"Pages"), 0);
        return !walk.Failed() && pages == pageCount;
    } catch (const core::Exception &) {
        return false; // a node that cannot be read
    }
}

bool IsFieldTreeOutOfBounds(const PdfFile &file)
{
    try {
        const auto catalog = Catalog(file);
        const auto form = catalog ? file.Dict(catalog->Get(u"AcroForm")) : nullptr;
        const auto fields = form ? As<PdfArray>(file.Resolve(form->Get(u"Fields"))) : nullptr;
        if (!fields) {
            return false;
        }
        TreeWalk walk(file, MaxFieldTreeDepth, MaxFieldNodes, false);
        for (std::size_t i = 0; !walk.Failed() && i < fields->Items().size(); ++i) {
            WalkFields(walk, fields->Items()[i], 0);
        }
        return walk.OutOfBounds();
    } catch (const core::Exception &) {
        return false; // the catalog or the form cannot be read: PDFium finds no fields there either
    }
}

} // namespace quorin::pdfengine::PdfDocumentTrees
