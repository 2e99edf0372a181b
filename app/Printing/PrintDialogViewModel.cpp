/*
 * Holds the print dialog's choices and keeps its preview, texts and commands in step with them.
 * Loading lists the printers and selects one, which reads that printer's default settings; a
 * refresh then writes the choices into those settings, asks for the paper and renders the preview.
 * Backend calls run on the thread pool, and after each wait a guarded pointer tells whether the
 * dialog still exists, while m_generation tells whether a newer refresh or render has taken over.
 * Printing leaves a PrintJob in m_result before asking the dialog to close.
 */
#include "app/Printing/PrintDialogViewModel.h"

#include "app/Printing/PrintLayout.h"
#include "app/Printing/PrinterPropertiesSheet.h"
#include "engine/PdfException.h"
#include "engine/PdfPageRange.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "platform/core/Errors.h"
#include "platform/core/RunOnPool.h"
#include "platform/core/filesystem/PathGuard.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/SafetyNet.h"

#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace lumivelle::printing {

using quorin::localization::Localizer;
using quorin::localization::Text;
using quorin::pdfengine::PdfPageSize;

namespace {

QString Unavailable(const QString &printer)
{
    return Localizer::Current().Format(QStringLiteral("pdf.print.unavailable"), {printer});
}

// What a refresh reads on the pool: the settings with the choices applied, and the paper they give.
struct RefreshOutcome {
    // Empty when the printer's settings are not known; the paper is then read for the printer's
    // own defaults.
    std::optional<PrinterSettings> Settings;
    std::optional<PaperGeometry> Paper;
};

} // namespace

