/*
 * Writes a PowerPoint package in which each page is a slide holding one picture. Write fixes the
 * slide size from the first page with FitSlide, then for each page renders a PNG, places it with
 * Place and adds the slide part and its relationships. The same loop collects the content types,
 * presentation relationships and slide ids, so the parts that list the slides can be written only
 * after it. One master, one blank layout and one theme serve all slides. The archive is built
 * apart from the output and is written to it as the last step.
 */
#include "engine/export/PdfPowerPoint.h"

#include "engine/PdfDocument.h"
#include "engine/export/OfficeXml.h"
#include "engine/export/PagePicture.h"
#include "platform/core/Errors.h"
#include "platform/core/filesystem/ZipArchiveWriter.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace quorin::pdfengine::conversion::PdfPowerPoint {

namespace {

using PdfExport::Emu;
using PdfExport::Entry;
using PdfExport::Relationship;
using PdfExport::Relationships;
using PdfExport::RelationshipType;

const QString presentationNamespace = QStringLiteral("http://schemas.openxmlformats.org/presentationml/2006/main");

// The three namespaces that slide, layout, master and presentation parts declare on their root.
QString PresentationRoot(const QString &element, const QString &attributes = {})
{
    // This arg overload fills all markers in one pass, so a percent sign inside an argument is not
    // taken for a marker. The attributes follow the namespaces directly and must bring their own
    // leading space. The element stays open; the caller appends its closing tag.
    return QStringLiteral("<p:%1 xmlns:a=\"%2\" xmlns:r=\"%3\" xmlns:p=\"%4\"%5>")
        .arg(element, QString::fromUtf16(PdfExport::DrawingNamespace),
            QString::fromUtf16(PdfExport::OfficeRelationshipsNamespace), presentationNamespace, attributes);
}

// The shape tree up to its first shape: the group properties every tree starts with.
const QString shapeTreeHead = QStringLiteral(
    "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm>"
    "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"0\" cy=\"0\"/></a:xfrm>"
    "</p:grpSpPr>");
// Must stay below shapeTreeHead: constants of one source file are initialised in the order they
// are defined, and this one reads the other.
const QString emptyShapeTree = shapeTreeHead + QStringLiteral("</p:spTree>");

QString SolidFill(const QString &schemeColour)
{
    return QStringLiteral("<a:solidFill><a:schemeClr val=\"%1\"/></a:solidFill>").arg(schemeColour);
}

// Assembles the theme part from a colour scheme, a font scheme and a format scheme. The order of
// the pieces matters, since the schema fixes the sequence of the theme's elements.
QString BuildTheme()
{
    QString colours = QStringLiteral("<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
                                     "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>");
    // The scheme's remaining colours in the order the schema asks for, after dk1 and lt1 above.
    // Each name becomes the element that wraps its RGB value.
    const std::pair<const char *, const char *> rgb[] = {
        {"dk2", "1F2937"},
        {"lt2", "F3F4F6"},
        {"accent1", "2F6FEB"},
        {"accent2", "D63B3B"},
        {"accent3", "2E7D32"},
        {"accent4", "F9A825"},
        {"accent5", "7C3AED"},
        {"accent6", "0891B2"},
        {"hlink", "2F6FEB"},
        {"folHlink", "7C3AED"},
    };
    for (const auto &[name, value] : rgb) {
        colours
            += QStringLiteral("<a:%1><a:srgbClr val=\"%2\"/></a:%1>").arg(QLatin1String(name), QLatin1String(value));
    }
    const QString fonts = QStringLiteral("<a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>");
    // phClr stands for the colour of whatever shape uses the style, so the format scheme names no
    // colour of its own.
    const QString fill = SolidFill(QStringLiteral("phClr"));
    QString lines;
    QString effects;
    // The format scheme needs at least three entries in each of its lists, hence three lines,
    // three effects and the tripled fill. The widths are in EMU at 12700 to the point: 0.5, 1 and
    // 1.5 points.
    for (const int width : {6350, 12700, 19050}) {
        lines += QStringLiteral("<a:ln w=\"%1\">").arg(width) + fill + QStringLiteral("</a:ln>");
        effects += QStringLiteral("<a:effectStyle><a:effectLst/></a:effectStyle>");
    }
    const QString fills = fill + fill + fill;
    return QStringLiteral("<a:theme xmlns:a=\"%1\" name=\"Quorin\"><a:themeElements><a:clrScheme name=\"Quorin\">")
               .arg(QString::fromUtf16(PdfExport::DrawingNamespace))
        + colours + QStringLiteral("</a:clrScheme><a:fontScheme name=\"Quorin\"><a:majorFont>") + fonts
        + QStringLiteral("</a:majorFont><a:minorFont>") + fonts
        + QStringLiteral("</a:minorFont></a:fontScheme><a:fmtScheme name=\"Quorin\"><a:fillStyleLst>") + fills
        + QStringLiteral("</a:fillStyleLst><a:lnStyleLst>") + lines
        + QStringLiteral("</a:lnStyleLst><a:effectStyleLst>") + effects
        + QStringLiteral("</a:effectStyleLst><a:bgFillStyleLst>") + fills
        + QStringLiteral("</a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/>"
                         "<a:extraClrSchemeLst/></a:theme>");
}

QString Theme()
{
    // Built on the first call and kept for the rest of the process, as the theme depends on no
    // argument.
    static const QString theme = BuildTheme();
    return theme;
}

// The slide master: a background, an empty shape tree, the colour map and the default text sizes.
// Its rIdLayout must match the relationship id that Write puts in the master's rels part.
QString Master()
{
    // Backgrounds and texts are mapped to the light and dark theme colours; the loop maps the
    // accents and links to themselves, since the colour map has to name all twelve.
    QString map = QStringLiteral("bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\"");
    for (const char *own : {"accent1", "accent2", "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink"}) {
        map += QStringLiteral(" %1=\"%1\"").arg(QLatin1String(own));
    }
    QString styles;
    // Sizes are in hundredths of a point, so 4400 is 44 points for titles.
    for (const auto &[element, size] : {std::pair {"titleStyle", 4400}, {"bodyStyle", 2800}, {"otherStyle", 1800}}) {
        styles += QStringLiteral("<p:%1><a:lvl1pPr><a:defRPr sz=\"%2\"/></a:lvl1pPr></p:%1>")
                      .arg(QLatin1String(element))
                      .arg(size);
    }
    return PresentationRoot(QStringLiteral("sldMaster"))
        + QStringLiteral("<p:cSld><p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg>")
        + emptyShapeTree + QStringLiteral("</p:cSld><p:clrMap ") + map
        + QStringLiteral("/><p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rIdLayout\"/></p:sldLayoutIdLst>"
                         "<p:txStyles>")
        + styles + QStringLiteral("</p:txStyles></p:sldMaster>");
}

// The blank layout that every slide refers to. It has no placeholders and takes its colours from
// the master.
QString Layout()
{
    return PresentationRoot(QStringLiteral("sldLayout"), QStringLiteral(" type=\"blank\" preserve=\"1\""))
        + QStringLiteral("<p:cSld name=\"Blank\">") + emptyShapeTree
        + QStringLiteral("</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>");
}

// Top left corner and size of a picture on the slide, in EMU.
struct Placement {
    std::int64_t X = 0;
    std::int64_t Y = 0;
    std::int64_t Cx = 0;
    std::int64_t Cy = 0;
};

// The picture of a page of pcx x pcy EMU as large as the slide allows, centred, never distorted.
Placement Place(SlideSize slide, std::int64_t pcx, std::int64_t pcy)
{
    // The smaller of the two ratios lets both sides fit. A picture of 6858000 x 9144000 on a slide
    // of 9144000 x 6858000 gets min(1.33, 0.75) = 0.75, so it becomes 5143500 x 6858000 at X
    // 2000250, Y 0. A page without area gets 0, which avoids a division by zero and gives an empty
    // picture.
    const double k = pcx > 0 && pcy > 0 ? std::min(double(slide.Cx) / double(pcx), double(slide.Cy) / double(pcy)) : 0;
    // Cut down rather than rounded, so that a fraction never makes the picture larger than its
    // computed size.
    const auto ex = static_cast<std::int64_t>(std::trunc(double(pcx) * k));
    const auto ey = static_cast<std::int64_t>(std::trunc(double(pcy) * k));
    return {(slide.Cx - ex) / 2, (slide.Cy - ey) / 2, ex, ey};
}

QString Slide(int n, const Placement &picture)
{
    // The arg calls bind to the last literal alone, not to the whole sum. The picture takes shape
    // id 2 because the shape tree itself has id 1, and ids must differ within a slide.
    return PresentationRoot(QStringLiteral("sld")) + QStringLiteral("<p:cSld>") + shapeTreeHead
        + QStringLiteral("<p:pic><p:nvPicPr><p:cNvPr id=\"2\" name=\"Page %1\" descr=\"Page %1\"/><p:cNvPicPr>"
                         "<a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr/></p:nvPicPr><p:blipFill>"
                         "<a:blip r:embed=\"rIdImage\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>"
                         "<a:xfrm><a:off x=\"%2\" y=\"%3\"/><a:ext cx=\"%4\" cy=\"%5\"/></a:xfrm><a:prstGeom "
                         "prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic></p:spTree></p:cSld><p:clrMapOvr>"
                         "<a:masterClrMapping/></p:clrMapOvr></p:sld>")
              .arg(n)
              .arg(picture.X)
              .arg(picture.Y)
              .arg(picture.Cx)
              .arg(picture.Cy);
}

// The main part, listing the master and the slides. Master and layout ids share one number range
// starting at 2147483648, so this id and the layout id in Master must stay different.
QString Presentation(SlideSize slide, const QString &slideIds)
{
    return PresentationRoot(QStringLiteral("presentation"), QStringLiteral(" saveSubsetFonts=\"1\""))
        + QStringLiteral("<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rIdMaster\"/></p:sldMasterIdLst>"
                         "<p:sldIdLst>")
        + slideIds
        + QStringLiteral("</p:sldIdLst><p:sldSz cx=\"%1\" cy=\"%2\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/>"
                         "<p:defaultTextStyle><a:defPPr><a:defRPr lang=\"en-US\"/></a:defPPr></p:defaultTextStyle>"
                         "</p:presentation>")
              .arg(slide.Cx)
              .arg(slide.Cy);
}

// The part name needs a leading slash here, while the archive entry of the same part is added
// without one.
QString ContentTypeOverride(const QString &part, const QString &type)
{
    return QStringLiteral(
        "<Override PartName=\"%1\" ContentType=\"application/vnd.openxmlformats-officedocument.%2\"/>")
        .arg(part, type);
}

} // namespace

