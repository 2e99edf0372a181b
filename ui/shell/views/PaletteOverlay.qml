pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes
import Quorin.Localization

// The command palette over the whole window: a dimmed backdrop that closes it when pressed, and the card
// with the query box and the matching commands. Up, Down, Enter and Escape in the box are the window's.
Rectangle {
    id: root

    required property QtObject shell
    readonly property QtObject palette: shell.vm ? shell.vm.palette : null

    objectName: "paletteOverlay"
    visible: palette !== null && palette.isOpen
    color: Theme.tokens["Quorin.ScrimBrush"]

    MouseArea {
        anchors.fill: parent
        onPressed: root.shell.paletteBackdropPressed()
    }

    Border {
        id: card

        objectName: "paletteCard"
        classes: "card elevated"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 72
        width: 620
        height: header.height + (noMatches.visible ? noMatches.height : list.height) + 12

        Item {
            x: -card.padding.left
            y: -card.padding.top
            width: card.width
            height: card.height

            // A press inside the card never reaches the backdrop.
            MouseArea {
                anchors.fill: parent
            }

            Item {
                id: header

                width: parent.width
                height: 44

                PathIcon {
                    id: searchIcon

                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    inheritedForeground: Theme.tokens["Quorin.TextTertiaryBrush"]
                    geometry: Theme.icon("Icon.Search")
                }
                B.TextField {
                    id: input

                    objectName: "PaletteInput"
                    anchors.left: searchIcon.right
                    anchors.leftMargin: 4
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.palette ? root.palette.query : ""
                    placeholderText: Tr.t("palette.placeholder")
                    placeholderTextColor: Theme.tokens["Quorin.TextTertiaryBrush"]
                    color: Theme.tokens["Quorin.TextPrimaryBrush"]
                    selectionColor: Theme.tokens["Quorin.SelectionBrush"]
                    selectedTextColor: Theme.tokens["Quorin.TextPrimaryBrush"]
                    font.family: Theme.tokens["Quorin.UiFont"]
                    font.pixelSize: 15
                    background: null
                    Accessible.name: Tr.t("cmd.palette")
                    onTextEdited: root.palette.query = text
                    Keys.onPressed: event => event.accepted = root.shell.paletteKeyDown(event.key)
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: Theme.tokens["Quorin.BorderBrush"]
                }
            }

            TextBlock {
                id: noMatches

                objectName: "paletteNoMatches"
                classes: "secondary"
                anchors.top: header.bottom
                x: 16
                width: parent.width - 32
                topPadding: 12
                bottomPadding: 6
                visible: root.palette !== null && root.palette.results.count === 0
                text: Tr.t("palette.noMatches")
            }

            // Every matching command is built at once (there are at most a few hundred), so the card
            // can size itself from the list's full height.
            Flickable {
                id: list

                objectName: "PaletteList"
                anchors.top: header.bottom
                anchors.topMargin: 6
                x: 6
                width: parent.width - 12
                height: Math.min(rows.implicitHeight, 460 - header.height - 12)
                clip: true
                contentHeight: rows.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                B.ScrollBar.vertical: B.ScrollBar { policy: B.ScrollBar.AsNeeded }

                // Keeps the highlighted row in view as the keys move it.
                function reveal(row: Item) {
                    if (row.y < contentY)
                        contentY = row.y
                    else if (row.y + row.height > contentY + height)
                        contentY = row.y + row.height - height
                }

                Column {
                    id: rows

                    width: list.width

                    Repeater {
                        model: root.palette ? root.palette.results : null
                        delegate: PaletteRow {
                            id: row

                            required property QtObject item

                            command: item
                            width: rows.width
                            selected: root.palette !== null && item === root.palette.selected
                            onSelectedChanged: {
                                if (selected)
                                    list.reveal(row)
                            }
                            onChosen: root.palette.selected = item
                            onDoubleClicked: root.shell.paletteDoubleTapped()
                        }
                    }
                }
            }
        }
    }
}
