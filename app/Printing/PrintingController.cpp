/*
 * Connects the reader's print commands to one print flow, which does the printing and holds its
 * state. Each way to print ends in the same call for the selected tab, while the flow's signals
 * are passed on as this controller's own, so the state shown is read from the flow and not copied
 * here.
 */
#include "app/Printing/PrintingController.h"

#include "app/Printing/ReaderPrintFlow.h"
#include "app/Reader/DocumentContext.h"
#include "app/Reader/PdfTabViewModel.h"

namespace lumivelle::printing {

using quorin::ui::commands::Async;
using quorin::ui::commands::AsyncWithParameter;
using quorin::ui::commands::Plain;

// The flow is built from m_services and not from the parameter, which has been moved from by then;
// this relies on m_services being declared before m_flow.
PrintingController::PrintingController(
    reader::DocumentContext &document, reader::ReaderPrintServices services, QObject *parent)
    : FeatureController(this, parent)
    , m_document(document)
    , m_services(std::move(services))
    , m_flow(new reader::ReaderPrintFlow(
          document.Client(), m_services.Backend, m_services.Present,
          [&document](quorin::ui::shell::NotificationSeverity severity, const QString &title, const QString &message) {
              document.Notify(severity, title, message);
          },
          m_services.Run, this))
{
    Declare({
        {"printCommand", "pdf.print", "pdf.cmd.print", "Ctrl+P", nullptr, [this] { return !IsPrinting(); },
            Async([this] { return PrintAsync(); })},
        {"printTabCommand", nullptr, nullptr, nullptr, nullptr, {}, AsyncWithParameter([this](QVariant tab) {
             // The command's parameter arrives as a plain QObject pointer; an object of another
             // type casts to null, which PrintTabAsync turns away.
             return PrintTabAsync(qobject_cast<reader::PdfTabViewModel *>(tab.value<QObject *>()));
         })},
        {"cancelPrintCommand", "pdf.cancelPrint", "pdf.cmd.cancelPrint", nullptr, nullptr, {},
            Plain([this] { CancelPrint(); })},
    });
    // The print command's condition reads IsPrinting, so it must be asked again when a job starts
    // or ends.
    connect(m_flow, &reader::ReaderPrintFlow::IsPrintingChanged, this, [this] {
        RaiseCanExecute();
        Q_EMIT IsPrintingChanged();
    });
    connect(m_flow, &reader::ReaderPrintFlow::PrintStatusChanged, this, &PrintingController::PrintStatusChanged);
}

bool PrintingController::IsPrinting() const
{
    return m_flow->IsPrinting();
}

QString PrintingController::PrintStatus() const
{
    return m_flow->PrintStatus();
}

QCoro::Task<> PrintingController::PrintAsync()
{
    co_await m_flow->PrintAsync(m_document.SelectedTab());
}

QCoro::Task<> PrintingController::PrintTabAsync(reader::PdfTabViewModel *tab)
{
    if (!m_document.IsOpen(tab)) {
        co_return;
    }
    // PrintAsync prints whichever tab is selected, so the selection has to come first.
    m_document.SelectTab(tab);
    co_await PrintAsync();
}

void PrintingController::CancelPrint()
{
    m_flow->CancelPrint();
}

} // namespace lumivelle::printing
