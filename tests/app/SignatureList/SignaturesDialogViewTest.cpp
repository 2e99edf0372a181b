// The signature list's window loaded offscreen over a real model: the lines each card shows, the verdict
// colours from the theme, keyboard use with real keys, and screenshots for a person to look at.

#include "app/SignatureList/SignaturesViewModel.h"
#include "tests/app/kit/DialogViewFixture.h"
#include "tests/support/RunUntil.h"

#include <gtest/gtest.h>

using lumivelle::signing::SignaturesViewModel;
using quorin::pdfengine::signing::PdfRevocationStatus;
using quorin::pdfengine::signing::PdfSignatureInfo;
using quorin::pdfengine::signing::PdfSignatureStatus;

namespace {

// Checks a signature list's window from the outside: a model is built from sample signatures, the
// QML file named here is loaded over it, and items are then looked up by name and their properties
// compared. Contract supplies the samples, and its order matters, because the tests address cards
// by index and expect certain lines to be present or hidden there. Load has to run before any
// lookup or key press. Items inside cards are found through Card, which waits for the card to
// exist, so that a name shared by several cards is searched in just one of them.
const QUrl view(QStringLiteral("qrc:/Lumivelle/SignatureList/SignaturesDialog.qml"));

// Four signatures of one contract, one of each verdict, with the facts that bring their optional lines.
std::vector<PdfSignatureInfo> Contract()
{
    // A fixed UTC moment from which the certificate dates below are counted.
    const QDateTime signedAt(QDate(2026, 3, 14), QTime(9, 26), Qt::UTC);
    PdfSignatureInfo trusted;
    trusted.FieldName = QStringLiteral("Signature1");
    trusted.Signer = QStringLiteral("Ada Lovelace");
    trusted.Status = PdfSignatureStatus::Valid;
    trusted.Detail = QStringLiteral("The certificate chains to a trusted root.");
    trusted.SigningTime = signedAt;
    trusted.TimestampTime = signedAt;
    trusted.TimestampValid = true;
    trusted.TimestampAuthority = QStringLiteral("Example Time-Stamping Authority");
    trusted.HasValidationData = true;
    trusted.Revocation = PdfRevocationStatus::Good;
    trusted.RevocationTime = signedAt;
    trusted.OnlyValidationDataAfter = true;
    // Pages count from 0 here while the card counts from 1, so 0 shows as "On page 1".
    trusted.Page = 0;
    trusted.CertificateNotBefore = signedAt.addYears(-1);
    // With the start a year earlier, signing falls inside the certificate's period: 14 March 2025
    // to 22 June 2026, signed on 14 March 2026.
    trusted.CertificateNotAfter = signedAt.addDays(100);
    // Each later signature is a copy of the one before it, so a fact set above carries down until
    // it is overwritten or reset. A new field on an early signature can therefore bring a line to
    // later cards too.
    PdfSignatureInfo untrusted = trusted;
    untrusted.FieldName = QStringLiteral("Signature2");
    untrusted.Signer = QStringLiteral("Charles Babbage");
    untrusted.Status = PdfSignatureStatus::ValidUntrusted;
    untrusted.Detail = QStringLiteral("The certificate does not chain to a trusted root.");
    // The authority's name stays set from the copy; clearing the time alone has to be enough to
    // hide the timestamp line.
    untrusted.TimestampTime.reset();
    untrusted.HasValidationData = false;
    untrusted.OnlyValidationDataAfter = false;
    untrusted.Reason = QStringLiteral("Approved for payment");
    untrusted.Location = QStringLiteral("London");
    untrusted.Page = 2;
    // The end now lies before the signing, on 4 December 2025, which brings the "had already
    // expired" wording.
    untrusted.CertificateNotAfter = signedAt.addDays(-100);
    PdfSignatureInfo broken = untrusted;
    broken.FieldName = QStringLiteral("Signature3");
    // With no signer's name the card has to fall back on the field name, "Signature3".
    broken.Signer.clear();
    broken.Status = PdfSignatureStatus::Invalid;
    broken.Detail = QStringLiteral("The signed content was changed or the signature is damaged.");
    // The copy below inherits this text as well, so cards 2 and 3 both carry diagnostics and cards
    // 0 and 1 have none.
    broken.Diagnostics = QStringLiteral("error:1C800064:Provider routines::bad decrypt");
    broken.Reason.clear();
    broken.Location.clear();
    PdfSignatureInfo unchecked = broken;
    unchecked.FieldName = QStringLiteral("Signature4");
    unchecked.Signer = QStringLiteral("Legacy Signer");
    unchecked.Status = PdfSignatureStatus::Unsupported;
    unchecked.Detail = QStringLiteral("The adbe.x509.rsa_sha1 signature format is not checked by this app.");
    unchecked.CoversWholeFile = true;
    unchecked.SigningTime.reset();
    unchecked.Page = -1;
    // Without certificate dates there is nothing to judge, and the validity line has to be hidden.
    unchecked.CertificateNotBefore.reset();
    unchecked.CertificateNotAfter.reset();
    return {trusted, untrusted, broken, unchecked};
}

class SignaturesDialogViewTest : public vellix::testing::DialogViewFixture
{
protected:
    // The model lives until the window is gone, as the reader keeps it while the window is open.
    void Load(std::unique_ptr<SignaturesViewModel> model)
    {
        // Stored before loading, because the view gets a bare pointer and the fixture keeps the
        // ownership.
        m_model = std::move(model);
        LoadView(view, m_model.get());
    }

