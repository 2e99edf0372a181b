// The signature list's rows and model over the validator's records: the verdict texts and tones, the
// lines that come and go with the record's facts, and the heading.

#include "app/SignatureList/SignatureRow.h"
#include "app/SignatureList/SignaturesViewModel.h"
#include "tests/app/kit/StringTables.h"
#include "ui/RelayCommand.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using lumivelle::signing::SignatureRow;
using lumivelle::signing::SignaturesViewModel;
using quorin::pdfengine::signing::PdfRevocationStatus;
using quorin::pdfengine::signing::PdfSignatureInfo;
using quorin::pdfengine::signing::PdfSignatureStatus;

namespace {

class SignatureRowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vellix::testing::AddStringTables(); }

    // A signature that is intact, untrusted and the last change of its file.
    static PdfSignatureInfo Intact()
    {
        PdfSignatureInfo info;
        info.FieldName = QStringLiteral("Signature1");
        info.Signer = QStringLiteral("Ada Lovelace");
        info.Status = PdfSignatureStatus::ValidUntrusted;
        info.Detail = QStringLiteral("The certificate does not chain to a trusted root.");
        info.CoversWholeFile = true;
        info.Page = 0;
        return info;
    }
};

struct VerdictCase {
    const char *Name;
    int Status;
    QString Text;
    QString Tone;
};

TEST_F(SignatureRowTest, EachStatusHasItsVerdictAndToneAndUnknownOnesReadAsNotChecked)
{
    const VerdictCase cases[] = {
        {"valid", 0, QStringLiteral("Valid — unchanged and trusted"), QStringLiteral("Quorin.SuccessBrush")},
        {"untrusted", 1, QStringLiteral("Unchanged — but the certificate is not trusted on this computer"),
            QStringLiteral("Quorin.WarningBrush")},
        {"invalid", 2, QStringLiteral("Invalid — the signed content was changed or the signature is damaged"),
            QStringLiteral("Quorin.ErrorBrush")},
        {"unsupported", 3, QStringLiteral("Not checked — a signature format this app does not check"),
            QStringLiteral("Quorin.TextSecondaryBrush")},
        {"unknown", 17, QStringLiteral("Not checked — a signature format this app does not check"),
            QStringLiteral("Quorin.TextSecondaryBrush")},
    };
    for (const VerdictCase &c : cases) {
        SCOPED_TRACE(c.Name);
        PdfSignatureInfo info = Intact();
        info.Status = static_cast<PdfSignatureStatus>(c.Status);
        const SignatureRow row(info);
        EXPECT_EQ(row.Status(), c.Text);
        EXPECT_EQ(row.ToneKey(), c.Tone);
    }
}

struct LineCase {
    const char *Name;
    std::function<void(PdfSignatureInfo &)> Change;
    std::function<QString(const SignatureRow &)> Line;
    QString Expected;
};

TEST_F(SignatureRowTest, LinesFollowTheRecordsFacts)
{
    const auto signer = [](const SignatureRow &row) { return row.Signer(); };
    const auto purpose = [](const SignatureRow &row) { return row.Purpose(); };
    const auto changes = [](const SignatureRow &row) { return row.Changes(); };
    const auto longTerm = [](const SignatureRow &row) { return row.LongTerm(); };
    const auto page = [](const SignatureRow &row) { return row.Page(); };
    const QString changedAfter = QStringLiteral(
        "The file was changed after this signature (for example comments, form values or another signature).");
    const LineCase cases[] = {
        {"signer", [](PdfSignatureInfo &) {}, signer, QStringLiteral("Ada Lovelace")},
        {"no signer name", [](PdfSignatureInfo &i) { i.Signer.clear(); }, signer, QStringLiteral("Signature1")},
        {"reason only", [](PdfSignatureInfo &i) { i.Reason = QStringLiteral("Approved"); }, purpose,
            QStringLiteral("Approved")},
        {"location only", [](PdfSignatureInfo &i) { i.Location = QStringLiteral("Oslo"); }, purpose,
            QStringLiteral("Oslo")},
        {"reason and location",
            [](PdfSignatureInfo &i) {
                i.Reason = QStringLiteral("Approved");
                i.Location = QStringLiteral("Oslo");
            },
            purpose, QStringLiteral("Approved · Oslo")},
        {"neither", [](PdfSignatureInfo &) {}, purpose, QString()},
        {"whole file", [](PdfSignatureInfo &) {}, changes, QStringLiteral("Covers the whole file.")},
        {"whole file wins over validation data", [](PdfSignatureInfo &i) { i.OnlyValidationDataAfter = true; }, changes,
            QStringLiteral("Covers the whole file.")},
        {"only validation data after",
            [](PdfSignatureInfo &i) {
                i.CoversWholeFile = false;
                i.OnlyValidationDataAfter = true;
            },
            changes,
            QStringLiteral("Only long-term validation data was added after signing; the signed content is unchanged.")},
        {"changed after", [](PdfSignatureInfo &i) { i.CoversWholeFile = false; }, changes, changedAfter},
        {"no validation data", [](PdfSignatureInfo &) {}, longTerm, QString()},
        {"good without a time",
            [](PdfSignatureInfo &i) {
                i.HasValidationData = true;
                i.Revocation = PdfRevocationStatus::Good;
            },
            longTerm,
            QStringLiteral(
                "Long-term validation: the stored revocation data (?) shows the certificates were not revoked.")},
        {"incomplete",
            [](PdfSignatureInfo &i) {
                i.HasValidationData = true;
                i.Revocation = PdfRevocationStatus::Incomplete;
            },
            longTerm,
            QStringLiteral("Long-term validation: revocation data is stored for some of the certificates only.")},
        {"revoked without a time",
            [](PdfSignatureInfo &i) {
                i.HasValidationData = true;
                i.Revocation = PdfRevocationStatus::Revoked;
            },
            longTerm, QStringLiteral("Long-term validation: a certificate of this signature was revoked (?).")},
        {"stored but not covering",
            [](PdfSignatureInfo &i) {
                i.HasValidationData = true;
                i.Revocation = PdfRevocationStatus::NotChecked;
            },
            longTerm,
            QStringLiteral(
                "Long-term validation data is stored, but none of it covers this signature's certificates.")},
        {"first page", [](PdfSignatureInfo &) {}, page, QStringLiteral("On page 1")},
        {"no widget page", [](PdfSignatureInfo &i) { i.Page = -1; }, page, QString()},
        {"no signing time", [](PdfSignatureInfo &) {}, [](const SignatureRow &row) { return row.When(); }, QString()},
        {"no time-stamp", [](PdfSignatureInfo &) {}, [](const SignatureRow &row) { return row.Timestamp(); },
            QString()},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.Name);
        PdfSignatureInfo info = Intact();
        c.Change(info);
        EXPECT_EQ(c.Line(SignatureRow(info)), c.Expected);
    }
}

