// Output half of the layout: subsetting the faces used, then writing the pages directly or, when they hold what
// only Cairo draws faithfully, through Cairo's PDF surface.

#include "engine/creation/TextPdfLayout_p.h"

#include "engine/creation/FontSubset.h"
#include "engine/creation/TextSizeRewrite.h"
#include "engine/creation/Typeface_p.h"

#include "platform/core/Errors.h"

#include <QDateTime>
#include <QIODevice>

#include <cairo-pdf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace quorin::pdfengine::creation::TextPdfWriter {

namespace {

struct SurfaceDeleter {
    void operator()(cairo_surface_t *surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t *context) const { cairo_destroy(context); }
};

core::IOException NotWritten()
{
    return core::IOException(QStringLiteral("The PDF could not be written."));
}

cairo_status_t AppendTo(void *closure, const unsigned char *data, unsigned int length)
{
    static_cast<QByteArray *>(closure)->append(reinterpret_cast<const char *>(data), qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}

void SetSource(cairo_t *cr, Argb color)
{
    cairo_set_source_rgba(cr, double((color >> 16) & 0xFF) / 255.0, double((color >> 8) & 0xFF) / 255.0,
                          double(color & 0xFF) / 255.0, double(color >> 24) / 255.0);
}

void Fill(cairo_t *cr, const FilledRect &rect)
{
    SetSource(cr, rect.Color);
    cairo_rectangle(cr, rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
    cairo_fill(cr);
}

// The characters of UTF-8 text in reverse order.
QByteArray Reversed(const QByteArray &utf8)
{
    QList<uint> runes = QString::fromUtf8(utf8).toUcs4();
    std::reverse(runes.begin(), runes.end());
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(runes.constData()), runes.size()).toUtf8();
}

// The distinct glyphs and characters each face draws, for its subset, marked in tables as large as their
// ranges so that marking costs the same whatever was marked before.
struct Usage {
    std::vector<bool> Glyphs = std::vector<bool>(std::size_t(1) << 16);
    std::vector<bool> Codepoints = std::vector<bool>(0x110000);

    template<typename Value>
    static std::vector<Value> Marked(const std::vector<bool> &table)
    {
        std::vector<Value> values;
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (table[i]) {
                values.push_back(Value(i));
            }
        }
        return values;
    }
};

} // namespace

FaceSubsets SubsetFaces(const std::vector<Page> &pages)
{
    std::map<const Typeface *, std::pair<TypefacePtr, Usage>> usage;
    for (const Page &page : pages) {
        for (const GlyphRun &run : page.Runs) {
            auto &[face, used] = usage[run.Typeface.get()];
            face = run.Typeface;
            for (const std::uint16_t glyph : run.Glyphs) {
                used.Glyphs[glyph] = true;
            }
            for (const char32_t rune : run.Text.toUcs4()) {
                used.Codepoints[rune] = true; // toUcs4 yields scalar values only
            }
        }
    }
    FaceSubsets subsets;
    for (const auto &[key, entry] : usage) {
        const auto &[face, used] = entry;
        subsets.emplace(key,
            FaceSubset {face,
                FontSubset::Subset(face->FontData(), face->CollectionIndex(), Usage::Marked<std::uint32_t>(used.Glyphs),
                    Usage::Marked<char32_t>(used.Codepoints))});
    }
    return subsets;
}

RunText TextOf(const GlyphRun &run)
{
    const QByteArray utf8 = run.Text.toUtf8();
    const std::vector<int> &offsets = run.Clusters;
    const bool backward = offsets.size() > 1 && offsets.front() > offsets.back();
    bool sound = !offsets.empty();
    for (size_t i = 1; i < offsets.size() && sound; ++i) {
        sound = backward ? offsets[i] <= offsets[i - 1] : offsets[i] >= offsets[i - 1];
    }
    sound = sound && (backward ? offsets.back() : offsets.front()) == 0
        && (backward ? offsets.front() : offsets.back()) < utf8.size();
    if (!sound) {
        return {backward ? Reversed(utf8) : utf8, {{int(utf8.size()), int(run.Glyphs.size())}}, backward};
    }
    // The offsets only rise or only fall, so a cluster ends where the next larger offset starts: after it
    // in a forward run, before it in a backward one. A forward run's clusters together are its whole text.
    RunText text;
    text.Backward = backward;
    if (!backward) {
        text.Text = utf8;
    }
    for (size_t i = 0; i < offsets.size();) {
        size_t j = i;
        while (j < offsets.size() && offsets[j] == offsets[i]) {
            ++j;
        }
        const int start = offsets[i];
        const size_t next = backward ? i - 1 : j; // the neighbour with the next larger offset, if any
        const int end = (backward ? i > 0 : j < offsets.size()) ? offsets[next] : int(utf8.size());
        if (backward) {
            text.Text += Reversed(utf8.mid(start, end - start));
        }
        text.Clusters.push_back({end - start, int(j - i)});
        i = j;
    }
    return text;
}

