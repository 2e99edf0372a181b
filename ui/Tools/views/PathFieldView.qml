pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes

// A path typed in or chosen with the browse button.
ColumnLayout {
    id: root

    required property QtObject field

    spacing: 6

    TextBlock {
        classes: "fieldlabel"
        text: root.field.label
    }
    RowLayout {
        spacing: 0
        Layout.fillWidth: true

        TextBox {
            objectName: "path." + root.field.label
            classes: "mono"
            text: root.field.path
            Layout.fillWidth: true
            Accessible.name: root.field.label
            onTextEdited: root.field.path = text
        }
        Button {
            objectName: "browse." + root.field.label
            classes: "secondary"
            text: Tr.t("common.browse")
            iconGeometry: Theme.icon("Icon.FolderOpen")
            enabled: root.field.browseCommand.canExecute
            Layout.leftMargin: 8
            Accessible.name: root.field.label
            onClicked: root.field.browseCommand.execute()
        }
    }
    TextBlock {
        classes: "caption"
        visible: root.field.hasHint
        wrapMode: Text.Wrap
        text: root.field.hint
        Layout.fillWidth: true
    }
}
