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

    // The PdfTabViewModel of this row; null once a closed tab is gone while its row still lingers.
    required property QtObject tab
    // The reader's view model, whose commands the buttons run.
    property QtObject reader: null

    readonly property QtObject closeCommand: reader ? reader.tabs?.closeCommand ?? null : null
    readonly property QtObject pinCommand: reader ? reader.tabs?.togglePinCommand ?? null : null

    // The user chose this tab (pointer or keyboard).
    signal chosen()
    // A right press on this item asks for the tab's context menu.
    signal menuRequested()

    objectName: "docTab" + index
    text: tab?.title ?? ""
    B.ToolTip.visible: hovered && !closeButton.hovered && !pinButton.hovered
    B.ToolTip.text: tab?.path ?? ""
    B.ToolTip.delay: 600
    onClicked: chosen()

    contentItem: Row {
        spacing: 8

        PathIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 13
            height: 13
            geometry: Theme.icon("Icon.FileDocument")
            inheritedForeground: Theme.tokens["Quorin.AccentBrush"]
        }
        TextBlock {
            objectName: "tabTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: root.tab?.title ?? ""
            color: root.foreground
        }
        TabButton {
            id: closeButton

            objectName: "tabClose"
            visible: (root.tab?.isNotPinned ?? false) && root.closeCommand !== null
            enabled: root.closeCommand !== null && root.closeCommand.canExecute
            toolTip: Tr.t("pdf.cmd.close")
            iconKey: "Icon.Close"
            iconSize: 10
            onClicked: root.closeCommand.execute(root.tab)
        }
        TabButton {
            id: pinButton

            objectName: "tabUnpin"
            classes: "icon pinned"
            visible: (root.tab?.isPinned ?? false) && root.pinCommand !== null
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