    // A card of the list, waited for: a busy machine may not have made the list's later delegates yet, and a
    // search for a line outside any card would find another card's line.
    [[nodiscard]] QObject *Card(int index) const
    {
        const QString name = QStringLiteral("signatureCard%1").arg(index);
        QObject *card = nullptr;
        // The lambda stores what it finds, so card stays null if the wait runs out; the check
        // below then reports the name, and the caller gets null.
        vellix::testing::RunUntil([&] { return (card = m_view.Find(name)) != nullptr; });
        EXPECT_NE(card, nullptr) << name.toStdString();
        return card;
    }

    // A line of a card: its text, or "(hidden)" when it takes no space.
    [[nodiscard]] QString Line(int card, const char *name) const
    {
        QObject *scope = Card(card);
        // A missing card gives a missing item instead of a search through the whole window.
        auto *item
            = scope == nullptr ? nullptr : qobject_cast<QQuickItem *>(m_view.Find(QString::fromLatin1(name), scope));
        EXPECT_NE(item, nullptr) << name;
        if (item == nullptr) {
            return {};
        }
        // Visibility in Qt Quick includes the parents', so a line inside a collapsed part counts
        // as hidden too. The marker keeps that apart from a line that is shown with empty text.
        return item->isVisible() ? item->property("text").toString() : QStringLiteral("(hidden)");
    }

    [[nodiscard]] QColor Token(const char *key) const
    {
        // Expected colours come from the theme itself, so a changed palette needs no change in the
        // tests.
        return m_theme.Lookup(QString::fromLatin1(key)).value<QColor>();
    }

