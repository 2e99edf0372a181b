#pragma once

#include "app/Tools/ToolsHooks.h"
#include "engine/creation/PdfImageExportRequest.h"
#include "ui/commands/FeatureController.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace quorin::ui::hosting {
class QuorinContext;
}
namespace lumivelle::reader {
class DocumentContext;
class PdfTabViewModel;
} // namespace lumivelle::reader

namespace lumivelle::tools {

// The reader's document tools: protected, unprotected, compressed and repaired copies and page images, each
// written as a new file that is never the opened file or a working copy of an open tab, and the removal of
// hidden information as an ordinary change. None runs while a change or file write runs; the commands act on
// the selected tab and are available while there is one. The tool dialogs of the reader's features are shown
// through this feature's presenter. UI thread only.
class ToolsController : public quorin::ui::commands::FeatureController
{
    Q_OBJECT

public:
    // Shows a tool dialog's model (protect, compress, export images …) modally and completes once it has
    // closed. The application's builds the window with the main window's QML engine.
    using ToolDialogPresenter = std::function<QCoro::Task<>(QObject *model)>;
    // The work of a tool: writes the new file at the path it is given, in one step (the worker writes it
    // through the atomic writer), so that a failure leaves nothing there.
    using ToolWork = std::function<QCoro::Task<>(QString destination)>;

    ToolsController(reader::DocumentContext &document, ToolsHooks hooks, QObject *parent);

    // Tests answer the dialogs their own way; empty: the application's windows.
    void SetToolDialogPresenter(ToolDialogPresenter present) { m_presentToolDialog = std::move(present); }
    // The tool-dialog presenter when one is set, else the window at view (without one, the tool dialog
    // window of the model's kind). The model must outlive the task.
    [[nodiscard]] QCoro::Task<> PresentToolDialogAsync(QObject *model, const char *view = nullptr);

    // The suggested name of a tool's output: the stem of the tab's file, "-", the localised suffix, ".pdf".
    [[nodiscard]] static QString Suggest(const reader::PdfTabViewModel &tab, const QString &suffixKey);
    // Runs work into destination, then says so with done. False, with nothing written, when busy, when
    // destination is taken by an open tab or after a reported failure.
    [[nodiscard]] QCoro::Task<bool> RunToolAsync(QString busyText, ToolWork work, QString destination, QString done);
    // Copies the temporary file to destination atomically (an existing file is replaced), then deletes
    // the temporary file whether or not the copy succeeded.
    [[nodiscard]] static QCoro::Task<> PlaceAsync(QString temporaryPath, QString destination);
    [[nodiscard]] QCoro::Task<> ProtectDocumentAsync();
    [[nodiscard]] QCoro::Task<> RemoveProtectionAsync();
    [[nodiscard]] QCoro::Task<> CompressAsync();
    [[nodiscard]] QCoro::Task<> ExportImagesAsync();
    // Writes the pages as picture files into folder, each moved into place only once complete; answers
    // the paths written, or none after a reported failure.
    [[nodiscard]] QCoro::Task<QStringList> ExportImagesToAsync(
        reader::PdfTabViewModel *tab, quorin::pdfengine::creation::PdfImageExportRequest request, QString folder);
    // After a confirmation, removes properties, metadata, attachments and scripts as an undoable change.
    [[nodiscard]] QCoro::Task<bool> RemoveHiddenInfoAsync(reader::PdfTabViewModel *tab);
    // Saves a repaired copy of what the tab shows at target, asking for one when none is given.
    [[nodiscard]] QCoro::Task<bool> RepairAsync(reader::PdfTabViewModel *tab, std::optional<QString> target);

private:
    [[nodiscard]] QCoro::Task<bool> WriteToolOutputAsync(
        QString busyText, ToolWork work, QString destination, QString done, QString failedKey);
    [[nodiscard]] quorin::ui::hosting::QuorinContext &Context() const;
    [[nodiscard]] reader::PdfTabViewModel *SelectedDocument() const;
    [[nodiscard]] bool IsBusy() const;
    void ReportError(const QString &title, const QString &message) const;

    reader::DocumentContext &m_document;
    ToolsHooks m_hooks;
    ToolDialogPresenter m_presentToolDialog; // empty: the application's windows
};

} // namespace lumivelle::tools
