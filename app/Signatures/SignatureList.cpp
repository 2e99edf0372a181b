// The reader's signature list: the signatures of the selected tab's working copy, checked afresh on
// every showing, so the list always describes the document as it is now, later changes included.

#include "app/Signatures/SignaturesController.h"

#include "app/Reader/DocumentBytes.h"
#include "app/Reader/DocumentContext.h"
#include "app/Reader/Editing/EditFailures.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/SignatureList/SignaturesViewModel.h"
#include "engine/signing/PdfSignatureValidator.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/core/Errors.h"
#include "platform/core/RunOnPool.h"
#include "platform/core/logging/Logging.h"
#include "platform/localization/Localizer.h"
#include "ui/commands/WhileAlive.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace lumivelle::signatures {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::signing::PdfSignatureInfo;
using quorin::pdfengine::signing::PdfSignatureValidator;

constexpr const char *signaturesView = "qrc:/Lumivelle/SignatureList/SignaturesDialog.qml";

// The message of a failure the user is told about (a damaged or unreadable file); anything else is ours
// and goes on to the safety net.
QString MessageOrRethrow(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const quorin::core::InvalidDataException &error) {
        return error.Message();
    } catch (...) {
        return reader::EditFailures::MessageOrRethrow(std::current_exception());
    }
}

} // namespace

QCoro::Task<> SignaturesController::ShowSignaturesAsync()
{
    const QPointer<reader::PdfTabViewModel> tab = m_document.SelectedTab();
    if (!tab) {
        co_return;
    }
    const QString fileName = QFileInfo(tab->Path()).fileName();
    std::vector<PdfSignatureInfo> results;
    std::exception_ptr failure;
    try {
        results = co_await quorin::ui::commands::WhileAlive(this,
            quorin::core::RunOnPool([path = tab->WorkingPath(), password = reader::OpeningPassword(tab->Document())] {
                return PdfSignatureValidator::Validate(reader::ReadDocumentBytes(path), password);
            }));
    } catch (const quorin::core::OperationCanceledException &) {
        throw; // this controller went meanwhile
    } catch (...) {
        failure = std::current_exception();
    }
    const Localizer &texts = Localizer::Current();
    if (failure) {
        m_document.Notify(quorin::ui::shell::NotificationSeverity::Error, texts.Get(QStringLiteral("pdf.sigs.failed")),
            MessageOrRethrow(failure));
        co_return;
    }
    // The cryptographic library's own words stay out of the verdicts; the log keeps them for support.
    for (const PdfSignatureInfo &info : results) {
        if (!info.Diagnostics.isEmpty()) {
            m_document.Logger()->Information(
                u"Signature {Field}: {Detail} ({Diagnostics})", info.FieldName, info.Detail, info.Diagnostics);
        }
    }
    if (results.empty()) {
        m_document.Notify(quorin::ui::shell::NotificationSeverity::Info,
            texts.Get(QStringLiteral("pdf.sigs.none.title")), texts.Get(QStringLiteral("pdf.sigs.none")));
        co_return;
    }
    signing::SignaturesViewModel model(fileName, results);
    co_await m_presentDialog(&model, signaturesView);
}

} // namespace lumivelle::signatures