TEST_F(SignatureRowTest, TimesAreWrittenInLocalTimeAndAMissingAuthorityIsAQuestionMark)
{
    PdfSignatureInfo info = Intact();
    const QDateTime signedAt(QDate(2026, 3, 14), QTime(9, 26), Qt::UTC);
    info.SigningTime = signedAt;
    info.TimestampTime = signedAt.addSecs(60);
    const QString localTime = signedAt.toLocalTime().time().toString(QStringLiteral("HH:mm"));

    const SignatureRow untimed(info);
    EXPECT_TRUE(untimed.When().contains(QStringLiteral("2026"))) << untimed.When().toStdString();
    EXPECT_TRUE(untimed.When().endsWith(localTime)) << untimed.When().toStdString();
    EXPECT_TRUE(untimed.Timestamp().startsWith(QStringLiteral("Timestamp ")));
    EXPECT_TRUE(untimed.Timestamp().contains(QStringLiteral(" from ? does not match this signature")))
        << untimed.Timestamp().toStdString();

    info.TimestampValid = true;
    info.TimestampAuthority = QStringLiteral("Vellix Test TSA");
    const SignatureRow stamped(info);
    EXPECT_TRUE(stamped.HasTimestamp());
    EXPECT_TRUE(stamped.Timestamp().startsWith(QStringLiteral("Timestamp: ")));
    EXPECT_TRUE(stamped.Timestamp().endsWith(QStringLiteral(", confirmed by Vellix Test TSA")))
        << stamped.Timestamp().toStdString();

    info.HasValidationData = true;
    info.Revocation = PdfRevocationStatus::Good;
    info.RevocationTime = signedAt;
    EXPECT_TRUE(SignatureRow(info).LongTerm().contains(QStringLiteral("2026 ") + localTime))
        << SignatureRow(info).LongTerm().toStdString();
}

TEST_F(SignatureRowTest, OnlyAnIntactSignatureStressesALaterChangeAndOnlyARevokedOneItsLongTermLine)
{
    PdfSignatureInfo info = Intact();
    EXPECT_FALSE(SignatureRow(info).ChangedAfter());
    info.CoversWholeFile = false;
    EXPECT_TRUE(SignatureRow(info).ChangedAfter());
    info.OnlyValidationDataAfter = true;
    EXPECT_FALSE(SignatureRow(info).ChangedAfter());
    info.OnlyValidationDataAfter = false;
    info.Status = PdfSignatureStatus::Invalid;
    EXPECT_FALSE(SignatureRow(info).ChangedAfter());

    info.HasValidationData = true;
    info.Revocation = PdfRevocationStatus::Revoked;
    EXPECT_TRUE(SignatureRow(info).IsRevoked());
    info.Revocation = PdfRevocationStatus::Incomplete;
    EXPECT_FALSE(SignatureRow(info).IsRevoked());
}

TEST_F(SignatureRowTest, TheModelKeepsTheValidatorsOrderUnderAHeadingWithTheFileName)
{
    PdfSignatureInfo second = Intact();
    second.Signer = QStringLiteral("Charles Babbage");
    const SignaturesViewModel model(QStringLiteral("contract.pdf"), {Intact(), second});
    EXPECT_EQ(model.Heading(), QStringLiteral("Digital signatures in contract.pdf"));
    ASSERT_EQ(model.Rows().size(), 2U);
    EXPECT_EQ(model.Rows().at(0).Signer(), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(model.Rows().at(1).Signer(), QStringLiteral("Charles Babbage"));
    EXPECT_EQ(model.property("rows").toList().at(1).value<SignatureRow>().Info(), second);

    const SignaturesViewModel empty;
    EXPECT_TRUE(empty.Heading().isEmpty());
    EXPECT_TRUE(empty.Rows().empty());

    QSignalSpy closing(&model, &SignaturesViewModel::closeRequested);
    model.CloseCommand()->Execute();
    EXPECT_EQ(closing.count(), 1);
}

} // namespace
