// Opens arbitrary bytes as a PDF file with the empty password (so encrypted inputs reach the security
// handler), reads the page list and every listed object, decodes streams, writes an update over it and
// runs the sanitiser.
#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfSanitizer.h"
#include "engine/writing/PdfUpdate.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace quorin::pdfengine::writing;

constexpr qint32 maxObjects = 2000;

void ReadObjects(const PdfFile &file)
{
    for (qint32 number = 0; number < std::min(file.Size(), maxObjects); ++number) {
        vellix::fuzz::OnlyDocumentedFailures([&] {
            if (const auto stream = As<PdfStream>(file.Resolve(file.Get(number)))) {
                (void)file.Decode(*stream);
            }
        });
    }
    (void)file.ObjectsWrittenAfter(0);
}

void Update(const PdfFile &file)
{
    PdfUpdate update(file);
    auto note = std::make_shared<PdfDictionary>();
    note->Set(QStringLiteral("Contents"), PdfString::Text(QStringLiteral("fuzz \u00E9")));
    const auto reference = update.Add(note);
    const auto pages = file.PageReferences();
    if (!pages.empty()) {
        update.AddAnnotation(*pages.front(), reference);
    }
    update.AddFields({reference});
    (void)update.FieldNames();
    (void)update.Write();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = vellix::fuzz::Bytes(data, size);
    vellix::fuzz::OnlyDocumentedFailures([&bytes] {
        const PdfFile file(bytes, QString());
        vellix::fuzz::OnlyDocumentedFailures([&file] { (void)file.PageReferences(); });
        ReadObjects(file);
        Update(file);
    });
    vellix::fuzz::OnlyDocumentedFailures([&bytes] { (void)PdfSanitizer::RemoveHidden(bytes); });
    return 0;
}
