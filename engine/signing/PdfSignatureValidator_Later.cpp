/*
 * Decides whether what was appended to a PDF after a signature's signed range is only validation
 * data hanging off the catalog's DSS entry. The signed bytes are parsed as a file of their own,
 * and the objects written later are judged against that earlier revision. Reach supplies the
 * object numbers the DSS entry leads to, and SameExcept compares the old and new catalogs. An
 * object that is neither file structure, an acceptable catalog nor new DSS data makes the answer
 * false.
 */
#include "engine/signing/PdfSignatureValidator.h"

#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfObject.h"
#include "platform/core/Errors.h"

#include <QStringList>

#include <set>

namespace quorin::pdfengine::signing {
namespace {

using namespace writing;

// Depth counts nesting steps, not just references: a DSS reference at 0, its dictionary at 1, an
// array reference at 2, the array at 3, an item's reference at 4 and its stream at 5. What lies
// deeper than 8 is not collected.
constexpr int maxReachDepth = 8;

// Object numbers reachable from value through references, array items, dictionary values and
// stream dictionaries.
void Reach(const PdfFile &file, const PdfObjectPtr &value, int depth, std::set<qint32> &seen)
{
    if (!value || depth > maxReachDepth) {
        return;
    }
    if (const auto reference = As<PdfReference>(value)) {
        // A number is followed on its first insertion only, so objects that refer to each other in
        // a circle end the recursion.
        if (seen.insert(reference->Number()).second) {
            Reach(file, file.Get(*reference), depth + 1, seen);
        }
    } else if (const auto array = As<PdfArray>(value)) {
        for (const PdfObjectPtr &item : array->Items()) {
            Reach(file, item, depth + 1, seen);
        }
    } else if (const auto stream = As<PdfStream>(value)) {
        Reach(file, stream->Dictionary(), depth + 1, seen);
    } else if (const auto dictionary = As<PdfDictionary>(value)) {
        for (const auto &entry : dictionary->Entries()) {
            Reach(file, entry.second, depth + 1, seen);
        }
    }
}

// Whether two dictionaries have the same entries apart from the ignored keys, in any top-level order.
bool SameExcept(
    const std::shared_ptr<PdfDictionary> &a, const std::shared_ptr<PdfDictionary> &b, const QStringList &ignored)
{
    if (!a || !b) {
        return false;
    }
    const auto entries = [&ignored](const PdfDictionary &dictionary) {
        QStringList out;
        for (const auto &entry : dictionary.Entries()) {
            if (!ignored.contains(entry.first)) {
                out.append(entry.first + QLatin1Char('=') + (entry.second ? entry.second->ToString() : QString()));
            }
        }
        // Sorting the "key=value" texts removes the top-level order; nested values still have to
        // match as text.
        out.sort();
        return out;
    };
    return entries(*a) == entries(*b);
}

// These streams carry the file's own structure, so an update may write them although nothing under
// DSS refers to them. For a non-stream the type is empty and matches neither name.
bool IsCrossReferenceOrObjectStream(const PdfObjectPtr &object)
{
    const auto stream = As<PdfStream>(object);
    const std::optional<QString> type = stream ? stream->Dictionary()->NameOf(u"Type") : std::nullopt;
    return type == QStringLiteral("XRef") || type == QStringLiteral("ObjStm");
}

} // namespace

bool PdfSignatureValidator::OnlyValidationDataAfter(
    const PdfFile &file, const QByteArray &pdf, qint64 signedEnd, const std::optional<QString> &password)
{
    if (signedEnd < 0 || signedEnd > pdf.size()) {
        return false;
    }
    try {
        const PdfFile earlier(pdf.left(signedEnd), password);
        const auto catalogReference = file.Root();
        const auto catalog = file.Dict(catalogReference);
        std::set<qint32> allowed;
        if (catalog) {
            Reach(file, catalog->Get(u"DSS"), 0, allowed);
        }
        for (const qint32 number : file.ObjectsWrittenAfter(signedEnd)) {
            const PdfObjectPtr object = file.Get(number);
            if (IsCrossReferenceOrObjectStream(object)) {
                continue;
            }
            // Adding DSS means rewriting the catalog, so its number may recur, provided the
            // entries other than DSS and Extensions are unchanged.
            if (number == catalogReference->Number()) {
                if (!SameExcept(
                        earlier.Dict(earlier.Root()), catalog, {QStringLiteral("DSS"), QStringLiteral("Extensions")})) {
                    return false;
                }
                continue;
            }
            // Both conditions are needed: the number must read as null in the earlier revision,
            // and DSS must lead to it. Replacing an existing object therefore fails even when DSS
            // refers to it.
            if (!As<PdfNull>(earlier.Get(number)) || !allowed.contains(number)) {
                return false;
            }
        }
        return true;
    } catch (const core::Exception &) {
        return false; // the earlier revision does not read
    }
}

} // namespace quorin::pdfengine::signing
