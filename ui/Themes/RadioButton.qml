pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes
import "Classes.js" as Classes

// A radio button. The "spot" kind is drawn as a bar only, without its content: it fills the width its
// container gives it, and its mark shows the pointer, the choice and keyboard focus.
B.RadioButton {
    id: root

    readonly property string styleKind: "RadioButton"
    property string classes: ""

    readonly property bool spot: Classes.has(classes, "spot")

    // Pointer feedback is part of every style, whatever the platform hint says.
    hoverEnabled: true
    font.family: Theme.tokens["Quorin.UiFont"]
    font.pixelSize: Theme.tokens["Quorin.FontSizeBody"]
    leftPadding: spot ? 3 : 0
    rightPadding: spot ? 3 : 0
    topPadding: spot ? 5 : 6
    bottomPadding: spot ? 5 : 6

    indicator: spot ? null : dot
    contentItem: spot ? mark : label
    background: Item {}

    HoverHandler {
        enabled: root.spot
        cursorShape: Qt.PointingHandCursor
    }

    Rectangle {
        id: mark

        objectName: "PART_Mark"
        visible: root.spot
        implicitHeight: 8
        radius: 2
        color: Theme.tokens[root.checked ? "Quorin.AccentBrush"
                            : root.hovered ? "Quorin.TextSecondaryBrush"
                            : "Quorin.BorderStrongBrush"]
        border.width: root.visualFocus ? 1 : 0
        border.color: Theme.tokens["Quorin.TextPrimaryBrush"]
    }

    Rectangle {
        id: dot

        visible: !root.spot
        x: root.leftPadding
        y: root.topPadding + (root.availableHeight - height) / 2
        implicitWidth: 16
        implicitHeight: 16
        radius: 8
        color: Theme.tokens["Quorin.ControlBrush"]
        border.width: 1
        border.color: Theme.tokens[root.checked ? "Quorin.AccentBrush" : "Quorin.ControlBorderBrush"]

        Rectangle {
            anchors.centerIn: parent
            width: 8
            height: 8
            radius: 4
            color: Theme.tokens["Quorin.AccentBrush"]
            visible: root.checked
        }
    }

    Text {
        id: label

        visible: !root.spot
        leftPadding: dot.width + 8
        text: root.text
        font: root.font
        color: Theme.tokens["Quorin.TextPrimaryBrush"]
        verticalAlignment: Text.AlignVCenter
    }
}
