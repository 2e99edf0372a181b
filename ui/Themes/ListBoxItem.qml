pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes
import "Classes.js" as Classes

// One item of a ListBox, drawn by the list's class: a card, a round swatch, a navigation entry with its
// selection bar, a document tab, a plain row or a segment. The default content is the item's icon and
// text; a view may give its own contentItem and read `foreground` for its text colour.
B.ItemDelegate {
    id: root

    required property int index

    readonly property string styleKind: "ListBoxItem"
    property string classes: ""
    property QtObject iconGeometry: null

    readonly property ListView box: ListView.view
    readonly property string listClasses: box ? box.classes : ""
    readonly property bool selected: ListView.isCurrentItem
    readonly property string look: {
        for (const c of ["segmented", "plain", "tabs", "nav", "swatches", "cards"]) {
            if (Classes.has(listClasses, c))
                return c
        }
        return ""
    }
    readonly property bool pointed: hovered && enabled
    readonly property string fillKey: {
        if (look === "swatches")
            return ""
        if (selected)
            return look === "tabs" ? "Quorin.SurfaceBrush" : look === "segmented" ? "Quorin.ControlBrush" : "Quorin.AccentSubtleBrush"
        return pointed ? "Quorin.HoverBrush" : ""
    }
    readonly property string borderKey: {
        if (look === "cards" || look === "swatches") {
            if (box && box.activeFocus && box.keyboardLeads && selected)
                return "Quorin.FocusBrush"
            if (selected)
                return look === "cards" ? "Quorin.AccentBrush" : "Quorin.TextPrimaryBrush"
            return look === "swatches" && pointed ? "Quorin.BorderStrongBrush" : ""
        }
        return look === "tabs" && selected ? "Quorin.AccentBrush" : ""
    }
    readonly property color fill: fillKey === "" ? "transparent" : Theme.tokens[fillKey]
    readonly property color foreground: Theme.tokens[look === "segmented" && !selected && !pointed ? "Quorin.TextSecondaryBrush" : "Quorin.TextPrimaryBrush"]
    // Padding as [left, top, right, bottom].
    readonly property var paddings: ({
        "cards": [6, 6, 6, 6],
        "swatches": [3, 3, 3, 3],
        "nav": [10, 7, 10, 7],
        "tabs": [12, 6, 6, 6],
        "segmented": [16, 7, 16, 7]
    })[look] ?? [12, 6, 12, 6]

    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    width: box && box.orientation === ListView.Vertical ? box.width - box.leftMargin - box.rightMargin : implicitWidth
    leftPadding: paddings[0]
    topPadding: paddings[1]
    rightPadding: paddings[2]
    bottomPadding: paddings[3]
    implicitHeight: Math.max(look === "nav" || look === "tabs" ? 34 : 0, implicitContentHeight + topPadding + bottomPadding)
    font.family: Theme.tokens["Quorin.UiFont"]
    font.pixelSize: Theme.tokens["Quorin.FontSizeBody"]
    font.weight: selected && (look === "nav" || look === "segmented") ? Font.DemiBold : Font.Normal
    Accessible.role: Accessible.ListItem
    Accessible.name: text
    Accessible.selected: selected
    onPressed: {
        if (box) {
            box.keyboardLeads = false
            box.pointerFocus = !box.activeFocus
        }
    }
    onClicked: {
        if (box) {
            box.currentIndex = index
            box.forceActiveFocus(Qt.MouseFocusReason)
        }
    }

    contentItem: Item {
        implicitWidth: content.implicitWidth + (root.look === "nav" ? 6 : 0)
        implicitHeight: content.implicitHeight

        // The navigation selection bar, in the item's left padding just inside the list's edge.
        Rectangle {
            objectName: "indicator"
            x: -7
            anchors.verticalCenter: parent.verticalCenter
            width: 3
            height: 16
            radius: 2
            visible: root.look === "nav"
            color: Theme.tokens["Quorin.AccentBrush"]
            opacity: root.selected ? 1 : 0
        }
        ButtonContent {
            id: content

            x: root.look === "nav" ? 6 : 0
            anchors.verticalCenter: parent.verticalCenter
            control: root
            foreground: root.foreground
            geometry: root.iconGeometry
            iconSize: root.look === "nav" ? 17 : 16
        }
    }

    background: Item {
        Shadow {
            shown: root.look === "segmented" && root.selected
            shadows: Theme.tokens["Quorin.ControlShadow"]
            radius: presenter.radius
        }
        Rectangle {
            id: presenter

            objectName: "PART_ContentPresenter"
            anchors.fill: parent
            radius: root.look === "cards" ? Theme.tokens["Quorin.RadiusLarge"]
                  : root.look === "swatches" ? Math.min(width, height) / 2
                  : root.look === "tabs" ? 8
                  : root.look === "segmented" ? 7
                  : Theme.tokens["Quorin.RadiusSmall"]
            color: root.fill
            border.width: root.look === "cards" || root.look === "swatches" ? 2 : 0
            border.color: root.borderKey === "" ? "transparent" : Theme.tokens[root.borderKey]

            Behavior on color {
                enabled: root.look === "nav" || root.look === "segmented"
                ColorAnimation { duration: 120 }
            }
        }
        // A tab's corners are round only at the top, and its 2-pixel bottom line shows the selection.
        Rectangle {
            visible: root.look === "tabs"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: presenter.radius
            color: root.fill
        }
        Rectangle {
            objectName: "tabLine"
            visible: root.look === "tabs"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 2
            color: root.borderKey === "" ? "transparent" : Theme.tokens[root.borderKey]
        }
        FocusRing {
            shown: root.box !== null && root.box.activeFocus && root.box.keyboardLeads && root.selected
                   && root.look !== "cards" && root.look !== "swatches"
        }
    }
}
