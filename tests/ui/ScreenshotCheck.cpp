#include "tests/ui/ScreenshotCheck.h"

#include "ui/theming/ThemeManager.h"
#include "ui/theming/ThemeResources.h"
#include "ui/theming/ThemeVariant.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace vellix::testing {

namespace {

// A picture with fewer colours than this, or less content than this share of its pixels, shows nothing.
constexpr int fewestColours = 8;
constexpr double leastContentShare = 0.005;
// Two colours closer than this in every channel look the same (antialiasing and rounding stay below it).
constexpr int sameColourTolerance = 8;
// Geometry is laid out in fractional pixels; an overhang below this is rounding, not clipping.
constexpr qreal clipTolerance = 1.0;

// A shown item, with the area it can appear in (the window and every clipping ancestor) and the area it
// must stay inside (the same, except that scrolled content answers only to clipping items inside it).
struct Placed {
    QQuickItem *Item;
    qreal Opacity;
    QRectF Shown;
    std::optional<QRectF> Limit;
};

bool IsText(const QQuickItem *item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

QRectF SceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The children of item in the order they are drawn: by z, and in the order of the tree among equals.
QList<QQuickItem *> PaintOrder(const QQuickItem *item)
{
    QList<QQuickItem *> children = item->childItems();
    std::stable_sort(
        children.begin(), children.end(), [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    return children;
}

void Walk(QQuickItem *item, qreal opacity, QRectF shown, std::optional<QRectF> limit, std::vector<Placed> &placed)
{
    // Content that a Flickable moves may lie anywhere inside it: a user scrolls to it.
    const bool scrolledContent = item->parentItem() != nullptr && item->parentItem()->inherits("QQuickFlickable")
        && item->parentItem()->property("contentItem").value<QQuickItem *>() == item;
    if (scrolledContent) {
        limit.reset();
    }
    // An item that clips is held to its own rect too: a Text that clips cuts off its own overflowing text.
    if (item->clip()) {
        const QRectF own = SceneRect(item);
        shown &= own;
        limit = limit ? (*limit & own) : own;
    }
    placed.push_back({item, opacity, shown, limit});
    for (QQuickItem *child : PaintOrder(item)) {
        const qreal childOpacity = opacity * child->opacity();
        if (child->isVisible() && childOpacity > 0.01) {
            Walk(child, childOpacity, shown, limit, placed);
        }
    }
}

// Every shown item of the window, in the order they are drawn.
std::vector<Placed> ShownItems(const QQuickWindow &window)
{
    std::vector<Placed> placed;
    const QRectF bounds(0, 0, window.width(), window.height());
    for (QQuickItem *child : PaintOrder(window.contentItem())) {
        if (child->isVisible() && child->opacity() > 0.01) {
            Walk(child, child->opacity(), bounds, bounds, placed);
        }
    }
    return placed;
}

QString ShownText(const QQuickItem *item)
{
    const QVariant display = item->property("displayText");
    return (display.isValid() ? display : item->property("text")).toString();
}

// "TextBlock 'title' “Save” in 'saveDialog'": the item's type as QML names it, its name, its text and the
// nearest named ancestor, so that a failure points at the view's source.
QString Describe(const QQuickItem *item)
{
    static const QRegularExpression decoration(QStringLiteral("^QQuick|_QML.*$"));
    QString text = QString::fromLatin1(item->metaObject()->className()).remove(decoration);
    if (!item->objectName().isEmpty()) {
        text += QStringLiteral(" '%1'").arg(item->objectName());
    }
    const QString shown = ShownText(item).simplified();
    if (!shown.isEmpty()) {
        text += QStringLiteral(" “%1”").arg(shown.size() > 40 ? shown.left(39) + QChar(0x2026) : shown);
    }
    for (const QQuickItem *up = item->parentItem(); up != nullptr; up = up->parentItem()) {
        if (!up->objectName().isEmpty()) {
            return text + QStringLiteral(" in '%1'").arg(up->objectName());
        }
    }
    return text;
}

// Where a Text lays its text out, in scene coordinates: the laid-out size placed by the alignment inside
// the padding, which may reach past the item when the text neither wraps nor elides. Editable text
// scrolls inside its item, which is therefore its area.
QRectF TextArea(const QQuickItem *item)
{
    if (!item->inherits("QQuickText")) {
        return SceneRect(item);
    }
    const auto number = [item](const char *name) { return item->property(name).toReal(); };
    const qreal left = number("leftPadding");
    const qreal right = item->width() - number("rightPadding");
    const qreal top = number("topPadding");
    const qreal bottom = item->height() - number("bottomPadding");
    const qreal width = number("contentWidth");
    const qreal height = number("contentHeight");
    const int horizontal = item->property("effectiveHorizontalAlignment").toInt();
    const int vertical = item->property("verticalAlignment").toInt();
    const qreal x = horizontal == Qt::AlignRight ? right - width
        : horizontal == Qt::AlignHCenter         ? (left + right - width) / 2
                                                 : left;
    const qreal y = vertical == Qt::AlignBottom ? bottom - height
        : vertical == Qt::AlignVCenter          ? (top + bottom - height) / 2
                                                : top;
    return item->mapRectToScene(QRectF(x, y, width, height));
}

int Distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

double Luminance(QRgb colour)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

double Contrast(QRgb a, QRgb b)
{
    const auto [low, high] = std::minmax(Luminance(a), Luminance(b));
    return (high + 0.05) / (low + 0.05);
}

QRgb Blend(QRgb over, QRgb under, double alpha)
{
    const auto mix = [alpha](int a, int b) { return qRound(a * alpha + b * (1 - alpha)); };
    return qRgb(mix(qRed(over), qRed(under)), mix(qGreen(over), qGreen(under)), mix(qBlue(over), qBlue(under)));
}

// The most common colour of area in shot that is not close to skip; the most common one of all when
// every pixel is.
QRgb Background(const QImage &shot, const QRect &area, QRgb skip)
{
    QHash<QRgb, int> counts;
    QHash<QRgb, int> others;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = line[x] | 0xff000000u;
            ++counts[pixel];
            if (Distance(pixel, skip) > 3 * sameColourTolerance) {
                ++others[pixel];
            }
        }
    }
    const QHash<QRgb, int> &from = others.isEmpty() ? counts : others;
    return std::max_element(from.keyValueBegin(), from.keyValueEnd(), [](const auto &a, const auto &b) {
        return a.second < b.second;
    })->first;
}

// Whether shot shows text of colour ink over background in area: some pixel is nearer the ink than the
// background. Text under a popup or behind a modal dimmer has no such pixel.
bool ShowsInk(const QImage &shot, const QRect &area, QRgb ink, QRgb background)
{
    const int reach = Distance(ink, background) / 2;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (Distance(line[x], ink) <= reach) {
                return true;
            }
        }
    }
    return false;
}

