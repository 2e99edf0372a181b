/*
 * Builds the text box mark that makes a certificate signature visible on the page. The mark is
 * only a description: SignDocumentAsync has it written into a copy and reads the laid-out box
 * back.
 */
#include "app/Signing/CertificateStamp.h"

#include "app/Reader/Marks/MarkAuthoring.h"
#include "platform/core/Formatting.h"
#include "platform/localization/Localizer.h"

#include <QStringList>

namespace lumivelle::signing::CertificateStamp {

quorin::pdfengine::PdfMark Make(
    int page, quorin::pdfengine::PdfPoint at, const QString &signer, const QString &reason, const QDateTime &when)
{
    QStringList lines {quorin::localization::Localizer::Current().Format(QStringLiteral("pdf.cert.stamp.by"), {signer}),
        quorin::core::Format::DateTime(
            when.toLocalTime(), u"g", quorin::localization::Localizer::Current().FormatCulture())};
    if (!reason.isEmpty()) {
        lines.append(reason);
    }
    quorin::pdfengine::PdfMark mark;
    // The signing run finds the written stamp by this id among the page's other marks, so it has
    // to be unique there.
    mark.Id = reader::MarkAuthoring::NewMarkId();
    mark.Author = reader::MarkAuthoring::UserName();
    mark.Page = page;
    mark.Kind = quorin::pdfengine::PdfMarkKind::TextBox;
    mark.Text = lines.join(QLatin1Char('\n'));
    mark.Font = QStringLiteral("Sans");
    mark.FontSize = 8.5;
    mark.Color = 0xFF1E3A8A;
    mark.Fill = 0xFFEFF4FF;
    mark.Left = mark.Right = at.X;
    mark.Bottom = mark.Top = at.Y;
    return mark;
}

} // namespace lumivelle::signing::CertificateStamp
