// Bringing documents into the organizer: the picker, dropped files, hand-overs from other pages,
// opening a source with its password prompts, interleaving, and the thumbnails of the cards.
#include "app/Organizer/OrganizerPageViewModel.h"

#include "app/Organizer/ThumbnailPause.h"
#include "app/Reader/PageRendering.h"
#include "engine/PdfException.h"
#include "engine/worker/IPdfWorkerClient.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "platform/localization/Localizer.h"
#include "ui/SafetyNet.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/FileFilter.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/ShellViewModel.h"

#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumivelle::organizer {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::PdfError;
using quorin::pdfengine::PdfException;
using quorin::pdfengine::worker::PdfWorkerException;

// A side of the thumbnail box in device pixels: truncated, not-a-number giving 0, capped at the
// largest integer.
int BoxPixels(double side)
{
    // Not-a-number needs its own test: it compares false with everything, so side <= 0 would let
    // it through to the cast.
    if (std::isnan(side) || side <= 0) {
        return 0;
    }
    // The cap is applied while the value is still a double, because casting one beyond the range
    // of int is undefined. 153.6 gives 153.
    return static_cast<int>(std::min(std::trunc(side), static_cast<double>(std::numeric_limits<int>::max())));
}

} // namespace

QCoro::Task<> OrganizerPageViewModel::AddFilesAsync()
{
    // The page can be destroyed while the dialog is open, so the guarded pointer is tested before
    // any member is touched again.
    QPointer self(this);
    const QStringList files = co_await m_context.Dialogs().OpenFilesAsync(
        Localizer::Current().Get(QStringLiteral("pdf.org.add.title")), true, quorin::ui::services::PdfFilter());
    if (self && !files.isEmpty()) {
        (void)co_await AddFilesAsync(files, true);
    }
}

// Opens the files one after another and inserts the pages of each as it arrives. A file that does
// not open is skipped and the rest go on. The result is true once at least one opened, and false
// when none did or the page went away meanwhile.
QCoro::Task<bool> OrganizerPageViewModel::AddFilesAsync(
    QStringList files, bool navigate, std::optional<QStringList> names)
{
    QPointer self(this);
    bool added = false;
    for (qsizetype f = 0; f < files.size(); ++f) {
        // Names match files by position. With three files and two names the third gets none, and
        // OpenSourceAsync falls back to its file name.
        const std::optional<QString> name = names && names->size() > f ? std::optional(names->at(f)) : std::nullopt;
        const SourcePointer source = co_await OpenSourceAsync(files.at(f), name);
        if (!self) {
            co_return false;
        }
        if (!source) {
            continue;
        }
        // Taken once the source is open and before its cards go in, so a failed or cancelled file
        // leaves no snapshot behind.
        Snapshot();
        const std::vector<quorin::pdfengine::PdfPageSize> sizes = source->Document->PageSizes();
        std::vector<PagePointer> cards;
        cards.reserve(sizes.size());
        for (size_t i = 0; i < sizes.size(); ++i) {
            cards.push_back(MakePage(source, static_cast<int>(i), sizes[i]));
        }
        // One range insert: the whole file costs one refresh.
        m_pages->Insert(InsertionIndex(), std::move(cards));
        added = true;
    }
    if (added) {
        Refresh();
        if (navigate && m_context.Shell() != nullptr) {
            m_context.Shell()->Navigate(QString::fromLatin1(PageId));
        }
        // Started without being awaited: the caller gets its answer while the pictures are still
        // being rendered.
        quorin::ui::StartAndReport(RenderThumbnailsAsync(), QStringLiteral("rendering organizer thumbnails"));
    }
    co_return added;
}

// Tries without a password first, then asks and tries again. With MaxPasswordPrompts at 3 there
// would be up to three prompts and four attempts, the fourth refusal being reported. A null result
// means a reported failure, a prompt that gave no password, or a page that is gone.
QCoro::Task<SourcePointer> OrganizerPageViewModel::OpenSourceAsync(QString path, std::optional<QString> name)
{
    QPointer self(this);
    const Localizer &texts = Localizer::Current();
    const QString fileName = QFileInfo(path).fileName();
    std::optional<QString> password;
    QString failure;
    for (int attempt = 0;; ++attempt) {
        try {
            auto document = co_await m_worker->OpenAsync(path, password);
            // No source will take over this document once the page is gone, so it is disposed of
            // here.
            if (!self) {
                co_await document->DisposeAsync();
                co_return SourcePointer();
            }
            auto source = std::make_shared<const OrganizerSource>(
                OrganizerSource {std::move(document), name.value_or(fileName), false});
            AppendSource(source);
            co_return source;
        } catch (const PdfException &error) {
            // The handlers only note the message, since a coroutine cannot await inside a catch
            // block; the prompt has to come after them.
            if (error.Error() != PdfError::PasswordRequired || attempt >= MaxPasswordPrompts) {
                failure = error.Message();
            }
        } catch (const PdfWorkerException &error) {
            failure = error.Message();
        }
        if (!self) {
            co_return SourcePointer();
        }
        if (!failure.isEmpty()) {
            Report(quorin::ui::shell::NotificationSeverity::Error,
                texts.Format(QStringLiteral("pdf.error.open"), {fileName}), failure);
            co_return SourcePointer();
        }
        // Attempt 0 was made without a password, so its prompt asks for one; later prompts say
        // that the last one was wrong.
        const QString key
            = attempt == 0 ? QStringLiteral("pdf.password.message") : QStringLiteral("pdf.password.wrong");
        password = co_await m_context.Dialogs().PromptPasswordAsync(
            texts.Get(QStringLiteral("pdf.password.title")), texts.Format(key, {fileName}));
        if (!self || !password) {
            co_return SourcePointer();
        }
    }
}