namespace {

// Every glyph is drawn exactly where shaping and layout put it, kerning included.
void Draw(cairo_t *cr, const GlyphRun &run, const Typeface &face)
{
    if (run.Glyphs.empty()) {
        return;
    }
    cairo_set_font_face(cr, face.Handles().CairoFace);
    cairo_matrix_t size;
    cairo_matrix_init_scale(&size, run.Size * run.Stretch, run.Size);
    cairo_set_font_matrix(cr, &size);
    SetSource(cr, run.Color);
    std::vector<cairo_glyph_t> glyphs(run.Glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        glyphs[i] = {run.Glyphs[i], run.Positions[i].x(), run.Positions[i].y()};
    }
    const RunText text = TextOf(run);
    std::vector<cairo_text_cluster_t> clusters;
    clusters.reserve(text.Clusters.size());
    for (const TextCluster &cluster : text.Clusters) {
        clusters.push_back({cluster.Bytes, cluster.Glyphs});
    }
    cairo_show_text_glyphs(cr, text.Text.constData(), int(text.Text.size()), glyphs.data(), int(glyphs.size()),
        clusters.data(), int(clusters.size()), cairo_text_cluster_flags_t(0));
}

// The faces Cairo draws with. Any failure to subset falls back, silently, to embedding the whole face.
std::map<const Typeface *, TypefacePtr> DrawingFaces(const FaceSubsets &subsets)
{
    std::map<const Typeface *, TypefacePtr> drawing;
    for (const auto &[key, subset] : subsets) {
        const TypefacePtr loaded = subset.Bytes ? FontManager::FromData(*subset.Bytes, *subset.Face) : nullptr;
        drawing.emplace(key, loaded ? loaded : subset.Face);
    }
    return drawing;
}

// Cairo names itself as the producer, offering no setting for it, and writes its dates without the "D:" that
// starts a PDF date. A value is replaced in place, padded with white space after the string, so that no
// byte offset of the file moves; a value that would not fit stays as it was.
void ReplaceInfoString(QByteArray &pdf, const QByteArray &name, const QByteArray &value)
{
    const QByteArray key = '/' + name + " (";
    const qsizetype start = pdf.lastIndexOf(key);
    if (start < 0) {
        return;
    }
    const qsizetype open = start + key.size() - 1;
    int depth = 0;
    qsizetype close = -1;
    for (qsizetype i = open; i < pdf.size() && close < 0; ++i) {
        const char c = pdf.at(i);
        if (c == '\\') {
            ++i;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            close = i;
        }
    }
    const qsizetype oldLength = close - open + 1;
    const QByteArray replacement = '(' + value + ')';
    if (close < 0 || replacement.size() > oldLength) {
        return;
    }
    pdf.replace(open, oldLength, replacement + QByteArray(oldLength - replacement.size(), ' '));
}

// The pages drawn through Cairo's PDF surface, every font then set at its real size in Tf.
QByteArray DrawnByCairo(const std::vector<Page> &pages, float width, float height,
    const std::map<const Typeface *, TypefacePtr> &faces, const SavedInfo &info, const QDateTime &now)
{
    QByteArray pdf;
    {
        const std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
            cairo_pdf_surface_create_for_stream(AppendTo, &pdf, width, height));
        if (!info.Title.isEmpty()) {
            cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, info.Title.toUtf8().constData());
        }
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Vellix");
        // The numeric offset makes Cairo's string long enough for the PDF date that replaces it.
        const QByteArray cairoNow = now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss+00:00")).toLatin1();
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE, cairoNow.constData());
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_MOD_DATE, cairoNow.constData());
        {
            const std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
            for (const Page &page : pages) {
                for (const FilledRect &rect : page.Rects) {
                    Fill(cr.get(), rect);
                }
                for (const GlyphRun &run : page.Runs) {
                    Draw(cr.get(), run, *faces.at(run.Typeface.get()));
                }
                for (const FilledRect &rect : page.Overlays) {
                    Fill(cr.get(), rect);
                }
                cairo_show_page(cr.get());
            }
            if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
                throw NotWritten();
            }
        }
        cairo_surface_finish(surface.get());
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
            throw NotWritten();
        }
    }
    ReplaceInfoString(pdf, "Producer", "Vellix");
    ReplaceInfoString(pdf, "CreationDate", info.Date);
    ReplaceInfoString(pdf, "ModDate", info.Date);
    return TextSizeRewrite::SizeInTfOfPages(pdf);
}

} // namespace

int Layout::Save(QIODevice &output, const QString &title)
{
    const FaceSubsets subsets = SubsetFaces(m_pages);
    const QDateTime now = QDateTime::currentDateTimeUtc(); // the moment of saving, as a UTC date
    const SavedInfo info {title, "D:" + now.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + 'Z'};
    std::optional<QByteArray> pdf = WriteDirect(m_pages, m_width, m_height, subsets, info);
    if (!pdf) {
        pdf = DrawnByCairo(m_pages, m_width, m_height, DrawingFaces(subsets), info, now);
    }
    if (output.write(*pdf) != pdf->size()) {
        throw NotWritten();
    }
    return int(m_pages.size());
}

} // namespace quorin::pdfengine::creation::TextPdfWriter
