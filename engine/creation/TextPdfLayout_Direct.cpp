// The layout's own PDF writer. Pages of text and filled rectangles are written straight into content
// streams, each face embedded once as a CID-keyed TrueType subset (Identity-H, glyph ids kept) with its
// widths and a ToUnicode map, so that fonts are set at their real sizes in Tf and no drawing library's
// generic path, nor a rewrite of its output, stands between the layout and the file. Text that a glyph
// cannot carry through the map (a cluster of several glyphs, or a glyph read as two texts) is carried by
// marked content with an ActualText, as extractors expect.

#include "engine/creation/TextPdfLayout_p.h"

#include "engine/creation/Typeface_p.h"

#include <QByteArrayView>
#include <QCryptographicHash>

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

namespace quorin::pdfengine::creation::TextPdfWriter {

namespace {

// A cluster longer than this (bytes of UTF-8) is not written into a ToUnicode map.
constexpr qsizetype maxClusterText = 100;
// A glyph put off its place by less than this (thousandths of the font size) is left there: the error never
// grows past it, since the next glyphs are placed from where the reader will have drawn this one.
constexpr double traceAdjustment = 0.5;
// ToUnicode maps hold at most this many entries per bfchar block.
constexpr size_t bfcharBlock = 100;

// A number as PDF content writes it: three decimals at most, no trailing zeros, never "-0".
void AppendNumber(QByteArray &out, double value)
{
    const double rounded = std::round(value * 1000) / 1000;
    std::array<char, 64> buffer {};
    const auto [end, error] = std::to_chars(
        buffer.data(), buffer.data() + buffer.size(), rounded == 0 ? 0.0 : rounded, std::chars_format::fixed, 3);
    if (error != std::errc() || !std::isfinite(rounded)) {
        out += '0';
        return;
    }
    const char *last = end;
    while (last[-1] == '0') {
        --last;
    }
    if (last[-1] == '.') {
        --last;
    }
    out.append(buffer.data(), last - buffer.data());
}

QByteArray Number(double value)
{
    QByteArray text;
    AppendNumber(text, value);
    return text;
}

// A glyph's two-byte code inside a literal string, with the bytes that would end or change the string escaped.
void AppendCode(QByteArray &out, std::uint16_t glyph)
{
    for (const char byte : {char(glyph >> 8), char(glyph & 0xFF)}) {
        if (byte == '(' || byte == ')' || byte == '\\') {
            out += '\\';
            out += byte;
        } else if (byte == '\r') {
            out += "\\r";
        } else {
            out += byte;
        }
    }
}

void AppendHex4(QByteArray &out, unsigned value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const char hex[4]
        = {digits[(value >> 12) & 0xF], digits[(value >> 8) & 0xF], digits[(value >> 4) & 0xF], digits[value & 0xF]};
    out.append(hex, 4);
}

QByteArray Utf16Hex(const QString &text)
{
    QByteArray hex;
    for (const QChar unit : text) {
        AppendHex4(hex, unit.unicode());
    }
    return hex;
}

// A PDF text string: UTF-16 behind its byte order mark, written in hexadecimal.
QByteArray TextString(const QString &text)
{
    return "<FEFF" + Utf16Hex(text) + '>';
}

QByteArray Reference(int number)
{
    return QByteArray::number(number) + " 0 R";
}

// The numbered objects of one file, written in order, and the cross-reference table that ends it.
class ObjectSink
{
public:
    ObjectSink() { m_out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"; }

    [[nodiscard]] int Reserve()
    {
        m_offsets.push_back(-1);
        return int(m_offsets.size());
    }

    void Object(int number, QByteArrayView body)
    {
        m_offsets[size_t(number - 1)] = m_out.size();
        m_out += QByteArray::number(number) + " 0 obj\n";
        m_out += body;
        m_out += "\nendobj\n";
    }

    // A Flate-compressed stream; `entries` are further dictionary entries.
    void Stream(int number, QByteArrayView entries, const QByteArray &data)
    {
        const QByteArray packed = qCompress(data, 6); // zlib data behind a four-byte length of Qt's own
        const QByteArrayView zlib = QByteArrayView(packed).sliced(4);
        QByteArray body = "<< /Length " + QByteArray::number(zlib.size()) + " /Filter /FlateDecode";
        body += entries;
        body += " >>\nstream\n";
        body += zlib;
        body += "\nendstream";
        Object(number, body);
    }

    [[nodiscard]] QByteArray Finish(int root, int info)
    {
        const QByteArray id = QCryptographicHash::hash(m_out, QCryptographicHash::Md5).toHex();
        const qsizetype xref = m_out.size();
        m_out += "xref\n0 " + QByteArray::number(qsizetype(m_offsets.size()) + 1) + "\n0000000000 65535 f \n";
        for (const qsizetype offset : m_offsets) {
            m_out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        }
        m_out += "trailer\n<< /Size " + QByteArray::number(qsizetype(m_offsets.size()) + 1) + " /Root "
            + Reference(root) + " /Info " + Reference(info) + " /ID [<" + id + "> <" + id + ">] >>\nstartxref\n"
            + QByteArray::number(xref) + "\n%%EOF\n";
        return std::move(m_out);
    }

private:
    QByteArray m_out;
    std::vector<qsizetype> m_offsets;
};

// One face as embedded: its resource name, the text each drawn glyph stands for, and glyph widths in
// thousandths of the font size, rounded as the file writes them.
class EmbeddedFace
{
public:
    // Takes the numbers of the face's five objects, which Embed writes once every page has been written.
    EmbeddedFace(const FaceSubset &subset, int index, ObjectSink &sink)
        : m_subset(subset)
        , m_name("/f-" + QByteArray::number(index) + "-0")
        , m_text(hb_face_get_glyph_count(subset.Face->Handles().HbFace))
        , m_widths(m_text.size(), std::numeric_limits<double>::quiet_NaN())
    {
        for (int &number : m_numbers) {
            number = sink.Reserve();
        }
    }