void OrganizerPageViewModel::AppendSource(SourcePointer source)
{
    m_sources.push_back(std::move(source));
    Refresh();
}

QCoro::Task<> OrganizerPageViewModel::InterleaveAsync()
{
    // Tested again in InterleaveWithAsync, because the cards may change while the picker is open.
    if (m_pages->IsEmpty()) {
        co_return;
    }
    QPointer self(this);
    const QStringList files = co_await m_context.Dialogs().OpenFilesAsync(
        Localizer::Current().Get(QStringLiteral("pdf.org.interleave.title")), false, quorin::ui::services::PdfFilter());
    if (self && !files.isEmpty()) {
        co_await InterleaveWithAsync(files.front());
    }
}

// Alternates the present cards with the pages of the file, starting with a present card; the
// longer side's remainder follows at the end. A1 A2 with B1 B2 B3 gives A1 B1 A2 B2 B3, or A1 B3
// A2 B2 B1 when the file is reversed.
QCoro::Task<> OrganizerPageViewModel::InterleaveWithAsync(QString path)
{
    if (m_pages->IsEmpty() || m_isBusy) {
        co_return;
    }
    QPointer self(this);
    const SourcePointer source = co_await OpenSourceAsync(path, std::nullopt);
    if (!self || !source) {
        co_return;
    }
    Snapshot();
    const std::vector<quorin::pdfengine::PdfPageSize> sizes = source->Document->PageSizes();
    std::vector<PagePointer> other;
    for (size_t i = 0; i < sizes.size(); ++i) {
        other.push_back(MakePage(source, static_cast<int>(i), sizes[i]));
    }
    if (m_interleaveReverse) {
        std::reverse(other.begin(), other.end());
    }
    // Read after the open, so changes made to the cards while a password prompt waited are kept.
    const std::vector<PagePointer> current = m_pages->Items();
    std::vector<PagePointer> merged;
    merged.reserve(current.size() + other.size());
    for (size_t i = 0; i < std::max(current.size(), other.size()); ++i) {
        if (i < current.size()) {
            merged.push_back(current[i]);
        }
        if (i < other.size()) {
            merged.push_back(other[i]);
        }
    }
    m_pages->Assign(std::move(merged));
    Refresh();
    quorin::ui::StartAndReport(RenderThumbnailsAsync(), QStringLiteral("rendering organizer thumbnails"));
}

// Thumbnails.

QCoro::Task<> OrganizerPageViewModel::RenderThumbnailsAsync()
{
    // One pass runs at a time. A call during a pass only sets the flag, and the running pass goes
    // round once more however many calls came.
    if (m_thumbnailsRunning) {
        m_thumbnailsAgain = true;
        co_return;
    }
    QPointer self(this);
    m_thumbnailsRunning = true;
    // Clears the flag on every way out, early returns and exceptions included; left set, it would
    // block all later passes. The page may already be gone by then.
    const auto done = qScopeGuard([self] {
        if (self) {
            self->m_thumbnailsRunning = false;
        }
    });
    do {
        // Cleared before the cards are copied, so a request that arrives during the awaits below
        // is still seen by the loop's condition.
        m_thumbnailsAgain = false;
        const std::vector<PagePointer> cards = m_pages->Items();
        for (const PagePointer &card : cards) {
            // A save or a start-over has the worker first: the pass stops here, and the end of the last
            // pause starts a new one.
            if (m_thumbnailPauses > 0) {
                m_thumbnailsDeferred = true;
                co_return;
            }
            // A card that left the row meanwhile gets its picture when it comes back (undo starts a pass).
            if (m_pages->IndexOf(card.get()) >= 0) {
                co_await RenderThumbnailAsync(card);
                if (!self) {
                    co_return;
                }
            }
        }
    } while (m_thumbnailsAgain);
}

QCoro::Task<> OrganizerPageViewModel::RenderThumbnailAsync(PagePointer card)
{
    // Blank cards are never rendered; others are skipped only when they have a picture made for
    // their present turns.
    if (card->IsBlank() || (card->HasThumbnail() && card->ThumbnailTurns() == card->Turns())) {
        co_return;
    }
    // Read once, before the await. If the card is rotated from 1 to 2 turns during rendering, 1 is
    // recorded with the picture, and the mismatch makes a later pass render it again.
    const int turns = card->Turns();
    const QSize pixels
        = reader::PageRendering::FittedPixels(card->Size(), BoxPixels(m_renderScaling * OrganizerPage::ThumbnailWidth),
            BoxPixels(m_renderScaling * OrganizerPage::MaxThumbnailHeight), turns);
    // The card is held by this frame; the page may go meanwhile, the card stays valid.
    try {
        const QImage image
            = co_await card->Source()->Document->RenderImageAsync(card->Page(), pixels.width(), pixels.height(), turns);
        card->SetThumbnail(image);
    } catch (const PdfException &) {
        // The card keeps its previous picture (or none) and is not tried again for these turns.
    } catch (const PdfWorkerException &) {
    }
    card->SetThumbnailTurns(turns);
}

} // namespace lumivelle::organizer
