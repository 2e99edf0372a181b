#pragma once

#include "app/Printing/IPrinterBackend.h"
#include "app/Printing/PrintJob.h"
#include "app/Printing/QtPrinting.h"
#include "engine/PdfPageSize.h"

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>

#include <memory>
#include <optional>
#include <vector>

namespace quorin::ui {
class AsyncRelayCommand;
class RelayCommand;
} // namespace quorin::ui

namespace lumivelle::printing {

class PrinterPropertiesSheet;

// The print dialog's model: the user's choices (printer, copies, collation, pages, orientation, scale,
// colour, two-sided), the chosen printer's job settings kept in step with them through the backend, the
// paper's geometry, and a live preview of one sheet at a time that shows where the page lands on the
// paper (the printing path's own placement), in grey for black and white. Print makes a PrintJob its
// result and asks to be closed; it never prints itself. Without any printer it offers the PDF printer
// ("Save as PDF"), whose Print first asks for the file to write. The printer's properties sheet is the
// dialog's own: the paper, source and quality the printer offers, which the dialog's choices then
// overlay.
//
// UI thread only. Backend calls run on the thread pool; overlapping refreshes and preview renders are
// not cancelled: each takes the next generation number, and only the latest keeps its result.
class PrintDialogViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the reader's print flow")
    Q_PROPERTY(QString title READ Title CONSTANT)
    Q_PROPERTY(QStringList printers READ Printers NOTIFY PrintersChanged)
    Q_PROPERTY(
        QString selectedPrinter READ SelectedPrinterText WRITE SetSelectedPrinterText NOTIFY SelectedPrinterChanged)
    Q_PROPERTY(QVariant copies READ CopiesValue WRITE SetCopiesValue NOTIFY CopiesChanged)
    Q_PROPERTY(bool collate READ Collate WRITE SetCollate NOTIFY CollateChanged)
    Q_PROPERTY(int pagesIndex READ PagesIndex WRITE SetPagesIndex NOTIFY PagesIndexChanged)
    Q_PROPERTY(bool isRange READ IsRange NOTIFY PagesIndexChanged)
    Q_PROPERTY(QString rangeText READ RangeText WRITE SetRangeText NOTIFY RangeTextChanged)
    Q_PROPERTY(int orientationIndex READ OrientationIndex WRITE SetOrientationIndex NOTIFY OrientationIndexChanged)
    Q_PROPERTY(int scaleIndex READ ScaleIndex WRITE SetScaleIndex NOTIFY ScaleIndexChanged)
    Q_PROPERTY(int colorIndex READ ColorIndex WRITE SetColorIndex NOTIFY ColorIndexChanged)
    Q_PROPERTY(int duplexIndex READ DuplexIndex WRITE SetDuplexIndex NOTIFY DuplexIndexChanged)
    Q_PROPERTY(int previewPosition READ PreviewPosition WRITE SetPreviewPosition NOTIFY PreviewPositionChanged)
    Q_PROPERTY(bool isLoading READ IsLoading NOTIFY IsLoadingChanged)
    Q_PROPERTY(QString problem READ Problem NOTIFY ProblemChanged)
    Q_PROPERTY(bool hasProblem READ HasProblem NOTIFY ProblemChanged)
    Q_PROPERTY(QImage previewImage READ PreviewImage NOTIFY PreviewImageChanged)
    Q_PROPERTY(double sheetWidth READ SheetWidth NOTIFY PreviewGeometryChanged)
    Q_PROPERTY(double sheetHeight READ SheetHeight NOTIFY PreviewGeometryChanged)
    Q_PROPERTY(QRectF printableArea READ PrintableArea NOTIFY PreviewGeometryChanged)
    Q_PROPERTY(double imageLeft READ ImageLeft NOTIFY PreviewGeometryChanged)
    Q_PROPERTY(double imageTop READ ImageTop NOTIFY PreviewGeometryChanged)
    Q_PROPERTY(double imageWidth READ ImageWidth NOTIFY PreviewGeometryChanged)
    Q_PROPERTY(double imageHeight READ ImageHeight NOTIFY PreviewGeometryChanged)
    Q_PROPERTY(QString previewText READ PreviewText NOTIFY TextsChanged)
    Q_PROPERTY(QString summaryText READ SummaryText NOTIFY TextsChanged)
    Q_PROPERTY(quorin::ui::RelayCommand *previousPageCommand READ PreviousPageCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *nextPageCommand READ NextPageCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *printCommand READ PrintCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *cancelCommand READ CancelCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *printerPropertiesCommand READ PrinterPropertiesCommand CONSTANT)
    Q_PROPERTY(lumivelle::printing::PrinterPropertiesSheet *propertiesSheet READ PropertiesSheet CONSTANT)
    Q_MOC_INCLUDE("ui/RelayCommand.h")
    Q_MOC_INCLUDE("ui/AsyncRelayCommand.h")
    Q_MOC_INCLUDE("app/Printing/PrinterPropertiesSheet.h")

public:
    // Asks the user for the file the PDF printer writes, suggesting a name; none when cancelled.
    using FileChooser = std::function<QCoro::Task<std::optional<QString>>(QString suggestedName)>;

