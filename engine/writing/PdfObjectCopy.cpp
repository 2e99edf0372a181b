#include "engine/writing/PdfObjectCopy.h"

#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfUpdate.h"
#include "platform/core/Errors.h"

namespace quorin::pdfengine::writing {

namespace {

// Objects nest this deep at most, references followed included; beyond, the source is taken as damaged.
constexpr int maxDepth = 64;

} // namespace

PdfObjectCopy::PdfObjectCopy(const PdfFile &source, PdfUpdate &target)
    : m_source(source)
    , m_target(target)
{ }

PdfObjectPtr PdfObjectCopy::Copy(const PdfObjectPtr &object, int depth)
{
    if (depth > maxDepth) {
        throw core::InvalidDataException(QStringLiteral("Objects nest too deeply."));
    }
    if (const auto reference = As<PdfReference>(object)) {
        if (const auto found = m_copied.find(reference->Number()); found != m_copied.end()) {
            return found->second;
        }
        // The number is taken before the object is copied, so that a cycle leads back to it.
        const std::shared_ptr<PdfReference> copy = m_target.Add(PdfNull::Instance());
        m_copied.emplace(reference->Number(), copy);
        m_target.Replace(copy->Number(), Copy(m_source.Get(*reference), depth + 1));
        return copy;
    }
    if (const auto dictionary = As<PdfDictionary>(object)) {
        auto copy = std::make_shared<PdfDictionary>();
        for (const auto &[key, value] : dictionary->Entries()) {
            copy->Set(key, Copy(value, depth + 1));
        }
        return copy;
    }
    if (const auto array = As<PdfArray>(object)) {
        auto copy = std::make_shared<PdfArray>();
        for (const PdfObjectPtr &item : array->Items()) {
            copy->Items().push_back(Copy(item, depth + 1));
        }
        return copy;
    }
    if (const auto stream = As<PdfStream>(object)) {
        return std::make_shared<PdfStream>(As<PdfDictionary>(Copy(stream->Dictionary(), depth + 1)), stream->Data());
    }
    return object; // numbers, names, strings and the rest are values, shared as they are
}

} // namespace quorin::pdfengine::writing
