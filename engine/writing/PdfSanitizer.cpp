#include "engine/writing/PdfSanitizer.h"

#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfUpdate.h"
#include "platform/core/Errors.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <functional>

namespace quorin::pdfengine::writing::PdfSanitizer {

namespace {

const std::array<QString, 3> &CatalogKeys()
{
    static const std::array<QString, 3> keys {QStringLiteral("Metadata"), QStringLiteral("AA"),
                                              QStringLiteral("PieceInfo")};
    return keys;
}

const std::array<QString, 3> &PageKeys()
{
    static const std::array<QString, 3> keys {QStringLiteral("AA"), QStringLiteral("Metadata"),
                                              QStringLiteral("PieceInfo")};
    return keys;
}

core::InvalidDataException NoCatalog()
{
    return core::InvalidDataException(QStringLiteral("The file has no document catalog."));
}

// Removes the keys that are present; false when there were none, so an untouched object is not rewritten.
template<std::size_t N>
bool RemoveKeys(PdfDictionary &dictionary, const std::array<QString, N> &keys)
{
    bool removed = false;
    for (const QString &key : keys) {
        if (dictionary.Has(key)) {
            dictionary.Set(key, nullptr);
            removed = true;
        }
    }
    return removed;
}

qint32 NumberOf(const PdfObjectPtr &object)
{
    const auto reference = As<PdfReference>(object);
    return reference ? reference->Number() : -1;
}

// Drops the file attachment annotations from the page's list, with the pop-ups that belong to them: each
// carries a whole embedded file, which the document's own attachment list does not name. False when the
// page has none. The annotations themselves become unreferenced and go when the file is rewritten.
bool RemoveAttachmentAnnotations(const PdfFile &file, PdfDictionary &page)
{
    const auto annotations = As<PdfArray>(file.Resolve(page.Get(u"Annots")));
    if (!annotations) {
        return false;
    }
    QSet<qint32> attachments;
    std::vector<PdfObjectPtr> kept;
    for (const PdfObjectPtr &item : annotations->Items()) {
        const auto annotation = file.Dict(item);
        if (annotation && annotation->NameOf(u"Subtype") == QLatin1String("FileAttachment")) {
            attachments.insert(NumberOf(item));
        } else {
            kept.push_back(item);
        }
    }
    if (attachments.isEmpty()) {
        return false;
    }
    std::erase_if(kept, [&](const PdfObjectPtr &item) {
        const auto annotation = file.Dict(item);
        return annotation && annotation->NameOf(u"Subtype") == QLatin1String("Popup")
            && attachments.contains(NumberOf(annotation->Get(u"Parent")));
    });
    page.Set(QStringLiteral("Annots"), std::make_shared<PdfArray>(std::move(kept)));
    return true;
}

std::shared_ptr<PdfDictionary> SanitizedCatalog(const PdfFile &file, const PdfDictionary &catalog)
{
    auto changed = catalog.Copy();
    RemoveKeys(*changed, CatalogKeys());
    // A destination array or a GoTo action only opens a page; any other action can run code or launch.
    if (const auto action = As<PdfDictionary>(file.Resolve(changed->Get(u"OpenAction")))) {
        if (action->NameOf(u"S") != QLatin1String("GoTo")) {
            changed->Set(QStringLiteral("OpenAction"), nullptr);
        }
    }
    if (const auto names = As<PdfDictionary>(file.Resolve(changed->Get(u"Names")))) {
        auto kept = names->Copy();
        kept->Set(QStringLiteral("JavaScript"), nullptr).Set(QStringLiteral("EmbeddedFiles"), nullptr);
        changed->Set(QStringLiteral("Names"), kept);
    }
    return changed;
}

// Changes a copy of a page dictionary; false when nothing changed.
using PageSanitiser = std::function<bool(const PdfFile &, PdfDictionary &)>;

// One update without the document information entry, with the catalog as sanitise makes it and the
// pages as sanitisePage makes them.
QByteArray Sanitized(const QByteArray &pdf, const std::optional<QString> &password,
    const std::function<std::shared_ptr<PdfDictionary>(const PdfFile &, const PdfDictionary &)> &sanitise,
    const PageSanitiser &sanitisePage)
{
    const PdfFile file(pdf, password);
    PdfUpdate update(file);
    update.SetDropInfo(true);
    const qint32 catalogNumber = file.Root()->Number(); // throws when the trailer names no catalog
    const auto catalog = As<PdfDictionary>(file.Get(catalogNumber));
    if (!catalog) {
        throw NoCatalog();
    }
    update.Replace(catalogNumber, sanitise(file, *catalog));
    for (const auto &page : file.PageReferences()) {
        const auto dictionary = As<PdfDictionary>(file.Get(*page));
        if (!dictionary) {
            continue;
        }
        auto changed = dictionary->Copy();
        if (sanitisePage(file, *changed)) {
            update.Replace(page->Number(), changed);
        }
    }
    return update.Write();
}

} // namespace

QByteArray RemoveHidden(const QByteArray &pdf, const std::optional<QString> &password)
{
    return Sanitized(pdf, password, SanitizedCatalog, [](const PdfFile &file, PdfDictionary &page) {
        const bool keys = RemoveKeys(page, PageKeys());
        return RemoveAttachmentAnnotations(file, page) || keys;
    });
}

QByteArray RemoveMetadata(const QByteArray &pdf, const std::optional<QString> &password)
{
    static const std::array<QString, 1> metadata {QStringLiteral("Metadata")};
    return Sanitized(
        pdf, password,
        [](const PdfFile &, const PdfDictionary &catalog) {
            auto changed = catalog.Copy();
            RemoveKeys(*changed, metadata);
            return changed;
        },
        [](const PdfFile &, PdfDictionary &page) { return RemoveKeys(page, metadata); });
}

} // namespace quorin::pdfengine::writing::PdfSanitizer
