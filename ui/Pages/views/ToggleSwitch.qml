pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes

// An on/off switch without on and off texts; the view gives it its accessible name. Space toggles it.
B.Switch {
    id: root

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 0
    text: ""
    implicitWidth: indicator.implicitWidth
    implicitHeight: indicator.implicitHeight
    Accessible.role: Accessible.CheckBox

    indicator: Rectangle {
        objectName: "PART_Track"
        x: 0
        y: 0
        implicitWidth: 40
        implicitHeight: 20
        radius: 10
        color: root.checked ? Theme.tokens["Quorin.AccentBrush"]
             : root.hovered ? Theme.tokens["Quorin.ControlHoverBrush"] : Theme.tokens["Quorin.ControlBrush"]
        border.width: root.checked ? 0 : 1
        border.color: Theme.tokens["Quorin.BorderStrongBrush"]

        Rectangle {
            x: root.checked ? parent.width - width - 4 : 4
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            radius: 6
            color: root.checked ? Theme.tokens["Quorin.OnAccentBrush"] : Theme.tokens["Quorin.TextSecondaryBrush"]

            Behavior on x {
                NumberAnimation { duration: 100 }
            }
        }
        FocusRing {
            shown: root.visualFocus
        }
    }
    contentItem: Item {}
}
