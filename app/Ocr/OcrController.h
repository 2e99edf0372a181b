#pragma once

#include "app/Reader/DialogPresenter.h"
#include "ui/commands/FeatureController.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace quorin::pdfengine::ocr {
struct OcrRunResult;
}
namespace lumivelle::reader {
class DocumentContext;
class PdfTabViewModel;
} // namespace lumivelle::reader

namespace lumivelle {

class OcrStore;

// The reader's text recognition: the OCR dialog over the selected tab, which runs the recognition on the
// tab's document while it is open, and its result applied as one undoable change that adds an invisible
// text layer. The choices the dialog remembers live in OcrFiles. UI thread only.
class OcrController : public quorin::ui::commands::FeatureController
{
    Q_OBJECT

public:
    using DialogPresenter = reader::DialogPresenter;

    OcrController(reader::DocumentContext &document, DialogPresenter present, QObject *parent);

    // The OCR settings and language files in the data folder's "pdf/ocr", made on first use.
    [[nodiscard]] OcrStore &OcrFiles();
    // The OCR dialog for the selected tab, then its result applied; nothing without a tab, while busy or
    // when the dialog closed without a finished recognition.
    [[nodiscard]] QCoro::Task<> RecognizeTextAsync();
    // Adds the recognised text of result to the tab as one change and says how it went; false when no
    // page got text or the change failed (reported there).
    [[nodiscard]] QCoro::Task<bool> ApplyOcrAsync(
        reader::PdfTabViewModel *tab, quorin::pdfengine::ocr::OcrRunResult result);

private:
    reader::DocumentContext &m_document;
    DialogPresenter m_present;
    // Held by a shared pointer, which needs no definition of the store where the controller is declared.
    std::shared_ptr<OcrStore> m_ocrFiles;
};

} // namespace lumivelle
