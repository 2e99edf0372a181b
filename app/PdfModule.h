#pragma once

#include "platform/core/ProductInfo.h"
#include "ui/hosting/IProductModule.h"

namespace lumivelle {

// The PDF application's plug-in into the shell: its product record and its string tables. The workspace
// pages (welcome, reader, organizer, batch, compare), their views, the batch job handler and the
// application's commands join it as they are built; until then the shell shows its own pages only.
class PdfModule : public quorin::ui::hosting::IProductModule
{
public:
    static constexpr const char *ProductId = "lumi-velle";

    PdfModule();

    [[nodiscard]] const quorin::core::ProductInfo &Product() const override { return m_product; }
    [[nodiscard]] QString StringsAssembly() const override;
    [[nodiscard]] std::vector<quorin::storage::Migration> Migrations() const override { return {}; }
    [[nodiscard]] std::vector<std::shared_ptr<quorin::jobs::IJobHandler>> JobHandlers() const override { return {}; }
    [[nodiscard]] std::vector<std::unique_ptr<quorin::ui::shell::PageViewModel>> CreatePages(
        quorin::ui::hosting::QuorinContext &context) override;
    void RegisterViews(quorin::ui::shell::ViewRegistry &views) override;
    [[nodiscard]] std::vector<std::unique_ptr<quorin::ui::shell::ShellCommand>> CreateCommands(
        quorin::ui::hosting::QuorinContext &context) override;

    // The record the module declares: id "lumi-velle", name "Vellix", the build's version.
    [[nodiscard]] static quorin::core::ProductInfo MakeProduct();

private:
    quorin::core::ProductInfo m_product;
};

} // namespace lumivelle
