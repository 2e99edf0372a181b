#pragma once

#include <QString>
#include <QStringList>

class QImage;
class QQuickWindow;

namespace vellix::testing {

// What a user would see in a picture of a view, checked against the item tree that drew it. Each check
// returns its problems as sentences that name the item at fault; an empty list means the view is fine.
// Items that are hidden, fully transparent or clipped away are not looked at.

// The picture shows something: more than a handful of colours, and enough of it differs from its most
// common colour (the background) to be content rather than an empty surface.
[[nodiscard]] QStringList BlankPictureProblems(const QImage &shot);

// Every shown text item (Text, TextInput, TextEdit and the styles built on them) stands out from the pixels
// behind it by the contrast that people with low vision need: 4.5:1 for body text, 3:1 for large text
// (24 px, or 18.67 px bold). The text's colour comes from the item, made lighter by the opacity of it and its
// ancestors; what is behind it is the most common other colour of its area in shot. Text of a disabled
// control is exempt, as is text that shot does not show (covered by a popup or dimmed behind a modal one),
// and text at or under an item that depictions names: a picture of content in that content's own colours
// (a stamp in its ink), which the theme does not choose. shot is a grab of window, at any device pixel ratio.
[[nodiscard]] QStringList TextContrastProblems(
    const QQuickWindow &window, const QImage &shot, const QStringList &depictions = {});

// No shown text (its laid-out text, which may be wider than its item) and no control reaches past the
// window's edge or the rect of an ancestor that clips it. Content that scrolls may reach past the area that
// scrolls it, but not past a clipping item inside that content.
[[nodiscard]] QStringList ClippingProblems(const QQuickWindow &window);

// The three checks above as test failures that name the picture and the current theme. Contrast is checked
// in the base themes (Light, Dark, High contrast); a named theme brings a palette of its own.
void ExpectSeenAsAUserWould(
    const QQuickWindow &window, const QImage &shot, const QString &picture, const QStringList &depictions = {});

} // namespace vellix::testing
