pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes

// Every tool page: a header (back, tile, title and description, the local badge, clear all), the mode
// selector when there are several modes, the selected mode, and the banner of a sensitive page. The page
// view model declares everything shown; this layout only binds to it.
Item {
    id: root

    required property QtObject viewModel

    readonly property var pagePadding: Theme.tokens["Quorin.PagePadding"]

    implicitWidth: 1180
    implicitHeight: 760

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: root.pagePadding.left
        anchors.topMargin: root.pagePadding.top
        anchors.rightMargin: root.pagePadding.right
        anchors.bottomMargin: root.pagePadding.bottom
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 0

            Button {
                objectName: "backButton"
                classes: "icon"
                visible: root.viewModel.hasParent
                iconGeometry: Theme.icon("Icon.ArrowLeft")
                toolTip: Tr.t("tool.back")
                Accessible.name: Tr.t("tool.back")
                Layout.rightMargin: 8
                Layout.alignment: Qt.AlignVCenter
                onClicked: root.viewModel.backToHubCommand.execute()
            }
            Border {
                classes: "tooltile"
                Layout.rightMargin: 14
                Layout.alignment: Qt.AlignVCenter

                PathIcon {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    geometry: Theme.icon(root.viewModel.iconResourceKey)
                }
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter

                TextBlock {
                    objectName: "pageTitle"
                    classes: "title"
                    text: root.viewModel.title
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                TextBlock {
                    objectName: "pageDescription"
                    classes: "secondary"
                    wrapMode: Text.Wrap
                    text: root.viewModel.description
                    Layout.fillWidth: true
                    Layout.maximumWidth: 900
                }
            }
            RowLayout {
                spacing: 8
                Layout.alignment: Qt.AlignTop

                LocalBadge {
                    objectName: "localBadge"
                    Layout.alignment: Qt.AlignVCenter
                }
                Button {
                    objectName: "clearAllButton"
                    classes: "secondary"
                    text: Tr.t("tool.clearAll")
                    iconGeometry: Theme.icon("Icon.Delete")
                    toolTip: Tr.t("tool.clearAll.tip")
                    onClicked: root.viewModel.clearAllCommand.execute()
                }
            }
        }
        ListBox {
            id: modeSelector

            objectName: "modeSelector"
            classes: "segmented"
            visible: root.viewModel.hasModes
            model: root.viewModel.modes
            Accessible.name: Tr.t("tool.modes")
            onCurrentIndexChanged: {
                if (currentIndex >= 0 && currentIndex !== root.viewModel.selectedModeIndex)
                    root.viewModel.selectedModeIndex = currentIndex
            }
            delegate: ListBoxItem {
                required property QtObject item

                objectName: "mode." + item.title
                text: item.title
            }

            Binding {
                target: modeSelector
                property: "currentIndex"
                value: root.viewModel.selectedModeIndex
            }
        }
        // Loaded by address with its inputs, for the reason FieldView gives; rebuilt when the mode changes,
        // while what the user typed stays in the fields.
        Loader {
            id: modeArea

            function load(): void {
                if (root.viewModel.selectedMode !== null)
                    setSource(Qt.resolvedUrl("ToolModeView.qml"), {mode: root.viewModel.selectedMode, page: root.viewModel})
                else
                    source = ""
            }

            objectName: "modeArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Component.onCompleted: load()

            Connections {
                target: root.viewModel

                function onSelectedModeChanged(): void {
                    modeArea.load()
                }
            }
        }
        SensitiveBannerView {
            objectName: "sensitiveBanner"
            visible: root.viewModel.isSensitive
            text: root.viewModel.sensitiveBanner
            Layout.fillWidth: true
        }
    }
}
