/*
 * Turns a sign request into text by handing each member, in declaration order, as a name and value
 * pair to the shared record formatter.
 */
#include "engine/signing/PdfSignRequest.h"

#include "engine/PdfRecordText_p.h"

namespace quorin::pdfengine::signing {

QString PdfSignRequest::ToString() const
{
    return detail::RecordText("PdfSignRequest",
        {{"Page", QString::number(Page)}, {"Rect", Rect ? Rect->ToString() : QString()}, {"Reason", Reason},
            {"Location", Location}, {"ContactInfo", ContactInfo}, {"FieldName", FieldName}});
}

} // namespace quorin::pdfengine::signing
