#include "engine/worker/RemotePdfDocument.h"
#include "engine/worker/WireFormat.h"
#include "engine/worker/WireMessages.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::worker;

namespace {

// Runs read over the reply and answers the message of the InvalidDataException it throws.
QString Refusal(const WireWriter &reply, const std::function<void(WireReader &)> &read)
{
    BufferSource source(reply.Data());
    WireReader reader(source);
    try {
        read(reader);
    } catch (const quorin::core::InvalidDataException &error) {
        return error.Message();
    }
    return QStringLiteral("accepted");
}

} // namespace

TEST(PdfWorkerRepliesTest, JsonWithNumbersNoMemberHoldsIsAnInvalidReply)
{
    // A worker taken over by a hostile file may answer numbers that an int cannot
    // hold; they must fail as a bad reply, never convert with undefined behaviour.
    WireWriter marks;
    marks.WriteInt32(2);
    marks.WriteString(PdfMark().ToJson());
    marks.WriteString(QStringLiteral(R"({"page":1e300})"));
    EXPECT_EQ(Refusal(marks,
                  [](WireReader &reader) {
                      (void)RemotePdfDocument::MarksFromJson(Wire::ReadReply<Wire::MarksReply>(reader).Marks, 0);
                  }),
        QStringLiteral("Invalid marks from the PDF worker."));

    WireWriter fields;
    fields.WriteString(QStringLiteral(R"([{"name":"a","selected":[1e300]}])"));
    EXPECT_EQ(Refusal(fields,
                  [](WireReader &reader) {
                      (void)RemotePdfDocument::FormFieldsFromJson(Wire::ReadReply<Wire::FieldsReply>(reader).Json);
                  }),
        QStringLiteral("Invalid form fields from the PDF worker."));
}