bool IsLargeText(const QQuickItem *item)
{
    const QFont font = item->property("font").value<QFont>();
    const qreal pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
    return pixels >= 24 || (font.weight() >= QFont::Bold && pixels >= 18.66);
}

// Whether a filled rectangle drawn after the item at index covers seen, its shown area: a popup over it or
// the scrim behind a modal card, which leaves what is under it out of reach.
bool Covered(const std::vector<Placed> &placed, std::size_t index, const QRectF &seen)
{
    const QQuickItem *item = placed[index].Item;
    for (std::size_t later = index + 1; later < placed.size(); ++later) {
        const Placed &over = placed[later];
        if (!over.Item->inherits("QQuickRectangle") || item->isAncestorOf(over.Item)) {
            continue;
        }
        const QRectF fill = SceneRect(over.Item) & over.Shown;
        const qreal alpha = over.Item->property("color").value<QColor>().alphaF() * over.Opacity;
        if (alpha >= 0.1
            && fill.adjusted(-clipTolerance, -clipTolerance, clipTolerance, clipTolerance).contains(seen)) {
            return true;
        }
    }
    return false;
}

bool Depicted(const QQuickItem *item, const QStringList &depictions)
{
    for (; item != nullptr; item = item->parentItem()) {
        if (!item->objectName().isEmpty() && depictions.contains(item->objectName())) {
            return true;
        }
    }
    return false;
}

// The contrast problem of the shown text item at index, if it has one.
std::optional<QString> ContrastProblem(const std::vector<Placed> &placed, std::size_t index, const QImage &shot,
    qreal scale, const QStringList &depictions)
{
    const Placed &text = placed[index];
    if (!text.Item->isEnabled() || ShownText(text.Item).trimmed().isEmpty() || Depicted(text.Item, depictions)) {
        return std::nullopt;
    }
    const QRectF seen = TextArea(text.Item) & text.Shown;
    if (Covered(placed, index, seen)) {
        return std::nullopt;
    }
    const QRect area = QRectF(seen.topLeft() * scale, seen.bottomRight() * scale).toAlignedRect() & shot.rect();
    if (area.width() < 2 || area.height() < 2) {
        return std::nullopt;
    }
    const QColor declared = text.Item->property("color").value<QColor>();
    const QRgb background = Background(shot, area, declared.rgb());
    const QRgb ink = Blend(declared.rgb(), background, declared.alphaF() * text.Opacity);
    if (Distance(ink, background) > sameColourTolerance && !ShowsInk(shot, area, ink, background)) {
        return std::nullopt;
    }
    const double needed = IsLargeText(text.Item) ? 3.0 : 4.5;
    const double contrast = Contrast(ink, background);
    if (contrast >= needed) {
        return std::nullopt;
    }
    return QStringLiteral("%1 has a contrast of %2:1 (%3 on %4), below %5:1")
        .arg(Describe(text.Item), QString::number(contrast, 'f', 2), QColor(ink).name(), QColor(background).name(),
            QString::number(needed));
}

