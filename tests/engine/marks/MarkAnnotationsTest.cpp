/*
 * Checks how marks are read from a page, written, moved and deleted. The usual path builds a small
 * PDF as bytes, changes it either with an edit list through PdfDocument::Apply or by calling the
 * functions of marks on PDFium handles, and reads the saved bytes again with GetMarks, so the
 * comparison covers what reached the file. For some tests qpdf, pdftoppm, pdftotext and pdffonts
 * examine the result too. Object numbers in the hand-written annotations follow the way TextPdf
 * numbers its objects, and marks are picked by their place in the list, so the order of both
 * matters.
 */
#include "engine/marks/MarkAnnotations.h"

#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/creation/TextPdfWriter.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumHandles.h"
#include "platform/core/Json.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/PdfCheckers.h"
#include "tests/engine/edits/EditTestSupport.h"
#include "tests/engine/marks/NativePage.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace quorin::pdfengine;
using namespace vellix::testing;
using quorin::core::Json;
using native::FPDF_DOCUMENT;
using native::FPDF_PAGE;

namespace {

// A text page with these annotations in this order: a link, a form widget, a pop-up, an unnamed square,
// a named squiggly, a free-text box and a note whose pop-up is the third annotation.
QByteArray ForeignAnnotationsPdf()
{
    // In a document of one page the extra objects start at number 6, so the list below becomes
    // objects 6 to 12. The pop-up (8) and the note (12) name each other by number; inserting an
    // annotation or a page means renumbering these references as well.
    TextPage page({QStringLiteral("Foreign annotations")});
    page.PageExtra = "/Annots [6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R]";
    return TextPdf({page}, {},
                   {"<< /Type /Annot /Subtype /Link /Rect [10 10 50 50] /Border [0 0 0] >>",
                    "<< /Type /Annot /Subtype /Widget /FT /Tx /T (f) /Rect [60 10 120 30] >>",
                    "<< /Type /Annot /Subtype /Popup /Rect [300 600 400 700] /Parent 12 0 R >>",
                    "<< /Type /Annot /Subtype /Square /Rect [200 300 100 400] /C [0 0 1] /Contents (Box) /T (Eve) >>",
                    "<< /Type /Annot /Subtype /Squiggly /NM (sq1) /Rect [100 500 200 520] "
                    "/QuadPoints [100 520 200 520 100 500 200 500] >>",
                    "<< /Type /Annot /Subtype /FreeText /Rect [300 100 400 150] /DA (/Helv 12 Tf 0 g) /Contents (Hi) >>",
                    "<< /Type /Annot /Subtype /Text /Rect [250 650 270 670] /Popup 8 0 R >>"});
}

// Two unnamed squares of different sizes and nothing else.
QByteArray TwoSquaresPdf()
{
    // The different rectangles let a test tell from Left alone which square is left: 100 for the
    // first, 300 for the second.
    TextPage page({QStringLiteral("Squares")});
    page.PageExtra = "/Annots [6 0 R 7 0 R]";
    return TextPdf({page}, {},
                   {"<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] >>",
                    "<< /Type /Annot /Subtype /Square /Rect [300 300 350 350] >>"});
}

// Opens the bytes as a new document, so nothing held in memory by an earlier edit can influence
// the result.
std::vector<PdfMark> MarksOf(const QByteArray &pdf, int pageIndex = 0)
{
    return PdfDocument::OpenBytes(pdf)->GetMarks(pageIndex);
}

// Runs the action on the first page and returns the edited file. The input bytes stay as they
// were, so one PDF can serve several independent edits.
QByteArray Apply(const QByteArray &pdf, const std::function<void(FPDF_DOCUMENT, FPDF_PAGE)> &action)
{
    return EditPage(pdf, 0, action);
}

// When nothing is thrown, the failure is recorded and an exception with an empty message returned,
// so the caller's comparison of messages has something to work on. Exceptions of other types pass
// through.
PdfException ErrorOf(const QByteArray &pdf, const std::function<void(FPDF_DOCUMENT, FPDF_PAGE)> &action)
{
    try {
        static_cast<void>(Apply(pdf, action));
    } catch (const PdfException &error) {
        return error;
    }
    ADD_FAILURE() << "no PdfException";
    return PdfException(PdfError::Unknown, {});
}

// Left and right may be equal, and so may bottom and top. The text box tests use this to give just
// a corner, from which the box gets its size when the text is set.
PdfMark Mark(PdfMarkKind kind, double left, double bottom, double right, double top)
{
    PdfMark mark;
    mark.Kind = kind;
    mark.Left = left;
    mark.Bottom = bottom;
    mark.Right = right;
    mark.Top = top;
    return mark;
}

QByteArray PngPicture()
{
    QImage image(8, 4, QImage::Format_ARGB32);
    image.fill(QColor(20, 120, 220));
    return vellix::testing::PngBytes(image);
}

// One mark of every kind the program writes, with ids so that the test can find them again.
std::vector<PdfMark> EveryKind()
{
    // The order is part of the contract with the round-trip test, which picks marks by index: 1 is
    // the note, 2 the highlight, 8 the ink, 9 the line and 10 the arrow. A new kind belongs at the
    // end, and its subtype in that test's table.
    std::vector<PdfMark> marks;
    const auto add = [&](const char *id, PdfMark mark) {
        mark.Id = QString::fromLatin1(id);
        marks.push_back(std::move(mark));
    };
    PdfMark text = Mark(PdfMarkKind::TextBox, 72, 600, 72, 600);
    text.Text = QStringLiteral("Boxed words");
    add("textbox", text);
    PdfMark note = Mark(PdfMarkKind::Note, 100, 700, 300, 800);
    note.Text = QStringLiteral("A note");
    add("note", note);
    for (const auto &[id, kind] : {std::pair{"highlight", PdfMarkKind::Highlight},
                                   std::pair{"underline", PdfMarkKind::Underline},
                                   std::pair{"strikeout", PdfMarkKind::StrikeOut}}) {
        PdfMark markup = Mark(kind, 0, 0, 0, 0);
        // One quad is eight numbers, four corners in the order top left, top right, bottom left,
        // bottom right.
        markup.Quads = {72, 730, 200, 730, 72, 715, 200, 715};
        add(id, markup);
    }
    PdfMark square = Mark(PdfMarkKind::Rectangle, 300, 300, 400, 350);
    square.Fill = 0x8000FF00;
    add("rectangle", square);
    add("ellipse", Mark(PdfMarkKind::Ellipse, 300, 400, 400, 450));
    add("redact", Mark(PdfMarkKind::Redact, 100, 100, 200, 120));
    for (const auto &[id, kind] : {std::pair{"ink", PdfMarkKind::Ink}, std::pair{"line", PdfMarkKind::Line},
                                   std::pair{"arrow", PdfMarkKind::Arrow}}) {
        PdfMark drawn = Mark(kind, 0, 0, 0, 0);
        // One stroke of three points, with the middle one 20 points above the others. Ink must
        // keep it, while a line and an arrow keep only the two ends.
        drawn.Strokes = {{400, 500, 450, 520, 500, 500}};
        add(id, drawn);
    }
    PdfMark picture = Mark(PdfMarkKind::Image, 450, 150, 530, 190);
    picture.ImageData = PngPicture();
    add("image", picture);
    return marks;
}

// The marks written onto the first page as one edit list, as the worker writes them.
QByteArray WriteMarks(const QByteArray &pdf, const std::vector<PdfMark> &marks)
{
    const std::unique_ptr<PdfDocument> document = PdfDocument::OpenBytes(pdf);
    std::vector<PdfPageEdit> edits;
    for (const PdfMark &mark : marks) {
        // Each edit holds a copy of its mark, so ids generated while writing do not appear in the
        // caller's list; tests read them back from the file.
        edits.emplace_back(PdfMarkEdit {.Mark = std::make_shared<PdfMark>(mark)});
    }
    document->Apply(edits);
    return SavedBytes(*document);
}

// The annotation dictionaries of a file by their /NM, as qpdf's JSON shows them.
std::map<std::string, Json> AnnotationsByName(const QString &path)
{
    const QString output = RunQpdf({QStringLiteral("--json"), QStringLiteral("--json-key=qpdf"), path});
    const Json json = Json::parse(output.toStdString());
    std::map<std::string, Json> found;
    for (const auto &[key, object] : json.at("qpdf").at(1).items()) {
        // Objects without a "value", such as streams, get an empty Json and are passed over. The
        // conditional makes a temporary copy, which the reference keeps alive for the rest of the
        // loop body.
        const Json &value = object.contains("value") ? object.at("value") : Json();
        if (value.is_object() && value.contains("/NM")) {
            found[value.at("/NM").get<std::string>()] = value;
        }
    }
    return found;
}

// The length of the first page's /Annots array, as qpdf reads the file.
size_t PageAnnotationCount(const QString &path)
{
    const QString output = RunQpdf({QStringLiteral("--json"), QStringLiteral("--json-key=pages"),
                                    QStringLiteral("--json-key=qpdf"), path});
    const Json json = Json::parse(output.toStdString());
    const Json &objects = json.at("qpdf").at(1);
    // qpdf shows a reference as a string such as "7 0 R" and files the object under "obj:7 0 R"; a
    // direct value is returned as it is. Both the page and its /Annots go through here, because
    // the array may be stored either way.
    const auto resolve = [&](const Json &value) -> const Json & {
        return value.is_string() ? objects.at("obj:" + value.get<std::string>()).at("value") : value;
    };
    const Json &page = resolve(json.at("pages").at(0).at("object"));
    return page.contains("/Annots") ? resolve(page.at("/Annots")).size() : 0;
}

} // namespace

