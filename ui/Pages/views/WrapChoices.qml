pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes

// A list of choices that wraps onto further lines: theme cards, or round accent swatches. The selected
// one is ringed, a click or the arrow keys choose, Home and End jump to the ends. The view
// model decides the selection; "chosen" asks it to change.
FocusScope {
    id: root

    property alias model: repeater.model
    property int currentIndex: -1
    property bool round: false
    // True from a key press until the next pointer press: the focus ring follows the keyboard only.
    property bool keyboardLeads: false

    signal chosen(int index)

    function step(by: int): void {
        const next = Math.max(0, Math.min(repeater.count - 1, (currentIndex < 0 ? 0 : currentIndex + by)))
        if (repeater.count > 0)
            root.chosen(next)
    }

    implicitWidth: flow.implicitWidth
    implicitHeight: flow.implicitHeight
    activeFocusOnTab: true
    Accessible.role: Accessible.List
    Keys.onPressed: event => {
        root.keyboardLeads = true
        if (event.key === Qt.Key_Right || event.key === Qt.Key_Down) {
            root.step(1)
        } else if (event.key === Qt.Key_Left || event.key === Qt.Key_Up) {
            root.step(-1)
        } else if (event.key === Qt.Key_Home) {
            root.step(-repeater.count)
        } else if (event.key === Qt.Key_End) {
            root.step(repeater.count)
        } else {
            return
        }
        event.accepted = true
    }

    Flow {
        id: flow

        width: root.width
        spacing: root.round ? 4 : 6

        Repeater {
            id: repeater

            delegate: B.AbstractButton {
                id: choice

                required property int index
                required property var model
                readonly property bool selected: root.currentIndex === index

                objectName: root.objectName + "Item" + index
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                padding: root.round ? 3 : 6
                text: model.label
                Accessible.role: Accessible.ListItem
                Accessible.name: model.label
                Accessible.selected: selected
                B.ToolTip.visible: root.round && hovered
                B.ToolTip.text: model.label
                B.ToolTip.delay: 600
                onClicked: {
                    root.keyboardLeads = false
                    root.forceActiveFocus(Qt.MouseFocusReason)
                    root.chosen(index)
                }

                contentItem: Item {
                    implicitWidth: root.round ? dot.implicitWidth : card.implicitWidth
                    implicitHeight: root.round ? dot.implicitHeight : card.implicitHeight

                    Swatch {
                        id: dot

                        visible: root.round
                        choice: root.round ? choice.model : null
                    }
                    ThemeCard {
                        id: card

                        visible: !root.round
                        choice: root.round ? null : choice.model
                    }
                }
                background: Rectangle {
                    radius: root.round ? width / 2 : Theme.tokens["Quorin.RadiusLarge"]
                    color: root.round ? "transparent"
                         : choice.selected ? Theme.tokens["Quorin.AccentSubtleBrush"]
                         : choice.hovered ? Theme.tokens["Quorin.HoverBrush"] : "transparent"
                    border.width: 2
                    border.color: root.activeFocus && root.keyboardLeads && choice.selected ? Theme.tokens["Quorin.FocusBrush"]
                                : choice.selected ? Theme.tokens[root.round ? "Quorin.TextPrimaryBrush" : "Quorin.AccentBrush"]
                                : root.round && choice.hovered ? Theme.tokens["Quorin.BorderStrongBrush"]
                                : "transparent"
                }
            }
        }
    }
}
