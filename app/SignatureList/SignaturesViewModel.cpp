/*
 * Holds the rows and heading of the signature list, both filled once in the constructor from the
 * validator's results. Closing runs through the command, which only emits closeRequested and
 * leaves the rest to the window.
 */
#include "app/SignatureList/SignaturesViewModel.h"

#include "platform/localization/Localizer.h"
#include "ui/RelayCommand.h"

namespace lumivelle::signing {

SignaturesViewModel::SignaturesViewModel(QObject *parent)
    : QObject(parent)
    , m_closeCommand(new quorin::ui::RelayCommand([this] { Q_EMIT closeRequested(); }, this))
{ }

SignaturesViewModel::SignaturesViewModel(
    const QString &fileName, const std::vector<quorin::pdfengine::signing::PdfSignatureInfo> &results, QObject *parent)
    : SignaturesViewModel(parent)
{
    m_heading = quorin::localization::Localizer::Current().Format(QStringLiteral("pdf.sigs.heading"), {fileName});
    m_rows.reserve(results.size());
    for (const quorin::pdfengine::signing::PdfSignatureInfo &info : results) {
        m_rows.emplace_back(info);
    }
}

SignaturesViewModel::~SignaturesViewModel() = default;

QVariantList SignaturesViewModel::RowsList() const
{
    QVariantList rows;
    rows.reserve(qsizetype(m_rows.size()));
    for (const SignatureRow &row : m_rows) {
        // QML receives each row as a copy in a QVariant, which relies on SignatureRow being a
        // declared metatype. The list is built anew on every read.
        rows.append(QVariant::fromValue(row));
    }
    return rows;
}

} // namespace lumivelle::signing