TEST(MarkAnnotationsTest, ReadsForeignAnnotationsAndSkipsLinksWidgetsAndPopups)
{
    const std::vector<PdfMark> marks = MarksOf(ForeignAnnotationsPdf());
    // Seven annotations less the link, the widget and the pop-up.
    ASSERT_EQ(marks.size(), 4u);
    // An annotation without a name gets a positional id: its index in /Annots, PDFium's number for
    // the subtype (5 is a square), the rectangle and eight hex digits. The index is 3 and not 0
    // because skipped annotations are counted. The rectangle is written in ascending order
    // although the file gives 200 before 100.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^@3:5:100 300 200 400:[0-9a-f]{8}$")).match(marks[0].Id).hasMatch())
        << marks[0].Id.toStdString();
    EXPECT_EQ(marks[0].Kind, PdfMarkKind::Rectangle);
    EXPECT_EQ(marks[0].Left, 100);
    EXPECT_EQ(marks[0].Right, 200);
    // Alpha comes first, then red, green and blue; /C [0 0 1] is opaque blue.
    EXPECT_EQ(marks[0].Color, 0xFF0000FFu);
    EXPECT_EQ(marks[0].Text, QStringLiteral("Box"));
    EXPECT_EQ(marks[0].Author, QStringLiteral("Eve"));
    EXPECT_EQ(marks[1].Id, QStringLiteral("sq1"));
    // A squiggly line has no kind of its own and is read as an underline. Its quads stay empty
    // although the file has /QuadPoints.
    EXPECT_EQ(marks[1].Kind, PdfMarkKind::Underline);
    EXPECT_TRUE(marks[1].Quads.empty());
    EXPECT_EQ(marks[2].Kind, PdfMarkKind::Other);
    EXPECT_EQ(marks[3].Kind, PdfMarkKind::Note);
    for (const PdfMark &mark : marks) {
        EXPECT_TRUE(mark.Foreign);
    }
}

