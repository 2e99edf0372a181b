/*
 * Reads the rectangle and colour of each annotation on a page straight from the objects of the PDF
 * file. StoredAnnotations finds the page and walks its "Annots" array, Numbers turns PDF arrays
 * into plain doubles, and Color combines the components in "C" with the opacity in "CA". Values
 * are passed through Resolve or Dict before use, since a PDF may store them as indirect
 * references. Unusable data leaves a field at its default and does not stop the walk.
 */
#include "engine/marks/StoredMarkColors.h"

#include "engine/writing/PdfFile.h"

#include <algorithm>
#include <cmath>

namespace quorin::pdfengine::marks {

namespace {

using writing::As;
using writing::PdfArray;
using writing::PdfNumber;
using writing::PdfObjectPtr;

// Clamping comes first, so a component outside 0 to 1 cannot spill into the neighbouring byte once
// shifted; 0.5 gives 127.5 and rounds to 128.
int Channel(double value)
{
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

// All or nothing: one item that is not a number voids the list, since dropping it would shift the
// others. An empty array gives an empty list, which Rgb then refuses.
std::optional<std::vector<double>> Numbers(const writing::PdfFile &file, const PdfObjectPtr &object)
{
    const auto array = As<PdfArray>(file.Resolve(object));
    if (!array) {
        return std::nullopt;
    }
    std::vector<double> numbers;
    for (const PdfObjectPtr &item : array->Items()) {
        const auto number = As<PdfNumber>(file.Resolve(item));
        if (!number) {
            return std::nullopt;
        }
        numbers.push_back(number->Value());
    }
    return numbers;
}

// Grey, RGB or CMYK components between 0 and 1 as RGB.
std::optional<quint32> Rgb(const std::vector<double> &c)
{
    switch (c.size()) {
    case 1:
        // The multiplication copies one byte into all three channels: 0x80 becomes 0x808080.
        return quint32(Channel(c[0])) * 0x010101u;
    case 3:
        return quint32(Channel(c[0]) << 16 | Channel(c[1]) << 8 | Channel(c[2]));
    case 4: {
        // Each ink and the black component darken in turn: ink 0.2 with black 0.5 leaves 0.8 * 0.5
        // = 0.4, which is 102.
        const auto mix = [&c](double ink) { return Channel((1 - ink) * (1 - c[3])); };
        return quint32(mix(c[0]) << 16 | mix(c[1]) << 8 | mix(c[2]));
    }
    default:
        return std::nullopt; // none (transparent) or malformed
    }
}

std::optional<quint32> Color(const writing::PdfFile &file, const writing::PdfDictionary &annotation)
{
    const std::optional<std::vector<double>> components = Numbers(file, annotation.Get(u"C"));
    const std::optional<quint32> rgb = components ? Rgb(*components) : std::nullopt;
    if (!rgb) {
        return std::nullopt;
    }
    const auto opacity = As<PdfNumber>(file.Resolve(annotation.Get(u"CA")));
    // A missing or non-numeric "CA" counts as fully opaque. The cast to unsigned comes before the
    // shift because 255 moved up by 24 bits does not fit a signed int. Black at opacity 0.5 gives
    // 0x80000000.
    return quint32(Channel(opacity ? opacity->Value() : 1.0)) << 24 | *rgb;
}

} // namespace

std::vector<StoredAnnotation> StoredAnnotations(const writing::PdfFile &file, int pageIndex)
{
    const auto pages = file.PageReferences();
    // The negative case is tested first, as the cast would turn it into a large unsigned number.
    if (pageIndex < 0 || std::size_t(pageIndex) >= pages.size()) {
        return {};
    }
    const auto page = file.Dict(pages[std::size_t(pageIndex)]);
    const auto annotations = page ? As<PdfArray>(file.Resolve(page->Get(u"Annots"))) : nullptr;
    std::vector<StoredAnnotation> stored;
    for (const PdfObjectPtr &item : annotations ? annotations->Items() : std::vector<PdfObjectPtr>()) {
        StoredAnnotation entry;
        if (const auto annotation = file.Dict(item)) {
            const std::optional<std::vector<double>> rect = Numbers(file, annotation->Get(u"Rect"));
            // Any other count leaves the default rectangle, while the colour is still read.
            if (rect && rect->size() == 4) {
                entry.Rect = PdfRect {(*rect)[0], (*rect)[1], (*rect)[2], (*rect)[3]}.Normalized();
            }
            entry.Color = Color(file, *annotation);
        }
        // Added even when the item is no dictionary, so that position n in the result stays
        // position n in "Annots".
        stored.push_back(entry);
    }
    return stored;
}

} // namespace quorin::pdfengine::marks
