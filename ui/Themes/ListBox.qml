pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes
import "Classes.js" as Classes

// A list of selectable items (ListBoxItem delegates), styled by class: "cards", "swatches", "nav",
// "tabs", "plain" and "segmented". The current item is the selected one: a click or the arrow keys move
// it, Home and End jump to the ends, and the list shows the focus ring on it while the keyboard leads.
// Document tabs, swatches and segments run side by side; the others stack. The view gives the list its
// accessible name.
ListView {
    id: root

    readonly property string styleKind: "ListBox"
    property string classes: ""

    readonly property bool tabs: Classes.has(classes, "tabs")
    readonly property bool segmented: Classes.has(classes, "segmented")
    readonly property bool horizontal: tabs || segmented || Classes.has(classes, "swatches")
    // True from a key press until the next pointer press: the focus ring follows the keyboard only.
    property bool keyboardLeads: false
    // Set by an item while the pointer presses it, so that the focus it then takes is not the keyboard's.
    property bool pointerFocus: false
    // Padding as [left, top, right, bottom].
    readonly property var paddings: tabs ? [6, 4, 6, 0] : segmented ? [3, 3, 3, 3] : Classes.has(classes, "nav") ? [8, 0, 8, 0] : [0, 0, 0, 0]

    orientation: horizontal ? ListView.Horizontal : ListView.Vertical
    spacing: tabs || segmented ? 2 : Classes.has(classes, "cards") ? 6 : Classes.has(classes, "swatches") ? 4 : Classes.has(classes, "nav") ? 2 : 0
    leftMargin: paddings[0]
    topMargin: paddings[1]
    rightMargin: paddings[2]
    bottomMargin: paddings[3]
    implicitWidth: horizontal ? contentWidth + leftMargin + rightMargin : 240
    implicitHeight: (horizontal ? (currentItem ?? itemAtIndex(0))?.implicitHeight ?? 0 : contentHeight) + topMargin + bottomMargin
    clip: true
    activeFocusOnTab: true
    keyNavigationEnabled: true
    boundsBehavior: Flickable.StopAtBounds
    highlightFollowsCurrentItem: false
    Accessible.role: Accessible.List
    Keys.onPressed: event => {
        keyboardLeads = true
        if (event.key === Qt.Key_Home && count > 0) {
            currentIndex = 0
            event.accepted = true
        } else if (event.key === Qt.Key_End && count > 0) {
            currentIndex = count - 1
            event.accepted = true
        }
    }
    onActiveFocusChanged: {
        if (!activeFocus)
            return
        keyboardLeads = !pointerFocus
        pointerFocus = false
        if (currentIndex < 0 && count > 0)
            currentIndex = 0
    }

    Rectangle {
        objectName: "listBackground"
        parent: root
        z: -1
        anchors.fill: parent
        radius: root.segmented ? 10 : 0
        color: root.tabs ? Theme.tokens["Quorin.ChromeBrush"] : root.segmented ? Theme.tokens["Quorin.SurfaceAltBrush"] : "transparent"
        border.width: root.segmented ? 1 : 0
        border.color: Theme.tokens["Quorin.BorderBrush"]

        Rectangle {
            visible: root.tabs
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.tokens["Quorin.BorderBrush"]
        }
    }

    B.ScrollBar.vertical: B.ScrollBar {
        policy: root.horizontal ? B.ScrollBar.AlwaysOff : B.ScrollBar.AsNeeded
    }
}