TEST(MarkAnnotationsTest, ForeignAnnotationsWithAnAppearanceKeepTheirStoredColour)
{
    // PDFium withholds the colour of an annotation that has an appearance; the file still says it.
    struct Case {
        QByteArray Colour;
        quint32 Expected;
    };
    // The number of components decides the colour space: one is grey, three are RGB, four are
    // CMYK. So [0.5] gives 0x80 in each channel, since half of 255 rounds up to 128, and [0 1 1
    // 0], full magenta and yellow, gives red. /CA 0.5 becomes an alpha of 0x80, and an empty array
    // gives the mid grey of the first case.
    const std::vector<Case> cases {{"/C [0.5]", 0xFF808080u}, {"/C [1 0 0] /CA 0.5", 0x80FF0000u},
        {"/C [0 1 1 0]", 0xFFFF0000u}, {"/C [0 0.5 1]", 0xFF0080FFu}, {"/C []", 0xFF808080u}};
    TextPage page({QStringLiteral("Coloured")});
    std::vector<QByteArray> objects;
    QByteArray annots = "/Annots [";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QByteArray number = QByteArray::number(qsizetype(6 + i));
        // The squares take the numbers from 6 and the appearances follow them. With five cases the
        // first square is object 6 and its appearance object 11, so the two loops must add all
        // squares before any appearance.
        const QByteArray appearance = QByteArray::number(qsizetype(6 + cases.size() + i));
        const QByteArray left = QByteArray::number(qsizetype(100 + 60 * i));
        objects.push_back("<< /Type /Annot /Subtype /Square /Rect [" + left + " 100 " + left + " 150] "
            + cases[i].Colour + " /AP << /N " + appearance + " 0 R >> >>");
        annots += number + " 0 R ";
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        objects.push_back(StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 50 50]", "0 0 50 50 re S"));
    }
    page.PageExtra = annots + "]";
    const std::vector<PdfMark> marks = MarksOf(TextPdf({page}, {}, objects));
    ASSERT_EQ(marks.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(marks[i].Color, cases[i].Expected) << cases[i].Colour.toStdString();
    }
}

