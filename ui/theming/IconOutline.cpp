/*
 * Turns SVG path text into a QPainterPath in one pass. Parse takes a command letter from
 * PathReader, then lets the command pull the numbers it needs, repeating it while more numbers
 * follow. Arcs go through ArcTo, which appends cubic curves, because they come as end points and
 * radii rather than as a centre and angles. Bad input throws a FormatException and no partial path
 * is returned.
 */
#include "ui/theming/IconOutline.h"

#include "platform/core/Errors.h"

#include <cmath>
#include <numbers>

namespace quorin::ui::theming::IconOutline {

namespace {

// A cursor over the path text, which it views without copying, so the text must outlive it. Reads
// skip leading separators, then move m_at past what they took.
class PathReader
{
public:
    explicit PathReader(QStringView text)
        : m_text(text)
    { }

    void SkipSeparators()
    {
        while (m_at < m_text.size() && (m_text[m_at].isSpace() || m_text[m_at] == u',')) {
            ++m_at;
        }
    }

    [[nodiscard]] bool AtEnd()
    {
        SkipSeparators();
        return m_at >= m_text.size();
    }

    // Whether a number comes next (rather than a command letter or the end).
    [[nodiscard]] bool NumberFollows()
    {
        if (AtEnd()) {
            return false;
        }
        const QChar c = m_text[m_at];
        return c.isDigit() || c == u'-' || c == u'+' || c == u'.';
    }

    // Call it only after AtEnd has returned false, since it indexes without a bounds check. It
    // takes whatever character comes next; Parse rejects unknown ones.
    [[nodiscard]] QChar Command()
    {
        SkipSeparators();
        return m_text[m_at++];
    }

    // Takes an optional sign, then digits with at most one dot, so numbers may touch: "10-5" gives
    // 10 and -5, "1.5.5" gives 1.5 and .5. Exponents are not read. An empty run fails the
    // conversion and throws.
    [[nodiscard]] double Number()
    {
        SkipSeparators();
        qsizetype end = m_at;
        if (end < m_text.size() && (m_text[end] == u'-' || m_text[end] == u'+')) {
            ++end;
        }
        bool dot = false;
        while (end < m_text.size() && (m_text[end].isDigit() || (m_text[end] == u'.' && !dot))) {
            dot = dot || m_text[end] == u'.';
            ++end;
        }
        bool ok = false;
        const double value = m_text.mid(m_at, end - m_at).toDouble(&ok);
        if (!ok) {
            throw core::FormatException(QStringLiteral("An icon path has no number at position %1.").arg(m_at));
        }
        m_at = end;
        return value;
    }

    [[nodiscard]] QPointF Point()
    {
        const double x = Number();
        return {x, Number()};
    }

