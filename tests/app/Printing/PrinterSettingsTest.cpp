/*
 * Checks how WithChoices turns a print dialog's choices into a new PrinterSettings value, with the
 * copies held within limits and the fields without a choice carried over from the settings it is
 * called on.
 */
#include "app/Printing/PrinterSettings.h"

#include <gtest/gtest.h>

using lumivelle::printing::PrintDuplex;
using lumivelle::printing::PrinterSettings;
using lumivelle::printing::PrintOrientation;

TEST(PrinterSettingsTest, ClampsCopiesToOneThroughNineHundredNinetyNine)
{
    const PrinterSettings defaults;
    EXPECT_EQ(defaults.WithChoices(0, true, PrintOrientation::Auto, true, PrintDuplex::OneSided).Copies, 1);
    EXPECT_EQ(defaults.WithChoices(1500, true, PrintOrientation::Auto, true, PrintDuplex::OneSided).Copies, 999);
    EXPECT_EQ(defaults.WithChoices(7, true, PrintOrientation::Auto, true, PrintDuplex::OneSided).Copies, 7);
}

TEST(PrinterSettingsTest, AutomaticOrientationKeepsTheLastExplicitChoice)
{
    const PrinterSettings landscape
        = PrinterSettings {}.WithChoices(1, true, PrintOrientation::Landscape, true, PrintDuplex::OneSided);
    EXPECT_EQ(landscape.PaperOrientation, QPageLayout::Landscape);

    // Auto names no paper orientation of its own, so the landscape set above has to survive, while
    // the other choices replace the earlier ones.
    const PrinterSettings automatic
        = landscape.WithChoices(2, false, PrintOrientation::Auto, false, PrintDuplex::LongEdge);
    EXPECT_EQ(automatic.PaperOrientation, QPageLayout::Landscape);
    EXPECT_EQ(automatic.Copies, 2);
    EXPECT_FALSE(automatic.Collate);
    EXPECT_FALSE(automatic.Color);
    EXPECT_EQ(automatic.Duplex, PrintDuplex::LongEdge);
    EXPECT_EQ(automatic.PaperSize, landscape.PaperSize);
}
