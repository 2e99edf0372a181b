// Output half of the layout: subsetting the faces used and drawing the pages through Cairo's PDF surface.

#include "engine/creation/TextPdfLayout_p.h"

#include "engine/creation/FontSubset.h"
#include "engine/creation/Typeface_p.h"

#include "platform/core/Errors.h"

#include <QDateTime>
#include <QIODevice>

#include <cairo-pdf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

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

// Cairo's clusters from HarfBuzz's byte offsets; nothing when the offsets do not step forward through the
// text, in which case the whole run becomes one cluster.
std::optional<std::vector<cairo_text_cluster_t>> ForwardClusters(const GlyphRun &run, int textBytes)
{
    if (run.Clusters.empty() || run.Clusters.front() != 0) {
        return std::nullopt;
    }
    std::vector<cairo_text_cluster_t> clusters{{0, 1}};
    for (size_t i = 1; i < run.Clusters.size(); ++i) {
        const int step = run.Clusters[i] - run.Clusters[i - 1];
        if (step < 0) {
            return std::nullopt;
        }
        if (step > 0) {
            clusters.back().num_bytes = step;
            clusters.push_back({0, 0});
        }
        ++clusters.back().num_glyphs;
    }
    clusters.back().num_bytes = textBytes - run.Clusters.back();
    if (clusters.back().num_bytes <= 0) {
        return std::nullopt;
    }
    return clusters;
}

// The advance of each glyph as Cairo measures it at the current font and size: the advances the PDF carries.
std::vector<double> NaturalAdvances(cairo_t *cr, const std::vector<cairo_glyph_t> &glyphs)
{
    cairo_scaled_font_t *font = cairo_get_scaled_font(cr);
    std::vector<double> advances(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        cairo_text_extents_t extents;
        cairo_scaled_font_glyph_extents(font, &glyphs[i], 1, &extents);
        advances[i] = extents.x_advance;
    }
    return advances;
}

bool NearNaturalAdvances(const GlyphRun &run, const std::vector<cairo_glyph_t> &glyphs, const std::vector<double> &advances)
{
    if (glyphs.empty()) {
        return false;
    }
    for (size_t i = 1; i < glyphs.size(); ++i) {
        if (std::abs(glyphs[i].y - glyphs[0].y) > 0.01
            || std::abs(glyphs[i].x - glyphs[i - 1].x - advances[i - 1]) > 0.12 * run.Size) {
            return false;
        }
    }
    return true;
}

// A run whose shaped positions are close to the font's own advances is set at those advances from its first
// glyph, so that Cairo writes it as a plain string without per-glyph adjustments.
void FollowNaturalAdvances(cairo_t *cr, const GlyphRun &run, std::vector<cairo_glyph_t> &glyphs)
{
    const std::vector<double> advances = NaturalAdvances(cr, glyphs);
    if (!NearNaturalAdvances(run, glyphs, advances)) {
        return;
    }
    for (size_t i = 1; i < glyphs.size(); ++i) {
        glyphs[i].x = glyphs[i - 1].x + advances[i - 1];
        glyphs[i].y = glyphs[0].y;
    }
}

QByteArray ReversedGraphemes(const QString &text)
{
    QStringList elements = Layout::TextElements(text);
    std::reverse(elements.begin(), elements.end());
    return elements.join(QString()).toUtf8();
}