SlideSize FitSlide(std::int64_t cx, std::int64_t cy)
{
    // A side of zero or less counts as 1 EMU, which keeps the divisions below defined.
    const double width = std::max<double>(double(cx), 1);
    const double height = std::max<double>(double(cy), 1);
    // First shrinks a page that is too long, never enlarging it, then raises the scale if the
    // shorter side would fall below the minimum. The minimum wins: 914400 x 102412800 gives 0.5,
    // then 1, and the clamp below cuts the height to 51206400. A small page of 457200 x 914400
    // gets scale 2 and becomes 914400 x 1828800.
    double scale = std::min(1.0, double(MaxSlideEmu) / std::max(width, height));
    scale = std::max(scale, double(MinSlideEmu) / std::min(width, height));
    const auto fit = [scale](double side) {
        return std::clamp(static_cast<std::int64_t>(std::nearbyint(side * scale)), MinSlideEmu, MaxSlideEmu);
    };
    return {fit(width), fit(height)};
}

void Write(const PdfDocument &document, const std::vector<int> &pages, int dpi, QIODevice &output,
    std::stop_token cancellation)
{
    // Checked before pages.front(), which is undefined for an empty vector.
    if (pages.empty()) {
        throw core::ArgumentException(QStringLiteral("There is no page to write."), QStringLiteral("pages"));
    }
    const PdfPageSize first = document.GetPageSize(pages.front());
    const SlideSize slide = FitSlide(Emu(first.Width), Emu(first.Height));
    core::filesystem::ZipArchiveWriter archive;
    QString contentTypes
        = QStringLiteral("<Types xmlns=\"%1\"><Default Extension=\"rels\" "
                         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default "
                         "Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"png\" "
                         "ContentType=\"image/png\"/>")
              .arg(QString::fromUtf16(PdfExport::ContentTypesNamespace))
        + ContentTypeOverride(
            QStringLiteral("/ppt/presentation.xml"), QStringLiteral("presentationml.presentation.main+xml"))
        + ContentTypeOverride(
            QStringLiteral("/ppt/slideMasters/slideMaster1.xml"), QStringLiteral("presentationml.slideMaster+xml"))
        + ContentTypeOverride(
            QStringLiteral("/ppt/slideLayouts/slideLayout1.xml"), QStringLiteral("presentationml.slideLayout+xml"))
        + ContentTypeOverride(QStringLiteral("/ppt/theme/theme1.xml"), QStringLiteral("theme+xml"));
    QString presentationRelationships
        = Relationship(QStringLiteral("rIdMaster"), RelationshipType(QStringLiteral("slideMaster")),
              QStringLiteral("slideMasters/slideMaster1.xml"))
        + Relationship(
            QStringLiteral("rIdTheme"), RelationshipType(QStringLiteral("theme")), QStringLiteral("theme/theme1.xml"));
    QString slideIds;
    // Parts are numbered by position in the list, not by page number, so a page requested twice
    // yields two slides with distinct names.
    for (size_t i = 0; i < pages.size(); ++i) {
        if (cancellation.stop_requested()) {
            throw core::OperationCanceledException();
        }
        const int n = static_cast<int>(i) + 1;
        const PdfPageSize size = document.GetPageSize(pages[i]);
        archive.AddStored(QStringLiteral("ppt/media/page%1.png").arg(n),
            PdfExport::PagePng(document, pages[i], PdfExport::PicturePixels(size, dpi)));
        Entry(archive, QStringLiteral("ppt/slides/slide%1.xml").arg(n),
            Slide(n, Place(slide, Emu(size.Width), Emu(size.Height))));
        // Relationship ids are scoped to their own rels part, so all slides can reuse rIdLayout
        // and rIdImage. Targets are relative to ppt/slides, hence the leading "../".
        Entry(archive, QStringLiteral("ppt/slides/_rels/slide%1.xml.rels").arg(n),
            Relationships(Relationship(QStringLiteral("rIdLayout"), RelationshipType(QStringLiteral("slideLayout")),
                              QStringLiteral("../slideLayouts/slideLayout1.xml"))
                + Relationship(QStringLiteral("rIdImage"), RelationshipType(QStringLiteral("image")),
                    QStringLiteral("../media/page%1.png").arg(n))));
        contentTypes += ContentTypeOverride(
            QStringLiteral("/ppt/slides/slide%1.xml").arg(n), QStringLiteral("presentationml.slide+xml"));
        presentationRelationships += Relationship(QStringLiteral("rIdSlide%1").arg(n),
            RelationshipType(QStringLiteral("slide")), QStringLiteral("slides/slide%1.xml").arg(n));
        // Slide ids must be at least 256, so the first slide gets 1 + 255. The rIdSlide number has
        // to equal the one in the relationship added just above.
        slideIds += QStringLiteral("<p:sldId id=\"%1\" r:id=\"rIdSlide%2\"/>").arg(n + 255).arg(n);
    }
    // Written after the loop because it needs the override of every slide.
    Entry(archive, QStringLiteral("[Content_Types].xml"), contentTypes + QStringLiteral("</Types>"));
    Entry(archive, QStringLiteral("_rels/.rels"),
        Relationships(Relationship(QStringLiteral("rId1"), RelationshipType(QStringLiteral("officeDocument")),
            QStringLiteral("ppt/presentation.xml"))));
    Entry(archive, QStringLiteral("ppt/_rels/presentation.xml.rels"), Relationships(presentationRelationships));
    Entry(archive, QStringLiteral("ppt/presentation.xml"), Presentation(slide, slideIds));
    Entry(archive, QStringLiteral("ppt/slideMasters/slideMaster1.xml"), Master());
    Entry(archive, QStringLiteral("ppt/slideMasters/_rels/slideMaster1.xml.rels"),
        Relationships(Relationship(QStringLiteral("rIdLayout"), RelationshipType(QStringLiteral("slideLayout")),
                          QStringLiteral("../slideLayouts/slideLayout1.xml"))
            + Relationship(QStringLiteral("rIdTheme"), RelationshipType(QStringLiteral("theme")),
                QStringLiteral("../theme/theme1.xml"))));
    Entry(archive, QStringLiteral("ppt/slideLayouts/slideLayout1.xml"), Layout());
    Entry(archive, QStringLiteral("ppt/slideLayouts/_rels/slideLayout1.xml.rels"),
        Relationships(Relationship(QStringLiteral("rIdMaster"), RelationshipType(QStringLiteral("slideMaster")),
            QStringLiteral("../slideMasters/slideMaster1.xml"))));
    Entry(archive, QStringLiteral("ppt/theme/theme1.xml"), Theme());
    // The output is first touched here, so a cancellation or a failed rendering above leaves it as
    // it was.
    archive.WriteTo(output);
}

} // namespace quorin::pdfengine::conversion::PdfPowerPoint
