#pragma once

#include "app/Printing/IPrinterBackend.h"
#include "app/Printing/PrintJob.h"
#include "app/Printing/QtPrinting.h"
#include "ui/shell/NotificationSeverity.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace lumivelle::printing {
class PrintDialogViewModel;
}

namespace quorin::pdfengine::worker {
class IPdfWorkerClient;
}

namespace lumivelle::reader {

class PdfTabViewModel;

// Printing from the reader: the document's permission check, the print dialog over the tab, and the job
// itself off the UI thread with progress, cancellation and a notice for how it ended. One job runs at a
// time; IsPrinting and PrintStatus are what the reader shows while it runs. UI thread only.
class ReaderPrintFlow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPrinting READ IsPrinting NOTIFY IsPrintingChanged)
    Q_PROPERTY(bool canPrint READ CanPrint NOTIFY IsPrintingChanged)
    Q_PROPERTY(QString printStatus READ PrintStatus NOTIFY PrintStatusChanged)

public:
    // Shows a notice; title and message arrive localised.
    using Notifier = std::function<void(
        quorin::ui::shell::NotificationSeverity severity, const QString &title, const QString &message)>;
    // Shows the print dialog over the model and completes when it has closed.
    using DialogPresenter = std::function<QCoro::Task<>(printing::PrintDialogViewModel *model)>;
    // Runs one print job (QtPrinting::PrintAsync in the application).
    using JobRunner = std::function<QCoro::Task<>(printing::PrintRequest request, QString documentName,
        std::vector<quorin::pdfengine::PdfPageSize> sizes, printing::PagesRenderer render,
        printing::PrintProgress progress, std::stop_token stop)>;

    // A job's pages render through workers, which opened the tabs' documents.
    ReaderPrintFlow(std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> workers,
        std::shared_ptr<const printing::IPrinterBackend> backend, DialogPresenter present, Notifier notify,
        JobRunner run = DefaultRunner(), QObject *parent = nullptr);

    [[nodiscard]] static JobRunner DefaultRunner();

    [[nodiscard]] bool IsPrinting() const { return m_isPrinting; }
    [[nodiscard]] bool CanPrint() const { return !m_isPrinting; }
    [[nodiscard]] const QString &PrintStatus() const { return m_printStatus; }

    // Prints the tab: nothing without one; a warning when the document's owner forbids printing;
    // otherwise the dialog, and the job when the user chose Print. Nothing while a job runs.
    [[nodiscard]] QCoro::Task<> PrintAsync(PdfTabViewModel *tab);
    // Runs a job the dialog made for the tab: true when every page went to the printer (or, for the PDF
    // printer, into the job's file, which the success notice then names). Cancellation, an unreachable
    // printer, printer failures and pages that cannot be rendered end in a notice and false.
    [[nodiscard]] QCoro::Task<bool> RunAsync(PdfTabViewModel *tab, printing::PrintJob job);
    // Stops the running job before its next page; nothing when none runs.
    void CancelPrint();

Q_SIGNALS:
    void IsPrintingChanged();
    void PrintStatusChanged();

private:
    void SetIsPrinting(bool value);
    void SetPrintStatus(const QString &value);
    [[nodiscard]] QString Progress(int sent, int count) const;

    std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> m_workers; // shared with the tabs and jobs
    std::shared_ptr<const printing::IPrinterBackend> m_backend; // shared with its calls on the pool
    DialogPresenter m_present;
    Notifier m_notify;
    JobRunner m_run;
    bool m_isPrinting = false;
    QString m_printStatus;
    std::optional<std::stop_source> m_cancel; // the running job's
};

} // namespace lumivelle::reader
