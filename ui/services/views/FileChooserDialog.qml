pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes

// The application's own file chooser: places at the side, the shown folder's listing, a box that takes a
// name or a whole path ("~", relative or absolute), the type filter and the buttons. The keyboard reaches
// everything: the box has it first, Tab goes on to the listing (arrows, Enter opens, Backspace or Alt+Up
// goes up), Ctrl+L comes back to the box, Ctrl+H shows hidden files, Escape cancels.
AppWindow {
    id: root

    required property QtObject viewModel
    // Set from the owner window: the chooser is then mirrored.
    property bool rightToLeft: false

    objectName: "FileChooser"
    title: viewModel.title
    width: 780
    height: 520
    minimumWidth: 520
    minimumHeight: 360
    flags: Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    modality: Qt.ApplicationModal
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    Shortcut {
        sequence: "Escape"
        onActivated: root.viewModel.cancel()
    }
    Shortcut {
        sequence: "Ctrl+L"
        onActivated: nameBox.forceActiveFocus()
    }
    Shortcut {
        sequence: "Alt+Up"
        onActivated: root.viewModel.goUp()
    }
    Shortcut {
        sequence: "Ctrl+H"
        onActivated: root.viewModel.showHidden = !root.viewModel.showHidden
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Button {
                objectName: "chooserUp"
                classes: "icon"
                iconGeometry: Theme.icon("Icon.ArrowUp")
                enabled: root.viewModel.canGoUp
                toolTip: Tr.t("chooser.up")
                Accessible.name: Tr.t("chooser.up")
                onClicked: root.viewModel.goUp()
            }
            TextBlock {
                objectName: "chooserFolder"
                Layout.fillWidth: true
                classes: "subtitle"
                text: root.viewModel.folder
                elide: Text.ElideMiddle
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 12

            ListBox {
                id: places

                objectName: "chooserPlaces"
                classes: "nav"
                Layout.preferredWidth: 170
                Layout.fillHeight: true
                model: root.viewModel.places
                currentIndex: -1
                Accessible.name: Tr.t("chooser.places")
                delegate: ListBoxItem {
                    required property var modelData

                    width: ListView.view.width
                    text: modelData.label
                    iconGeometry: Theme.icon(index === 0 ? "Icon.Home" : "Icon.Folder")
                    onClicked: root.viewModel.goTo(modelData.path)
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                radius: Theme.tokens["Quorin.RadiusSmall"]
                color: Theme.tokens["Quorin.SurfaceBrush"]
                border.width: listing.activeFocus ? 2 : 1
                border.color: Theme.tokens[listing.activeFocus ? "Quorin.FocusBrush" : "Quorin.ControlBorderBrush"]

                ListView {
                    id: listing

                    objectName: "chooserList"
                    anchors.fill: parent
                    anchors.margins: 4
                    clip: true
                    activeFocusOnTab: true
                    keyNavigationEnabled: false
                    boundsBehavior: Flickable.StopAtBounds
                    model: root.viewModel.entries
                    currentIndex: -1
                    Accessible.role: Accessible.List
                    Accessible.name: Tr.t("chooser.files")
                    KeyNavigation.backtab: nameBox
                    KeyNavigation.tab: filter.visible ? filter : hidden
                    onActiveFocusChanged: {
                        if (activeFocus && currentIndex < 0 && count > 0)
                            currentIndex = 0
                    }
                    Keys.onReturnPressed: root.viewModel.activate(currentIndex)
                    Keys.onEnterPressed: root.viewModel.activate(currentIndex)
                    Keys.onPressed: event => {
                        const steps = {[Qt.Key_Up]: -1, [Qt.Key_Down]: 1, [Qt.Key_PageUp]: -10, [Qt.Key_PageDown]: 10,
                                       [Qt.Key_Home]: -count, [Qt.Key_End]: count}
                        if (event.key === Qt.Key_Backspace) {
                            root.viewModel.goUp()
                            event.accepted = true
                        } else if (steps[event.key] !== undefined && count > 0) {
                            currentIndex = Math.max(0, Math.min(count - 1, currentIndex + steps[event.key]))
                            root.viewModel.select(currentIndex, event.modifiers & Qt.ShiftModifier)
                            event.accepted = true
                        }
                    }
                    delegate: FileChooserRow {
                        width: ListView.view.width
                        selected: root.viewModel.selectedRows.indexOf(index) >= 0
                        current: listing.activeFocus && ListView.isCurrentItem
                        onPicked: modifiers => {
                            listing.forceActiveFocus()
                            listing.currentIndex = index
                            root.viewModel.select(index, modifiers)
                        }
                        onActivated: root.viewModel.activate(index)
                    }

                    TextBlock {
                        anchors.centerIn: parent
                        visible: listing.count === 0
                        classes: "tertiary"
                        text: Tr.t("chooser.empty")
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            TextBlock {
                text: Tr.t(root.viewModel.choosingFolder ? "chooser.folderName" : "chooser.name")
            }
            TextBox {
                id: nameBox

                objectName: "chooserName"
                Layout.fillWidth: true
                focus: true
                text: root.viewModel.nameText
                placeholderText: root.viewModel.multiple ? Tr.t("chooser.namePlaceholderMany") : Tr.t("chooser.namePlaceholder")
                Accessible.name: Tr.t("chooser.name")
                // From the name the keyboard goes on to the listing, with Tab or the Down arrow.
                KeyNavigation.tab: listing
                Keys.onDownPressed: listing.forceActiveFocus()
                onTextEdited: root.viewModel.nameText = text
                onAccepted: root.viewModel.accept()
                // A proposed name starts selected up to its extension, so that typing replaces it.
                Component.onCompleted: {
                    const dot = text.lastIndexOf(".")
                    select(0, dot > 0 ? dot : text.length)
                }
            }
            ComboBox {
                id: filter

                objectName: "chooserFilter"
                visible: root.viewModel.filterNames.length > 0
                Layout.preferredWidth: 200
                model: root.viewModel.filterNames
                currentIndex: root.viewModel.filterIndex
                Accessible.name: Tr.t("chooser.type")
                onActivated: index => root.viewModel.filterIndex = index
            }
        }

        TextBlock {
            objectName: "chooserMessage"
            Layout.fillWidth: true
            visible: text !== ""
            classes: "bad"
            wrapMode: Text.Wrap
            text: root.viewModel.message
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            CheckBox {
                id: hidden

                objectName: "chooserHidden"
                text: Tr.t("chooser.hidden")
                checked: root.viewModel.showHidden
                onToggled: root.viewModel.showHidden = checked
            }
            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "chooserAccept"
                classes: "accent"
                text: root.viewModel.acceptLabel
                Layout.minimumWidth: 88
                onClicked: root.viewModel.accept()
            }
            Button {
                objectName: "chooserCancel"
                text: Tr.t("common.cancel")
                Layout.minimumWidth: 88
                onClicked: root.viewModel.cancel()
            }
        }
    }

    Connections {
        target: root.viewModel

        // A new folder starts with nothing current, so that no name box text is overwritten unasked.
        function onFolderChanged() {
            listing.currentIndex = -1
        }
    }
}
