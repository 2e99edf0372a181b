/*
 * Holds one export format with its extension, icon and fidelity, and derives the localizer keys
 * for its texts. Key() turns the format into a short word, on which the name and the description
 * are built, while the badge text is built on the fidelity string. Only the selected flag changes
 * after construction. A choice knows nothing of its siblings: it signals a change, and
 * ExportViewModel clears the others.
 */
#include "app/ExportDialog/ExportChoice.h"

#include "platform/localization/Localizer.h"

namespace lumivelle::conversion {

using quorin::localization::Localizer;
using quorin::pdfengine::conversion::PdfExportFormat;

ExportChoice::ExportChoice(
    PdfExportFormat format, QString extension, QString iconKey, QString fidelity, QObject *parent)
    : QObject(parent)
    , m_format(format)
    , m_extension(std::move(extension))
    , m_iconKey(std::move(iconKey))
    , m_fidelity(std::move(fidelity))
{ }

QString ExportChoice::Key() const
{
    switch (m_format) {
    case PdfExportFormat::WordText:
        return QStringLiteral("wordText");
    case PdfExportFormat::WordPictures:
        return QStringLiteral("wordPictures");
    case PdfExportFormat::Excel:
        return QStringLiteral("excel");
    case PdfExportFormat::Html:
        return QStringLiteral("html");
    case PdfExportFormat::Markdown:
        return QStringLiteral("markdown");
    case PdfExportFormat::Text:
        return QStringLiteral("text");
    case PdfExportFormat::PowerPointPictures:
        return QStringLiteral("powerPoint");
    // Json has no case of its own and lands here, as would a format added without one.
    default:
        return QStringLiteral("json");
    }
}

QString ExportChoice::Name() const
{
    return Localizer::Current().Get(QStringLiteral("pdf.export.") + Key());
}

QString ExportChoice::Description() const
{
    // Excel, for example, reads "pdf.export.excel.note".
    return Localizer::Current().Get(QStringLiteral("pdf.export.") + Key() + QStringLiteral(".note"));
}

QString ExportChoice::FidelityText() const
{
    return Localizer::Current().Get(QStringLiteral("pdf.export.fidelity.") + m_fidelity);
}

void ExportChoice::SetIsSelected(bool value)
{
    // Signalling only real changes keeps ExportViewModel quiet when it clears cards that are
    // already clear.
    if (m_isSelected != value) {
        m_isSelected = value;
        Q_EMIT IsSelectedChanged();
    }
}

} // namespace lumivelle::conversion