    std::unique_ptr<SignaturesViewModel> m_model;
};

TEST_F(SignaturesDialogViewTest, EachCardShowsItsLinesAndVerdictColour)
{
    Load(std::make_unique<SignaturesViewModel>(QStringLiteral("contract.pdf"), Contract()));
    EXPECT_EQ(m_view.Read(QStringLiteral("heading"), "text").toString(),
        QStringLiteral("Digital signatures in contract.pdf"));

    EXPECT_EQ(Line(0, "signer"), QStringLiteral("Ada Lovelace"));
    // Only the fixed end of this line and the fixed start of the next are compared, which leaves
    // the wording of the times open.
    EXPECT_TRUE(Line(0, "timestamp").endsWith(QStringLiteral(", confirmed by Example Time-Stamping Authority")));
    EXPECT_TRUE(Line(0, "longTerm").startsWith(QStringLiteral("Long-term validation: the stored revocation data (")));
    EXPECT_EQ(Line(0, "purpose"), QStringLiteral("(hidden)"));
    EXPECT_EQ(Line(0, "page"), QStringLiteral("On page 1"));

    EXPECT_EQ(Line(1, "timestamp"), QStringLiteral("(hidden)"));
    EXPECT_EQ(Line(1, "longTerm"), QStringLiteral("(hidden)"));
    EXPECT_EQ(Line(1, "purpose"), QStringLiteral("Approved for payment · London"));
    // Cards 1 and 2 have the same coverage flags, yet only the first stresses its changes line: on
    // card 2 the verdict is already Invalid.
    EXPECT_EQ(
        m_view.Find(QStringLiteral("changes"), Card(1))->property("font").value<QFont>().weight(), QFont::DemiBold);

    EXPECT_EQ(Line(2, "signer"), QStringLiteral("Signature3"));
    EXPECT_EQ(m_view.Find(QStringLiteral("changes"), Card(2))->property("font").value<QFont>().weight(), QFont::Normal);
    EXPECT_EQ(Line(2, "detail"), QStringLiteral("The signed content was changed or the signature is damaged."));

    EXPECT_TRUE(
        Line(0, "validity")
            .startsWith(QStringLiteral("The certificate was valid when this was signed. The certificate expired on ")));
    EXPECT_TRUE(
        Line(1, "validity")
            .startsWith(QStringLiteral("The certificate had already expired when this was signed (it expired on ")));
    // Only a certificate that had expired before the signing is stressed; one that ran out later
    // keeps the normal weight.
    const std::pair<int, QFont::Weight> weights[] = {{0, QFont::Normal}, {1, QFont::DemiBold}};
    for (const auto &[card, weight] : weights) {
        EXPECT_EQ(
            m_view.Find(QStringLiteral("validity"), Card(card))->property("font").value<QFont>().weight(), weight);
    }
    EXPECT_EQ(Line(3, "validity"), QStringLiteral("(hidden)"));

    const std::pair<int, const char *> tones[]
        = {{0, "Quorin.SuccessBrush"}, {1, "Quorin.WarningBrush"}, {2, "Quorin.ErrorBrush"}};
    for (const auto &[card, key] : tones) {
        // Names the brush in a failure message, since the loop runs the same two checks for each
        // card.
        SCOPED_TRACE(key);
        EXPECT_EQ(m_view.Find(QStringLiteral("status"), Card(card))->property("color").value<QColor>(), Token(key));
        EXPECT_EQ(m_view.Find(QStringLiteral("badge"), Card(card))->property("color").value<QColor>(), Token(key));
    }
}

TEST_F(SignaturesDialogViewTest, TheLibrarysOwnWordsShowOnlyBehindDetails)
{
    Load(std::make_unique<SignaturesViewModel>(QStringLiteral("contract.pdf"), Contract()));
    EXPECT_EQ(Line(0, "detailsToggle"), QStringLiteral("(hidden)"));
    EXPECT_EQ(Line(2, "detailsToggle"), QStringLiteral("Details"));
    EXPECT_EQ(Line(2, "diagnostics"), QStringLiteral("(hidden)"));

    // The keyboard: Space on the current card opens and closes its details.
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    // Focus has just moved to the list with card 0 current, so two steps down reach card 2, the
    // one with diagnostics.
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    m_view.AdvanceAnimations(2000);
    Press(Qt::Key_Space);
    EXPECT_EQ(Line(2, "diagnostics"), QStringLiteral("error:1C800064:Provider routines::bad decrypt"));
    // Closing again matters for the pointer part below: the click must find the details closed to
    // be what opens them.
    Press(Qt::Key_Space);
    EXPECT_EQ(Line(2, "diagnostics"), QStringLiteral("(hidden)"));

    // The pointer: a click on the toggle, now scrolled into view.
    auto *toggle = qobject_cast<QQuickItem *>(m_view.Find(QStringLiteral("detailsToggle"), Card(2)));
    ASSERT_NE(toggle, nullptr);
    // Computed afresh on each call, because the toggle moves while the list scrolls. The point is
    // in scene coordinates, as the click needs: a toggle 60 wide and 20 high gives its own point
    // (30, 10), mapped to the window.
    const auto centreOf = [toggle] { return toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)); };
    // The list scrolls the current card into view over a few frames.
    ASSERT_TRUE(vellix::testing::RunUntil([&] {
        m_view.Settle();
        return centreOf().y() < m_view.Window()->height();
    }));
    const QPointF centre = centreOf();
    QTest::mouseClick(m_view.Window(), Qt::LeftButton, {}, centre.toPoint());
    m_view.Settle();
    EXPECT_EQ(Line(2, "diagnostics"), QStringLiteral("error:1C800064:Provider routines::bad decrypt"));
}

