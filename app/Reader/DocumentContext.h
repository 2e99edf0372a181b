#pragma once

#include "app/Reader/SelectableItems.h"
#include "ui/commands/ChangeTracker.h"
#include "ui/shell/NotificationSeverity.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quorin::core {
class ILogger;
}
namespace quorin::pdfengine::worker {
class IPdfWorkerClient;
}
namespace quorin::ui::hosting {
class QuorinContext;
}

namespace lumivelle::reader {

class IEditPipeline;
class PdfTabViewModel;
class TabListModel;

// What the features of one reader share: the application's services, the worker client, the open tabs and
// the selected one, the rule that one document change runs at a time, notices, the log and the edit
// pipeline. The reader creates it and hands it to each of its feature controllers, which talk to each other
// only through it. UI thread only.
class DocumentContext : public QObject
{
    Q_OBJECT

public:
    // A running document change: the context is busy, with a busy text, for as long as it lives, and
    // quitting waits for it (Changes()). Move-only; ending it (destroying it) ends the busy state.
    class Change
    {
    public:
        Change(Change &&other) noexcept;
        Change &operator=(Change &&other) noexcept;
        Change(const Change &) = delete;
        Change &operator=(const Change &) = delete;
        ~Change();

    private:
        friend class DocumentContext;
        Change(DocumentContext *context, quorin::ui::commands::ChangeTracker::Token token);

        QPointer<DocumentContext> m_context;
        quorin::ui::commands::ChangeTracker::Token m_token;
    };

    // logCategory names the reader's log lines.
    DocumentContext(quorin::ui::hosting::QuorinContext &services,
        std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> client, const QString &logCategory,
        QObject *parent = nullptr);
    ~DocumentContext() override;

    [[nodiscard]] quorin::ui::hosting::QuorinContext &Services() const { return m_services; }
    // Shared with the other pages: their documents live in the same worker.
    [[nodiscard]] const std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> &Client() const
    {
        return m_client;
    }
    [[nodiscard]] const std::shared_ptr<quorin::core::ILogger> &Logger() const { return m_logger; }

    // The open tabs in tab-strip order; the reader owns the tabs.
    [[nodiscard]] TabListModel *Tabs() const { return m_tabs; }
    [[nodiscard]] bool IsOpen(const PdfTabViewModel *tab) const;
    [[nodiscard]] PdfTabViewModel *SelectedTab() const;
    // Selects an open tab or none (null); a tab that is not open is ignored. SelectedTabChanged follows.
    void SelectTab(PdfTabViewModel *tab);

    // One document change or file write runs at a time.
    [[nodiscard]] bool IsBusy() const { return m_isBusy; }
    [[nodiscard]] const QString &BusyText() const { return m_busyText; }
    // Begins a change that shows busyText, or nothing while another one runs.
    [[nodiscard]] std::optional<Change> TryBeginChange(const QString &busyText);
    // What a running change shows; a change may say what it does next.
    void SetBusyText(const QString &value);
    // The changes in progress, which quitting waits for.
    [[nodiscard]] quorin::ui::commands::ChangeTracker &Changes() { return m_changes; }

    // Whether path is a file of the application's own: a temporary file or a file of a run's work folder.
    [[nodiscard]] bool IsAppFile(const QString &path) const;
    // Whether path lies in the work folder of this run or of another.
    [[nodiscard]] bool IsWorkFile(const QString &path) const;

    // Shows a notice in the shell; title and message arrive localised.
    void Notify(quorin::ui::shell::NotificationSeverity severity, const QString &title, const QString &message) const;

    // The editing feature's pipeline, which every feature that changes a document goes through.
    [[nodiscard]] IEditPipeline &Editing() const;
    // Called once by the editing feature when it is built.
    void SetEditing(IEditPipeline &editing);

    // The items the features select on the pages besides the marks, in the order the selected-item
    // gestures try them; each feature adds its own once.
    [[nodiscard]] const std::vector<SelectableItems> &Selectables() const { return m_selectables; }
    void AddSelectables(SelectableItems items);

Q_SIGNALS:
    void SelectedTabChanged();
    void IsBusyChanged();
    void BusyTextChanged();

private:
    void EndChange();

    quorin::ui::hosting::QuorinContext &m_services;
    std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> m_client;
    std::shared_ptr<quorin::core::ILogger> m_logger;
    TabListModel *m_tabs; // child of this context
    QPointer<PdfTabViewModel> m_selected;
    bool m_isBusy = false;
    QString m_busyText;
    quorin::ui::commands::ChangeTracker m_changes;
    IEditPipeline *m_editing = nullptr;
    std::vector<SelectableItems> m_selectables;
};

} // namespace lumivelle::reader
