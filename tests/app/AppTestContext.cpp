#include "tests/app/AppTestContext.h"

#include "tests/engine/EngineTestFiles.h"

namespace vellix::testing {

QString AppTestContext::Pdf(const QString &name) const
{
    return WriteTestFile(Root, name, TextPdf({TextPage({name})}));
}

} // namespace vellix::testing