TEST(MarkAnnotationsTest, EveryKindIsWrittenWithRecordAndAppearanceAndReadsBackEqual)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<PdfMark> written = EveryKind();
    const QString path = WriteTestFile(dir, QStringLiteral("marks.pdf"),
                                       WriteMarks(TextPdf({TextPage({QStringLiteral("Marked page")})}), written));
    ExpectQpdfCheckPasses(path);

    const std::map<std::string, Json> annotations = AnnotationsByName(path);
    // Several kinds share a subtype: ink, line and arrow are all /Ink, rectangle and redact both
    // /Square, text box and image both /Stamp. The subtype alone therefore cannot give the kind
    // back, yet the comparison further down expects it for each mark.
    const std::map<std::string, std::string> subtypes = {
        {"textbox", "/Stamp"},   {"note", "/Text"},        {"highlight", "/Highlight"}, {"underline", "/Underline"},
        {"strikeout", "/StrikeOut"}, {"rectangle", "/Square"}, {"ellipse", "/Circle"},   {"redact", "/Square"},
        {"ink", "/Ink"},         {"line", "/Ink"},         {"arrow", "/Ink"},           {"image", "/Stamp"}};
    ASSERT_EQ(annotations.size(), subtypes.size());
    for (const auto &[name, subtype] : subtypes) {
        SCOPED_TRACE(name);
        const Json &annotation = annotations.at("u:" + name);
        EXPECT_EQ(annotation.at("/Subtype"), subtype);
        EXPECT_TRUE(annotation.contains("/LumivelleMark"));
        EXPECT_TRUE(annotation.contains("/AP"));
    }
    // Only the exit code counts here: a second renderer must get through the page. The low
    // resolution keeps the picture small.
    const ProgramResult render =
        RunProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"), path,
                                                dir.filePath(QStringLiteral("page"))});
    EXPECT_EQ(render.ExitCode, 0) << render.Output.toStdString();

    const std::vector<PdfMark> read = PdfDocument::Open(path)->GetMarks(0);
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(written[i].Id.toStdString());
        EXPECT_EQ(read[i].Id, written[i].Id);
        EXPECT_EQ(read[i].Kind, written[i].Kind);
        EXPECT_FALSE(read[i].Foreign);
        EXPECT_EQ(read[i].Text, written[i].Text);
        EXPECT_EQ(read[i].ImageData, written[i].ImageData);
    }
    // The note was given as 100 to 300 by 700 to 800. It is stored as an icon of 20 by 20 points
    // at the top left corner of that box, hence 780 as its bottom.
    EXPECT_EQ(read[1].Left, 100);
    EXPECT_EQ(read[1].Bottom, 780);
    EXPECT_EQ(read[1].Right, 120);
    EXPECT_EQ(read[1].Top, 800);
    EXPECT_EQ(read[2].Quads, written[2].Quads);
    EXPECT_EQ(read[8].Strokes, written[8].Strokes);
    // The middle point (450, 520) is gone, leaving the start and the end.
    const std::vector<std::vector<double>> line = {{400, 500, 500, 500}};
    EXPECT_EQ(read[9].Strokes, line);
    EXPECT_EQ(read[10].Strokes, line) << "the arrow head is not part of the record";
}

