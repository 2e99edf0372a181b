pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Themes

// A message line of a mode, coloured by its severity; hidden while it has no text.
Border {
    id: root

    required property QtObject field

    classes: "callout" + (field.isError ? " error" : field.isWarning ? " warning" : field.isSuccess ? " success" : "")
    implicitWidth: 0
    implicitHeight: row.implicitHeight + root.padding.top + root.padding.bottom

    RowLayout {
        id: row

        width: root.width - root.padding.left - root.padding.right
        spacing: 0

        SeverityIcons {
            isError: root.field.isError
            isWarning: root.field.isWarning
            isSuccess: root.field.isSuccess
            isInfo: root.field.isInfo
            Layout.topMargin: 1
            Layout.rightMargin: 10
            Layout.alignment: Qt.AlignTop
        }
        TextEdit {
            objectName: "note." + root.field.label
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            text: root.field.text
            color: Theme.tokens["Quorin.TextPrimaryBrush"]
            selectionColor: Theme.tokens["Quorin.SelectionBrush"]
            font.family: Theme.tokens["Quorin.UiFont"]
            font.pixelSize: Theme.tokens["Quorin.FontSizeBody"]
            Layout.fillWidth: true
        }
    }
}
