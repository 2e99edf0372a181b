#pragma once

#include "app/Welcome/WelcomeReader.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "engine/worker/PdfWorkerMemoryLimit.h"
#include "platform/core/ProductInfo.h"
#include "ui/hosting/IProductModule.h"

#include <QPointer>

#include <memory>

class QQmlEngine;

namespace quorin::pdfengine::worker {
class PdfWorkerPool;
}

namespace lumivelle {

class ReaderPageViewModel;
class ReaderWindows;

// What the welcome page uses of reader: its tabs feature, its documents, its new-document dialog and its page.
[[nodiscard]] WelcomeReader ForWelcome(const ReaderPageViewModel &reader);

// The PDF application's plug-in into the shell: its product record, its string tables, its pages (the
// welcome and reader pages, wired to each other), their views and the application's commands. A page
// whose view is not built yet is kept out of the navigation, and a command whose work is not built yet
// is not offered.
class PdfModule : public quorin::ui::hosting::IProductModule
{
public:
    static constexpr const char *ProductId = "lumi-velle";
    static constexpr const char *NavigationGroupKey = "nav.workspace";

    PdfModule();
    ~PdfModule() override;

    [[nodiscard]] const quorin::core::ProductInfo &Product() const override { return m_product; }
    [[nodiscard]] QString StringsAssembly() const override;
    [[nodiscard]] std::vector<quorin::storage::Migration> Migrations() const override { return {}; }
    // The batch job's handler, whose jobs share a worker of their own started by the current WorkerStarter.
    [[nodiscard]] std::vector<std::shared_ptr<quorin::jobs::IJobHandler>> JobHandlers() const override;
    // The pages in navigation order; the reader, kept here, serves the commands.
    [[nodiscard]] std::vector<std::unique_ptr<quorin::ui::shell::PageViewModel>> CreatePages(
        quorin::ui::hosting::QuorinContext &context) override;
    void RegisterViews(quorin::ui::shell::ViewRegistry &views) override;
    // Throws InvalidOperationException "Pages must be created before commands." before CreatePages.
    [[nodiscard]] std::vector<std::unique_ptr<quorin::ui::shell::ShellCommand>> CreateCommands(
        quorin::ui::hosting::QuorinContext &context) override;
    // Whether files were named at launch: their first page is the first screen, and the window opens on
    // the reader.
    [[nodiscard]] bool FirstScreenAwaitsContent() const override;
    [[nodiscard]] QString StartPageId() const override;
    // With files named at launch, starts the pages' document worker now, so that it is ready as soon as
    // the reader asks for the first document.
    void OnStarting(const quorin::core::settings::AppSettings &stored) override;
    // Starts the pages' document worker in the background (unless it started already), so that the first
    // document opens without waiting for it; a worker that cannot start is reported by the first request
    // that needs it.
    void OnFirstFrame() override;

    // From now on a tab moved out of the reader opens in a window of its own in engine (which must
    // outlive the module's use of it); nothing while the reader has no view. After CreatePages.
    void OpenReaderWindowsIn(QQmlEngine &engine);

    // The record the module declares: id "lumi-velle", name "Vellix", the build's version.
    [[nodiscard]] static quorin::core::ProductInfo MakeProduct();

    // Starts one document worker: the worker program beside this executable, or where it is missing this
    // executable again, in its worker role, under memoryLimit bytes of address space. CreatePages takes the
    // starter current when it runs (the default one with the settings' memory limit unless a test set one),
    // so tests can put an in-process worker in its place first.
    [[nodiscard]] static quorin::pdfengine::worker::PdfWorkerStarter DefaultWorkerStarter(
        qint64 memoryLimit = quorin::pdfengine::worker::PdfWorkerMemoryLimit::DefaultBytes);
    [[nodiscard]] static quorin::pdfengine::worker::PdfWorkerStarter WorkerStarter();
    static void SetWorkerStarter(quorin::pdfengine::worker::PdfWorkerStarter starter);

    // Whether the module registers a view for page: pages without one stay out of the navigation.
    [[nodiscard]] static bool HasView(const quorin::ui::shell::PageViewModel &page);

private:
    // The pages' document worker client, made on first use.
    // The pages' workers, made on first use under the given settings.
    [[nodiscard]] const std::shared_ptr<quorin::pdfengine::worker::PdfWorkerPool> &Client(
        const quorin::core::settings::AppSettings &settings);

    quorin::core::ProductInfo m_product;
    QPointer<ReaderPageViewModel> m_reader; // owned by the shell once the pages are handed over
    std::unique_ptr<ReaderWindows> m_readerWindows;
    // The document workers, shared with the reader's and the compare page's documents.
    std::shared_ptr<quorin::pdfengine::worker::PdfWorkerPool> m_client;
};

} // namespace lumivelle