TEST(MarkAnnotationsTest, TextBoxIsTypesetAndFoundByPdfToText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PdfMark mark = Mark(PdfMarkKind::TextBox, 72, 500, 72, 500);
    mark.Text = QStringLiteral("Ελληνικά boxed");
    // The page has no text of its own, so the words pdftotext finds must come from the annotation.
    // Greek letters show that the box is not limited to Latin text.
    const QString path = WriteTestFile(dir, QStringLiteral("box.pdf"), WriteMarks(TextPdf({TextPage()}), {mark}));
    const ProgramResult text = RunProgram(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    EXPECT_TRUE(text.Output.contains(QStringLiteral("Ελληνικά boxed"))) << text.Output.toStdString();
}

TEST(MarkAnnotationsTest, TextBoxOnQuarterTurnedPageKeepsItsDisplayedCorner)
{
    TextPage turned;
    turned.Rotate = 90;
    PdfMark mark = Mark(PdfMarkKind::TextBox, 100, 200, 100, 200);
    mark.Text = QStringLiteral("Upright");
    const std::vector<PdfMark> read = MarksOf(WriteMarks(TextPdf({turned}), {mark}));
    ASSERT_EQ(read.size(), 1u);
    // Turned clockwise, the page point (100, 200) is the displayed top-left corner: the box extends to
    // the right of it on screen (page y grows) and down (page x grows).
    EXPECT_NEAR(read[0].Left, 100, 0.01);
    EXPECT_NEAR(read[0].Bottom, 200, 0.01);
    // On this page the text runs along the page's y axis, so the width seen on screen is Top minus
    // Bottom.
    EXPECT_GT(read[0].Top - read[0].Bottom, read[0].Right - read[0].Left) << "a one-line box is wider than high";
}

// A signature or stamp placed near an edge stays on the page: a box runs left or down as far as it must, and
// one larger than the page is made smaller. A typed signature is set in the installed handwriting face.
TEST(MarkAnnotationsTest, SignaturesAndStampsStayInsideThePage)
{
    EXPECT_EQ(creation::TextPdfWriter::FamilyOf(QStringLiteral("Hand")), QStringLiteral("Dancing Script"));
    // Starts at 428.4 on a page 612 points wide, which leaves 183.6 points to the right. The box
    // has to move left if the name needs more than that.
    PdfMark typed = Mark(PdfMarkKind::TextBox, 0.7 * 612, 30, 0.7 * 612, 30);
    typed.Text = QStringLiteral("Johanna Q. Example");
    typed.Font = QStringLiteral("Hand");
    typed.FontSize = 26;
    PdfMark wide = Mark(PdfMarkKind::TextBox, 100, 700, 100, 700);
    wide.Text = QStringLiteral("A stamp much wider than any page could ever hold at this size");
    // At 60 points this line is far wider than the page, so moving it is not enough and it must
    // shrink.
    wide.FontSize = 60;
    // The picture is 170 by 68 points and reaches 118 points past the right edge. It fits the page
    // once moved, so its top of 108 and its proportions must survive.
    PdfMark picture = Mark(PdfMarkKind::Image, 560, 40, 730, 108);
    picture.ImageData = PngPicture();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray placed = WriteMarks(TextPdf({TextPage()}), {typed, wide, picture});
    const QString path = WriteTestFile(dir, QStringLiteral("placed.pdf"), placed);
    const std::vector<PdfMark> read = MarksOf(placed);
    ASSERT_EQ(read.size(), 3U);
    for (const PdfMark &mark : read) {
        SCOPED_TRACE(mark.Text.toStdString());
        EXPECT_GE(mark.Left, -0.01);
        EXPECT_GE(mark.Bottom, -0.01);
        EXPECT_LE(mark.Right, 612.01);
        EXPECT_LE(mark.Top, 792.01);
    }
    EXPECT_NEAR(read[2].Top, 108, 0.01) << "a picture moves left only";
    EXPECT_NEAR((read[2].Right - read[2].Left) / (read[2].Top - read[2].Bottom), 170.0 / 68, 0.01);
    // What poppler draws lies on the page, in the handwriting face for the signature.
    const ProgramResult boxes = RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const QRegularExpression right(QStringLiteral("xMax=\"([\\d.]+)\""));
    int words = 0;
    // The loop header does not advance the iterator; the call of next() in the body does, and each
    // match is the right edge of one word. Checking words as well as boxes catches text that runs
    // out of a box which itself lies on the page.
    for (auto it = right.globalMatch(boxes.Output); it.hasNext(); ++words) {
        EXPECT_LE(it.next().captured(1).toDouble(), 612.01) << boxes.Output.toStdString();
    }
    // The signature has three words, so a fourth proves that the stamp was drawn as text too.
    EXPECT_GE(words, 4);
    EXPECT_TRUE(RunProgram(QStringLiteral("pdffonts"), {path}).Output.contains(QStringLiteral("DancingScript")));
}

TEST(MarkAnnotationsTest, WritingRefusesWhatCannotBeWritten)
{
    PdfMark foreign = Mark(PdfMarkKind::Rectangle, 0, 0, 10, 10);
    foreign.Foreign = true;
    PdfMark ink = Mark(PdfMarkKind::Ink, 0, 0, 0, 0);
    // Neither stroke has two whole points, which would take four numbers.
    ink.Strokes = {{1, 2, 3}, {4, 5}};
    PdfMark badPicture = Mark(PdfMarkKind::Image, 0, 0, 10, 10);
    badPicture.ImageData = QByteArray("not a picture");
    struct Case {
        const char *Name;
        PdfMark Mark;
        QString Message;
    };
    const std::vector<Case> cases = {
        {"Foreign", foreign, QStringLiteral("Items made by other programs can only be moved or deleted.")},
        {"Other", Mark(PdfMarkKind::Other, 0, 0, 10, 10), QStringLiteral("Other items cannot be added.")},
        {"ShortStrokes", ink, QStringLiteral("There is nothing to draw.")},
        {"NoQuads", Mark(PdfMarkKind::Highlight, 0, 0, 10, 10), QStringLiteral("Select some text first.")},
        {"BlankText", Mark(PdfMarkKind::TextBox, 0, 0, 10, 10), QStringLiteral("Type some text first.")},
        {"NoPicture", Mark(PdfMarkKind::Image, 0, 0, 10, 10), QStringLiteral("Choose a picture first.")},
        {"BadPicture", badPicture, QStringLiteral("The picture could not be read.")},
    };
    const QByteArray pdf = TextPdf({TextPage()});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Calls UpsertMark directly on the page, so the message compared is the one raised while
        // the mark is written. Each case starts again from the same blank page.
        const PdfException error = ErrorOf(pdf, [&](FPDF_DOCUMENT document, FPDF_PAGE page) {
            marks::UpsertMark(document, page, c.Mark);
        });
        EXPECT_EQ(error.Message(), c.Message);
    }
}

