/*
 * Clears the XFA entry in a copy of the PDF's form dictionary and has a PdfUpdate store that copy,
 * leaving the fields as they are.
 */
#include "engine/writing/PdfXfa.h"

#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfUpdate.h"

namespace quorin::pdfengine::writing::PdfXfa {

QByteArray Remove(const QByteArray &pdf, const std::optional<QString> &password)
{
    const PdfFile file(pdf, password);
    const auto catalog = file.Dict(file.Root());
    const auto form = catalog ? file.Dict(catalog->Get(u"AcroForm")) : nullptr;
    // A file without a catalog or form also comes back as given.
    if (!form || !form->Has(u"XFA")) {
        return pdf;
    }
    auto changed = form->Copy();
    changed->Set(QStringLiteral("XFA"), nullptr);
    PdfUpdate update(file);
    update.ReplaceForm(changed);
    return update.Write();
}

} // namespace quorin::pdfengine::writing::PdfXfa
