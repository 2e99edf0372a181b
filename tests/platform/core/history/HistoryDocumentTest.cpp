/*
 * Checks the JSON description of a document in both directions: a written description reads back
 * equal, several ISO time forms are accepted, and malformed input raises a format error.
 */
#include "platform/core/history/HistoryDocument.h"

#include "platform/core/Errors.h"

#include <gtest/gtest.h>

using namespace quorin::core::filesystem;

namespace {

// The half second makes the fraction digits count in the comparisons below.
const QDateTime noon(QDate(2026, 3, 14), QTime(12, 0, 0, 500), Qt::UTC);

TEST(HistoryDocumentTest, ReadsWhatItWritesAndAnyIsoTimeWithAnOffset)
{
    const HistoryDocument written{QStringLiteral("0123456789abcdef01234567"), QStringLiteral("Rapport é"),
                                  std::nullopt, noon};
    // The accented letter and the absent path go through the round trip as well.
    EXPECT_EQ(ParseHistoryDocument(SerializeHistoryDocument(written).toUtf8()), written);

    struct Case {
        const char *Name;
        QByteArray Json;
        std::optional<HistoryDocument> Expected;
    };
    const QString key = QStringLiteral("k");
    // The three times name the same instant: 14:00 at +02:00 is 12:00 UTC. Unknown keys are
    // ignored, missing ones leave their fields empty, and a JSON null gives no document instead of
    // an error.
    const Case cases[] = {
        {"SevenFractionDigits", R"({"Key":"k","LastSnapshot":"2026-03-14T12:00:00.5000000+00:00"})",
         HistoryDocument{key, std::nullopt, std::nullopt, noon}},
        {"OtherOffset", R"({"Key":"k","LastSnapshot":"2026-03-14T14:00:00.5+02:00"})",
         HistoryDocument{key, std::nullopt, std::nullopt, noon}},
        {"Zulu", R"({"Key":"k","LastSnapshot":"2026-03-14T12:00:00.500Z","Extra":1})",
         HistoryDocument{key, std::nullopt, std::nullopt, noon}},
        {"MissingKeysAreAbsent", R"({"DisplayName":"Report"})",
         HistoryDocument{QString(), QStringLiteral("Report"), std::nullopt, QDateTime()}},
        {"Null", "null", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ParseHistoryDocument(c.Json), c.Expected);
    }
}

TEST(HistoryDocumentTest, MalformedDescriptionsAreFormatErrors)
{
    // Covers broken syntax, a top level that is not an object, a key of the wrong type and an
    // unreadable time.
    for (const QByteArray &json : {QByteArray("{\"Key\":"), QByteArray("[1]"), QByteArray("{\"Key\":5}"),
                                  QByteArray("{\"LastSnapshot\":\"yesterday\"}")}) {
        SCOPED_TRACE(json.toStdString());
        EXPECT_THROW((void)ParseHistoryDocument(json), quorin::core::FormatException);
    }
}

} // namespace