TEST(MarkAnnotationsTest, RewritingAnIdReplacesTheAnnotationAndTheNewIdIsGenerated)
{
    // Left equals Right, and the line width of 100 must not be taken for the width of the box.
    PdfMark first = Mark(PdfMarkKind::Rectangle, 10, 10, 10, 10);
    first.Width = 100;
    const QByteArray once = WriteMarks(TextPdf({TextPage()}), {first});
    const std::vector<PdfMark> read = MarksOf(once);
    ASSERT_EQ(read.size(), 1u);
    // The mark was written without an id, so it was given one of 32 characters. It is stored in
    // the file, which lets the next step address the same mark.
    EXPECT_EQ(read[0].Id.size(), 32);
    EXPECT_EQ(read[0].Right - read[0].Left, 1) << "a rectangle of zero width gets 1 point";
    PdfMark moved = read[0];
    moved.Left = 50;
    moved.Right = 80;
    // Writing a mark whose id is already on the page replaces the old annotation; a count of two
    // would mean that it was added beside it.
    const std::vector<PdfMark> again = MarksOf(WriteMarks(once, {moved}));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].Id, read[0].Id);
    EXPECT_EQ(again[0].Left, 50);
}

TEST(MarkAnnotationsTest, OwnBoxMovedByTenPointsReadsBackMovedWithItsSize)
{
    PdfMark box = Mark(PdfMarkKind::Rectangle, 100, 100, 200, 150);
    box.Id = QStringLiteral("r");
    const QByteArray pdf = WriteMarks(TextPdf({TextPage()}), {box});
    // A box of the program's own keeps its size of 100 by 50 when placed, so the Bottom of 0 and
    // the Right of 300 in the edit have no effect. A shift of 10 moves Left to 110, while one of
    // 0.4 is too small to count and leaves it at 100. Both rounds start from the same file, so the
    // shifts do not add up.
    for (const double shift : {10.0, 0.4}) {
        SCOPED_TRACE(shift);
        const QByteArray moved = Apply(pdf, [&](FPDF_DOCUMENT, FPDF_PAGE page) {
            marks::PlaceMark(page, PdfMarkPlaceEdit{.Id = QStringLiteral("r"), .Left = 100 + shift, .Bottom = 0,
                                                    .Right = 300, .Top = 150});
        });
        const std::vector<PdfMark> read = MarksOf(moved);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].Left, shift > 0.5 ? 110 : 100);
        EXPECT_EQ(read[0].BoxWidth(), 100);
        EXPECT_EQ(read[0].BoxHeight(), 50);
    }
}

