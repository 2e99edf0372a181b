/*
 * Takes a reader's tab from the print command to a finished job. PrintAsync shows the dialog over
 * a model built from the tab and hands the chosen job to RunAsync, which checks the printer on the
 * pool and then gives the runner the page sizes and a function that renders pages through the
 * workers. m_isPrinting admits one job at a time, and m_cancel holds that job's stop source. The
 * reader or the tab can go away during an await, so callbacks reach them through QPointers.
 */
#include "app/Printing/ReaderPrintFlow.h"

#include "app/Printing/PrintDialogViewModel.h"
#include "app/Printing/PrintSystem.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "engine/PdfException.h"
#include "engine/worker/IPdfWorkerClient.h"
#include "platform/core/Errors.h"
#include "platform/core/RunOnPool.h"
#include "platform/localization/Localizer.h"

#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>

namespace lumivelle::reader {

using quorin::localization::Localizer;
using quorin::pdfengine::worker::IPdfWorkerClient;
using quorin::pdfengine::worker::PdfPageRender;
using quorin::ui::shell::NotificationSeverity;

namespace {

// One size per page in the tab's order, so sizes[i] belongs to tab.Pages()[i].
std::vector<quorin::pdfengine::PdfPageSize> SizesOf(const PdfTabViewModel &tab)
{
    std::vector<quorin::pdfengine::PdfPageSize> sizes;
    sizes.reserve(tab.Pages().size());
    for (const PdfPageViewModel *page : tab.Pages()) {
        sizes.push_back(page->Size());
    }
    return sizes;
}

// One page of the tab through its own render path, for the dialog's preview.
printing::PageRenderer RendererOf(PdfTabViewModel *tab)
{
    // A plain lambda that returns the tab's own task. The tab is looked up at each call, and a
    // closed one ends the preview render as cancelled.
    return [tab = QPointer(tab)](
               int page, int width, int height, int turns, std::stop_token stop) -> QCoro::Task<QByteArray> {
        if (!tab) {
            throw quorin::core::OperationCanceledException();
        }
        return tab->RenderPixelsAsync(page, width, height, turns, stop);
    };
}

// The pages of the tab's document on workers (several at once for a long job); a tab closed meanwhile
// ends the job as cancelled, whatever its renders then report.
QCoro::Task<> RenderTabPagesAsync(std::shared_ptr<IPdfWorkerClient> workers, QPointer<PdfTabViewModel> tab,
    std::vector<PdfPageRender> pages, printing::PageTake take, std::stop_token stop)
{
    if (!tab) {
        throw quorin::core::OperationCanceledException();
    }
    // Checks the tab again for each finished page, since it can close between two of them. The
    // lambda stays in this coroutine's frame until RenderPagesAsync has completed.
    const auto takeWhileOpen
        = [tab, take = std::move(take)](std::size_t index, QImage image, std::stop_token failed) -> QCoro::Task<> {
        if (!tab) {
            throw quorin::core::OperationCanceledException(); // the other workers stop at their next page
        }
        return take(index, std::move(image), std::move(failed));
    };
    try {
        co_await workers->RenderPagesAsync(tab->SharedDocument(), std::move(pages), takeWhileOpen, std::move(stop));
    } catch (...) {
        // A closed tab may surface as any kind of failure; rethrowing it as cancelled makes
        // RunAsync show the cancelled notice instead of an error.
        if (!tab) {
            throw quorin::core::OperationCanceledException();
        }
        throw;
    }
}

printing::PagesRenderer PagesRendererOf(std::shared_ptr<IPdfWorkerClient> workers, PdfTabViewModel *tab)
{
    // The lambda only starts the coroutine and passes workers and tab by value, so the running job
    // owns its copies even if the PagesRenderer is destroyed first.
    return [workers = std::move(workers), tab = QPointer(tab)](
               std::vector<PdfPageRender> pages, printing::PageTake take, std::stop_token stop) {
        return RenderTabPagesAsync(workers, tab, std::move(pages), std::move(take), std::move(stop));
    };
}

} // namespace

ReaderPrintFlow::ReaderPrintFlow(std::shared_ptr<IPdfWorkerClient> workers,
    std::shared_ptr<const printing::IPrinterBackend> backend, DialogPresenter present, Notifier notify, JobRunner run,
    QObject *parent)
    : QObject(parent)
    , m_workers(std::move(workers))
    , m_backend(std::move(backend))
    , m_present(std::move(present))
    , m_notify(std::move(notify))
    , m_run(std::move(run))
{ }

ReaderPrintFlow::JobRunner ReaderPrintFlow::DefaultRunner()
{
    return [](printing::PrintRequest request, QString documentName, std::vector<quorin::pdfengine::PdfPageSize> sizes,
               printing::PagesRenderer render, printing::PrintProgress progress, std::stop_token stop) {
        // The job's own path travels in request.OutputFile, so no separate output file is given.
        return printing::PrintSystemLoader::Get().PrintAsync(std::move(request), std::move(documentName),
            std::move(sizes), std::move(render), std::move(progress), stop, std::nullopt);
    };
}

QCoro::Task<> ReaderPrintFlow::PrintAsync(PdfTabViewModel *tab)
{
    if (!tab || m_isPrinting) {
        co_return;
    }
    const Localizer &texts = Localizer::Current();
    if (!tab->Info().CanPrint) {
        m_notify(NotificationSeverity::Warning, texts.Get(QStringLiteral("pdf.print.notAllowed.title")),
            texts.Get(QStringLiteral("pdf.print.notAllowed")));
        co_return;
    }
    QPointer self(this);
    QPointer guardedTab(tab);
    // The model lives in this coroutine's frame, so the presenter's task must not complete while
    // the dialog still uses it.
    printing::PrintDialogViewModel dialog(
        m_backend, QFileInfo(tab->Path()).fileName(), SizesOf(*tab), tab->CurrentPage(), RendererOf(tab));
    dialog.SetDocumentPath(tab->Path());
    co_await m_present(&dialog);
    if (!self || !guardedTab || !dialog.Result()) {
        co_return; // cancelled, or the reader or the tab went away while the dialog was open
    }
    co_await RunAsync(guardedTab, *dialog.Result());
}

QCoro::Task<bool> ReaderPrintFlow::RunAsync(PdfTabViewModel *tab, printing::PrintJob job)
{
    // Checked again because m_isPrinting stays false while a dialog is open: another job may have
    // started meanwhile, and this one is then dropped without a notice.
    if (!tab || m_isPrinting) {
        co_return false;
    }
    QPointer self(this);
    const Localizer &texts = Localizer::Current();
    const QString title = tab->Title();
    const int count = static_cast<int>(job.Pages.size());
    // Set before the first await, so a second call made while this one is suspended is turned
    // away.
    SetIsPrinting(true);
    SetPrintStatus(Progress(0, count));
    // A stop source cannot be rearmed once stopped, so each job gets a new one; the token keeps
    // the shared stop state alive after m_cancel is reset.
    m_cancel.emplace();
    const std::stop_token stop = m_cancel->get_token();
    // Runs on each way out from here on, including an exception that no handler below takes. It
    // comes after the notices, so IsPrinting is still true while one is raised.
    const auto idle = qScopeGuard([self] {
        if (self) {
            self->m_cancel.reset();
            self->SetPrintStatus(QString());
            self->SetIsPrinting(false);
        }
    });
    try {
        // The printer may have gone since the dialog read its paper.
        const bool reachable
            = co_await quorin::core::RunOnPool([backend = m_backend, printer = job.Printer, settings = job.Settings] {
                  return backend->Paper(printer, settings).has_value();
              });
        if (!self) {
            co_return false;
        }
        if (!reachable) {
            m_notify(NotificationSeverity::Error, texts.Get(QStringLiteral("pdf.print.failed")),
                texts.Format(QStringLiteral("pdf.print.unavailable"), {job.Printer}));
            co_return false;
        }
        co_await m_run(
            printing::PrintRequest {job.Printer, job.Settings, job.Pages, job.Scale, job.OutputFile}, title,
            SizesOf(*tab), PagesRendererOf(m_workers, tab),
            [self, count](int sent) {
                if (self) {
                    self->SetPrintStatus(self->Progress(sent, count));
                }
            },
            stop);
    } catch (const quorin::core::OperationCanceledException &) {
        if (self) {
            m_notify(NotificationSeverity::Info, texts.Get(QStringLiteral("pdf.print.cancelled")), title);
        }
        co_return false;
    } catch (const quorin::core::IOException &failure) {
        if (self) {
            m_notify(NotificationSeverity::Error, texts.Get(QStringLiteral("pdf.print.failed")), failure.Message());
        }
        co_return false;
    } catch (const quorin::pdfengine::PdfException &failure) {
        if (self) {
            m_notify(NotificationSeverity::Error, texts.Get(QStringLiteral("pdf.print.failed")), failure.Message());
        }
        co_return false;
    }
    if (!self) {
        co_return false;
    }
    if (job.OutputFile) {
        // The PDF printer wrote a file: the notice names it, as every other save does.
        m_notify(NotificationSeverity::Success,
            texts.Format(QStringLiteral("pdf.org.saved"), {QFileInfo(*job.OutputFile).fileName()}), *job.OutputFile);
    } else {
        m_notify(NotificationSeverity::Success, texts.Plural(QStringLiteral("pdf.print.done"), count), title);
    }
    co_return true;
}

void ReaderPrintFlow::CancelPrint()
{
    // m_cancel is empty between jobs. The stop is only requested here; the notice and the reset
    // follow when RunAsync unwinds.
    if (m_cancel) {
        m_cancel->request_stop();
    }
}

void ReaderPrintFlow::SetIsPrinting(bool value)
{
    // An unchanged value emits nothing. The one signal also serves canPrint, which is the negation
    // of this flag.
    if (m_isPrinting == value) {
        return;
    }
    m_isPrinting = value;
    Q_EMIT IsPrintingChanged();
}

void ReaderPrintFlow::SetPrintStatus(const QString &value)
{
    if (m_printStatus == value) {
        return;
    }
    m_printStatus = value;
    Q_EMIT PrintStatusChanged();
}

QString ReaderPrintFlow::Progress(int sent, int count) const
{
    return Localizer::Current().Format(QStringLiteral("pdf.print.progress"), {sent, count});
}

} // namespace lumivelle::reader