// Right-to-left runs carry their text only where a lam-alef ligature forms, and then as one mapping for the
// whole run with its grapheme clusters in reverse order; other right-to-left runs carry no text.
void Draw(cairo_t *cr, const GlyphRun &run, const Typeface &face)
{
    cairo_set_font_face(cr, face.Handles().CairoFace);
    cairo_set_font_size(cr, run.Size);
    SetSource(cr, run.Color);
    std::vector<cairo_glyph_t> glyphs(run.Glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        glyphs[i] = {run.Glyphs[i], run.Positions[i].x(), run.Positions[i].y()};
    }
    const int count = int(glyphs.size());
    if (Layout::IsRightToLeft(run.Text)) {
        if (!Layout::HasLigature(run.Text)) {
            cairo_show_glyphs(cr, glyphs.data(), count);
            return;
        }
        const QByteArray text = ReversedGraphemes(run.Text);
        const cairo_text_cluster_t whole{int(text.size()), count};
        cairo_show_text_glyphs(cr, text.constData(), int(text.size()), glyphs.data(), count, &whole, 1,
                               cairo_text_cluster_flags_t(0));
        return;
    }
    FollowNaturalAdvances(cr, run, glyphs);
    const QByteArray text = run.Text.toUtf8();
    const std::optional<std::vector<cairo_text_cluster_t>> clusters = ForwardClusters(run, int(text.size()));
    const cairo_text_cluster_t whole{int(text.size()), count};
    cairo_show_text_glyphs(cr, text.constData(), int(text.size()), glyphs.data(), count,
                           clusters ? clusters->data() : &whole, clusters ? int(clusters->size()) : 1,
                           cairo_text_cluster_flags_t(0));
}

// The distinct glyphs and characters each face draws, for its subset.
struct Usage {
    std::set<std::uint32_t> Glyphs;
    std::set<char32_t> Codepoints;
};

std::map<const Typeface *, TypefacePtr> SubsetFaces(const std::vector<Page> &pages)
{
    std::map<const Typeface *, std::pair<TypefacePtr, Usage>> usage;
    for (const Page &page : pages) {
        for (const GlyphRun &run : page.Runs) {
            auto &[face, used] = usage[run.Typeface.get()];
            face = run.Typeface;
            used.Glyphs.insert(run.Glyphs.begin(), run.Glyphs.end());
            for (const char32_t rune : run.Text.toUcs4()) {
                used.Codepoints.insert(rune);
            }
        }
    }
    std::map<const Typeface *, TypefacePtr> drawing;
    for (const auto &[key, entry] : usage) {
        const auto &[face, used] = entry;
        const std::optional<QByteArray> bytes =
            FontSubset::Subset(face->FontData(), face->CollectionIndex(),
                               std::vector<std::uint32_t>(used.Glyphs.begin(), used.Glyphs.end()),
                               std::vector<char32_t>(used.Codepoints.begin(), used.Codepoints.end()));
        // Any failure to subset falls back, silently, to embedding the whole face.
        const TypefacePtr subset = bytes ? FontManager::FromData(*bytes, *face) : nullptr;
        drawing.emplace(key, subset ? subset : face);
    }
    return drawing;
}

// Cairo names itself as the producer and offers no setting for it. The value is replaced in place, padded
// with white space after the string, so that no byte offset of the file moves.
void SetProducer(QByteArray &pdf, const QByteArray &producer)
{
    const QByteArray key = "/Producer (";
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
    const QByteArray replacement = '(' + producer + ')';
    if (close < 0 || replacement.size() > oldLength) {
        return;
    }
    pdf.replace(open, oldLength, replacement + QByteArray(oldLength - replacement.size(), ' '));
}

QByteArray PdfDate(const QDateTime &moment)
{
    return moment.toOffsetFromUtc(moment.offsetFromUtc()).toString(Qt::ISODate).toUtf8();
}

} // namespace

int Layout::Save(QIODevice &output, const QString &title)
{
    const std::map<const Typeface *, TypefacePtr> faces = SubsetFaces(m_pages);
    QByteArray pdf;
    {
        const std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
            cairo_pdf_surface_create_for_stream(AppendTo, &pdf, m_width, m_height));
        if (!title.isEmpty()) {
            cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.toUtf8().constData());
        }
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Vellix");
        const QByteArray now = PdfDate(QDateTime::currentDateTime());
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE, now.constData());
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_MOD_DATE, now.constData());
        {
            const std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
            for (const Page &page : m_pages) {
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
    SetProducer(pdf, "Vellix");
    if (output.write(pdf) != pdf.size()) {
        throw core::IOException(QStringLiteral("The PDF could not be written."));
    }
    return int(m_pages.size());
}

} // namespace quorin::pdfengine::creation::TextPdfWriter