TEST(MarkAnnotationsTest, DeletingANoteRemovesItsPopupAndNothingElse)
{
    const QByteArray pdf = ForeignAnnotationsPdf();
    const QString noteId = MarksOf(pdf).back().Id;
    const QByteArray edited = Apply(pdf, [&](FPDF_DOCUMENT, FPDF_PAGE page) {
        marks::DeleteMark(page, PdfMarkDeleteEdit{.Id = noteId});
    });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = WriteTestFile(dir, QStringLiteral("deleted.pdf"), edited);
    ExpectQpdfCheckPasses(path);
    // Seven entries less two. The pop-up stands before the note in the array, so removing one
    // shifts the other. GetMarks never listed the pop-up, which is why the marks drop only from
    // four to three.
    EXPECT_EQ(PageAnnotationCount(path), 5u) << "the note and its pop-up are gone";
    EXPECT_EQ(MarksOf(edited).size(), 3u);
}

// An earlier edit of a list shifts the annotations after it; a positional id must still reach the
// annotation it was read from, or nothing.
TEST(MarkAnnotationsTest, PositionalIdsFollowTheirAnnotationThroughEarlierEdits)
{
    const QByteArray pdf = TwoSquaresPdf();
    const std::vector<PdfMark> before = MarksOf(pdf);
    ASSERT_EQ(before.size(), 2u);
    const QString first = before[0].Id;
    const QString second = before[1].Id;

    // Both edits run on one open page with ids read beforehand. Deleting the first square moves
    // the second from index 1 to 0, while its id still says 1.
    const QByteArray moved = Apply(pdf, [&](FPDF_DOCUMENT, FPDF_PAGE page) {
        marks::DeleteMark(page, PdfMarkDeleteEdit{.Id = first});
        marks::PlaceMark(page, PdfMarkPlaceEdit{.Id = second, .Left = 10, .Bottom = 10, .Right = 60, .Top = 60});
    });
    const std::vector<PdfMark> after = MarksOf(moved);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].Left, 10) << "the second square moved, although it now sits at index 0";

    // After the move the square lies at 0 0 5 5, but the id still carries 100 100 200 200. The
    // deletion must find it all the same and leave the square at 300 alone.
    const QByteArray deletedAfterMove = Apply(pdf, [&](FPDF_DOCUMENT, FPDF_PAGE page) {
        marks::PlaceMark(page, PdfMarkPlaceEdit{.Id = first, .Left = 0, .Bottom = 0, .Right = 5, .Top = 5});
        marks::DeleteMark(page, PdfMarkDeleteEdit{.Id = first});
    });
    ASSERT_EQ(MarksOf(deletedAfterMove).size(), 1u);
    EXPECT_EQ(MarksOf(deletedAfterMove)[0].Left, 300);

    // Once its annotation is gone an id must match nothing. Falling back to the index or the
    // subtype would delete the remaining square instead.
    const PdfException twice = ErrorOf(pdf, [&](FPDF_DOCUMENT, FPDF_PAGE page) {
        marks::DeleteMark(page, PdfMarkDeleteEdit{.Id = second});
        marks::DeleteMark(page, PdfMarkDeleteEdit{.Id = second});
    });
    EXPECT_EQ(twice.Message(), QStringLiteral("The item to delete was not found on the page."));
}

