pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Localization
import Quorin.Themes

// One tab of the document strip: the document icon, the title (the file name, with " •" while the
// document has unsaved changes) and a close button, or on a pinned tab an unpin button in its place.
// The full path is the tooltip. The buttons run the reader's commands with this tab, whichever tab is
// selected. A middle press closes the tab without selecting it; a right press asks for the tab's menu.
ListBoxItem {
    id: root

    // The PdfTabViewModel of this row; null once a closed tab is gone while its row still lingers, or while
    // the header waits in the list's pool for its next row: everything below reads it through the guarded
    // properties.
    required property QtObject tab
    readonly property string title: tab?.title ?? ""
    readonly property bool pinned: tab?.isPinned ?? false
    // The reader's view model, whose commands the buttons run.
    property QtObject reader: null
    // Set while the header waits in the list's pool, where it keeps the name of its last row.
    property bool pooled: false

    readonly property QtObject closeCommand: reader ? reader.tabs?.closeCommand ?? null : null
    readonly property QtObject pinCommand: reader ? reader.tabs?.togglePinCommand ?? null : null

    // The user chose this tab (pointer or keyboard).
    signal chosen()
    // A right press on this item asks for the tab's context menu.
    signal menuRequested()

    objectName: pooled ? "" : "docTab" + index
    text: root.title
    B.ToolTip.visible: hovered && !closeButton.hovered && !pinButton.hovered
    B.ToolTip.text: tab?.path ?? ""
    B.ToolTip.delay: 600
    onClicked: chosen()
    ListView.onPooled: pooled = true
    ListView.onReused: pooled = false

    // Laid out by bindings rather than a Row: a header taken over by another tab knows its new width at
    // once, before the list places it, instead of at the next polish.
    contentItem: Item {
        readonly property bool hasButton: closeButton.visible || pinButton.visible

        implicitWidth: titleText.x + titleText.implicitWidth + (hasButton ? 8 + 22 : 0)
        implicitHeight: Math.max(icon.height, titleText.implicitHeight, hasButton ? 22 : 0)

        PathIcon {
            id: icon

            anchors.verticalCenter: parent.verticalCenter
            width: 13
            height: 13
            geometry: Theme.icon("Icon.FileDocument")
            inheritedForeground: Theme.tokens["Quorin.AccentBrush"]
        }
        TextBlock {
            id: titleText

            objectName: "tabTitle"
            x: icon.width + 8
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            color: root.foreground
        }
        TabButton {
            id: closeButton

            objectName: "tabClose"
            x: titleText.x + titleText.implicitWidth + 8
            visible: !root.pinned && root.closeCommand !== null
            enabled: root.closeCommand !== null && root.closeCommand.canExecute
            toolTip: Tr.t("pdf.cmd.close")
            iconKey: "Icon.Close"
            iconSize: 10
            onClicked: root.closeCommand.execute(root.tab)
        }
        TabButton {
            id: pinButton

            objectName: "tabUnpin"
            x: closeButton.x
            classes: "icon pinned"
            visible: root.pinned && root.pinCommand !== null
            enabled: root.pinCommand !== null && root.pinCommand.canExecute
            toolTip: Tr.t("pdf.tab.unpin")
            iconKey: "Icon.Pin"
            iconSize: 12
            iconColor: Theme.tokens["Quorin.AccentBrush"]
            onClicked: root.pinCommand.execute(root.tab)
        }
    }

    // The middle and right buttons only: a left press still selects through the item itself.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.MiddleButton | Qt.RightButton
        onPressed: mouse => {
            if (mouse.button === Qt.MiddleButton) {
                if (root.closeCommand !== null && root.closeCommand.canExecute)
                    root.closeCommand.execute(root.tab)
            } else {
                root.menuRequested()
            }
        }
    }

    // A 22-unit icon button of the tab; its name is its tooltip.
    component TabButton: Button {
        id: button

        property string iconKey
        property real iconSize: 16
        property color iconColor: Theme.tokens["Quorin.TextPrimaryBrush"]

        anchors.verticalCenter: parent.verticalCenter
        classes: "icon"
        width: 22
        height: 22
        Accessible.name: toolTip

        contentItem: Item {
            PathIcon {
                anchors.centerIn: parent
                width: button.iconSize
                height: button.iconSize
                geometry: Theme.icon(button.iconKey)
                inheritedForeground: button.iconColor
            }
        }
    }
}
