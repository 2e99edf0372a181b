#include "app/PdfModule.h"

#include "platform/localization/StringTable.h"
#include "ui/shell/PageViewModel.h"
#include "ui/shell/ShellCommand.h"

namespace lumivelle {

PdfModule::PdfModule()
    : m_product(MakeProduct())
{ }

quorin::core::ProductInfo PdfModule::MakeProduct()
{
    quorin::core::ProductInfo product;
    product.Id = QString::fromLatin1(ProductId);
    product.DisplayName = QStringLiteral("Vellix");
    product.Version = quorin::core::Version {VELLIX_VERSION_MAJOR, VELLIX_VERSION_MINOR, VELLIX_VERSION_PATCH, 0};
    product.AccentColor = QStringLiteral("#D63B3B");
    product.IconResourceKey = QStringLiteral("Icon.FileDocument");
    product.TaglineKey = QStringLiteral("pdf.windowTagline");
    product.DefaultFileType = QStringLiteral(".pdf");
    product.AppName = QStringLiteral("vellix");
    return product;
}

QString PdfModule::StringsAssembly() const
{
    return quorin::localization::StringResourceFolder(QStringLiteral("vellix_app"));
}

std::vector<std::unique_ptr<quorin::ui::shell::PageViewModel>> PdfModule::CreatePages(
    quorin::ui::hosting::QuorinContext &)
{
    return {};
}

void PdfModule::RegisterViews(quorin::ui::shell::ViewRegistry &)
{ }

std::vector<std::unique_ptr<quorin::ui::shell::ShellCommand>> PdfModule::CreateCommands(
    quorin::ui::hosting::QuorinContext &)
{
    return {};
}

} // namespace lumivelle
