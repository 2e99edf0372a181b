#include "engine/imaging/DeclaredOpacity.h"

#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfPageResources.h"
#include "platform/core/Errors.h"

#include <optional>

namespace quorin::pdfengine::imaging {

using namespace writing;

namespace {

bool IsTrue(const PdfObjectPtr &value)
{
    const auto flag = As<PdfBool>(value);
    return flag && flag->Value();
}

bool IsZero(const PdfObjectPtr &value)
{
    const auto number = As<PdfNumber>(value);
    return number && number->Integer() == 0;
}

// Whether one resource, when it is a picture, draws without anything see-through.
bool OpaqueIfPicture(const PdfDictionary &resource)
{
    if (resource.NameOf(u"Subtype") != QStringLiteral("Image")) {
        return true; // a form is a page object of its own, whose pictures are not the page's
    }
    const PdfObjectPtr smaskInData = resource.Get(u"SMaskInData");
    return !resource.Has(u"SMask") && !resource.Has(u"Mask") && !IsTrue(resource.Get(u"ImageMask"))
        && (!smaskInData || IsZero(smaskInData));
}

// Inline pictures are not among the resources; any "BI" at all, even inside a string, counts as one.
bool PaintsNoInlinePicture(const PdfFile &file, const PdfDictionary &page)
{
    const std::optional<QByteArray> content = file.PageContent(page);
    return content && !content->contains("BI");
}

bool ResourcesOpaque(const PdfFile &file, const PdfObjectPtr &page)
{
    const auto resources = PageResources(file, page);
    const auto objects = resources ? file.Dict(resources->Get(u"XObject")) : nullptr;
    if (!objects) {
        return true;
    }
    for (const auto &[name, value] : objects->Entries()) {
        const auto resource = file.Dict(value);
        if (resource && !OpaqueIfPicture(*resource)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool DeclaredOpacity::PagePicturesOpaque(const PdfFile &file, const PdfObjectPtr &page)
{
    try {
        const auto dictionary = file.Dict(page);
        return dictionary && PaintsNoInlinePicture(file, *dictionary) && ResourcesOpaque(file, page);
    } catch (const core::Exception &) {
        return false; // our reader cannot follow the page: the pixels decide
    }
}

} // namespace quorin::pdfengine::imaging
