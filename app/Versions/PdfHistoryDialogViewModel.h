#pragma once

#include "app/Versions/PdfHistoryItemViewModel.h"

#include <QByteArray>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace quorin::ui {
class AsyncRelayCommand;
class RelayCommand;
} // namespace quorin::ui

namespace lumivelle::versions {

class PdfHistoryItemsModel;
class PdfVersionHistory;

// What the user chose in the version-history dialog.
enum class PdfHistoryAction : int { None = 0, Restore = 1, OpenCopy = 2 };

// The version-history dialog: the stored versions of one document as rows, the preview of the selected
// one with a line comparing it with the document as it is now, and Restore, Open as a copy, Delete and
// Close. Restore and Open as a copy only record the choice (Action, with the version's bytes in
// SelectedBytes) and ask the window to close: the reader carries them out. Selecting a row loads that
// version in the background; only the newest load changes the dialog. UI thread only.
class PdfHistoryDialogViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the reader")
    Q_PROPERTY(QString title READ Title CONSTANT)
    Q_PROPERTY(lumivelle::versions::PdfHistoryItemsModel *items READ Items CONSTANT)
    Q_PROPERTY(bool hasItems READ HasItems NOTIFY ItemsChanged)
    Q_PROPERTY(QString countText READ CountText NOTIFY ItemsChanged)
    Q_PROPERTY(int selectedIndex READ SelectedIndex WRITE SetSelectedIndex NOTIFY SelectedItemChanged)
    Q_PROPERTY(bool hasSelection READ HasSelection NOTIFY SelectedItemChanged)
    Q_PROPERTY(QVariantList previewPages READ PreviewPagesList NOTIFY PreviewPagesChanged)
    Q_PROPERTY(QString compareSummary READ CompareSummary NOTIFY CompareSummaryChanged)
    Q_PROPERTY(bool isLoading READ IsLoading NOTIFY IsLoadingChanged)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *restoreCommand READ RestoreCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *openCopyCommand READ OpenCopyCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *deleteCommand READ DeleteCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *closeCommand READ CloseCommand CONSTANT)
    Q_MOC_INCLUDE("app/Versions/PdfHistoryItemsModel.h")
    Q_MOC_INCLUDE("ui/AsyncRelayCommand.h")
    Q_MOC_INCLUDE("ui/RelayCommand.h")

public:
    // The pictures of a version's bytes, or nothing when the version cannot be shown. It does its own
    // background work and must not fail for a version that cannot be read.
    using PreviewFunction = std::function<QCoro::Task<std::optional<PdfVersionPreview>>(QByteArray bytes)>;

    // versions: the document's versions, newest first. currentHash, currentPages and currentSize describe
    // the file the tab shows now. The first row that is not the current state is selected and starts
    // loading at once (the first row when every one is; nothing without rows).
    PdfHistoryDialogViewModel(std::shared_ptr<PdfVersionHistory> history, QString title, QString currentHash,
        int currentPages, qint64 currentSize, const std::vector<quorin::core::filesystem::HistoryEntry> &versions,
        PreviewFunction preview, QObject *parent = nullptr);
    ~PdfHistoryDialogViewModel() override;

    [[nodiscard]] const QString &Title() const { return m_title; }
    [[nodiscard]] PdfHistoryItemsModel *Items() const { return m_items; }
    [[nodiscard]] bool HasItems() const;
    [[nodiscard]] QString CountText() const;
    [[nodiscard]] const std::optional<PdfHistoryItemViewModel> &SelectedItem() const { return m_selected; }
    // Selecting a different row (or none) starts loading it.
    void SetSelectedItem(std::optional<PdfHistoryItemViewModel> value);
    [[nodiscard]] int SelectedIndex() const;
    void SetSelectedIndex(int index);
    [[nodiscard]] bool HasSelection() const { return m_selected.has_value(); }
    [[nodiscard]] const std::vector<QImage> &PreviewPages() const { return m_previewPages; }
    // For the view: each picture as a map of "image", "width" and "height".
    [[nodiscard]] QVariantList PreviewPagesList() const;
    [[nodiscard]] const QString &CompareSummary() const { return m_compareSummary; }
    [[nodiscard]] bool IsLoading() const { return m_isLoading; }
    // The selected version's content once loaded; it outlives the window for the reader.
    [[nodiscard]] const std::optional<QByteArray> &SelectedBytes() const { return m_selectedBytes; }
    [[nodiscard]] PdfHistoryAction Action() const { return m_action; }

    [[nodiscard]] quorin::ui::AsyncRelayCommand *RestoreCommand() const { return m_restoreCommand; }
    [[nodiscard]] quorin::ui::AsyncRelayCommand *OpenCopyCommand() const { return m_openCopyCommand; }
    [[nodiscard]] quorin::ui::AsyncRelayCommand *DeleteCommand() const { return m_deleteCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *CloseCommand() const { return m_closeCommand; }

    // The load of the selected row, for a caller that waits for it (the commands, tests).
    [[nodiscard]] QCoro::Task<> LoadSelectionAsync();
    // Drops the preview pictures; the window calls it once it has closed.
    Q_INVOKABLE void releasePreview();

Q_SIGNALS:
    void ItemsChanged();
    void SelectedItemChanged();
    void PreviewPagesChanged();
    void CompareSummaryChanged();
    void IsLoadingChanged();
    // The window closes itself.
    void closeRequested();

private:
    [[nodiscard]] QCoro::Task<> ChooseAsync(PdfHistoryAction action);
    [[nodiscard]] QCoro::Task<> DeleteAsync();
    void ShowPreview(const std::optional<PdfVersionPreview> &preview, qint64 loadedSize, bool isCurrent);
    void SetPreviewPages(std::vector<QImage> pages);
    void SetCompareSummary(const QString &value);
    void SetIsLoading(bool value);
    void RaiseCanExecute() const;

    std::shared_ptr<PdfVersionHistory> m_history;
    QString m_title;
    QString m_currentHash;
    int m_currentPages;
    qint64 m_currentSize;
    PreviewFunction m_preview;
    PdfHistoryItemsModel *m_items; // child
    std::optional<PdfHistoryItemViewModel> m_selected;
    std::vector<QImage> m_previewPages;
    QString m_compareSummary;
    bool m_isLoading = false;
    std::optional<QByteArray> m_selectedBytes;
    PdfHistoryAction m_action = PdfHistoryAction::None;
    int m_generation = 0; // of the selection loads: only the newest may change the dialog
    quorin::ui::AsyncRelayCommand *m_restoreCommand;
    quorin::ui::AsyncRelayCommand *m_openCopyCommand;
    quorin::ui::AsyncRelayCommand *m_deleteCommand;
    quorin::ui::RelayCommand *m_closeCommand;
};

} // namespace lumivelle::versions