// currentPage counts from 1 and is clamped into the document. The upper bound is kept at 1 or
// more, because std::clamp needs bounds in order even when there are no pages.
PrintDialogViewModel::PrintDialogViewModel(std::shared_ptr<const IPrinterBackend> backend, QString title,
    std::vector<PdfPageSize> pageSizes, int currentPage, PageRenderer render, QObject *parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_title(std::move(title))
    , m_pageSizes(std::move(pageSizes))
    , m_currentPage(std::clamp(currentPage, 1, std::max(1, static_cast<int>(m_pageSizes.size()))))
    , m_render(std::move(render))
    , m_previousPageCommand(new quorin::ui::RelayCommand(
          [this] { SetPreviewPosition(m_previewPosition - 1); }, [this] { return m_previewPosition > 0; }, this))
    , m_nextPageCommand(new quorin::ui::RelayCommand([this] { SetPreviewPosition(m_previewPosition + 1); },
          [this] { return m_previewPosition < static_cast<int>(Pages().size()) - 1; }, this))
    , m_printCommand(new quorin::ui::RelayCommand([this] { Print(); },
          [this] { return m_selectedPrinter.has_value() && !Pages().empty() && m_problem.isEmpty(); }, this))
    , m_cancelCommand(new quorin::ui::RelayCommand([this] { Cancel(); }, this))
    , m_printerPropertiesCommand(
          new quorin::ui::AsyncRelayCommand([this](std::stop_token) { return PrinterPropertiesAsync(); },
              [this] { return m_settings.has_value(); }, this))
    , m_propertiesSheet(new PrinterPropertiesSheet(
          [this](PrinterSettings settings) { PropertiesAccepted(std::move(settings)); }, this))
{
    connect(&Localizer::Current(), &Localizer::TextsChanged, this, &PrintDialogViewModel::TextsChanged);
}

PrintDialogViewModel::~PrintDialogViewModel() = default;

void PrintDialogViewModel::SetSelectedPrinter(const std::optional<QString> &value)
{
    if (m_selectedPrinter == value) {
        return;
    }
    m_selectedPrinter = value;
    m_printCommand->RaiseCanExecuteChanged();
    // No selection is passed on as an empty name, for which the load returns at once.
    Start(LoadPrinterAsync(value.value_or(QString())));
    Q_EMIT SelectedPrinterChanged();
}

void PrintDialogViewModel::SetSelectedPrinterText(const QString &value)
{
    // Empty text means that no printer is selected. The PDF printer is therefore selected by its
    // shown label, not by its empty queue name.
    SetSelectedPrinter(value.isEmpty() ? std::nullopt : std::optional(value));
}

void PrintDialogViewModel::SetCopies(const std::optional<double> &value)
{
    if (m_copies == value) {
        return;
    }
    m_copies = value;
    Changed(false, false);
    Q_EMIT CopiesChanged();
}

QVariant PrintDialogViewModel::CopiesValue() const
{
    return m_copies ? QVariant(*m_copies) : QVariant();
}

void PrintDialogViewModel::SetCopiesValue(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // A missing or non-numeric value is kept as no number, which CopyCount reads as one copy.
    SetCopies(value.isValid() && !value.isNull() && ok ? std::optional(number) : std::nullopt);
}

void PrintDialogViewModel::SetCollate(bool value)
{
    if (m_collate == value) {
        return;
    }
    m_collate = value;
    Changed(false, false);
    Q_EMIT CollateChanged();
}

void PrintDialogViewModel::SetPagesIndex(int value)
{
    if (m_pagesIndex == value) {
        return;
    }
    m_pagesIndex = value;
    Changed(false, true);
    Q_EMIT PagesIndexChanged();
}

void PrintDialogViewModel::SetRangeText(const QString &value)
{
    if (m_rangeText == value) {
        return;
    }
    m_rangeText = value;
    Changed(false, true);
    Q_EMIT RangeTextChanged();
}

void PrintDialogViewModel::SetOrientationIndex(int value)
{
    if (m_orientationIndex == value) {
        return;
    }
    m_orientationIndex = value;
    Changed(false, false);
    Q_EMIT OrientationIndexChanged();
}

void PrintDialogViewModel::SetScaleIndex(int value)
{
    if (m_scaleIndex == value) {
        return;
    }
    m_scaleIndex = value;
    // The scale is not among the choices written into the printer's settings, so the paper stays
    // the same and rendering again is enough.
    Changed(true, false);
    Q_EMIT ScaleIndexChanged();
}

void PrintDialogViewModel::SetColorIndex(int value)
{
    if (m_colorIndex == value) {
        return;
    }
    m_colorIndex = value;
    Changed(false, false);
    Q_EMIT ColorIndexChanged();
}

void PrintDialogViewModel::SetDuplexIndex(int value)
{
    if (m_duplexIndex == value) {
        return;
    }
    m_duplexIndex = value;
    Changed(false, false);
    Q_EMIT DuplexIndexChanged();
}

void PrintDialogViewModel::SetPreviewPosition(int value)
{
    if (m_previewPosition == value) {
        return;
    }
    // Stored without clamping: the page commands stop at both ends, and the code that looks up a
    // page clamps the index itself.
    m_previewPosition = value;
    Q_EMIT TextsChanged();
    RaisePageCommands();
    Start(RenderPreviewAsync());
    Q_EMIT PreviewPositionChanged();
}

// Gives the chosen pages as indexes from 0, so current page 5 gives {4}.
std::vector<int> PrintDialogViewModel::Pages() const
{
    const int count = static_cast<int>(m_pageSizes.size());
    if (m_pagesIndex == 1) {
        return {m_currentPage - 1};
    }
    std::vector<int> pages;
    if (m_pagesIndex == 2) {
        if (!quorin::pdfengine::PdfPageRange::TryParse(m_rangeText, count, pages)) {
            // Drops whatever a failed parse may have left behind. A range that cannot be read thus
            // counts as no pages, which disables printing and empties the preview.
            pages.clear();
        }
        return pages;
    }
    pages.reserve(count);
    for (int i = 0; i < count; ++i) {
        pages.push_back(i);
    }
    return pages;
}

QString PrintDialogViewModel::PreviewText() const
{
    const std::vector<int> pages = Pages();
    if (pages.empty()) {
        return {};
    }
    const int count = static_cast<int>(pages.size());
    const int page = pages[std::clamp(m_previewPosition, 0, count - 1)] + 1;
    return Localizer::Current().Format(QStringLiteral("pdf.print.previewOf"), {m_previewPosition + 1, count, page});
}

QString PrintDialogViewModel::SummaryText() const
{
    const qint64 pages = static_cast<qint64>(Pages().size());
    const qint64 copies = CopyCount();
    const qint64 sides = m_duplexIndex != 0 ? 2 : 1;
    // Rounded up for each copy, since a copy does not begin on the back of the previous one: 5
    // pages on two sides in 3 copies take 3 * ((5 + 1) / 2) = 9 sheets, not 8.
    const qint64 sheets = copies * ((pages + sides - 1) / sides);
    const Localizer &texts = Localizer::Current();
    return texts.Format(QStringLiteral("pdf.print.summary"),
        {texts.Plural(QStringLiteral("pdf.org.pages"), pages),
            texts.Plural(QStringLiteral("pdf.print.copiesCount"), copies),
            texts.Plural(QStringLiteral("pdf.print.sheets"), sheets)});
}

int PrintDialogViewModel::CopyCount() const
{
    // Truncated like the numeric box's value would be, after clamping.
    return PrintLayout::Truncate(
        std::clamp(m_copies.value_or(1), 1.0, static_cast<double>(PrinterSettings::MaxCopies)));
}

PrintScale PrintDialogViewModel::Scale() const
{
    return m_scaleIndex == 1 ? PrintScale::ActualSize : PrintScale::Fit;
}

void PrintDialogViewModel::SetIsLoading(bool value)
{
    if (m_isLoading == value) {
        return;
    }
    m_isLoading = value;
    Q_EMIT IsLoadingChanged();
}

void PrintDialogViewModel::SetProblem(const QString &value)
{
    if (m_problem == value) {
        return;
    }
    m_problem = value;
    // The print command is enabled only while the problem text is empty, so each change of the
    // text must make it check again.
    m_printCommand->RaiseCanExecuteChanged();
    Q_EMIT ProblemChanged();
}

void PrintDialogViewModel::SetPreview(QImage image)
{
    if (image.isNull() && m_previewImage.isNull()) {
        return;
    }
    m_previewImage = std::move(image); // the replaced image's pixels go with it
    Q_EMIT PreviewImageChanged();
}

// The common end of the setters for the print choices. With previewOnly the page is rendered on
// the paper already known; otherwise a refresh asks the printer again. With pagesChanged the
// preview goes back to the first page, because the old position may lie past the end of the new
// list.
void PrintDialogViewModel::Changed(bool previewOnly, bool pagesChanged)
{
    Q_EMIT TextsChanged();
    m_printCommand->RaiseCanExecuteChanged();
    if (pagesChanged && m_previewPosition != 0) {
        SetPreviewPosition(0); // renders the preview
        return;
    }
    RaisePageCommands();
    if (m_fetchingDefaults > 0) {
        return; // the printer's load refreshes with every choice once its defaults are in
    }
    Start(previewOnly ? RenderPreviewAsync() : RefreshAsync());
}

void PrintDialogViewModel::RaisePageCommands()
{
    m_previousPageCommand->RaiseCanExecuteChanged();
    m_nextPageCommand->RaiseCanExecuteChanged();
}

void PrintDialogViewModel::Start(QCoro::Task<> operation)
{
    // A QCoro task starts running when it is called, so the operation may already have reached its
    // first suspension before Counted counts it.
    quorin::ui::StartAndReport(Counted(std::move(operation)), QStringLiteral("print dialog"));
}

// Keeps m_running at the number of operations under way and signals only the steps from 0 to 1 and
// from 1 to 0, so overlapping operations look like one busy period. The guard counts down on an
// exception too, and holds a QPointer because the operation may end after the dialog is gone.
QCoro::Task<> PrintDialogViewModel::Counted(QCoro::Task<> operation)
{
    QPointer self(this);
    if (++m_running == 1) {
        Q_EMIT IsSettledChanged();
    }
    const auto done = qScopeGuard([self] {
        if (self && --self->m_running == 0) {
            Q_EMIT self->IsSettledChanged();
        }
    });
    co_await std::move(operation);
}

void PrintDialogViewModel::load()
{
    Start(LoadAsync());
}

QCoro::Task<> PrintDialogViewModel::LoadAsync()
{
    QPointer self(this);
    SetIsLoading(true);
    PrinterList printers;
    try {
        // The lambda holds its own shared pointer to the backend, so the call on the pool stays
        // valid if the dialog is destroyed meanwhile.
        printers = co_await quorin::core::RunOnPool([backend = m_backend] { return backend->ListPrinters(); });
    } catch (const std::exception &failure) {
        // Printing itself is missing (its module): the dialog says so instead of loading for ever.
        if (self) {
            SetProblem(quorin::core::ExceptionMessage(failure));
            SetIsLoading(false);
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    m_printers = printers.Names;
    if (m_printers.isEmpty()) {
        // No queue at all: the PDF printer still makes the printout, as a file.
        m_pdfPrinter = Text("pdf.print.saveAsPdf");
        m_printers.append(*m_pdfPrinter);
    }
    Q_EMIT PrintersChanged();
    const QString fallback = printers.Default.value_or(QString());
    // The system's default is used only if it is in the list. The list has at least one entry by
    // now, so first() is valid. Loading stays on here, because the selection starts the printer's
    // own load.
    SetSelectedPrinter(m_printers.contains(fallback) ? fallback : m_printers.first());
}

QCoro::Task<> PrintDialogViewModel::LoadPrinterAsync(QString printer)
{
    if (printer.isEmpty()) {
        co_return;
    }
    QPointer self(this);
    // A counter rather than a flag, because loads can overlap. When B is chosen while A loads it
    // stands at 2; A's return lowers it to 1 and B's to 0. Until then Changed starts no refresh
    // for the other choices.
    ++m_fetchingDefaults;
    std::optional<PrinterSettings> settings;
    try {
        settings = co_await quorin::core::RunOnPool(
            [backend = m_backend, queue = QueueOf(printer)] { return backend->DefaultSettings(queue); });
    } catch (const std::exception &) {
        settings.reset(); // the paper is then read with the printer's defaults, which reports what is wrong
    }
    if (!self) {
        co_return;
    }
    // Lowered before the test for another printer, so that a load whose result is dropped is
    // counted out as well.
    --m_fetchingDefaults;
    if (m_selectedPrinter != printer) {
        co_return; // another printer was chosen meanwhile; its own load goes on
    }
    m_settings = settings;
    m_printerPropertiesCommand->RaiseCanExecuteChanged();
    co_await RefreshAsync();
}

QCoro::Task<> PrintDialogViewModel::RefreshAsync()
{
    if (!m_selectedPrinter) {
        co_return;
    }
    QPointer self(this);
    const QString printer = *m_selectedPrinter;
    // Marks this refresh as the newest. If an earlier one holds 4 and this one takes 5, the
    // earlier one finds the mismatch after its wait and drops its result.
    const int generation = ++m_generation;
    SetIsLoading(true);
    // The choices are copied here, on the dialog's thread, so the pool thread never reads members
    // that a setter may be changing.
    const std::optional<PrinterSettings> current = m_settings;
    const int copies = CopyCount();
    const bool collate = m_collate;
    // An index outside 0 to 2, such as -1, is brought into range before it becomes an enum value.
    const auto orientation = static_cast<PrintOrientation>(std::clamp(m_orientationIndex, 0, 2));
    const bool color = m_colorIndex == 0;
    const auto duplex = static_cast<PrintDuplex>(std::clamp(m_duplexIndex, 0, 2));
    RefreshOutcome outcome;
    bool failed = false;
    try {
        outcome = co_await quorin::core::RunOnPool(
            [backend = m_backend, printer = QueueOf(printer), current, copies, collate, orientation, color, duplex] {
                RefreshOutcome read;
                if (current) {
                    read.Settings = current->WithChoices(copies, collate, orientation, color, duplex);
                }
                read.Paper = backend->Paper(printer, read.Settings);
                return read;
            });
    } catch (const std::exception &) {
        // A print system that fails instead of answering is shown like an unreachable printer, so the
        // dialog never stays loading.
        failed = true;
    }
    if (!self || generation != m_generation) {
        // Leaves the loading state alone, since it now belongs to the newer operation.
        co_return;
    }
    if (failed) {
        m_paper.reset();
        SetProblem(Unavailable(printer));
        SetPreview({});
        SetIsLoading(false);
        co_return;
    }
    m_paper = outcome.Paper;
    // A paper that could be read also clears the message left by an earlier failure.
    SetProblem(m_paper ? QString() : Unavailable(printer));
    if (outcome.Settings) {
        // The merged settings are kept, so the print job and the properties sheet carry the
        // dialog's choices.
        m_settings = outcome.Settings;
    }
    co_await RenderPreviewAsync();
}

QCoro::Task<> PrintDialogViewModel::RenderPreviewAsync()
{
    QPointer self(this);
    // Rendering draws from the same counter as refreshing, so it also outdates a render started
    // earlier, whose pixels may arrive later than these.
    const int generation = ++m_generation;
    const std::vector<int> pages = Pages();
    // The size test prevents a division by zero below, and the test for pages keeps the clamp's
    // upper bound from falling to -1.
    if (!m_paper || pages.empty() || m_paper->PhysicalWidth <= 0 || m_paper->PhysicalHeight <= 0) {
        SetPreview({});
        SetIsLoading(false);
        co_return;
    }
    SetIsLoading(true);
    const PaperGeometry paper = *m_paper;
    // The smaller ratio makes the whole sheet fit while keeping its proportions. In a box of 300
    // by 400, a sheet of 6000 by 4000 has ratios 0.05 and 0.1; 0.05 shows it as 300 by 200.
    const double l = std::min(PreviewWidth / paper.PhysicalWidth, PreviewHeight / paper.PhysicalHeight);
    const int index = pages[std::clamp(m_previewPosition, 0, static_cast<int>(pages.size()) - 1)];
    const PagePlacement placement
        = PrintLayout::Place(m_pageSizes[index], paper.PrintableWidth, paper.PrintableHeight, paper.Dpi, Scale());
    m_sheetWidth = paper.PhysicalWidth * l;
    m_sheetHeight = paper.PhysicalHeight * l;
    m_printableArea = QRectF(paper.OffsetX * l, paper.OffsetY * l, paper.PrintableWidth * l, paper.PrintableHeight * l);
    // The placement is measured from the corner of the printable area, so the area's offset is
    // added to get a position on the sheet. Both sides stay at least 1 so that a tiny page does
    // not vanish.
    m_image = QRectF((placement.X + paper.OffsetX) * l, (placement.Y + paper.OffsetY) * l,
        std::max(1.0, placement.Width * l), std::max(1.0, placement.Height * l));
    // Sent before the wait, so the sheet and its areas take their new shape while the page is
    // still being rendered.
    Q_EMIT PreviewGeometryChanged();
    // Twice the displayed size, so that the preview stays sharp on a high-density screen.
    const int width = std::max(1, PrintLayout::Truncate(2 * m_image.width()));
    const int height = std::max(1, PrintLayout::Truncate(2 * m_image.height()));
    const bool gray = m_colorIndex == 1;
    try {
        QByteArray pixels = co_await m_render(index, width, height, placement.Turned ? 1 : 0, {});
        if (!self) {
            co_return;
        }
        if (generation == m_generation) {
            QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
            // Guards the copy below. Rows of 32-bit pixels have no padding, so an image of 300 by
            // 200 needs exactly 240000 bytes; any other number shows no preview instead of
            // overrunning the image.
            if (pixels.size() == image.sizeInBytes()) {
                const QByteArray shown = gray ? Grayscale(std::move(pixels)) : std::move(pixels);
                std::copy(shown.cbegin(), shown.cend(), reinterpret_cast<char *>(image.bits()));
                SetPreview(std::move(image));
            } else {
                SetPreview({});
            }
        }
    } catch (const quorin::pdfengine::PdfException &failure) {
        // A failure of an outdated render says nothing about the page shown now, so it is ignored.
        if (self && generation == m_generation) {
            SetProblem(failure.Message());
            SetPreview({});
        }
    } catch (const quorin::pdfengine::worker::PdfWorkerException &failure) {
        if (self && generation == m_generation) {
            SetProblem(failure.Message());
            SetPreview({});
        }
    }
    // Only the newest render ends the loading state; an older one would end it while the newer
    // still runs.
    if (self && generation == m_generation) {
        SetIsLoading(false);
    }
}

// Replaces the three colour bytes of each pixel by their weighted mean. The weights add up to 256,
// so the shift by 8 divides by their sum: white stays 255, and bytes 0, 0, 255 give 77 * 255 >> 8
// = 76. The fourth byte, alpha, is left as it is, and since the mean never exceeds the largest
// colour byte, the pixel remains validly premultiplied.
QByteArray PrintDialogViewModel::Grayscale(QByteArray pixels)
{
    // Rounds down to whole pixels, so 10 bytes are treated as 8 and the loop never reads past the
    // end.
    const qsizetype whole = pixels.size() / 4 * 4;
    auto *bytes = reinterpret_cast<uchar *>(pixels.data());
    for (qsizetype i = 0; i < whole; i += 4) {
        const auto grey = static_cast<uchar>((29 * bytes[i] + 150 * bytes[i + 1] + 77 * bytes[i + 2]) >> 8);
        bytes[i] = grey;
        bytes[i + 1] = grey;
        bytes[i + 2] = grey;
    }
    return pixels;
}

QString PrintDialogViewModel::QueueOf(const QString &shown) const
{
    // While m_pdfPrinter is empty it equals no name, so real queues pass through unchanged.
    return shown == m_pdfPrinter ? QString() : shown;
}

bool PrintDialogViewModel::IsPdfPrinterSelected() const
{
    // The has_value test matters because two empty optionals compare equal: without it, no
    // selection and no PDF printer would count as the PDF printer being selected.
    return m_pdfPrinter.has_value() && m_selectedPrinter == m_pdfPrinter;
}

QCoro::Task<> PrintDialogViewModel::PrinterPropertiesAsync()
{
    if (!m_selectedPrinter || !m_settings) {
        co_return;
    }
    QPointer self(this);
    const QString shown = *m_selectedPrinter;
    PrinterOptions options = co_await quorin::core::RunOnPool(
        [backend = m_backend, queue = QueueOf(shown)] { return backend->Options(queue); });
    if (!self || m_selectedPrinter != shown || !m_settings) {
        co_return; // another printer was chosen while its options were read
    }
    m_propertiesSheet->Open(shown, std::move(options), *m_settings);
}

void PrintDialogViewModel::PropertiesAccepted(PrinterSettings settings)
{
    // The refresh writes the dialog's own choices over the sheet's, which keep paper, source and quality.
    m_settings = std::move(settings);
    Start(RefreshAsync());
}

QCoro::Task<> PrintDialogViewModel::SaveAsPdfAsync()
{
    if (!m_chooseFile) {
        co_return;
    }
    QPointer self(this);
    // Only the last suffix is removed, so the title "report.v2.pdf" puts "report.v2" into the
    // suggested name.
    const QString suggested = Localizer::Current().Format(
                                  QStringLiteral("pdf.print.saveAsPdf.name"), {QFileInfo(m_title).completeBaseName()})
        + QStringLiteral(".pdf");
    const std::optional<QString> path = co_await m_chooseFile(suggested);
    // Without a chosen path the dialog stays open and m_result is not touched.
    if (!self || !path) {
        co_return;
    }
    if (!m_documentPath.isEmpty() && quorin::core::filesystem::PathGuard::IsSameFile(*path, m_documentPath)) {
        SetProblem(Text("pdf.org.sameFile")); // the document itself is never written over
        co_return;
    }
    // The empty queue name stands for the PDF printer, and the path tells where the job is
    // written. The result is set before the signal, so that whoever handles the closing finds it
    // there.
    m_result = PrintJob {QString(), m_settings, Pages(), Scale(), *path};
    Q_EMIT closeRequested();
}

void PrintDialogViewModel::Print()
{
    if (IsPdfPrinterSelected()) {
        // The dialog closes only once a file has been chosen, so this path sends no closeRequested
        // of its own.
        Start(SaveAsPdfAsync());
        return;
    }
    m_result = PrintJob {m_selectedPrinter.value_or(QString()), m_settings, Pages(), Scale()};
    Q_EMIT closeRequested();
}

void PrintDialogViewModel::Cancel()
{
    // Leaves m_result as it is; setting it is what marks a job to print.
    Q_EMIT closeRequested();
}

void PrintDialogViewModel::release()
{
    // Drops the preview's pixels without touching the choices or the result.
    SetPreview({});
}

} // namespace lumivelle::printing
