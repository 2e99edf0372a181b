/*
 * Runs the state behind a list of stored versions: a selection, the load it sets off and the
 * commands that act on it. The selection changes only in SetSelectedItem, which starts
 * LoadSelectionAsync; that reads the bytes on a pool thread, has the preview function make
 * pictures and fills in the comparison line. Each load raises a generation counter, so an
 * overtaken load notices after a wait that it must leave the state alone. Restoring and opening a
 * copy need the loaded bytes and then record the action and request closing, while deleting
 * empties the store entry before the row goes.
 */
#include "app/Versions/PdfHistoryDialogViewModel.h"

#include "app/Versions/PdfHistoryItemsModel.h"
#include "app/Versions/PdfHistoryTexts.h"
#include "app/Versions/PdfVersionHistory.h"
#include "platform/core/Errors.h"
#include "platform/core/RunOnPool.h"
#include "platform/core/history/FileHistoryStore.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/SafetyNet.h"

#include <QPointer>

#include <algorithm>

namespace lumivelle::versions {

namespace {

using quorin::core::filesystem::HistoryEntry;
using quorin::localization::Localizer;

// Keeps the order of versions, one row for each, so FirstChoice sees them in the order the caller
// gave.
std::vector<PdfHistoryItemViewModel> RowsOf(const std::vector<HistoryEntry> &versions, const QString &currentHash)
{
    std::vector<PdfHistoryItemViewModel> rows;
    rows.reserve(versions.size());
    for (const HistoryEntry &entry : versions) {
        rows.push_back(PdfHistoryItemViewModel::For(entry, currentHash));
    }
    return rows;
}

// The first row that is not the document as it is now, else the first row.
std::optional<PdfHistoryItemViewModel> FirstChoice(const std::vector<PdfHistoryItemViewModel> &rows)
{
    // With rows flagged current, older, older, the second is chosen, since comparing the document
    // with itself would tell the user nothing.
    const auto older = std::find_if(rows.cbegin(), rows.cend(), [](const auto &row) { return !row.IsCurrent; });
    if (older != rows.cend()) {
        return *older;
    }
    return rows.empty() ? std::nullopt : std::optional(rows.front());
}

// A version that cannot be read, is not allowed to be read or is damaged; anything else is a fault of ours.
bool IsLoadFailure(const std::exception &error)
{
    // A dynamic_cast of a pointer gives null on a mismatch instead of throwing, and it accepts
    // derived types too.
    return dynamic_cast<const quorin::core::IOException *>(&error) != nullptr
        || dynamic_cast<const quorin::core::UnauthorizedAccessException *>(&error) != nullptr
        || dynamic_cast<const quorin::core::InvalidDataException *>(&error) != nullptr;
}

QString PagesText(int count)
{
    return Localizer::Current().Plural(QStringLiteral("pdf.org.pages"), count);
}

} // namespace

// The rows are built from m_currentHash, not from the parameter, which has been moved from by
// then. This relies on m_currentHash being declared before m_items.
PdfHistoryDialogViewModel::PdfHistoryDialogViewModel(std::shared_ptr<PdfVersionHistory> history, QString title,
    QString currentHash, int currentPages, qint64 currentSize, const std::vector<HistoryEntry> &versions,
    PreviewFunction preview, QObject *parent)
    : QObject(parent)
    , m_history(std::move(history))
    , m_title(std::move(title))
    , m_currentHash(std::move(currentHash))
    , m_currentPages(currentPages)
    , m_currentSize(currentSize)
    , m_preview(std::move(preview))
    , m_items(new PdfHistoryItemsModel(RowsOf(versions, m_currentHash), this))
    , m_restoreCommand(
          new quorin::ui::AsyncRelayCommand([this](std::stop_token) { return ChooseAsync(PdfHistoryAction::Restore); },
              [this] { return HasSelection(); }, this))
    , m_openCopyCommand(
          new quorin::ui::AsyncRelayCommand([this](std::stop_token) { return ChooseAsync(PdfHistoryAction::OpenCopy); },
              [this] { return HasSelection(); }, this))
    , m_deleteCommand(new quorin::ui::AsyncRelayCommand(
          [this](std::stop_token) { return DeleteAsync(); }, [this] { return HasSelection(); }, this))
    , m_closeCommand(new quorin::ui::RelayCommand([this] { Q_EMIT closeRequested(); }, this))
{
    // Belongs in the body, as it needs the commands for RaiseCanExecute. Without rows the value
    // equals the empty selection, so nothing is loaded.
    SetSelectedItem(FirstChoice(m_items->Rows()));
}

PdfHistoryDialogViewModel::~PdfHistoryDialogViewModel() = default;

bool PdfHistoryDialogViewModel::HasItems() const
{
    return m_items->Count() > 0;
}

QString PdfHistoryDialogViewModel::CountText() const
{
    return Localizer::Current().Plural(QStringLiteral("pdf.history.count"), m_items->Count());
}

void PdfHistoryDialogViewModel::SetSelectedItem(std::optional<PdfHistoryItemViewModel> value)
{
    // Whole rows are compared, so choosing the selected row again does not start another load.
    if (m_selected == value) {
        return;
    }
    m_selected = std::move(value);
    // The task runs at once up to its first wait, so the old pictures and bytes are already gone
    // when SelectedItemChanged is emitted.
    quorin::ui::StartAndReport(LoadSelectionAsync(), QStringLiteral("loading a stored version"));
    Q_EMIT SelectedItemChanged();
    RaiseCanExecute();
}

int PdfHistoryDialogViewModel::SelectedIndex() const
{
    return m_selected ? m_items->IndexOf(*m_selected) : -1;
}

void PdfHistoryDialogViewModel::SetSelectedIndex(int index)
{
    // An index outside the list, such as -1, clears the selection because At returns nothing for
    // it.
    SetSelectedItem(m_items->At(index));
}

QVariantList PdfHistoryDialogViewModel::PreviewPagesList() const
{
    QVariantList pages;
    for (const QImage &page : m_previewPages) {
        // QImage shares its pixels between copies, so building this list does not duplicate them.
        pages.append(QVariantMap {{QStringLiteral("image"), QVariant::fromValue(page)},
            {QStringLiteral("width"), page.width()}, {QStringLiteral("height"), page.height()}});
    }
    return pages;
}

QCoro::Task<> PdfHistoryDialogViewModel::LoadSelectionAsync()
{
    // If load 1 is waiting when load 2 starts, the counter becomes 2; load 1 then compares 1 with
    // 2 and stops.
    const int generation = ++m_generation;
    SetPreviewPages({});
    // ChooseAsync takes present bytes as those of the selected row, so the previous row's must go
    // before anything is awaited.
    m_selectedBytes.reset();
    if (!m_selected) {
        SetCompareSummary({});
        // A load that was running has lost to this one and will not clear the flag itself.
        SetIsLoading(false);
        co_return;
    }
    SetIsLoading(true);
    QPointer self(this);
    const auto isNewest = [&self, generation] { return self && self->m_generation == generation; };
    // Read before the wait, because the selection may be another one afterwards.
    const bool isCurrent = m_selected->IsCurrent;
    try {
        // The task captures its own store pointer and entry, so the pool thread does not touch
        // this object.
        const QByteArray bytes = co_await quorin::core::RunOnPool(
            [store = m_history->SharedStore(), entry = m_selected->Entry] { return store->LoadBytes(entry); });
        if (!isNewest()) {
            co_return;
        }
        // Set before the preview is made, so a version can be restored or opened while its
        // pictures are pending or when it has none.
        m_selectedBytes = bytes;
        std::optional<PdfVersionPreview> preview = co_await m_preview(bytes);
        if (!isNewest()) {
            co_return; // the pictures go with the preview
        }
        ShowPreview(preview, bytes.size(), isCurrent);
    } catch (const quorin::core::Exception &error) {
        if (!IsLoadFailure(error)) {
            throw;
        }
        // The failure of an overtaken load is dropped, since its message would describe a row no
        // longer selected.
        if (isNewest()) {
            SetCompareSummary(Localizer::Current().Format(QStringLiteral("pdf.history.loadFailed"), {error.Message()}));
        }
    }
    // An overtaken load leaves the flag to the newer one, which may still be running.
    if (isNewest()) {
        SetIsLoading(false);
    }
}

void PdfHistoryDialogViewModel::ShowPreview(
    const std::optional<PdfVersionPreview> &preview, qint64 loadedSize, bool isCurrent)
{
    const Localizer &texts = Localizer::Current();
    if (preview) {
        SetPreviewPages(preview->Pages);
    }
    // Tested first, so the current version is called the same even when it has no preview.
    if (isCurrent) {
        SetCompareSummary(texts.Get(QStringLiteral("pdf.history.same")));
    } else if (!preview) {
        SetCompareSummary(texts.Get(QStringLiteral("pdf.history.noPreview")));
    } else {
        // The stored version comes first, then the document: 3 pages and 512000 bytes read as 3
        // pages and 500 KB.
        SetCompareSummary(texts.Format(QStringLiteral("pdf.history.compare"),
            {PagesText(preview->PageCount), PdfHistoryTexts::FormatSize(loadedSize), PagesText(m_currentPages),
                PdfHistoryTexts::FormatSize(m_currentSize)}));
    }
}

QCoro::Task<> PdfHistoryDialogViewModel::ChooseAsync(PdfHistoryAction action)
{
    QPointer self(this);
    // A selected row without bytes is still loading or has failed to load. Loading again overtakes
    // a running load and gives a failed one another try.
    if (!m_selectedBytes && m_selected) {
        co_await LoadSelectionAsync();
        if (!self) {
            co_return;
        }
    }
    // After a failed load there are still no bytes, so the dialog stays open with the error in its
    // comparison line.
    if (m_selectedBytes) {
        // Recorded before the signal, because a directly connected receiver may read it at once.
        m_action = action;
        Q_EMIT closeRequested();
    }
}

QCoro::Task<> PdfHistoryDialogViewModel::DeleteAsync()
{
    if (!m_selected) {
        co_return;
    }
    // A copy, as the selection can move on while the store is deleting.
    const PdfHistoryItemViewModel row = *m_selected;
    QPointer self(this);
    // If this throws, the row stays in the list along with the selection.
    co_await quorin::core::RunOnPool([store = m_history->SharedStore(), entry = row.Entry] { store->Delete(entry); });
    if (!self) {
        co_return;
    }
    // Looked up after the wait, when earlier positions may no longer hold.
    const int position = m_items->IndexOf(row);
    m_items->RemoveAt(position);
    Q_EMIT ItemsChanged();
    const int count = m_items->Count();
    // Selects the row that moved into the gap, or the new last one: deleting position 2 of 3 rows
    // selects min(2, 1) = 1.
    SetSelectedItem(count == 0 ? std::nullopt : m_items->At(std::min(position, count - 1)));
}

void PdfHistoryDialogViewModel::releasePreview()
{
    // Leaves the bytes and the action in place for the reader.
    SetPreviewPages({});
}

void PdfHistoryDialogViewModel::SetPreviewPages(std::vector<QImage> pages)
{
    // Only empty after empty is skipped; images are not compared, so any other call notifies.
    if (pages.empty() && m_previewPages.empty()) {
        return;
    }
    m_previewPages = std::move(pages);
    Q_EMIT PreviewPagesChanged();
}

void PdfHistoryDialogViewModel::SetCompareSummary(const QString &value)
{
    if (m_compareSummary == value) {
        return;
    }
    m_compareSummary = value;
    Q_EMIT CompareSummaryChanged();
}

void PdfHistoryDialogViewModel::SetIsLoading(bool value)
{
    if (m_isLoading == value) {
        return;
    }
    m_isLoading = value;
    Q_EMIT IsLoadingChanged();
}

// Close is left out because it has no condition to ask again.
void PdfHistoryDialogViewModel::RaiseCanExecute() const
{
    m_restoreCommand->RaiseCanExecuteChanged();
    m_openCopyCommand->RaiseCanExecuteChanged();
    m_deleteCommand->RaiseCanExecuteChanged();
}

} // namespace lumivelle::versions