// The shown items that draw something, themselves or through a shown descendant: a control whose parts are
// all transparent (a scroll bar while it is not in use) shows nothing that could be cut off.
QSet<const QQuickItem *> Painting(const std::vector<Placed> &placed)
{
    QSet<const QQuickItem *> painting;
    for (const Placed &shown : placed) {
        if (!(shown.Item->flags() & QQuickItem::ItemHasContents)) {
            continue;
        }
        for (const QQuickItem *item = shown.Item; item != nullptr && !painting.contains(item);
             item = item->parentItem()) {
            painting.insert(item);
        }
    }
    return painting;
}

QString Edges(const QRectF &rect, const QRectF &limit)
{
    QStringList edges;
    if (rect.left() < limit.left() - clipTolerance) {
        edges << QStringLiteral("left");
    }
    if (rect.right() > limit.right() + clipTolerance) {
        edges << QStringLiteral("right");
    }
    if (rect.top() < limit.top() - clipTolerance) {
        edges << QStringLiteral("top");
    }
    if (rect.bottom() > limit.bottom() + clipTolerance) {
        edges << QStringLiteral("bottom");
    }
    return edges.join(QStringLiteral(", "));
}

QString RectText(const QRectF &rect)
{
    return QStringLiteral("%1,%2 %3×%4")
        .arg(rect.x(), 0, 'f', 1)
        .arg(rect.y(), 0, 'f', 1)
        .arg(rect.width(), 0, 'f', 1)
        .arg(rect.height(), 0, 'f', 1);
}

} // namespace

QStringList BlankPictureProblems(const QImage &shot)
{
    if (shot.isNull()) {
        return {QStringLiteral("the picture is empty")};
    }
    const QImage pixels = shot.convertToFormat(QImage::Format_RGB32);
    const QRgb background = Background(pixels, pixels.rect(), 0);
    QHash<QRgb, int> colours;
    qint64 content = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            ++colours[line[x]];
            content += Distance(line[x], background) > sameColourTolerance ? 1 : 0;
        }
    }
    const double share = double(content) / (qint64(pixels.width()) * pixels.height());
    if (colours.size() >= fewestColours && share >= leastContentShare) {
        return {};
    }
    return {QStringLiteral("the picture is blank: %1 colours, %2% of it differs from its background %3")
                .arg(colours.size())
                .arg(share * 100, 0, 'f', 2)
                .arg(QColor(background).name())};
}

QStringList TextContrastProblems(const QQuickWindow &window, const QImage &shot, const QStringList &depictions)
{
    if (shot.isNull() || window.width() <= 0) {
        return {QStringLiteral("the picture is empty")};
    }
    const QImage pixels = shot.convertToFormat(QImage::Format_RGB32);
    const qreal scale = qreal(pixels.width()) / window.width();
    QStringList problems;
    const std::vector<Placed> placed = ShownItems(window);
    for (std::size_t index = 0; index < placed.size(); ++index) {
        if (IsText(placed[index].Item)) {
            if (const std::optional<QString> problem = ContrastProblem(placed, index, pixels, scale, depictions)) {
                problems << *problem;
            }
        }
    }
    return problems;
}

QStringList ClippingProblems(const QQuickWindow &window)
{
    QStringList problems;
    const std::vector<Placed> items = ShownItems(window);
    const QSet<const QQuickItem *> painting = Painting(items);
    for (const Placed &placed : items) {
        const bool text = IsText(placed.Item) && !ShownText(placed.Item).trimmed().isEmpty();
        const bool control = placed.Item->inherits("QQuickControl") && painting.contains(placed.Item);
        if (!placed.Limit || !(text || control)) {
            continue;
        }
        const QRectF rect = text ? TextArea(placed.Item) : SceneRect(placed.Item);
        if (rect.width() <= 0 || rect.height() <= 0) {
            continue;
        }
        const QString edges = Edges(rect, *placed.Limit);
        if (!edges.isEmpty()) {
            problems << QStringLiteral("%1 at %2 is cut off at the %3 of %4")
                            .arg(Describe(placed.Item), RectText(rect), edges, RectText(*placed.Limit));
        }
    }
    return problems;
}

void ExpectSeenAsAUserWould(
    const QQuickWindow &window, const QImage &shot, const QString &picture, const QStringList &depictions)
{
    using namespace quorin::ui::theming;
    const ThemeResources *theme = ThemeResources::Current();
    const QString look = theme != nullptr ? theme->ActualVariant().Key() : QStringLiteral("no theme");
    // The named themes bring a fixed palette of their own; contrast is the product's promise for the base
    // themes.
    const bool baseTheme = theme == nullptr || look == ThemeVariant::Light().Key() || look == ThemeVariant::Dark().Key()
        || look == ThemeManager::HighContrast().Key();
    const QStringList problems = BlankPictureProblems(shot)
        + (baseTheme ? TextContrastProblems(window, shot, depictions) : QStringList()) + ClippingProblems(window);
    EXPECT_TRUE(problems.isEmpty()) << "What a user sees in " << picture.toStdString() << " (" << look.toStdString()
                                    << "):\n  " << problems.join(QStringLiteral("\n  ")).toStdString();
}

} // namespace vellix::testing
