#pragma once

#include "app/Printing/ReaderPrintServices.h"
#include "ui/commands/FeatureController.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace lumivelle::reader {
class DocumentContext;
class PdfTabViewModel;
class ReaderPrintFlow;
} // namespace lumivelle::reader

namespace lumivelle::printing {

// The reader's printing: prints the selected tab or a tab of the strip through the print dialog, shows the
// running job's progress and cancels it. One job runs at a time; the print command waits until it has
// ended. UI thread only.
class PrintingController : public quorin::ui::commands::FeatureController
{
    Q_OBJECT
    Q_PROPERTY(bool isPrinting READ IsPrinting NOTIFY IsPrintingChanged)
    Q_PROPERTY(QString printStatus READ PrintStatus NOTIFY PrintStatusChanged)

public:
    PrintingController(reader::DocumentContext &document, reader::ReaderPrintServices services, QObject *parent);

    // A print job runs.
    [[nodiscard]] bool IsPrinting() const;
    // The running job's progress ("Printing page 3 of 12…"), empty when idle.
    [[nodiscard]] QString PrintStatus() const;
    // What this reader prints through; the readers of its secondary windows print through them too.
    [[nodiscard]] const reader::ReaderPrintServices &Services() const { return m_services; }

    // Prints the selected tab: nothing without one; the document's permission, the print dialog and the job.
    [[nodiscard]] QCoro::Task<> PrintAsync();
    // Selects an open tab, then prints it; nothing for null or a tab that is not open.
    [[nodiscard]] QCoro::Task<> PrintTabAsync(reader::PdfTabViewModel *tab);
    // Stops the running job before its next page; nothing when none runs.
    void CancelPrint();

Q_SIGNALS:
    void IsPrintingChanged();
    void PrintStatusChanged();

private:
    reader::DocumentContext &m_document;
    reader::ReaderPrintServices m_services;
    reader::ReaderPrintFlow *m_flow; // child of this controller
};

} // namespace lumivelle::printing
