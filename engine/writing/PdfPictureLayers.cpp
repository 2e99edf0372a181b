/*
 * Carries the layer (the "OC" entry) of pictures over a save that stores them again as new
 * objects. Collect runs on the file before the save and notes, page by page, which pictures are
 * painted and which have a layer. Restore runs on the saved bytes, lists the pictures again and
 * pairs those that are gone with those that are new by their place in the painting order. Both
 * find pages by object number, so the save must leave these numbers as they were.
 */
#include "engine/writing/PdfPictureLayers.h"

#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfPageResources.h"
#include "engine/writing/PdfUpdate.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace quorin::pdfengine::writing::PdfPictureLayers {

namespace {

bool IsPicture(const PdfDictionary &dictionary)
{
    return dictionary.NameOf(u"Subtype") == QStringLiteral("Image");
}

// The names the page's content paints with "Do", in order; nothing when the content cannot be read.
std::optional<QStringList> PaintedNames(const PdfFile &file, const PdfDictionary &page)
{
    const std::optional<QByteArray> content = file.PageContent(page);
    if (!content) {
        return std::nullopt;
    }
    // The look-ahead wants white space, a delimiter or the end behind Do, so that a longer word
    // starting with Do is no match; "/Im1 Do" gives Im1.
    static const QRegularExpression paint(QStringLiteral("/([^\\s/\\[\\]<>(){}%]+)\\s+Do(?![^\\s/\\[\\]<>(){}%])"));
    QStringList names;
    for (auto it = paint.globalMatch(QString::fromLatin1(*content)); it.hasNext();) {
        names.append(it.next().captured(1));
    }
    return names;
}

// The pictures the page paints directly, in order, each once; nothing when its content cannot be read.
std::optional<PagePictures> PicturesOf(const PdfFile &file, const PdfObjectPtr &page)
{
    const auto dictionary = file.Dict(page);
    const auto resources = PageResources(file, page);
    const auto objects = resources ? file.Dict(resources->Get(u"XObject")) : nullptr;
    const std::optional<QStringList> names = dictionary ? PaintedNames(file, *dictionary) : std::nullopt;
    if (!names) {
        return std::nullopt;
    }
    PagePictures pictures;
    for (const QString &name : *names) {
        const auto reference = objects ? As<PdfReference>(objects->Get(name)) : nullptr;
        const auto picture = reference ? file.Dict(reference) : nullptr;
        // A picture painted twice is listed once, at its first place; a second entry would shift
        // the pairing in Restore. Forms are passed over, and so are the pictures inside them.
        if (!picture || !IsPicture(*picture)
            || std::find(pictures.Order.begin(), pictures.Order.end(), reference->Number()) != pictures.Order.end()) {
            continue;
        }
        pictures.Order.push_back(reference->Number());
        if (const PdfObjectPtr layer = picture->Get(u"OC")) {
            pictures.Layers.insert(reference->Number(), layer);
        }
    }
    return pictures;
}

// The entries of from that are not in other, in from's order.
std::vector<qint32> Without(const std::vector<qint32> &from, const std::vector<qint32> &other)
{
    std::vector<qint32> left;
    std::copy_if(from.begin(), from.end(), std::back_inserter(left),
        [&other](qint32 number) { return std::find(other.begin(), other.end(), number) == other.end(); });
    return left;
}

} // namespace

QHash<qint32, PagePictures> Collect(const PdfFile &source)
{
    const auto catalog = source.Dict(source.Root());
    if (!catalog || !catalog->Has(u"OCProperties")) {
        return {}; // without optional content every picture shows anyway
    }
    QHash<qint32, PagePictures> pages;
    for (const std::shared_ptr<PdfReference> &page : source.PageReferences()) {
        std::optional<PagePictures> pictures = PicturesOf(source, page);
        // Pages without a layered picture are left out, so an empty result tells Restore that
        // there is nothing to do.
        if (pictures && !pictures->Layers.isEmpty()) {
            pages.insert(page->Number(), std::move(*pictures));
        }
    }
    return pages;
}

QByteArray Restore(
    const QByteArray &saved, const QHash<qint32, PagePictures> &before, const std::optional<QString> &password)
{
    if (before.isEmpty()) {
        return saved;
    }
    const PdfFile file(saved, password);
    PdfUpdate update(file);
    bool changed = false;
    for (const std::shared_ptr<PdfReference> &page : file.PageReferences()) {
        const auto original = before.constFind(page->Number());
        const std::optional<PagePictures> now = original == before.cend() ? std::nullopt : PicturesOf(file, page);
        if (!now) {
            continue;
        }
        // Pairing is by place: with 5, 8, 9 before and 5, 21, 22 now, 8 and 9 are replaced, 21 and
        // 22 added, and 21 gets the layer of 8.
        const std::vector<qint32> replaced = Without(original->Order, now->Order);
        const std::vector<qint32> added = Without(now->Order, original->Order);
        if (replaced.size() != added.size()) {
            continue; // a picture left the page: which new one stands for which old one is not known
        }
        for (std::size_t i = 0; i < added.size(); ++i) {
            const PdfObjectPtr layer = original->Layers.value(replaced[i]);
            const auto stream = As<PdfStream>(file.Get(added[i]));
            // The layer is null when the old picture had none; a new picture with its own layer
            // keeps it.
            if (!layer || !stream || stream->Dictionary()->Has(u"OC")) {
                continue;
            }
            auto dictionary = stream->Dictionary()->Copy();
            // The layer is set as Collect found it; where it is a reference, its number must still
            // mean the same object in the saved file.
            dictionary->Set(QStringLiteral("OC"), layer);
            update.Replace(added[i], std::make_shared<PdfStream>(dictionary, stream->Data()));
            changed = true;
        }
    }
    return changed ? update.Write() : saved;
}

} // namespace quorin::pdfengine::writing::PdfPictureLayers
