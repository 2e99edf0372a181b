pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Themes

// A settings card: the lead icon, the label with its caption (or captions), and the row's control on
// the right. Cards with more inside (the theme list, the swatches) put it below through "below".
Border {
    id: root

    property string iconKey: ""
    property string label: ""
    property string caption: ""
    property bool captionWraps: true
    property bool labelBold: false
    // The icon sits by the label's first line instead of the middle (for long texts).
    property bool iconAtTop: false
    // A card for an action that cannot be undone: its frame is drawn in the error colour.
    property bool alarm: false
    default property alias control: controlSlot.data
    property alias extraCaptions: extra.data
    property alias below: belowSlot.data

    classes: "setting"
    implicitWidth: 0
    Layout.fillWidth: true
    implicitHeight: Math.max(64, content.implicitHeight + padding.top + padding.bottom)

    Rectangle {
        x: -root.padding.left
        y: -root.padding.top
        width: root.width
        height: root.height
        visible: root.alarm
        radius: root.radius
        color: "transparent"
        border.width: 1
        border.color: Theme.tokens["Quorin.ErrorBrush"]
    }

    ColumnLayout {
        id: content

        width: root.width - root.padding.left - root.padding.right
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 0

            PathIcon {
                classes: "lead"
                Layout.alignment: root.iconAtTop ? Qt.AlignTop : Qt.AlignVCenter
                Layout.leftMargin: 2
                Layout.topMargin: root.iconAtTop ? 2 : 0
                Layout.rightMargin: 16
                geometry: Theme.icon(root.iconKey)
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: root.iconAtTop ? Qt.AlignTop : Qt.AlignVCenter
                Layout.rightMargin: 12
                spacing: root.iconAtTop ? 4 : 2

                TextBlock {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    font.weight: root.labelBold ? Font.DemiBold : Font.Normal
                    text: root.label
                }
                TextBlock {
                    classes: "caption"
                    Layout.fillWidth: true
                    visible: text !== ""
                    wrapMode: root.captionWraps ? Text.Wrap : Text.NoWrap
                    elide: root.captionWraps ? Text.ElideNone : Text.ElideRight
                    text: root.caption
                }
                ColumnLayout {
                    id: extra

                    Layout.fillWidth: true
                    spacing: 2
                    visible: children.length > 0
                }
            }
            RowLayout {
                id: controlSlot

                Layout.alignment: Qt.AlignVCenter
                spacing: 8
            }
        }
        ColumnLayout {
            id: belowSlot

            Layout.fillWidth: true
            visible: children.length > 0
            spacing: 0
        }
    }
}
