pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes

// The keyboard-focus ring every control shows while its focus came from the keyboard: a 2-pixel ring in
// the focus colour, 2 pixels outside the control's bounds, so it never covers the control's own border.
Rectangle {
    id: root

    // Whether the ring shows; controls bind their visual focus here.
    property bool shown: false

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -2
    radius: 6
    color: "transparent"
    border.width: 2
    border.color: Theme.tokens["Quorin.FocusBrush"]
    visible: shown
}
