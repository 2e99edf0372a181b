pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes

// The jobs page: a header with the page-wide actions, the jobs newest first (or an empty state), and
// the stored log of the selected job under the list.
Item {
    id: root

    required property QtObject viewModel

    readonly property var pagePadding: Theme.tokens["Quorin.PagePadding"]

    implicitWidth: 900
    implicitHeight: 640

    ColumnLayout {
        x: root.pagePadding.left
        y: root.pagePadding.top
        width: root.width - root.pagePadding.left - root.pagePadding.right
        height: root.height - root.pagePadding.top - root.pagePadding.bottom
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            spacing: 8

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                TextBlock {
                    objectName: "jobsTitle"
                    classes: "title"
                    text: root.viewModel.title
                }
                TextBlock {
                    classes: "secondary"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: Tr.t("jobs.subtitle")
                }
            }
            CommandButton {
                objectName: "clearFinishedButton"
                classes: "secondary"
                Layout.alignment: Qt.AlignVCenter
                text: Tr.t("jobs.clearFinished")
                command: root.viewModel.clearFinishedCommand
            }
            CommandButton {
                objectName: "cancelAllButton"
                classes: "secondary"
                Layout.alignment: Qt.AlignVCenter
                text: Tr.t("jobs.cancelAll")
                command: root.viewModel.cancelAllCommand
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "jobsEmptyState"
                anchors.centerIn: parent
                width: Math.min(420, parent.width)
                visible: root.viewModel.isEmpty
                spacing: 10

                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 56
                    implicitHeight: 56
                    radius: 16
                    color: Theme.tokens["Quorin.AccentSubtleBrush"]

                    PathIcon {
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        geometry: Theme.icon("Icon.Jobs")
                        inheritedForeground: Theme.tokens["Quorin.AccentBrush"]
                    }
                }
                TextBlock {
                    classes: "subtitle"
                    Layout.alignment: Qt.AlignHCenter
                    text: Tr.t("jobs.empty.title")
                }
                TextBlock {
                    classes: "secondary"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Tr.t("jobs.empty")
                }
            }

            ListBox {
                id: jobList

                objectName: "jobList"
                classes: "plain"
                anchors.fill: parent
                visible: !root.viewModel.isEmpty
                spacing: 4
                Accessible.name: Tr.t("page.jobs")
                model: root.viewModel.jobs
                // Nothing is selected until the user selects a row (a list view would pick the first).
                currentIndex: -1
                onCurrentIndexChanged: {
                    const row = currentItem ? currentItem.item : null
                    if (root.viewModel.selectedJob !== row)
                        root.viewModel.selectedJob = row
                }
                delegate: JobCard {
                    page: root.viewModel
                }

                Connections {
                    target: root.viewModel

                    function onSelectedJobChanged(): void {
                        if (!root.viewModel.hasSelectedJob)
                            jobList.currentIndex = -1
                    }
                }
            }
        }

        Border {
            id: logCard

            objectName: "jobLogCard"
            classes: "card"
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.preferredHeight: 190
            // The card's size comes from the layout; its content fills it, so it asks for none itself.
            implicitWidth: 0
            implicitHeight: 0
            visible: root.viewModel.hasSelectedJob

            // The card's own padding is left out: the log reaches nearly to its edges.
            ColumnLayout {
                x: -logCard.padding.left
                y: -logCard.padding.top
                width: logCard.width
                height: logCard.height
                spacing: 0

                TextBlock {
                    classes: "section"
                    Layout.leftMargin: 16
                    Layout.topMargin: 12
                    Layout.bottomMargin: 6
                    text: Tr.t("jobs.log")
                }
                ListBox {
                    objectName: "jobLog"
                    classes: "plain"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.leftMargin: 8
                    Layout.rightMargin: 8
                    Layout.bottomMargin: 8
                    Accessible.name: Tr.t("jobs.log")
                    currentIndex: -1
                    model: root.viewModel.logLines
                    delegate: ListBoxItem {
                        required property string modelData

                        topPadding: 1
                        bottomPadding: 1
                        text: modelData
                        contentItem: TextBlock {
                            classes: "mono"
                            font.pixelSize: 12
                            text: parent.text
                        }
                    }
                }
            }
        }
    }
}