    // The box, in device-independent pixels, into which the preview sheet is fitted.
    static constexpr double PreviewWidth = 400;
    static constexpr double PreviewHeight = 520;

    // currentPage is 1-based and clamped to the document; render gives the preview's pixels (the same
    // contract as the printing path's renderer) and reports failures as engine or worker errors.
    PrintDialogViewModel(std::shared_ptr<const IPrinterBackend> backend, QString title,
        std::vector<quorin::pdfengine::PdfPageSize> pageSizes, int currentPage, PageRenderer render,
        QObject *parent = nullptr);
    ~PrintDialogViewModel() override;

    // How the PDF printer asks for its file; without one it cannot print.
    void SetFileChooser(FileChooser choose) { m_chooseFile = std::move(choose); }
    // The printed document's own file, which the PDF printer refuses to write over.
    void SetDocumentPath(QString path) { m_documentPath = std::move(path); }

    [[nodiscard]] const QString &Title() const { return m_title; }
    [[nodiscard]] const QStringList &Printers() const { return m_printers; }
    [[nodiscard]] const std::optional<QString> &SelectedPrinter() const { return m_selectedPrinter; }
    void SetSelectedPrinter(const std::optional<QString> &value);
    [[nodiscard]] const std::optional<double> &Copies() const { return m_copies; }
    void SetCopies(const std::optional<double> &value);
    [[nodiscard]] bool Collate() const { return m_collate; }
    void SetCollate(bool value);
    [[nodiscard]] int PagesIndex() const { return m_pagesIndex; }
    void SetPagesIndex(int value);
    [[nodiscard]] bool IsRange() const { return m_pagesIndex == 2; }
    [[nodiscard]] const QString &RangeText() const { return m_rangeText; }
    void SetRangeText(const QString &value);
    [[nodiscard]] int OrientationIndex() const { return m_orientationIndex; }
    void SetOrientationIndex(int value);
    [[nodiscard]] int ScaleIndex() const { return m_scaleIndex; }
    void SetScaleIndex(int value);
    [[nodiscard]] int ColorIndex() const { return m_colorIndex; }
    void SetColorIndex(int value);
    [[nodiscard]] int DuplexIndex() const { return m_duplexIndex; }
    void SetDuplexIndex(int value);
    [[nodiscard]] int PreviewPosition() const { return m_previewPosition; }
    void SetPreviewPosition(int value);

    [[nodiscard]] bool IsLoading() const { return m_isLoading; }
    [[nodiscard]] const QString &Problem() const { return m_problem; }
    [[nodiscard]] bool HasProblem() const { return !m_problem.isEmpty(); }
    [[nodiscard]] const QImage &PreviewImage() const { return m_previewImage; }
    [[nodiscard]] double SheetWidth() const { return m_sheetWidth; }
    [[nodiscard]] double SheetHeight() const { return m_sheetHeight; }
    [[nodiscard]] QRectF PrintableArea() const { return m_printableArea; }
    [[nodiscard]] double ImageLeft() const { return m_image.left(); }
    [[nodiscard]] double ImageTop() const { return m_image.top(); }
    [[nodiscard]] double ImageWidth() const { return m_image.width(); }
    [[nodiscard]] double ImageHeight() const { return m_image.height(); }

    // The zero-based pages to print, in order: all, the current one, or the parsed range (none when the
    // range text is not valid).
    [[nodiscard]] std::vector<int> Pages() const;
    [[nodiscard]] QString PreviewText() const;
    [[nodiscard]] QString SummaryText() const;
    [[nodiscard]] const std::optional<PaperGeometry> &Paper() const { return m_paper; }
    // The job settings of the selected printer, with the choices applied by the last refresh.
    [[nodiscard]] const std::optional<PrinterSettings> &Settings() const { return m_settings; }
    // Set by Print; none after Cancel or while the dialog is open.
    [[nodiscard]] const std::optional<PrintJob> &Result() const { return m_result; }
    // No load, refresh or preview render is running.
    [[nodiscard]] bool IsSettled() const { return m_running == 0; }

