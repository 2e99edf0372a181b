/*
 * Lets the reader page print by handing its work to a print flow that it creates as its own child.
 * WirePrinting has to run before the other methods, since they use the flow without checking it.
 * Changes in the flow come back as signals of the page.
 */
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/Printing/ReaderPrintFlow.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/shell/ShellViewModel.h"

namespace lumivelle {

void ReaderPageViewModel::WirePrinting()
{
    m_printing = new reader::ReaderPrintFlow(
        m_printServices.Backend, m_printServices.Present,
        [this](quorin::ui::shell::NotificationSeverity severity, const QString &title, const QString &message) {
            m_context.Shell()->Notify(severity, title, message);
        },
        m_printServices.Run, this);
    connect(m_printing, &reader::ReaderPrintFlow::IsPrintingChanged, this, [this] {
        RaiseCanExecute(reader::Enabling::NotPrinting);
        Q_EMIT IsPrintingChanged();
    });
    connect(m_printing, &reader::ReaderPrintFlow::PrintStatusChanged, this, &ReaderPageViewModel::PrintStatusChanged);
}

bool ReaderPageViewModel::IsPrinting() const
{
    return m_printing->IsPrinting();
}

QString ReaderPageViewModel::PrintStatus() const
{
    return m_printing->PrintStatus();
}

QCoro::Task<> ReaderPageViewModel::PrintAsync()
{
    co_await m_printing->PrintAsync(SelectedDocument());
}

QCoro::Task<> ReaderPageViewModel::PrintTabAsync(reader::PdfTabViewModel *tab)
{
    // Checked before selecting, because PrintAsync prints whichever tab is selected: a tab that
    // isn't open here would leave another document to be printed.
    if (!IsOpen(tab)) {
        co_return;
    }
    SetSelectedDocument(tab);
    co_await PrintAsync();
}

void ReaderPageViewModel::CancelPrint()
{
    m_printing->CancelPrint();
}

} // namespace lumivelle
