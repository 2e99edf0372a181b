pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes

// A hub of tools: a header, the search box and filters of a catalog, the sections of tiles and, for a
// sensitive hub, the banner. The view tells the hub how wide its tile area is; the hub answers with the
// number of tile columns.
Item {
    id: root

    required property QtObject viewModel

    readonly property var pagePadding: Theme.tokens["Quorin.PagePadding"]

    function reportWidth(): void {
        root.viewModel.setAvailableWidth(tileScroller.width - 4)
    }

    implicitWidth: 1180
    implicitHeight: 760
    onViewModelChanged: reportWidth()
    Component.onCompleted: reportWidth()

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: root.pagePadding.left
        anchors.topMargin: root.pagePadding.top
        anchors.rightMargin: root.pagePadding.right
        anchors.bottomMargin: root.pagePadding.bottom
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 0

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
                    objectName: "hubTitle"
                    classes: "title"
                    text: root.viewModel.title
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                TextBlock {
                    classes: "secondary"
                    wrapMode: Text.Wrap
                    text: root.viewModel.description
                    Layout.fillWidth: true
                }
            }
            LocalBadge {
                objectName: "localBadge"
                Layout.alignment: Qt.AlignTop
            }
        }
        ColumnLayout {
            objectName: "searchAndFilters"
            visible: root.viewModel.isCatalog
            spacing: 12
            Layout.fillWidth: true

            TextBox {
                id: search

                objectName: "hubSearch"
                text: root.viewModel.query
                placeholderText: Tr.t("hub.search")
                leftPadding: 32
                rightPadding: text.length > 0 ? 34 : 10
                Layout.minimumWidth: 420
                Layout.maximumWidth: 560
                Layout.fillWidth: true
                Accessible.name: Tr.t("hub.search")
                onTextEdited: root.viewModel.query = text

                PathIcon {
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    geometry: Theme.icon("Icon.Search")
                    inheritedForeground: Theme.tokens["Quorin.TextTertiaryBrush"]
                }
                Button {
                    objectName: "hubSearchClear"
                    classes: "icon"
                    visible: search.text.length > 0
                    implicitWidth: 24
                    implicitHeight: 24
                    anchors.right: parent.right
                    anchors.rightMargin: 5
                    anchors.verticalCenter: parent.verticalCenter
                    iconGeometry: Theme.icon("Icon.Close")
                    toolTip: Tr.t("common.clear")
                    Accessible.name: Tr.t("common.clear")
                    onClicked: root.viewModel.query = ""
                }
            }
            ListBox {
                id: filterRow

                objectName: "hubFilters"
                classes: "segmented"
                model: root.viewModel.filters
                Layout.maximumWidth: parent.width
                Accessible.name: Tr.t("hub.filters")
                onCurrentIndexChanged: {
                    if (currentIndex >= 0 && currentIndex !== root.viewModel.selectedFilterIndex)
                        root.viewModel.selectedFilterIndex = currentIndex
                }
                delegate: ListBoxItem {
                    required property QtObject item

                    objectName: "filter." + (item?.id ?? "")
                    text: item?.label ?? ""
                }

                Binding {
                    target: filterRow
                    property: "currentIndex"
                    value: root.viewModel.selectedFilterIndex
                }
            }
        }
        B.ScrollView {
            id: tileScroller

            objectName: "TileScroller"
            contentWidth: availableWidth
            B.ScrollBar.horizontal.policy: B.ScrollBar.AlwaysOff
            Layout.fillWidth: true
            Layout.fillHeight: true
            onWidthChanged: root.reportWidth()

            ColumnLayout {
                width: tileScroller.availableWidth
                spacing: 22

                ColumnLayout {
                    objectName: "noResults"
                    visible: root.viewModel.showNoResults
                    spacing: 10
                    Layout.topMargin: 30
                    Layout.maximumWidth: 420
                    Layout.alignment: Qt.AlignHCenter

                    PathIcon {
                        geometry: Theme.icon("Icon.StarOutline")
                        inheritedForeground: Theme.tokens["Quorin.TextTertiaryBrush"]
                        Layout.preferredWidth: 28
                        Layout.preferredHeight: 28
                        Layout.alignment: Qt.AlignHCenter
                    }
                    TextBlock {
                        objectName: "noResultsText"
                        classes: "secondary"
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        text: root.viewModel.noResultsText
                        Layout.fillWidth: true
                    }
                }
                Repeater {
                    model: root.viewModel.sections
                    delegate: ToolSectionView {
                        columns: root.viewModel.tileColumns
                        Layout.fillWidth: true
                    }
                }
                Item {
                    Layout.preferredHeight: 8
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