// Two unnamed squares of one rectangle told apart by their text: once an earlier edit has shifted the
// second down, its id must still reach it and not its twin below.
TEST(MarkAnnotationsTest, PositionalIdsTellApartAnnotationsOfTheSameSubtypeAndRectangle)
{
    TextPage page({QStringLiteral("Twins")});
    page.PageExtra = "/Annots [6 0 R 7 0 R 8 0 R]";
    const QByteArray pdf = TextPdf({page}, {},
        {"<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] /Contents (first twin) >>",
            "<< /Type /Annot /Subtype /Circle /Rect [300 300 350 350] >>",
            "<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] /Contents (second twin) >>"});
    const std::vector<PdfMark> before = MarksOf(pdf);
    ASSERT_EQ(before.size(), 3u);
    ASSERT_NE(before[0].Id, before[2].Id);

    // Deleting the circle moves the second twin from index 2 to 1, so its id no longer fits by
    // position, and subtype and rectangle fit the first twin just as well. Both ways of using an
    // id are tried, since moving and deleting must each pick the right twin.
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "delete");
        const QByteArray edited = Apply(pdf, [&](FPDF_DOCUMENT, FPDF_PAGE page) {
            marks::DeleteMark(page, PdfMarkDeleteEdit {.Id = before[1].Id});
            if (move) {
                marks::PlaceMark(
                    page, PdfMarkPlaceEdit {.Id = before[2].Id, .Left = 10, .Bottom = 10, .Right = 60, .Top = 60});
            } else {
                marks::DeleteMark(page, PdfMarkDeleteEdit {.Id = before[2].Id});
            }
        });
        const std::vector<PdfMark> after = MarksOf(edited);
        ASSERT_EQ(after.size(), move ? 2u : 1u);
        EXPECT_EQ(after[0].Text, QStringLiteral("first twin"));
        EXPECT_EQ(after[0].Left, 100) << "the first twin stays where it was";
        if (move) {
            EXPECT_EQ(after[1].Text, QStringLiteral("second twin"));
            EXPECT_EQ(after[1].Left, 10);
        }
    }
}

TEST(MarkAnnotationsTest, MalformedPositionalIdsAreNotFound)
{
    const QByteArray pdf = TwoSquaresPdf();
    // In turn: no content, no number, an index past the two squares, an index without the rest,
    // the subtype of a circle at the place of a square, and a rectangle 1 point too high. An index
    // that exists is not enough; subtype and rectangle must agree too.
    for (const QString &id : {QStringLiteral("@"), QStringLiteral("@abc"), QStringLiteral("@5:5:1 1 2 2"),
                             QStringLiteral("@0"), QStringLiteral("@0:6:100 100 200 200"),
                             QStringLiteral("@0:5:100 100 200 201")}) {
        SCOPED_TRACE(id.toStdString());
        const PdfException error = ErrorOf(pdf, [&](FPDF_DOCUMENT, FPDF_PAGE page) {
            marks::DeleteMark(page, PdfMarkDeleteEdit{.Id = id});
        });
        EXPECT_EQ(error.Message(), QStringLiteral("The item to delete was not found on the page."));
    }
}

TEST(MarkAnnotationsTest, EditListWritesMovesAndDeletesMarks)
{
    const std::unique_ptr<PdfDocument> document = PdfDocument::OpenBytes(TwoSquaresPdf());
    const QString firstSquare = document->GetMarks(0)[0].Id;
    auto note = std::make_shared<PdfMark>(Mark(PdfMarkKind::Note, 50, 50, 50, 700));
    note->Id = QStringLiteral("n1");
    // The edits run in the order given, so the last can place the note that the first has just
    // written. The new note goes behind the existing annotations, and the positional id of the
    // first square still fits when its turn comes.
    document->Apply({PdfMarkEdit{.Mark = note}, PdfMarkDeleteEdit{.Id = firstSquare},
                     PdfMarkPlaceEdit{.Id = QStringLiteral("n1"), .Left = 60, .Bottom = 680, .Right = 80, .Top = 700}});
    const std::vector<PdfMark> read = MarksOf(SavedBytes(*document));
    ASSERT_EQ(read.size(), 2u);
    // The second square has become the first mark, and the note follows it at its new place.
    EXPECT_EQ(read[0].Left, 300);
    EXPECT_EQ(read[1].Id, QStringLiteral("n1"));
    EXPECT_EQ(read[1].Left, 60);
}
