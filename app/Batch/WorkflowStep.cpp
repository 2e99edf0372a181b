/*
 * Turns the settings of one batch step into the title and detail of its row. Both texts are worked
 * out at each call, so none is held here that could go stale. When the language changes, the
 * localizer's signal is passed on as the step's own, and QML bindings read the texts again.
 */
#include "app/Batch/WorkflowStep.h"

#include "platform/localization/Localizer.h"

#include <algorithm>

namespace lumivelle::batch {

namespace {

quorin::localization::Localizer &L()
{
    return quorin::localization::Localizer::Current();
}

// The picture format's key word; anything that is not one of the others is PNG, as the exporter reads it.
QString FormatWord(qint32 format)
{
    switch (format) {
    case 1:
        return QStringLiteral("jpeg");
    case 2:
        return QStringLiteral("webp");
    case 3:
        return QStringLiteral("tiff");
    default:
        return QStringLiteral("png");
    }
}

} // namespace

WorkflowStep::WorkflowStep(PdfBatchPayload settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
    // One signal drives the other, with no slot between. Qt drops the connection when this step is
    // destroyed.
    connect(&L(), &quorin::localization::Localizer::TextsChanged, this, &WorkflowStep::TextsChanged);
}

QString WorkflowStep::Title() const
{
    return L().Get(QStringLiteral("pdf.batch.action.%1").arg(static_cast<qint32>(m_settings.Action)));
}

QString WorkflowStep::Detail() const
{
    switch (m_settings.Action) {
    case PdfBatchAction::Compress:
        // A level outside 0 to 3 is clamped: 7 reads the text of level 3.
        return L().Get(QStringLiteral("pdf.compress.level.%1").arg(std::clamp(m_settings.Level, 0, 3)));
    case PdfBatchAction::ExportImages:
        return L().Get(QStringLiteral("pdf.images.format.") + FormatWord(m_settings.ImageFormat));
    case PdfBatchAction::PageNumbers:
    case PdfBatchAction::Watermark:
        return m_settings.Text;
    case PdfBatchAction::Ocr:
        return m_settings.Languages.value_or(QStringList()).join(QStringLiteral(", "));
    default:
        return {};
    }
}

} // namespace lumivelle::batch
