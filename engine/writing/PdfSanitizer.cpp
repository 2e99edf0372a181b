#include "engine/writing/PdfSanitizer.h"

#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfUpdate.h"
#include "platform/core/Errors.h"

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

// One update without the document information entry, with the catalog as sanitise makes it and the
// pages without the keys given.
template<std::size_t N>
QByteArray Sanitized(const QByteArray &pdf, const std::optional<QString> &password,
    const std::function<std::shared_ptr<PdfDictionary>(const PdfFile &, const PdfDictionary &)> &sanitise,
    const std::array<QString, N> &pageKeys)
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
        if (RemoveKeys(*changed, pageKeys)) {
            update.Replace(page->Number(), changed);
        }
    }
    return update.Write();
}

} // namespace

QByteArray RemoveHidden(const QByteArray &pdf, const std::optional<QString> &password)
{
    return Sanitized(pdf, password, SanitizedCatalog, PageKeys());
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
        metadata);
}

} // namespace quorin::pdfengine::writing::PdfSanitizer