TEST_F(SignaturesDialogViewTest, TheKeyboardWalksTheCardsAndCloses)
{
    Load(std::make_unique<SignaturesViewModel>(QStringLiteral("contract.pdf"), Contract()));
    // Focus starts on the close button, so card 0 shows no ring until the list itself gets the
    // focus.
    EXPECT_TRUE(m_view.Read(QStringLiteral("closeButton"), "activeFocus").toBool());
    EXPECT_FALSE(m_view.Find(QStringLiteral("cardFocusRing"), Card(0))->property("visible").toBool());

    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(m_view.Read(QStringLiteral("signatureList"), "activeFocus").toBool());
    EXPECT_TRUE(m_view.Find(QStringLiteral("cardFocusRing"), Card(0))->property("visible").toBool());
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    EXPECT_EQ(m_view.Read(QStringLiteral("signatureList"), "currentIndex").toInt(), 2);
    EXPECT_TRUE(m_view.Find(QStringLiteral("cardFocusRing"), Card(2))->property("visible").toBool());
    EXPECT_FALSE(m_view.Find(QStringLiteral("cardFocusRing"), Card(0))->property("visible").toBool());

    // One Tab leaves the list from card 2: the cards are walked with the arrows and are not tab
    // stops of their own.
    Press(Qt::Key_Tab);
    EXPECT_TRUE(m_view.Read(QStringLiteral("closeButton"), "activeFocus").toBool());
    // Shows the window still open just before Return, so the check after it can only pass through
    // that key.
    EXPECT_TRUE(m_view.Window()->isVisible());
    Press(Qt::Key_Return);
    EXPECT_FALSE(m_view.Window()->isVisible());
}

TEST_F(SignaturesDialogViewTest, EscapeClosesAndAnEmptyModelShowsNoCards)
{
    // A model made without a file name or signatures has to load as well, with an empty heading
    // and no cards.
    Load(std::make_unique<SignaturesViewModel>());
    EXPECT_EQ(m_view.Read(QStringLiteral("heading"), "text").toString(), QString());
    EXPECT_EQ(m_view.Read(QStringLiteral("signatureList"), "count").toInt(), 0);
    Press(Qt::Key_Escape);
    EXPECT_FALSE(m_view.Window()->isVisible());
}

TEST_F(SignaturesDialogViewTest, ScreenshotsInLightDarkAndHighContrast)
{
    Load(std::make_unique<SignaturesViewModel>(QStringLiteral("contract.pdf"), Contract()));
    Screenshots(QStringLiteral("signature-list"));
    // The last cards, reached with the keyboard: the broken and the unchecked signature, the last one current.
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    // Three steps lead from card 0 to card 3, the last of the four.
    for (int i = 0; i < 3; ++i) {
        Press(Qt::Key_Down);
    }
    // The list scrolls to its current card with an animation.
    m_view.AdvanceAnimations(2000);
    Screenshots(QStringLiteral("signature-list-end"));
}

} // namespace
