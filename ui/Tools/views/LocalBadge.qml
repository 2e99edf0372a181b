pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes

// The "Local · offline" badge of every tool page and hub: nothing a tool does leaves this computer.
Border {
    id: root

    classes: "badge"
    implicitWidth: row.implicitWidth + 18
    implicitHeight: row.implicitHeight + 6

    RowLayout {
        id: row

        x: 9 - root.padding.left
        y: 3 - root.padding.top
        spacing: 6

        PathIcon {
            geometry: Theme.icon("Icon.Monitor")
            inheritedForeground: Theme.tokens["Quorin.TextSecondaryBrush"]
            Layout.preferredWidth: 12
            Layout.preferredHeight: 12
        }
        TextBlock {
            classes: "caption"
            text: Tr.t("tool.local")
        }
    }
}
