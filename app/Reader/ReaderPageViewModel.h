#pragma once

#include "platform/storage/RecentItemsStore.h"
#include "ui/shell/PageViewModel.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace quorin::pdfengine::worker {
class IPdfWorkerClient;
}
namespace quorin::ui {
class AsyncRelayCommand;
}
namespace quorin::ui::hosting {
class QuorinContext;
}

namespace lumivelle {

// The reader page: the open documents of one window and the operations on them. It is the page the
// other pages hand files to (the welcome page, drops, later launches). Until the document tabs exist,
// opening a file checks it through the shared worker and records it among the recent files; no tab is
// kept. The main window's reader opens the files of the command line once the pages exist, then those
// that later launches hand over. UI thread only.
class ReaderPageViewModel : public quorin::ui::shell::PageViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the product module")
    Q_PROPERTY(bool isSecondary READ IsSecondary CONSTANT)
    Q_PROPERTY(int tabCount READ TabCount NOTIFY TabsChanged)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *openCommand READ OpenCommand CONSTANT)
    Q_MOC_INCLUDE("ui/AsyncRelayCommand.h")

public:
    static constexpr const char *PageId = "reader";
    static constexpr int RecentRetain = 20;

    // The worker client is shared with the organizer and compare pages: their documents live in one worker.
    ReaderPageViewModel(quorin::ui::hosting::QuorinContext &context,
        std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> client, bool isSecondary,
        QObject *parent = nullptr);
    ~ReaderPageViewModel() override;

    [[nodiscard]] quorin::ui::hosting::QuorinContext &Context() const { return m_context; }
    [[nodiscard]] bool IsSecondary() const { return m_isSecondary; }
    [[nodiscard]] int TabCount() const { return 0; }
    // The recent entries of kind "file", read from the store on every call: favourites first, then by
    // last use, newest first.
    [[nodiscard]] std::vector<quorin::storage::RecentItem> RecentFiles() const;

    // Picks PDF files and opens them.
    [[nodiscard]] quorin::ui::AsyncRelayCommand *OpenCommand() const { return m_openCommand; }

    // Opens each path in order; paths that name one file (links and "." parts included, letter case
    // significant) are opened once. Each opened file is recorded among the recent files under its full
    // path. True when at least one file opened. A file that cannot be opened throws PdfException with
    // the worker's message; the files opened before it stay recorded.
    [[nodiscard]] QCoro::Task<bool> OpenFilesAsync(QStringList paths);

    // Takes the dropped paths that end in ".pdf" (any letter case) and opens them.
    [[nodiscard]] QCoro::Task<bool> HandleFilesDroppedAsync(QStringList paths) override;

Q_SIGNALS:
    void RecentFilesChanged();
    void TabsChanged();

private:
    [[nodiscard]] QCoro::Task<> OpenAsync();
    [[nodiscard]] QCoro::Task<> OpenLaunchFilesAsync();
    [[nodiscard]] QCoro::Task<> OpenOneAsync(QString path);

    quorin::ui::hosting::QuorinContext &m_context;
    std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> m_client;
    bool m_isSecondary;
    quorin::ui::AsyncRelayCommand *m_openCommand;
};

} // namespace lumivelle
