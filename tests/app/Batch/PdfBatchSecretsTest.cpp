/*
 * Checks the in-memory keeping of batch passwords: Keep returns a key, Get finds the passwords by
 * it, and Forget ends that. The entries are reached through static calls, so the tests drop the
 * keys they make.
 */
#include "app/Batch/PdfBatchSecrets.h"

#include <QRegularExpression>
#include <QtConcurrent>

#include <gtest/gtest.h>

namespace lumivelle::batch {
namespace {

TEST(PdfBatchSecretsTest, KeepsUnderNewHexKeysUntilForgotten)
{
    const QString first = PdfBatchSecrets::Keep(QStringLiteral("in"), QStringLiteral("open"), QStringLiteral("perm"));
    const QString second = PdfBatchSecrets::Keep(QStringLiteral("in"), QStringLiteral("open"), QStringLiteral("perm"));
    // Equal passwords still get separate keys, so forgetting one job's key leaves the other's
    // entry in place.
    EXPECT_NE(first, second);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(first).hasMatch()) << first.toStdString();
    EXPECT_EQ(PdfBatchSecrets::Get(first),
        (PdfBatchPasswords {QStringLiteral("in"), QStringLiteral("open"), QStringLiteral("perm")}));

    PdfBatchSecrets::Forget(first);
    EXPECT_EQ(PdfBatchSecrets::Get(first), std::nullopt);
    EXPECT_TRUE(PdfBatchSecrets::Get(second));
    // Forgetting a key that is already gone must do no harm.
    PdfBatchSecrets::Forget(first);
    PdfBatchSecrets::Forget(second);
    EXPECT_EQ(PdfBatchSecrets::Get(QString()), std::nullopt);
    EXPECT_EQ(PdfBatchSecrets::Get(QStringLiteral("0123456789abcdef0123456789abcdef")), std::nullopt);
}

TEST(PdfBatchSecretsTest, ManyThreadsKeepAndForgetAtOnce)
{
    // The 64 values are ignored and just set the number of rounds. Each round works on its own key
    // and reports true if that key was found and then gone.
    const QList<int> rounds(64, 0);
    const QList<bool> kept = QtConcurrent::blockingMapped(rounds, [](int) {
        const QString key = PdfBatchSecrets::Keep(QString(), QStringLiteral("o"), QString());
        const bool found = PdfBatchSecrets::Get(key).has_value();
        PdfBatchSecrets::Forget(key);
        return found && !PdfBatchSecrets::Get(key);
    });
    EXPECT_EQ(kept.count(true), rounds.size());
}

} // namespace
} // namespace lumivelle::batch
