pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes

// One row of a list result: status, name, value (bullets for a secret) and a copy button.
ListBoxItem {
    id: root

    required property QtObject item

    objectName: "row." + (item?.name ?? "")
    hoverEnabled: false
    Accessible.name: item?.name ?? ""

    contentItem: RowLayout {
        spacing: 0

        Item {
            Layout.preferredWidth: 22
            Layout.preferredHeight: 14
            Layout.topMargin: 2
            Layout.alignment: Qt.AlignTop

            SeverityIcons {
                side: 14
                isError: root.item?.isError ?? false
                isWarning: root.item?.isWarning ?? false
                isSuccess: root.item?.isSuccess ?? false
                isInfo: root.item?.isInfo ?? false
                toolTip: root.item?.severityText ?? ""
            }
        }
        TextBlock {
            classes: "secondary"
            wrapMode: Text.Wrap
            text: root.item?.name ?? ""
            Layout.preferredWidth: 150
            Layout.topMargin: 1
            Layout.rightMargin: 12
            Layout.alignment: Qt.AlignTop
        }
        TextEdit {
            objectName: "rowValue." + (root.item?.name ?? "")
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            textFormat: TextEdit.PlainText
            text: root.item?.shownValue ?? ""
            color: Theme.tokens["Quorin.TextPrimaryBrush"]
            selectionColor: Theme.tokens["Quorin.SelectionBrush"]
            font.family: Theme.tokens["Quorin.MonoFont"]
            font.pixelSize: Theme.tokens["Quorin.FontSizeBody"]
            LayoutMirroring.enabled: false
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
        }
        Button {
            objectName: "rowCopy." + (root.item?.name ?? "")
            classes: "icon"
            visible: root.item?.canCopy ?? false
            implicitWidth: 26
            implicitHeight: 24
            toolTip: Tr.t("tool.copy")
            Accessible.name: Tr.t("tool.copy")
            enabled: root.item?.copyCommand.canExecute ?? false
            Layout.leftMargin: 6
            Layout.alignment: Qt.AlignTop
            onClicked: root.item.copyCommand.execute()

            contentItem: Item {
                PathIcon {
                    anchors.centerIn: parent
                    width: 12
                    height: 12
                    geometry: Theme.icon("Icon.Copy")
                }
            }
        }
    }
}