    [[nodiscard]] const QByteArray &Name() const { return m_name; }
    [[nodiscard]] int FontObject() const { return m_numbers[0]; } // the number of its font dictionary

    // Records the text a glyph stands for; false when the glyph is not the face's or already stands for
    // another text, and the text must then be carried otherwise.
    [[nodiscard]] bool Map(std::uint16_t glyph, QByteArrayView utf8)
    {
        if (glyph >= m_text.size()) {
            return false;
        }
        QByteArray &text = m_text[glyph];
        if (text.isNull()) {
            text = utf8.toByteArray();
            return true;
        }
        return text == utf8;
    }

    // The glyph's width as the file gives it; asking marks the glyph as drawn, so that the file gives it.
    [[nodiscard]] double Width(std::uint16_t glyph)
    {
        double &width = m_widths[glyph];
        if (std::isnan(width)) {
            const Typeface::Native &native = m_subset.Face->Handles();
            const double advance = hb_font_get_glyph_h_advance(native.HbFont, glyph);
            width = std::round(advance * 1000 / std::max(1, native.Scale) * 1000) / 1000;
        }
        return width;
    }

    // Writes the font's five objects.
    void Embed(ObjectSink &sink);

private:
    [[nodiscard]] QByteArray BaseFont() const;
    [[nodiscard]] QByteArray Descriptor(int file) const;
    [[nodiscard]] QByteArray Widths();
    [[nodiscard]] QByteArray ToUnicode() const;

