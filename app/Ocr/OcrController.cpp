// The reader's text recognition: the OCR dialog runs the recognition on the selected tab's document while
// it is open, and a finished result becomes one undoable change that lays invisible text over the pages.
// The opened file is never written.

#include "app/Ocr/OcrController.h"

#include "app/Ocr/OcrStore.h"
#include "app/Ocr/OcrViewModel.h"
#include "app/Reader/DocumentContext.h"
#include "app/Reader/EndAfterWindow.h"
#include "app/Reader/IEditPipeline.h"
#include "app/Reader/PageOperations/PagePlans.h"
#include "app/Reader/PdfTabViewModel.h"
#include "engine/ocr/PdfOcrRunner.h"
#include "platform/core/Formatting.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/commands/WhileAlive.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QDir>
#include <QPointer>

namespace lumivelle {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::ocr::OcrRunRequest;
using quorin::pdfengine::ocr::OcrRunResult;
using quorin::ui::commands::Async;
using quorin::ui::commands::WhileAlive;
using quorin::ui::shell::NotificationSeverity;
using reader::PdfTabViewModel;
namespace PdfOcrRunner = quorin::pdfengine::ocr::PdfOcrRunner;

constexpr const char *OcrView = "qrc:/Lumivelle/Ocr/OcrDialog.qml";

} // namespace

OcrController::OcrController(reader::DocumentContext &document, DialogPresenter present, QObject *parent)
    : FeatureController(this, parent)
    , m_document(document)
    , m_present(std::move(present))
{
    Declare({
        {"recognizeTextCommand", "pdf.recognizeText", "pdf.cmd.recognizeText", nullptr, nullptr,
            [this] { return m_document.SelectedTab() != nullptr; }, Async([this] { return RecognizeTextAsync(); })},
    });
    // The command's condition reads the selected tab, so it has to be asked again when the
    // selection moves. A busy document is not part of that condition; RecognizeTextAsync turns it
    // away itself.
    connect(&m_document, &reader::DocumentContext::SelectedTabChanged, this, [this] { RaiseCanExecute(); });
}

OcrStore &OcrController::OcrFiles()
{
    // Made on the first call and kept, so later dialogs work with the same store and its folder is
    // worked out once.
    if (!m_ocrFiles) {
        quorin::ui::hosting::QuorinContext &services = m_document.Services();
        m_ocrFiles = std::make_shared<OcrStore>(QDir(services.Paths().Data()).filePath(QStringLiteral("pdf/ocr")),
            services.CreateLogger(QStringLiteral("OcrStore")));
    }
    return *m_ocrFiles;
}

QCoro::Task<> OcrController::RecognizeTextAsync()
{
    PdfTabViewModel *tab = m_document.SelectedTab();
    if (tab == nullptr || m_document.IsBusy()) {
        co_return;
    }
    // The dialog can stay open for long, and the tab may be destroyed meanwhile. The guarded
    // pointer is null then, and the check after the wait drops the result instead of applying it
    // to a dead tab.
    QPointer<PdfTabViewModel> guarded(tab);
    // The document stays open in the worker for the run, even when the tab closes meanwhile.
    OcrViewModel::RecognizeFunction recognize
        = [document = tab->SharedDocument()](OcrRunRequest request, QString program, QString modelFolder,
              PdfOcrRunner::Progress progress, std::stop_token stop) {
              return PdfOcrRunner::RunAsync(document, std::move(program), std::move(modelFolder), std::move(request),
                  std::move(progress), std::move(stop));
          };
    // The current page is handed over counted from one; the model's Pages subtracts one when it
    // builds the request.
    auto *model = new OcrViewModel(
        OcrFiles(), m_document.Services().Dialogs(), tab->PageCount(), tab->CurrentPage(), std::move(recognize), this);
    // A named local, so it lives until the coroutine ends: the model's result is still read after
    // the window has closed.
    const auto end = reader::EndAfterWindow(model);
    co_await WhileAlive(this, m_present(model, OcrView));
    // The result is empty when the dialog closed without a finished run, and then the document is
    // not touched.
    if (!guarded || !model->Result()) {
        co_return;
    }
    (void)co_await ApplyOcrAsync(guarded, *model->Result());
}

QCoro::Task<bool> OcrController::ApplyOcrAsync(PdfTabViewModel *tab, OcrRunResult result)
{
    if (tab == nullptr) {
        co_return false;
    }
    // The controller can be destroyed while the change below is awaited, so this pointer is tested
    // before a member is used again.
    QPointer self(this);
    const Localizer &texts = Localizer::Current();
    const auto skipped = qint64(result.SkippedWithText.size());
    const QString skippedText = skipped > 0 ? texts.Plural(QStringLiteral("pdf.ocr.skipped"), skipped) : QString();
    std::vector<quorin::pdfengine::PdfPageEdit> edits = result.Edits();
    // Counted here because the edits are moved into ChangeAsync, while the title of the notice
    // needs the number afterwards.
    const auto pages = qint64(edits.size());
    if (edits.empty()) {
        // With no edits at all, the message tells the two cases apart: pages passed over because
        // they already had text, or no text found.
        m_document.Notify(NotificationSeverity::Warning, texts.Get(QStringLiteral("pdf.ocr.none.title")),
            skipped > 0 ? skippedText : texts.Get(QStringLiteral("pdf.ocr.none")));
        co_return false;
    }
    const bool changed = co_await m_document.Editing().ChangeAsync(
        tab, reader::PagePlans::Identity(tab->PageCount()), std::move(edits), {}, std::nullopt, std::nullopt, true);
    // The order of the tests matters: m_document is reached through this, so self has to be tested
    // before it. A change that was made still returns true when there is no one left to tell.
    if (!changed || !self || m_document.Services().Shell() == nullptr) {
        co_return changed;
    }
    // The confidence is shown as a whole number, a half going to the even neighbour: 86.5 reads 86
    // and 87.5 reads 88.
    QString message = texts.Format(
        QStringLiteral("pdf.ocr.confidence"), {qint64(quorin::core::RoundHalfToEven(result.Confidence()))});
    if (skipped > 0) {
        message += u' ' + skippedText;
    }
    const QString title = texts.Plural(QStringLiteral("pdf.ocr.done"), pages);
    const QString text = result.Text();
    quorin::ui::hosting::QuorinContext *context = &m_document.Services();
    // Without recognised text there is nothing to copy, so the notice goes out without an action.
    if (text.isEmpty()) {
        context->Shell()->Notify(NotificationSeverity::Success, title, message);
        co_return true;
    }
    // Captures the context and its own copy of the text, not this, so copying does not depend on
    // the controller or the tab. It starts without a parent because the notice that is to own it
    // is made by the next call.
    auto *copy = new quorin::ui::AsyncRelayCommand(
        [context, text](std::stop_token) { return context->Dialogs().CopyTextAsync(text); });
    quorin::ui::shell::NotificationItem *notice = context->Shell()->Notify(NotificationSeverity::Success, title,
        message,
        {quorin::ui::shell::NotificationAction {.Text = texts.Get(QStringLiteral("pdf.ocr.copy")), .Command = copy}});
    // The notice keeps its action for as long as it is listed.
    copy->setParent(notice);
    co_return true;
}

} // namespace lumivelle
