#pragma once

#include "app/Export/ExportHooks.h"
#include "engine/security/PdfSecurity.h"
#include "engine/export/PdfExport.h"
#include "ui/commands/FeatureController.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace lumivelle::reader {
class DocumentContext;
class PdfTabViewModel;
} // namespace lumivelle::reader

namespace lumivelle::exporting {

// The reader's export and inspection: export to other formats, the new-document dialog, the document
// report with its extraction, structure check and repair, and the hand-over to the compare page. Export
// and the report act on the selected tab and do nothing without one; their files are new files the user
// chose, never the opened file. UI thread only.
class ExportController : public quorin::ui::commands::FeatureController
{
    Q_OBJECT

public:
    ExportController(reader::DocumentContext &document, ExportHooks hooks, QObject *parent);

    // The export dialog (format preselected, Word text when none), the save picker, then the conversion.
    [[nodiscard]] QCoro::Task<> ExportAsAsync(std::optional<quorin::pdfengine::conversion::PdfExportFormat> format);
    // Converts pages (zero-based; empty for all) of what the tab shows into path, with a saved notice
    // naming what was found; none after a reported failure.
    [[nodiscard]] QCoro::Task<std::optional<quorin::pdfengine::conversion::PdfExportResult>> ExportToAsync(
        reader::PdfTabViewModel *tab, quorin::pdfengine::conversion::PdfExportFormat format, std::vector<int> pages,
        QString path);
    // The create-PDF dialog, then a new tab with the document it asked for.
    [[nodiscard]] QCoro::Task<> NewDocumentAsync();
    // The document report of the selected tab, with its extraction, check and repair bound to that tab.
    [[nodiscard]] QCoro::Task<> InspectAsync();
    // Runs an extraction tool ("extract-images", "extract-attachments") into a new folder named by
    // folderKey under parent (asked for when none), never an existing one; the paths written.
    [[nodiscard]] QCoro::Task<QStringList> ExtractAsync(reader::PdfTabViewModel *tab, QString tool, QString folderKey,
        QString doneKey, std::optional<QString> parent);
    // Deletes folder when it exists and is empty; input/output errors are ignored.
    static void TryDeleteEmpty(const QString &folder);
    // The structure check of the tab's working copy; none after a reported failure.
    [[nodiscard]] QCoro::Task<std::optional<quorin::pdfengine::PdfStructureCheck>> CheckStructureAsync(
        reader::PdfTabViewModel *tab);
    // Hands the selected tab's working copy, unsaved changes included, to the compare page.
    void CompareWith();

Q_SIGNALS:
    // The compare page takes path as its original.
    void CompareRequested(const QString &path);

private:
    void ReportError(const QString &titleKey, const std::exception_ptr &failure) const;

    reader::DocumentContext &m_document;
    ExportHooks m_hooks;
};

} // namespace lumivelle::exporting
