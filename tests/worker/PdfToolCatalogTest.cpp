#include "engine/worker/PdfToolCatalog.h"

#include "engine/worker/PdfTools.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

using namespace quorin::pdfengine::worker;

namespace {

using Catalog = std::tuple<PdfToolCatalog::Check, PdfToolCatalog::Repair, PdfToolCatalog::Links, PdfToolCatalog::Layout,
    PdfToolCatalog::TextEditMode, PdfToolCatalog::ContentObjects, PdfToolCatalog::Export, PdfToolCatalog::Compare,
    PdfToolCatalog::Inspect, PdfToolCatalog::ExtractImages, PdfToolCatalog::ExtractAttachments,
    PdfToolCatalog::QualityPreview>;

// The refusal of a tool run without a document and with the arguments null.
QString Refusal(const char *name)
{
    try {
        (void)PdfTools::Run(nullptr, QString::fromLatin1(name), QStringLiteral("null"));
    } catch (const quorin::core::InvalidDataException &error) {
        return error.Message();
    }
    return QStringLiteral("accepted");
}

} // namespace

// Each declared tool is served under its name, and asks for a document exactly when its declaration
// says so: without one it is refused for that, else for its arguments, never as unknown.
TEST(PdfToolCatalogTest, TheWorkerServesEveryDeclaredToolUnderItsName)
{
    std::set<QString> names;
    std::apply(
        [&names](auto... tools) {
            (
                [&names]<typename T>(T) {
                    const QString name = QString::fromLatin1(T::Name);
                    SCOPED_TRACE(name.toStdString());
                    EXPECT_TRUE(names.insert(name).second) << "two tools share a name";
                    EXPECT_EQ(Refusal(T::Name),
                        T::NeedsDocument ? QStringLiteral("The tool %1 needs a document.").arg(name)
                                         : QStringLiteral("Invalid tool arguments."));
                }(tools),
                ...);
        },
        Catalog {});
    EXPECT_EQ(Refusal("no-such-tool"), QStringLiteral("Unknown tool no-such-tool."));
}
