/*
 * Builds test PDFs from text pages and writes them into the context's temporary folder; a
 * pageCount of 0 hands TextPdf an empty list of pages.
 */
#include "tests/app/AppTestContext.h"

#include "tests/engine/EngineTestFiles.h"

namespace vellix::testing {

QString AppTestContext::Pdf(const QString &name) const
{
    return WriteTestFile(Root, name, TextPdf({TextPage({name})}));
}

QString AppTestContext::PagesPdf(const QString &name, int pageCount) const
{
    std::vector<TextPage> pages;
    for (int number = 1; number <= pageCount; ++number) {
        pages.push_back(TextPage({QStringLiteral("Page %1").arg(number)}));
    }
    return WriteTestFile(Root, name, TextPdf(pages));
}

} // namespace vellix::testing
