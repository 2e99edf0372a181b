// The signature list's rows and model over the validator's records: the verdict texts and tones, the
// lines that come and go with the record's facts, and the heading.

#include "app/SignatureList/SignatureRow.h"
#include "app/SignatureList/SignaturesViewModel.h"
#include "tests/app/kit/StringTables.h"
#include "ui/RelayCommand.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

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
    std::function<void(PdfSignatureInfo &)> Facts;
    QString Text;
    QString Tone;
};

TEST_F(SignatureRowTest, TheVerdictNamesTheWorstFactAndUnknownStatusesReadAsNotChecked)
{
    const auto none = [](PdfSignatureInfo &) {};
    const auto changedLater = [](PdfSignatureInfo &i) { i.CoversWholeFile = false; };
    const auto revoked = [](PdfSignatureInfo &i) {
        i.HasValidationData = true;
        i.Revocation = PdfRevocationStatus::Revoked;
    };
    const auto revokedAndChanged = [&](PdfSignatureInfo &i) {
        revoked(i);
        changedLater(i);
    };
    const QString valid = QStringLiteral("Valid — unchanged and trusted");
    const QString untrusted = QStringLiteral("Unchanged — but the certificate is not trusted on this computer");
    const QString invalid = QStringLiteral("Invalid — the signed content was changed or the signature is damaged");
    const QString unsupported = QStringLiteral("Not checked — a signature format this app does not check");
    const QString changed = QStringLiteral("Signed content unchanged — but the file was changed after this signature");
    const QString revokedText = QStringLiteral("Revoked — a certificate of this signature was revoked");
    const QString green = QStringLiteral("Quorin.SuccessBrush");
    const QString amber = QStringLiteral("Quorin.WarningBrush");
    const QString red = QStringLiteral("Quorin.ErrorBrush");
    const QString grey = QStringLiteral("Quorin.TextSecondaryBrush");
    const VerdictCase cases[] = {
        {"valid", 0, none, valid, green},
        {"untrusted", 1, none, untrusted, amber},
        {"invalid", 2, none, invalid, red},
        {"unsupported", 3, none, unsupported, grey},
        {"unknown", 17, none, unsupported, grey},
        {"valid, then changed", 0, changedLater, changed, amber},
        {"untrusted, then changed", 1, changedLater, changed, amber},
        {"valid, then only validation data", 0,
            [&](PdfSignatureInfo &i) {
                changedLater(i);
                i.OnlyValidationDataAfter = true;
            },
            valid, green},
        {"invalid and not covering the file", 2, changedLater, invalid, red},
        {"unsupported and not covering the file", 3, changedLater, unsupported, grey},
        {"revoked", 1, revoked, revokedText, red},
        {"revoked, then changed", 1, revokedAndChanged, revokedText, red},
        {"invalid with revocation data", 2, revoked, invalid, red},
    };
    for (const VerdictCase &c : cases) {
        SCOPED_TRACE(c.Name);
        PdfSignatureInfo info = Intact();
        info.Status = static_cast<PdfSignatureStatus>(c.Status);
        c.Facts(info);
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

    info.TimestampGenuine = true;
    info.TimestampAuthority = QStringLiteral("Vellix Test TSA");
    const SignatureRow genuine(info);
    EXPECT_TRUE(genuine.Timestamp().startsWith(QStringLiteral("Timestamp: ")));
    EXPECT_TRUE(genuine.Timestamp().endsWith(QStringLiteral(", time-stamped by Vellix Test TSA (not trusted)")))
        << genuine.Timestamp().toStdString();

    info.TimestampValid = true;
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

struct ValidityCase {
    const char *Name;
    std::optional<QDateTime> SignedAt;
    bool TrustedTimestamp; // the signing time is then the time-stamp's
    QDateTime From;
    QDateTime Until;
    QString Expected; // with {from} and {until} for the written dates
    bool OutOfDate;
};

TEST_F(SignatureRowTest, TheCertificatesValidityIsShownAtTheSigningTimeAndNow)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime lastYear = now.addYears(-1);
    const QDateTime nextYear = now.addYears(1);
    const QDateTime twoYearsAgo = now.addYears(-2);
    const QString validThen = QStringLiteral("The certificate was valid when this was signed.");
    const ValidityCase cases[] = {
        {"valid then and now", now.addDays(-1), false, lastYear, nextYear,
            validThen + QStringLiteral(" The certificate is valid until {until}."), false},
        {"valid then, expired since", twoYearsAgo.addDays(30), false, twoYearsAgo, lastYear,
            validThen + QStringLiteral(" The certificate expired on {until}."), false},
        {"expired when signed", now.addDays(-1), false, twoYearsAgo, lastYear,
            QStringLiteral("The certificate had already expired when this was signed (it expired on {until}). "
                           "The certificate expired on {until}."),
            true},
        {"not yet valid when signed", lastYear, false, now.addDays(-1), nextYear,
            QStringLiteral("The certificate was not yet valid when this was signed (it is valid from {from}). "
                           "The certificate is valid until {until}."),
            true},
        {"not yet valid now", std::nullopt, false, now.addDays(2), nextYear,
            QStringLiteral("The certificate is not valid before {from}."), false},
        {"a trusted time-stamp is the signing time", now.addDays(-1), true, twoYearsAgo, lastYear,
            validThen + QStringLiteral(" The certificate expired on {until}."), false},
    };
    for (const ValidityCase &c : cases) {
        SCOPED_TRACE(c.Name);
        PdfSignatureInfo info = Intact();
        info.SigningTime = c.SignedAt;
        if (c.TrustedTimestamp) {
            info.TimestampValid = true;
            info.TimestampTime = twoYearsAgo.addDays(30);
        }
        info.CertificateNotBefore = c.From;
        info.CertificateNotAfter = c.Until;
        const SignatureRow row(info);
        const auto written = [&](const QDateTime &time) {
            PdfSignatureInfo probe;
            probe.SigningTime = time;
            return SignatureRow(probe).When();
        };
        QString expected = c.Expected;
        expected.replace(QStringLiteral("{from}"), written(c.From))
            .replace(QStringLiteral("{until}"), written(c.Until));
        EXPECT_EQ(row.Validity(), expected);
        EXPECT_EQ(row.CertificateOutOfDate(), c.OutOfDate);
    }
    EXPECT_FALSE(SignatureRow(Intact()).HasValidity());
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
