/*
 * Checks how the client's side decodes worker replies, with no worker running. Each reply is built
 * by hand with WireWriter and read through a WireReader over a BufferSource, so the values must be
 * written in exactly the order the reader takes them. Outlines and open replies are judged by
 * Wire::ReadReply alone, while marks and form fields go on to a second step that turns their JSON
 * into objects. Bad data must surface as InvalidDataException; one further test looks at a
 * document that was never opened.
 */
#include "engine/worker/RemotePdfDocument.h"

#include "engine/worker/WireFormat.h"
#include "engine/worker/WireMessages.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::worker;

namespace {

// A chain of single bookmarks, levels deep.
std::vector<PdfOutlineItem> Chain(int levels)
{
    std::vector<PdfOutlineItem> top;
    // Points at the list that takes the next level. Each list gets a single item, so no later
    // push_back moves an element this pointer depends on. Chain(2) gives "level 0" holding "level
    // 1".
    std::vector<PdfOutlineItem> *list = &top;
    for (int level = 0; level < levels; ++level) {
        list->push_back(PdfOutlineItem {QStringLiteral("level %1").arg(level), level, {}});
        list = &list->back().Children;
    }
    return top;
}

// Lets the reader's InvalidDataException pass to the caller, which the refused outlines rely on.
std::vector<PdfOutlineItem> ReadBack(const WireWriter &writer)
{
    BufferSource source(writer.Data());
    WireReader reader(source);
    return Wire::ReadReply<Wire::OutlineReply>(reader).Items;
}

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
    // Returned when nothing was thrown, so the comparison with the expected message fails with a
    // readable word. Exceptions of other types are not caught and fail the test themselves.
    return QStringLiteral("accepted");
}

} // namespace

TEST(RemotePdfDocumentTest, AcceptsOutlinesWithinTheBoundsOnly)
{
    struct Case {
        const char *Name;
        std::vector<PdfOutlineItem> Items;
        bool Valid;
    };
    // Each limit is tried at its last accepted value and one past it. The chains have one top item
    // and the long lists one level, so a refusal can only come from the limit being tested.
    const Case cases[] = {
        {"ThirtyTwoLevels", Chain(32), true},
        {"ThirtyThreeLevels", Chain(33), false},
        {"TenThousandItems", std::vector<PdfOutlineItem>(10000, PdfOutlineItem {QStringLiteral("x"), 0, {}}), true},
        {"TenThousandAndOneItems", std::vector<PdfOutlineItem>(10001, PdfOutlineItem {QStringLiteral("x"), 0, {}}),
            false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        WireWriter writer;
        // As a worker would send it, the count unchecked: the reader is what is under test.
        writer.WriteInt32(static_cast<qint32>(c.Items.size()));
        // The count covers top-level items only, 1 for either chain; the levels below travel
        // inside their parent.
        for (const PdfOutlineItem &item : c.Items) {
            Wire::Write(writer, item);
        }
        if (c.Valid) {
            EXPECT_EQ(ReadBack(writer), c.Items);
        } else {
            // Caught by hand rather than with EXPECT_THROW because the message is checked as well;
            // too deep and too long share one text.
            try {
                (void)ReadBack(writer);
                ADD_FAILURE() << "accepted";
            } catch (const quorin::core::InvalidDataException &error) {
                EXPECT_EQ(error.Message(), QStringLiteral("Invalid outline from the PDF worker."));
            }
        }
    }
}

TEST(RemotePdfDocumentTest, RefusesAnOpenReplyWithANegativePageCount)
{
    WireWriter writer;
    writer.WriteInt32(1);
    writer.WriteInt32(-1);
    BufferSource source(writer.Data());
    WireReader reader(source);
    EXPECT_THROW((void)Wire::ReadReply<Wire::OpenReply>(reader), quorin::core::InvalidDataException);
}

TEST(RemotePdfDocumentTest, ADocumentBeforeItsFirstOpenHasNoPagesAndFullPermissions)
{
    // Both pointers are null, so construction and the getters below have to work without a client.
    const RemotePdfDocument doc(nullptr, nullptr, QStringLiteral("/x.pdf"), std::nullopt);
    EXPECT_EQ(doc.PageCount(), 0);
    EXPECT_EQ(doc.WorkerId(), 0);
    // A value that differs from the 1 a client reports for its first worker.
    EXPECT_EQ(doc.WorkerGeneration(), -1);
    EXPECT_TRUE(doc.Info().CanPrint && doc.Info().CanCopy && doc.Info().CanModify);
    EXPECT_FALSE(doc.Info().IsEncrypted);
}

TEST(RemotePdfDocumentTest, JsonWithNumbersNoMemberHoldsIsAnInvalidReply)
{
    // A worker taken over by a hostile file may answer numbers that an int cannot
    // hold; they must fail as a bad reply, never convert with undefined behaviour.
    WireWriter marks;
    // Two marks follow, the first a valid default one, so only the second can cause the refusal.
    // 1e300 is well-formed JSON and fits a double, which means a syntax check alone would let it
    // through.
    marks.WriteInt32(2);
    marks.WriteString(PdfMark().ToJson());
    marks.WriteString(QStringLiteral(R"({"page":1e300})"));
    EXPECT_EQ(Refusal(marks,
                  [](WireReader &reader) {
                      (void)RemotePdfDocument::MarksFromJson(Wire::ReadReply<Wire::MarksReply>(reader).Marks, 0);
                  }),
        QStringLiteral("Invalid marks from the PDF worker."));

    WireWriter fields;
    // Here the number sits in an array inside an object, so the range check has to reach nested
    // elements too.
    fields.WriteString(QStringLiteral(R"([{"name":"a","selected":[1e300]}])"));
    EXPECT_EQ(Refusal(fields,
                  [](WireReader &reader) {
                      (void)RemotePdfDocument::FormFieldsFromJson(Wire::ReadReply<Wire::FieldsReply>(reader).Json);
                  }),
        QStringLiteral("Invalid form fields from the PDF worker."));
}
