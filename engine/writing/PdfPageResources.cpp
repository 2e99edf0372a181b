/*
 * Finds a page's resources by climbing from the page through its "Parent" links until a node holds
 * a "Resources" dictionary.
 */
#include "engine/writing/PdfPageResources.h"

#include "engine/writing/PdfFile.h"

namespace quorin::pdfengine::writing {

namespace {

// A "Parent" chain that loops ends after 64 nodes, with no resources.
constexpr int maxTreeDepth = 64;

} // namespace

std::shared_ptr<PdfDictionary> PageResources(const PdfFile &file, const PdfObjectPtr &page)
{
    PdfObjectPtr node = page;
    for (int depth = 0; depth < maxTreeDepth; ++depth) {
        const auto dictionary = file.Dict(node);
        if (!dictionary) {
            return nullptr;
        }
        if (const auto resources = file.Dict(dictionary->Get(u"Resources"))) {
            return resources;
        }
        node = dictionary->Get(u"Parent");
    }
    return nullptr;
}

} // namespace quorin::pdfengine::writing
