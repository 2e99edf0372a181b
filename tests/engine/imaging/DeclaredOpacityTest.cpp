#include "engine/imaging/DeclaredOpacity.h"
#include "engine/writing/PdfFile.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/edits/EditTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace quorin::pdfengine;
using namespace vellix::testing;

namespace {

struct OpacityCase {
    const char *Name;
    QByteArray Picture; // the dictionary entries of the picture beyond size, colour and filter
    QByteArray Content; // the page's content
    bool OnParent; // the resources are inherited from the page tree node
    bool Expected;
};

// One page drawing /Im1 (object 5), with a 1 x 1 grey picture (object 6) for masks to refer to and a form
// (object 7) whose own picture has a soft mask.
QByteArray Document(const OpacityCase &c)
{
    const QByteArray resources = "/Resources << /XObject << /Im1 5 0 R /Fm1 7 0 R >> >>";
    return BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 " + (c.OnParent ? resources : QByteArray()) + " >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
            + (c.OnParent ? QByteArray() : resources) + " >>",
        StreamObject({}, c.Content),
        StreamObject("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                     "/Filter /DCTDecode "
                + c.Picture,
            "not read"),
        StreamObject("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
            QByteArray(1, '\0')),
        StreamObject(
            "/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Im2 8 0 R >> >>", "/Im2 Do"),
        StreamObject("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                     "/SMask 6 0 R",
            QByteArray(1, '\0'))});
}

class DeclaredOpacityTest : public ::testing::TestWithParam<OpacityCase>
{
};

} // namespace

// Only a dictionary that rules out every kind of see-through pixel, on pages without inline pictures,
// spares the caller from drawing the pictures; the page's own resources and inherited ones count alike.
TEST_P(DeclaredOpacityTest, TrustsOnlyDictionariesThatRuleOutTransparency)
{
    const OpacityCase &c = GetParam();
    const writing::PdfFile file(Document(c));
    const auto pages = file.PageReferences();
    ASSERT_EQ(pages.size(), 1U);
    EXPECT_EQ(imaging::DeclaredOpacity::PagePicturesOpaque(file, pages[0]), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Pictures, DeclaredOpacityTest,
    ::testing::Values(OpacityCase {"Plain", "", "q 1 0 0 1 0 0 cm /Im1 Do Q /Fm1 Do", false, true},
        OpacityCase {"PlainInherited", "", "/Im1 Do", true, true},
        OpacityCase {"SoftMask", "/SMask 6 0 R", "/Im1 Do", false, false},
        OpacityCase {"SoftMaskInherited", "/SMask 6 0 R", "/Im1 Do", true, false},
        OpacityCase {"StencilMask", "/Mask 6 0 R", "/Im1 Do", false, false},
        OpacityCase {"ColourKeyMask", "/Mask [0 255 0 255 0 255]", "/Im1 Do", false, false},
        OpacityCase {"Stencil", "/ImageMask true", "/Im1 Do", false, false},
        OpacityCase {"NotAStencil", "/ImageMask false", "/Im1 Do", false, true},
        OpacityCase {"AlphaInData", "/SMaskInData 1", "/Im1 Do", false, false},
        OpacityCase {"NoAlphaInData", "/SMaskInData 0", "/Im1 Do", false, true},
        OpacityCase {"InlinePicture", "", "/Im1 Do BI /W 1 /H 1 /IM true ID \x80 EI", false, false},
        OpacityCase {"MaskOnAPictureNotDrawn", "/SMask 6 0 R", "", false, false}),
    [](const ::testing::TestParamInfo<OpacityCase> &info) { return std::string(info.param.Name); });
