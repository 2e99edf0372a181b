#pragma once

#include "ui/commands/FeatureController.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace lumivelle::reader {
class DocumentContext;
class PdfTabViewModel;
} // namespace lumivelle::reader

namespace lumivelle::versions {

enum class PdfHistoryReason : int;
class PdfHistoryDialogViewModel;
class PdfVersionHistory;
struct PdfVersionPreview;

// The reader's versions: the version history of the user's files, the history dialog over a tab, previews
// of stored versions, restoring one as an undoable change and opening one as a copy. UI thread only.
class VersionsController : public quorin::ui::commands::FeatureController
{
    Q_OBJECT

public:
    // Shows the version-history dialog over its model and completes when it has closed.
    using HistoryPresenter = std::function<QCoro::Task<>(PdfHistoryDialogViewModel *model)>;
    // Opens a file in a new tab of the reader, as the user would.
    using Opener = std::function<QCoro::Task<>(QString path)>;

    VersionsController(reader::DocumentContext &document, Opener open, QObject *parent);

    // Made on first use over the history folder of the data root; the readers of other windows share it.
    [[nodiscard]] const std::shared_ptr<PdfVersionHistory> &VersionHistory();
    void ShareVersionHistory(std::shared_ptr<PdfVersionHistory> history) { m_versionHistory = std::move(history); }
    // Queues a version of content for the document userFile, unless userFile is one of the application's
    // own temporary files; not awaited.
    void QueueSnapshot(const QString &userFile, const QString &content, PdfHistoryReason reason);
    // The history dialog over the selected tab, then what the user chose in it.
    [[nodiscard]] QCoro::Task<> ShowHistoryAsync();
    // The dialog's model for the tab (the selected one when none is given); none for an application file.
    [[nodiscard]] QCoro::Task<std::unique_ptr<PdfHistoryDialogViewModel>> CreateHistoryDialogAsync(
        reader::PdfTabViewModel *tab = nullptr);
    // The first pages of a stored version, opened with password (a version of an encrypted document needs
    // the document's); none when the version cannot be shown. No temporary file is left behind.
    [[nodiscard]] QCoro::Task<std::optional<PdfVersionPreview>> PreviewAsync(
        QByteArray bytes, std::optional<QString> password);
    // Carries out what the user chose in the closed dialog for the tab.
    [[nodiscard]] QCoro::Task<> ApplyHistoryActionAsync(PdfHistoryDialogViewModel *model, reader::PdfTabViewModel *tab);
    // Shows a stored version in the tab as a new working copy: one undoable change. False after a
    // reported failure, the tab unchanged.
    [[nodiscard]] QCoro::Task<bool> RestoreAsync(reader::PdfTabViewModel *tab, QByteArray bytes);
    // Tests show the dialog their own way; the application builds its window.
    void SetHistoryPresenter(HistoryPresenter present) { m_presentHistory = std::move(present); }

private:
    [[nodiscard]] QCoro::Task<> OpenVersionCopyAsync(
        const PdfHistoryDialogViewModel &model, reader::PdfTabViewModel *tab);

    reader::DocumentContext &m_document;
    Opener m_open;
    std::shared_ptr<PdfVersionHistory> m_versionHistory; // shared with the open dialog's model
    HistoryPresenter m_presentHistory;
};

} // namespace lumivelle::versions