    // An arc flag: a lone 0 or 1, which SVG lets stand without a separator before the next number.
    [[nodiscard]] bool Flag()
    {
        SkipSeparators();
        if (m_at >= m_text.size() || (m_text[m_at] != u'0' && m_text[m_at] != u'1')) {
            throw core::FormatException(QStringLiteral("An icon path has a bad arc flag at position %1.").arg(m_at));
        }
        // Only one character is taken, so "0110" reads as the flags 0 and 1 followed by the number
        // 10.
        return m_text[m_at++] == u'1';
    }

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

// SVG's elliptical arc from the current point to end, as cubic Béziers (the endpoint form converted to
// the centre form, then split into pieces of at most a quarter turn).
void ArcTo(QPainterPath &path, QPointF radii, double rotationDegrees, bool largeArc, bool sweep, QPointF end)
{
    const QPointF start = path.currentPosition();
    double rx = std::abs(radii.x());
    double ry = std::abs(radii.y());
    // Coinciding ends draw nothing; returning here also keeps the denominator below from being
    // zero.
    if (start == end) {
        return;
    }
    if (rx == 0 || ry == 0) {
        path.lineTo(end);
        return;
    }
    const double phi = rotationDegrees * std::numbers::pi / 180;
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    const double dx = (start.x() - end.x()) / 2;
    const double dy = (start.y() - end.y()) / 2;
    const double x1 = cosPhi * dx + sinPhi * dy;
    const double y1 = -sinPhi * dx + cosPhi * dy;
    // Radii too small for the two points grow just enough to reach.
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    // From (0, 0) to (10, 0) with both radii 2, x1 is -5 and lambda is 25 / 4 = 6.25, so the radii
    // grow 2.5 times to 5, half the distance.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // Rounding can push the numerator slightly below zero when the radii only just reach; the
    // clamp keeps the square root real.
    double factor = std::sqrt(std::max(0.0, numerator / denominator));
    // Two centres fit the same ends and radii; the flags choose between them through this sign.
    if (largeArc == sweep) {
        factor = -factor;
    }
    const double cx1 = factor * rx * y1 / ry;
    const double cy1 = -factor * ry * x1 / rx;
    const double cx = cosPhi * cx1 - sinPhi * cy1 + (start.x() + end.x()) / 2;
    const double cy = sinPhi * cx1 + cosPhi * cy1 + (start.y() + end.y()) / 2;
    const auto angle
        = [](double ux, double uy, double vx, double vy) { return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy); };
    const double theta1 = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
    double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
    // The angle comes out as the shorter way round, so a full turn is added or taken until the
    // sign of delta follows sweep.
    if (!sweep && delta > 0) {
        delta -= 2 * std::numbers::pi;
    } else if (sweep && delta < 0) {
        delta += 2 * std::numbers::pi;
    }
    // A half turn gives 2 pieces; the 1e-9 keeps rounding from making it 3.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (std::numbers::pi / 2) - 1e-9)));
    const double step = delta / pieces;
    // Length of the control handles as a multiple of the tangent, about 0.5523 for a quarter turn.
    // It is negative when step is, which points the handles along the drawing direction.
    const double handle = 4.0 / 3.0 * std::tan(step / 4);
    // A point of the ellipse, and its tangent, at parameter t, relative to the centre.
    const auto onEllipse = [&](double t) {
        const double ex = rx * std::cos(t);
        const double ey = ry * std::sin(t);
        return QPointF(cosPhi * ex - sinPhi * ey, sinPhi * ex + cosPhi * ey);
    };
    const auto tangent = [&](double t) {
        const double ex = -rx * std::sin(t);
        const double ey = ry * std::cos(t);
        return QPointF(cosPhi * ex - sinPhi * ey, sinPhi * ex + cosPhi * ey);
    };
    const QPointF centre(cx, cy);
    double t = theta1;
    for (int i = 0; i < pieces; ++i) {
        const double next = t + step;
        const QPointF from = centre + onEllipse(t);
        // The last piece ends on the given point itself, so rounding does not shift where the next
        // command starts.
        const QPointF to = i == pieces - 1 ? end : centre + onEllipse(next);
        path.cubicTo(from + handle * tangent(t), to - handle * tangent(next), to);
        t = next;
    }
}

} // namespace

QPainterPath Parse(QStringView pathData)
{
    QPainterPath path;
    // QPainterPath starts with the odd-even rule, under which overlapping parts would cut holes.
    path.setFillRule(Qt::WindingFill);
    PathReader reader(pathData);
    QPointF lastControl; // the second control point of the previous cubic, for S
    QChar previous;
    while (!reader.AtEnd()) {
        const QChar command = reader.Command();
        // A command's numbers may repeat it; after M the repeats are lines.
        bool first = true;
        // The body runs before the test for numbers, so Z works without any, and a command that
        // lacks its numbers throws in the reader. Z must not repeat: it consumes nothing, so a
        // number after it would keep the loop going forever.
        do {
            switch (command.unicode()) {
            case u'M':
                if (first) {
                    path.moveTo(reader.Point());
                } else {
                    path.lineTo(reader.Point());
                }
                break;
            case u'L':
                path.lineTo(reader.Point());
                break;
            case u'H':
                path.lineTo(reader.Number(), path.currentPosition().y());
                break;
            case u'V':
                path.lineTo(path.currentPosition().x(), reader.Number());
                break;
            case u'C': {
                // Read in separate statements, because the evaluation order of function arguments
                // is not fixed.
                const QPointF c1 = reader.Point();
                const QPointF c2 = reader.Point();
                path.cubicTo(c1, c2, reader.Point());
                lastControl = c2;
                break;
            }
            case u'S': {
                const QPointF current = path.currentPosition();
                // Mirrors the last control point about the current one: current (10, 10) and last
                // control (8, 6) give (12, 14). After a command other than C or S, the current
                // point itself serves.
                const QPointF c1 = previous == u'C' || previous == u'S' ? 2 * current - lastControl : current;
                const QPointF c2 = reader.Point();
                path.cubicTo(c1, c2, reader.Point());
                lastControl = c2;
                break;
            }
            case u'A': {
                const QPointF radii = reader.Point();
                const double rotation = reader.Number();
                const bool largeArc = reader.Flag();
                const bool sweep = reader.Flag();
                ArcTo(path, radii, rotation, largeArc, sweep, reader.Point());
                break;
            }
            case u'Z':
                path.closeSubpath();
                break;
            default:
                throw core::FormatException(QStringLiteral("An icon path uses the command \"%1\".").arg(command));
            }
            previous = command;
            first = false;
        } while (command != u'Z' && reader.NumberFollows());
    }
    return path;
}

} // namespace quorin::ui::theming::IconOutline
