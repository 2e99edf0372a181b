pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Themes

// The sensitive-workspace banner at the foot of a sensitive tool page or hub.
Border {
    id: root

    property string text: ""

    classes: "banner"
    implicitWidth: 0
    implicitHeight: row.implicitHeight + root.padding.top + root.padding.bottom

    RowLayout {
        id: row

        width: root.width - root.padding.left - root.padding.right
        spacing: 0

        PathIcon {
            geometry: Theme.icon("Icon.ShieldLock")
            inheritedForeground: Theme.tokens["Quorin.SuccessBrush"]
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            Layout.rightMargin: 10
            Layout.alignment: Qt.AlignVCenter
        }
        TextBlock {
            objectName: "sensitiveBannerText"
            classes: "caption"
            wrapMode: Text.Wrap
            text: root.text
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
