pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Themes

// Every styled control of the theme on one page, for the theme tests and for a person to look at.
// Test-only: texts are sample words, not localised strings.
Rectangle {
    id: root

    implicitWidth: 980
    implicitHeight: column.implicitHeight + 48
    color: Theme.tokens["Quorin.WindowBrush"]

    ColumnLayout {
        id: column

        x: 24
        y: 24
        width: root.width - 48
        spacing: 16

        RowLayout {
            spacing: 16
            TextBlock { objectName: "display"; classes: "display"; text: "Display" }
            TextBlock { objectName: "title"; classes: "title"; text: "Title" }
            TextBlock { objectName: "subtitle"; classes: "subtitle"; text: "Subtitle" }
            TextBlock { objectName: "section"; classes: "section"; text: "SECTION" }
            TextBlock { objectName: "body"; text: "Body text" }
            TextBlock { objectName: "caption"; classes: "caption"; text: "Caption" }
            TextBlock { objectName: "tertiary"; classes: "tertiary"; text: "Tertiary" }
            TextBlock { objectName: "mono"; classes: "mono"; text: "{ \"mono\": 1 }" }
        }

        RowLayout {
            spacing: 16
            Border {
                objectName: "card"
                classes: "card"
                TextBlock { text: "Card surface" }
            }
            Border {
                objectName: "elevatedCard"
                classes: "card elevated"
                TextBlock { text: "Elevated card" }
            }
            Border {
                objectName: "kbd"
                classes: "kbd"
                TextBlock { objectName: "kbdText"; text: "Ctrl+K" }
            }
            Border {
                objectName: "appmark"
                classes: "appmark"
                PathIcon {
                    objectName: "appmarkIcon"
                    anchors.centerIn: parent
                    classes: "tone-red"
                    geometry: Theme.icon("Icon.FileDocument")
                }
            }
            Border { objectName: "divider"; classes: "divider" }
            Border {
                objectName: "canvas"
                classes: "canvas"
                implicitWidth: 120
                implicitHeight: 48
            }
            Border {
                objectName: "resizer"
                classes: "resizer"
                implicitWidth: 6
                implicitHeight: 48
            }
        }

        Border {
            objectName: "toolbar"
            classes: "toolbar"
            Layout.fillWidth: true
            RowLayout {
                spacing: 4
                Button { objectName: "toolButton"; classes: "tool"; text: "Open"; iconGeometry: Theme.icon("Icon.FolderOpen") }
                Button { objectName: "toolButtonDisabled"; classes: "tool"; text: "Save"; enabled: false; iconGeometry: Theme.icon("Icon.Save") }
                Border { classes: "divider" }
                ToggleButton { objectName: "toolToggle"; classes: "tool"; text: "Highlight"; iconGeometry: Theme.icon("Icon.Highlight") }
                ToggleButton { objectName: "toolToggleChecked"; classes: "tool"; text: "Draw"; checked: true; iconGeometry: Theme.icon("Icon.Draw") }
                TextBlock { objectName: "toolbarLabel"; classes: "label"; text: "Label" }
            }
        }

        Border {
            objectName: "compactToolbar"
            classes: "toolbar compact"
            Layout.fillWidth: true
            RowLayout {
                Button { classes: "icon"; iconGeometry: Theme.icon("Icon.Search") }
                TextBlock { objectName: "compactLabel"; classes: "label"; text: "Hidden label" }
            }
        }

        RowLayout {
            spacing: 8
            Button { objectName: "standardButton"; text: "Standard" }
            Button { objectName: "standardPressed"; text: "Pressed"; down: true }
            Button { objectName: "standardDisabled"; text: "Disabled"; enabled: false }
            Button { objectName: "accentButton"; classes: "accent"; text: "Accent" }
            Button { objectName: "secondaryButton"; classes: "secondary"; text: "Secondary" }
            Button { objectName: "chipButton"; classes: "chip"; text: "Chip" }
            Button { objectName: "ghostButton"; classes: "ghost"; text: "Ghost" }
            Button { objectName: "ghostDisabled"; classes: "ghost"; text: "Ghost off"; enabled: false }
            Button { objectName: "iconButton"; classes: "icon"; iconGeometry: Theme.icon("Icon.Settings") }
            Button { objectName: "iconDisabled"; classes: "icon"; enabled: false; iconGeometry: Theme.icon("Icon.Delete") }
            Button { objectName: "linkButton"; classes: "link"; text: "Link" }
            Button { objectName: "swatchButton"; classes: "swatch"; text: "Swatch" }
        }

        RowLayout {
            spacing: 8
            RadioButton { objectName: "spot"; classes: "spot"; Layout.preferredWidth: 60 }
            RadioButton { objectName: "spotChecked"; classes: "spot"; checked: true; Layout.preferredWidth: 60 }
            RadioButton { objectName: "plainRadio"; text: "Plain radio" }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: Theme.iconNames
                delegate: PathIcon {
                    required property string modelData

                    objectName: "icon" + modelData
                    width: 20
                    height: 20
                    geometry: Theme.icon("Icon." + modelData)
                }
            }
        }

        Border {
            objectName: "statusbar"
            classes: "statusbar"
            Layout.fillWidth: true
            TextBlock { anchors.verticalCenter: parent.verticalCenter; classes: "caption"; text: "Status bar" }
        }
    }
}