    const FaceSubset &m_subset;
    QByteArray m_name;
    std::array<int, 5> m_numbers {}; // font, CID font, descriptor, font file, ToUnicode map
    std::vector<QByteArray> m_text; // per glyph id: null for a glyph not drawn
    std::vector<double> m_widths; // per glyph id: not a number until the glyph is drawn
};

// The face's PostScript name behind a subset tag made from the subset's bytes.
QByteArray EmbeddedFace::BaseFont() const
{
    hb_face_t *face = m_subset.Face->Handles().HbFace;
    std::array<char, 128> name {};
    unsigned length = unsigned(name.size());
    hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &length, name.data());
    QByteArray base;
    for (const char c : QByteArrayView(name.data())) {
        if (c > ' ' && c < 127 && !QByteArrayView("()<>[]{}/%#").contains(c)) {
            base += c;
        }
    }
    if (base.isEmpty()) {
        base = "Font";
    }
    size_t hash = qHash(*m_subset.Bytes) ^ qHash(m_name);
    QByteArray tag;
    for (int i = 0; i < 6; ++i, hash /= 26) {
        tag += char('A' + hash % 26);
    }
    return '/' + tag + '+' + base;
}

QByteArray EmbeddedFace::Descriptor(int file) const
{
    const Typeface::Native &native = m_subset.Face->Handles();
    const double unit = 1000.0 / std::max(1, native.Scale);
    const auto metric = [&](hb_ot_metrics_tag_t tag, double fallback) {
        hb_position_t value = 0;
        return hb_ot_metrics_get_position(native.HbFont, tag, &value) ? value * unit : fallback;
    };
    const double ascent = metric(HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, 800);
    const double italicAngle = hb_style_get_value(native.HbFont, HB_STYLE_TAG_SLANT_ANGLE);
    std::array<double, 4> box {0, metric(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, -200), 1000, ascent};
    hb_blob_t *head = hb_face_reference_table(native.HbFace, HB_TAG('h', 'e', 'a', 'd'));
    unsigned length = 0;
    const char *data = hb_blob_get_data(head, &length);
    if (data && length >= 44) {
        for (int i = 0; i < 4; ++i) {
            const auto *bytes = reinterpret_cast<const unsigned char *>(data + 36 + 2 * i);
            box[size_t(i)] = std::int16_t(std::uint16_t(bytes[0] << 8 | bytes[1])) * unit;
        }
    }
    hb_blob_destroy(head);
    QByteArray out = "<< /Type /FontDescriptor /FontName " + BaseFont() + " /Flags "
        + QByteArray::number(m_subset.Face->Italic() || italicAngle != 0 ? 4 | 64 : 4) + " /FontBBox [";
    for (const double value : box) {
        AppendNumber(out, value);
        out += ' ';
    }
    out += "] /ItalicAngle " + Number(italicAngle) + " /Ascent " + Number(ascent) + " /Descent "
        + Number(metric(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, -200)) + " /CapHeight "
        + Number(metric(HB_OT_METRICS_TAG_CAP_HEIGHT, ascent)) + " /StemV "
        + QByteArray(m_subset.Face->Weight() >= 600 ? "120" : "80") + " /FontFile2 " + Reference(file) + " >>";
    return out;
}

// The widths of the glyphs drawn, consecutive ids grouped: "[3 [556 556] 17 [278]]".
QByteArray EmbeddedFace::Widths()
{
    QByteArray out = "[";
    int previous = -2;
    for (int glyph = 0; glyph < int(m_widths.size()); ++glyph) {
        if (std::isnan(m_widths[size_t(glyph)])) {
            continue; // not drawn
        }
        if (glyph != previous + 1) {
            out += (previous >= 0 ? "] " : "") + QByteArray::number(glyph) + " [";
        } else {
            out += ' ';
        }
        AppendNumber(out, Width(std::uint16_t(glyph)));
        previous = glyph;
    }
    out += previous >= 0 ? "]]" : "]";
    return out;
}

QByteArray EmbeddedFace::ToUnicode() const
{
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::uint16_t> drawn;
    for (size_t glyph = 0; glyph < m_text.size(); ++glyph) {
        if (!m_text[glyph].isNull()) {
            drawn.push_back(std::uint16_t(glyph));
        }
    }
    for (size_t first = 0; first < drawn.size(); first += bfcharBlock) {
        const size_t end = std::min(drawn.size(), first + bfcharBlock);
        out += QByteArray::number(qsizetype(end - first)) + " beginbfchar\n";
        for (size_t i = first; i < end; ++i) {
            out += '<';
            AppendHex4(out, drawn[i]);
            out += "> <" + Utf16Hex(QString::fromUtf8(m_text[drawn[i]])) + ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

void EmbeddedFace::Embed(ObjectSink &sink)
{
    const auto [font, cidFont, descriptor, file, toUnicode] = m_numbers;
    const QByteArray base = BaseFont();
    sink.Object(font,
        "<< /Type /Font /Subtype /Type0 /BaseFont " + base + " /Encoding /Identity-H /DescendantFonts ["
            + Reference(cidFont) + "] /ToUnicode " + Reference(toUnicode) + " >>");
    sink.Object(cidFont,
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + base
            + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
            + Reference(descriptor) + " /CIDToGIDMap /Identity /W " + Widths() + " >>");
    sink.Object(descriptor, Descriptor(file));
    sink.Stream(file, " /Length1 " + QByteArray::number(m_subset.Bytes->size()), *m_subset.Bytes);
    sink.Stream(toUnicode, {}, ToUnicode());
}

// A face can be embedded here when it has TrueType outlines, no colour glyphs and a subset.
bool Embeddable(const FaceSubset &subset)
{
    if (!subset.Bytes || subset.Face->HasColorGlyphs()) {
        return false;
    }
    hb_blob_t *outlines = hb_face_reference_table(subset.Face->Handles().HbFace, HB_TAG('g', 'l', 'y', 'f'));
    const bool glyf = hb_blob_get_length(outlines) > 0;
    hb_blob_destroy(outlines);
    return glyf;
}

// The faces of a document, each embedded once, and the text of every glyph drawn.
class FaceTable
{
public:
    explicit FaceTable(const FaceSubsets &subsets)
        : m_subsets(subsets)
    { }

    [[nodiscard]] EmbeddedFace &At(const Typeface *face) { return m_faces.at(face); }

    // Takes in the run's face; false when the run cannot be written here.
    [[nodiscard]] bool Admit(const GlyphRun &run, ObjectSink &sink)
    {
        if (run.Stretch != 1) {
            return false;
        }
        if (m_faces.contains(run.Typeface.get())) {
            return true;
        }
        const FaceSubset &subset = m_subsets.at(run.Typeface.get());
        if (!Embeddable(subset)) {
            return false;
        }
        const auto face = m_faces.try_emplace(run.Typeface.get(), subset, int(m_faces.size()), sink).first;
        m_order.push_back(&face->second);
        return true;
    }

    void Embed(ObjectSink &sink)
    {
        for (EmbeddedFace *face : m_order) {
            face->Embed(sink);
        }
    }

private:
    const FaceSubsets &m_subsets;
    std::map<const Typeface *, EmbeddedFace> m_faces;
    std::vector<EmbeddedFace *> m_order; // in order of first use, which their resource names follow
};

// The content of one page and the resources it names.
class PageContent
{
public:
    PageContent(FaceTable &faces, float height)
        : m_faces(faces)
    {
        m_out = "1 0 0 -1 0 " + Number(height) + " cm\n";
    }

    // Writes the page's content; false when a run cannot be written here.
    [[nodiscard]] bool Write(const Page &page)
    {
        for (const FilledRect &rect : page.Rects) {
            Fill(rect);
        }
        if (!page.Runs.empty()) {
            m_out += "BT\n";
            for (const GlyphRun &run : page.Runs) {
                if (!Show(run)) {
                    return false;
                }
            }
            m_out += "ET\n";
        }
        for (const FilledRect &rect : page.Overlays) {
            Fill(rect);
        }
        return true;
    }

    [[nodiscard]] const QByteArray &Content() const { return m_out; }
    [[nodiscard]] const std::map<QByteArray, int> &Fonts() const { return m_fonts; }
    [[nodiscard]] const std::set<int> &Alphas() const { return m_alphas; }

private:
    // Sets the fill colour and its opacity; false when the colour is fully transparent, so nothing shows.
    bool SetColor(Argb color)
    {
        const int alpha = int(color >> 24);
        if (alpha == 0) {
            return false;
        }
        if (alpha != m_alpha) {
            m_alphas.insert(alpha);
            m_out += "/a" + QByteArray::number(alpha) + " gs\n";
            m_alpha = alpha;
        }
        if (color << 8 != m_color << 8 || !m_colorSet) {
            for (const int shift : {16, 8, 0}) {
                AppendNumber(m_out, double((color >> shift) & 0xFF) / 255.0);
                m_out += ' ';
            }
            m_out += "rg\n";
            m_color = color;
            m_colorSet = true;
        }
        return true;
    }

    void Fill(const FilledRect &rect)
    {
        if (!SetColor(rect.Color)) {
            return;
        }
        for (const double value :
            {double(rect.Left), double(rect.Top), double(rect.Right - rect.Left), double(rect.Bottom - rect.Top)}) {
            AppendNumber(m_out, value);
            m_out += ' ';
        }
        m_out += "re f\n";
    }

    [[nodiscard]] bool Show(const GlyphRun &run);
    void SetFont(EmbeddedFace &face, float size);
    void Place(const GlyphRun &run, size_t glyph, EmbeddedFace &face);
    void EndShowing();

    FaceTable &m_faces;
    QByteArray m_out;
    std::map<QByteArray, int> m_fonts; // the fonts named, with their numbers
    std::set<int> m_alphas;
    int m_alpha = 255;
    Argb m_color = Ink;
    bool m_colorSet = false;
    const EmbeddedFace *m_font = nullptr;
    float m_size = 0;
    bool m_showing = false; // a TJ array is open
    bool m_placed = false; // the text matrix stands at m_pen on m_baseline
    double m_pen = 0; // where the reader's pen stands after the last glyph written
    double m_baseline = 0;
};

void PageContent::SetFont(EmbeddedFace &face, float size)
{
    if (&face != m_font || size != m_size) {
        m_fonts.emplace(face.Name(), face.FontObject());
        m_out += face.Name() + ' ' + Number(size) + " Tf\n";
        m_font = &face;
        m_size = size;
    }
}

// The run's glyphs at their places. A cluster whose text its one glyph cannot carry through the font's
// ToUnicode map (several glyphs, or a glyph already read as another text) is wrapped in a span that
// carries its text; false when that cluster runs right to left.
bool PageContent::Show(const GlyphRun &run)
{
    if (run.Glyphs.empty() || !SetColor(run.Color)) {
        return true;
    }
    EmbeddedFace &face = m_faces.At(run.Typeface.get());
    SetFont(face, run.Size);
    const RunText text = TextOf(run);
    size_t glyph = 0;
    qsizetype at = 0;
    for (const TextCluster &cluster : text.Clusters) {
        const QByteArrayView bytes = QByteArrayView(text.Text).sliced(at, cluster.Bytes);
        at += cluster.Bytes;
        const bool mapped = cluster.Glyphs == 1 && !bytes.isEmpty() && bytes.size() <= maxClusterText
            && face.Map(run.Glyphs[glyph], bytes);
        if (!mapped && text.Backward) {
            return false;
        }
        if (!mapped) {
            EndShowing();
            m_out += "/Span << /ActualText " + TextString(QString::fromUtf8(bytes)) + " >> BDC\n";
        }
        for (const size_t end = std::min(run.Glyphs.size(), glyph + size_t(cluster.Glyphs)); glyph < end; ++glyph) {
            Place(run, glyph, face);
        }
        if (!mapped) {
            EndShowing();
            m_out += "EMC\n";
        }
    }
    EndShowing();
    return true;
}

// Adds one glyph to the array being shown, opening one where none is: at a new text matrix for a new
// baseline, else where the last glyph left the pen; a TJ adjustment where the widths alone would put the
// glyph off its place by more than a trace.
void PageContent::Place(const GlyphRun &run, size_t glyph, EmbeddedFace &face)
{
    const QPointF &at = run.Positions[glyph];
    const double size = run.Size > 0 ? run.Size : 1;
    if (!m_placed || std::abs(at.y() - m_baseline) > 0.001) {
        EndShowing();
        m_out += "1 0 0 -1 ";
        AppendNumber(m_out, at.x());
        m_out += ' ';
        AppendNumber(m_out, at.y());
        m_out += " Tm\n";
        m_placed = true;
        m_pen = at.x();
        m_baseline = at.y();
    }
    if (!m_showing) {
        m_out += "[(";
        m_showing = true;
    }
    const double adjustment = std::round((m_pen - at.x()) * 1000 / size * 100) / 100;
    if (std::abs(adjustment) >= traceAdjustment) {
        m_out += ')';
        AppendNumber(m_out, adjustment);
        m_out += '(';
        m_pen -= adjustment * size / 1000;
    }
    AppendCode(m_out, run.Glyphs[glyph]);
    m_pen += face.Width(run.Glyphs[glyph]) * size / 1000;
}

void PageContent::EndShowing()
{
    if (m_showing) {
        m_out += ")] TJ\n";
        m_showing = false;
    }
}

QByteArray Resources(const PageContent &content)
{
    QByteArray out = "<< /Font <<";
    for (const auto &[name, number] : content.Fonts()) {
        out += ' ' + name + ' ' + Reference(number);
    }
    out += " >>";
    if (!content.Alphas().empty()) {
        out += " /ExtGState <<";
        for (const int alpha : content.Alphas()) {
            out += " /a" + QByteArray::number(alpha) + " << /Type /ExtGState /ca " + Number(alpha / 255.0) + " >>";
        }
        out += " >>";
    }
    return out + " >>";
}

} // namespace

std::optional<QByteArray> WriteDirect(
    const std::vector<Page> &pages, float width, float height, const FaceSubsets &faces, const SavedInfo &info)
{
    ObjectSink sink;
    const int catalog = sink.Reserve();
    const int tree = sink.Reserve();
    const int information = sink.Reserve();
    FaceTable table(faces);
    for (const Page &page : pages) {
        for (const GlyphRun &run : page.Runs) {
            if (!table.Admit(run, sink)) {
                return std::nullopt;
            }
        }
    }
    const QByteArray box = "[0 0 " + Number(width) + ' ' + Number(height) + ']';
    std::map<QByteArray, int> resources; // each distinct resource dictionary, written once for all its pages
    QByteArray kids;
    for (const Page &page : pages) {
        PageContent content(table, height);
        if (!content.Write(page)) {
            return std::nullopt;
        }
        const int object = sink.Reserve();
        const int stream = sink.Reserve();
        sink.Stream(stream, {}, content.Content());
        const auto [shared, added] = resources.try_emplace(Resources(content), 0);
        if (added) {
            shared->second = sink.Reserve();
            sink.Object(shared->second, shared->first);
        }
        sink.Object(object,
            "<< /Type /Page /Parent " + Reference(tree) + " /MediaBox " + box + " /Resources "
                + Reference(shared->second) + " /Contents " + Reference(stream) + " >>");
        kids += Reference(object) + ' ';
    }
    table.Embed(sink); // the glyphs' texts are known now that every page is written
    sink.Object(catalog, "<< /Type /Catalog /Pages " + Reference(tree) + " >>");
    sink.Object(
        tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(qsizetype(pages.size())) + " >>");
    QByteArray meta = "<<";
    if (!info.Title.isEmpty()) {
        meta += " /Title " + TextString(info.Title);
    }
    meta += " /Creator (Vellix) /Producer (Vellix) /CreationDate (" + info.Date + ") /ModDate (" + info.Date + ") >>";
    sink.Object(information, meta);
    return sink.Finish(catalog, information);
}

} // namespace quorin::pdfengine::creation::TextPdfWriter
