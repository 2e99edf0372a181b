pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Themes

// A theme's small window picture drawn with its own colours, and its name. Only the frame follows the
// current theme.
Item {
    id: root

    // The theme choice's roles: its label and the six colours of its picture.
    property var choice: null

    implicitWidth: 132
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column

        width: root.width
        spacing: 7

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 82
            radius: 8
            color: (root.choice?.windowBrush ?? "transparent")
            border.width: 1
            border.color: Theme.tokens["Quorin.BorderBrush"]
            clip: true

            Rectangle {
                x: 1
                y: 1
                width: 30
                height: parent.height - 2
                color: (root.choice?.sidebarBrush ?? "transparent")
                radius: 7

                Column {
                    x: 7
                    y: 12
                    width: parent.width - 14
                    spacing: 6

                    Rectangle { width: parent.width; height: 4; radius: 2; color: (root.choice?.accentBrush ?? "transparent") }
                    Rectangle { width: parent.width; height: 4; radius: 2; color: (root.choice?.secondaryTextBrush ?? "transparent"); opacity: 0.7 }
                    Rectangle { width: parent.width; height: 4; radius: 2; color: (root.choice?.secondaryTextBrush ?? "transparent"); opacity: 0.7 }
                }
            }
            Rectangle {
                x: 31 + 7
                y: 9
                width: parent.width - 31 - 14
                height: parent.height - 17
                radius: 5
                color: (root.choice?.surfaceBrush ?? "transparent")

                Column {
                    x: 8
                    y: 9
                    spacing: 5

                    Rectangle { width: 52; height: 5; radius: 2; color: (root.choice?.textBrush ?? "transparent") }
                    Rectangle { width: 38; height: 4; radius: 2; color: (root.choice?.secondaryTextBrush ?? "transparent") }
                    Item { width: 1; height: 0 }
                    Rectangle { width: 30; height: 11; radius: 3; color: (root.choice?.accentBrush ?? "transparent") }
                }
            }
        }
        TextBlock {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: root.choice?.label ?? ""
        }
    }
}
