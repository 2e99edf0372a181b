/*
 * Checks the ready-made stamps against fixed lists of their words and colours, so a change of
 * order, wording or colour fails here.
 */
#include "app/Reader/StampChoice.h"

#include "tests/app/Reader/ReaderTabs.h"

#include <gtest/gtest.h>

using lumivelle::reader::StampChoice;

namespace {

TEST(StampChoiceTest, OffersSixReadyMadeStampsInMenuOrderWithOpaqueBrushes)
{
    // The expected words come from the application's strings, so these are loaded before any stamp
    // is asked for its text.
    vellix::testing::LoadApplicationStrings();
    QStringList texts;
    QStringList colours;
    for (const StampChoice &stamp : StampChoice::ReadyMade()) {
        texts.append(stamp.Text());
        // HexArgb puts the alpha first, so the leading ff in each expected colour also proves the
        // brush opaque.
        colours.append(stamp.Brush().name(QColor::HexArgb));
    }
    EXPECT_EQ(texts,
        (QStringList {QStringLiteral("APPROVED"), QStringLiteral("REVIEWED"), QStringLiteral("FINAL"),
            QStringLiteral("DRAFT"), QStringLiteral("CONFIDENTIAL"), QStringLiteral("NOT APPROVED")}));
    EXPECT_EQ(colours,
        (QStringList {QStringLiteral("#ff2e7d32"), QStringLiteral("#ff1565c0"), QStringLiteral("#ff1565c0"),
            QStringLiteral("#ffef6c00"), QStringLiteral("#ffc62828"), QStringLiteral("#ffc62828")}));
    // The brush is opaque even for a colour stored with transparency.
    EXPECT_EQ((StampChoice {QStringLiteral("pdf.stamp.final"), 0x402E7D32}).Brush().alpha(), 255);
}

} // namespace
