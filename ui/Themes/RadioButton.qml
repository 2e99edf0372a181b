pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes
import "Classes.js" as Classes

// A radio button. The "spot" kind is drawn as a bar only, without its content: it fills the width its
// container gives it, and its mark shows the pointer, the choice and keyboard focus. A "segment" is one
// choice of a segmented group (a Border of class "segmented", "large" for the bigger one): no round mark,
// a rounded background that rises when checked. An "optioncard" is a card with a title and a
// description whose outline and fill show the choice.
B.RadioButton {
    id: root

    readonly property string styleKind: "RadioButton"
    property string classes: ""
    property QtObject iconGeometry: null
    // The second line of an option card.
    property string description: ""

    readonly property bool spot: Classes.has(classes, "spot")
    readonly property bool segment: Classes.has(classes, "segment")
    readonly property bool optionCard: Classes.has(classes, "optioncard")
    readonly property bool largeGroup: segment && Classes.inside(root, "Border", ["segmented", "large"])
    readonly property bool inDocBar: segment && Classes.inside(root, "Border", ["docbar"])
    readonly property color segmentFill: Theme.tokens[checked ? "Quorin.SurfaceBrush" : hovered ? "Quorin.HoverBrush" : ""] ?? "transparent"
    readonly property color foreground: Theme.tokens[segment && !checked && !hovered ? "Quorin.TextSecondaryBrush" : "Quorin.TextPrimaryBrush"]
    // Padding as [left, top, right, bottom]: the large group over the document bar over the plain segment.
    readonly property var segmentPadding: largeGroup ? [20, 8, 20, 8] : inDocBar ? [14, 7, 14, 7] : [12, 4, 12, 4]

    // Pointer feedback is part of every style, whatever the platform hint says.
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: text
    font.family: Theme.tokens["Quorin.UiFont"]
    font.pixelSize: largeGroup ? 14 : Theme.tokens["Quorin.FontSizeBody"]
    font.weight: segment && checked ? Font.DemiBold : Font.Normal
    leftPadding: segment ? segmentPadding[0] : optionCard ? 12 : spot ? 3 : 0
    rightPadding: segment ? segmentPadding[2] : optionCard ? 12 : spot ? 3 : 0
    topPadding: segment ? segmentPadding[1] : optionCard ? 10 : spot ? 5 : 6
    bottomPadding: segment ? segmentPadding[3] : optionCard ? 10 : spot ? 5 : 6
    implicitWidth: Math.max(largeGroup ? 108 : inDocBar ? 84 : 0, implicitContentWidth + leftPadding + rightPadding
                            + (indicator && indicator.visible ? indicator.width + 8 : 0))
    implicitHeight: Math.max(largeGroup ? 36 : 0, implicitContentHeight + topPadding + bottomPadding)

    indicator: spot || segment || optionCard ? null : dot
    contentItem: spot ? mark : segment ? segmentContent : optionCard ? cardContent : label
    background: segment ? segmentBackground : optionCard ? card : plainBackground

    HoverHandler {
        enabled: root.spot || root.segment || root.optionCard
        cursorShape: Qt.PointingHandCursor
    }

    Item {
        id: plainBackground

        FocusRing {
            shown: root.visualFocus && !root.spot
        }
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

        visible: !root.spot && !root.segment && !root.optionCard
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

        visible: !root.spot && !root.segment && !root.optionCard
        leftPadding: dot.width + 8
        textFormat: Text.PlainText
        text: root.text
        font: root.font
        color: Theme.tokens["Quorin.TextPrimaryBrush"]
        verticalAlignment: Text.AlignVCenter
    }

    // The segment template: the button's own background on 6-pixel corners, the content centred.
    Rectangle {
        id: segmentBackground

        objectName: "segmentBackground"
        visible: root.segment
        radius: 6
        color: root.segmentFill

        Behavior on color {
            ColorAnimation { duration: 120 }
        }
        FocusRing {
            shown: root.visualFocus
        }
    }
    Item {
        id: segmentContent

        visible: root.segment
        implicitWidth: segmentLabel.implicitWidth
        implicitHeight: segmentLabel.implicitHeight

        ButtonContent {
            id: segmentLabel

            anchors.centerIn: parent
            control: root
            foreground: root.foreground
            geometry: root.iconGeometry
            iconSize: root.largeGroup ? 16 : 13
        }
    }

    // The option-card template: a card whose border and fill show the pointer, the choice and focus.
    // A checked card's border is a pixel wider and its padding a pixel smaller, so its content stays put.
    Rectangle {
        id: card

        objectName: "card"
        visible: root.optionCard
        radius: 10
        color: Theme.tokens[root.checked ? "Quorin.AccentSubtleBrush" : root.hovered ? "Quorin.HoverBrush" : "Quorin.SurfaceBrush"]
        border.width: root.checked ? 2 : 1
        border.color: Theme.tokens[root.checked || root.visualFocus ? "Quorin.AccentBrush" : "Quorin.BorderBrush"]
    }
    Column {
        id: cardContent

        visible: root.optionCard
        spacing: 2

        TextBlock {
            width: cardContent.width
            text: root.text
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        TextBlock {
            width: cardContent.width
            classes: "caption"
            text: root.description
            wrapMode: Text.Wrap
            visible: text !== ""
        }
    }
}
