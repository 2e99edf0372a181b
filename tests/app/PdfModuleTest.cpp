#include "app/PdfModule.h"

#include "platform/localization/Localizer.h"
#include "ui/hosting/QuorinContext.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using lumivelle::PdfModule;

namespace {

TEST(PdfModuleTest, DeclaresTheProduct)
{
    const quorin::core::ProductInfo product = PdfModule().Product();
    EXPECT_EQ(product.Id, QStringLiteral("lumi-velle"));
    EXPECT_EQ(product.DisplayName, QStringLiteral("Vellix"));
    EXPECT_EQ(product.AccentColor, QStringLiteral("#D63B3B"));
    EXPECT_EQ(product.IconResourceKey, QStringLiteral("Icon.FileDocument"));
    EXPECT_EQ(product.TaglineKey, QStringLiteral("pdf.windowTagline"));
    EXPECT_EQ(product.DefaultFileType, QStringLiteral(".pdf"));
    EXPECT_EQ(product.AppName, QStringLiteral("vellix"));
    EXPECT_FALSE(product.VersionText().isEmpty());
}

TEST(PdfModuleTest, ItsTextsAreLoadedAfterTheShells)
{
    QTemporaryDir root;
    auto context = quorin::ui::hosting::QuorinContext::Create(
        std::make_shared<PdfModule>(), root.path(), quorin::ui::hosting::InstanceRole::Secondary);
    EXPECT_EQ(context->Localizer().Get(QStringLiteral("pdf.windowTagline")), QStringLiteral("PDF Workspace"));
    EXPECT_EQ(context->Localizer().Get(QStringLiteral("status.ready")), QStringLiteral("Ready"));
    context->Dispose();
}

} // namespace