    [[nodiscard]] quorin::ui::RelayCommand *PreviousPageCommand() const { return m_previousPageCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *NextPageCommand() const { return m_nextPageCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *PrintCommand() const { return m_printCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *CancelCommand() const { return m_cancelCommand; }
    [[nodiscard]] quorin::ui::AsyncRelayCommand *PrinterPropertiesCommand() const { return m_printerPropertiesCommand; }
    [[nodiscard]] PrinterPropertiesSheet *PropertiesSheet() const { return m_propertiesSheet; }

    // Lists the printers, selects the default one (else the first), reads its settings and paper and
    // renders the first preview. The window starts it once when it has opened.
    [[nodiscard]] QCoro::Task<> LoadAsync();
    // Frees the preview image; the window calls it when it has closed.
    Q_INVOKABLE void release();
    // Starts LoadAsync, routing an unexpected failure to the safety net.
    Q_INVOKABLE void load();

    // The grey the preview shows for black and white: every whole pixel's blue, green and red become
    // (29 blue + 150 green + 77 red) >> 8; alpha and a trailing partial pixel stay.
    [[nodiscard]] static QByteArray Grayscale(QByteArray pixels);

Q_SIGNALS:
    void PrintersChanged();
    void SelectedPrinterChanged();
    void CopiesChanged();
    void CollateChanged();
    void PagesIndexChanged();
    void RangeTextChanged();
    void OrientationIndexChanged();
    void ScaleIndexChanged();
    void ColorIndexChanged();
    void DuplexIndexChanged();
    void PreviewPositionChanged();
    void IsLoadingChanged();
    void ProblemChanged();
    void PreviewImageChanged();
    void PreviewGeometryChanged();
    void TextsChanged();
    void IsSettledChanged();
    // Print or Cancel ended the dialog: the window closes itself. Lower case, as QML handles it.
    void closeRequested();

private:
    // QML's side of the optional values: an empty text for no printer, undefined for cleared copies.
    [[nodiscard]] QString SelectedPrinterText() const { return m_selectedPrinter.value_or(QString()); }
    void SetSelectedPrinterText(const QString &value);
    [[nodiscard]] QVariant CopiesValue() const;
    void SetCopiesValue(const QVariant &value);

    [[nodiscard]] int CopyCount() const;
    [[nodiscard]] PrintScale Scale() const;
    void SetIsLoading(bool value);
    void SetProblem(const QString &value);
    void SetPreview(QImage image);
    void Changed(bool previewOnly, bool pagesChanged);
    void RaisePageCommands();
    // Starts an operation, counting it until it ends; its unexpected failure goes to the safety net.
    void Start(QCoro::Task<> operation);
    [[nodiscard]] QCoro::Task<> Counted(QCoro::Task<> operation);
    [[nodiscard]] QCoro::Task<> LoadPrinterAsync(QString printer);
    [[nodiscard]] QCoro::Task<> RefreshAsync();
    [[nodiscard]] QCoro::Task<> RenderPreviewAsync();
    // The print system's name of a printer the list shows: the empty name for the PDF printer.
    [[nodiscard]] QString QueueOf(const QString &shown) const;
    [[nodiscard]] bool IsPdfPrinterSelected() const;
    [[nodiscard]] QCoro::Task<> PrinterPropertiesAsync();
    void PropertiesAccepted(PrinterSettings settings);
    [[nodiscard]] QCoro::Task<> SaveAsPdfAsync();
    void Print();
    void Cancel();

    std::shared_ptr<const IPrinterBackend> m_backend; // shared with backend calls on the pool
    QString m_title;
    std::vector<quorin::pdfengine::PdfPageSize> m_pageSizes;
    int m_currentPage;
    PageRenderer m_render;
    FileChooser m_chooseFile;
    QString m_documentPath;
    std::optional<QString> m_pdfPrinter; // its shown name, when the list offers it

    std::optional<PrinterSettings> m_settings;
    std::optional<PaperGeometry> m_paper;
    int m_generation = 0;
    int m_fetchingDefaults = 0; // printers whose defaults are being read
    int m_running = 0;

    QStringList m_printers;
    std::optional<QString> m_selectedPrinter;
    std::optional<double> m_copies = 1;
    bool m_collate = true;
    int m_pagesIndex = 0;
    QString m_rangeText;
    int m_orientationIndex = 0;
    int m_scaleIndex = 0;
    int m_colorIndex = 0;
    int m_duplexIndex = 0;
    int m_previewPosition = 0;

    bool m_isLoading = false;
    QString m_problem;
    QImage m_previewImage;
    double m_sheetWidth = PreviewWidth;
    double m_sheetHeight = PreviewHeight;
    QRectF m_printableArea;
    QRectF m_image;
    std::optional<PrintJob> m_result;

    quorin::ui::RelayCommand *m_previousPageCommand;
    quorin::ui::RelayCommand *m_nextPageCommand;
    quorin::ui::RelayCommand *m_printCommand;
    quorin::ui::RelayCommand *m_cancelCommand;
    quorin::ui::AsyncRelayCommand *m_printerPropertiesCommand;
    PrinterPropertiesSheet *m_propertiesSheet;
};

} // namespace lumivelle::printing
