pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes

// One job of the jobs page: its title and state, its progress while active, its detail line, and the
// actions that fit its state. The actions are the page's commands with this row as their parameter, so
// a row acts on itself, whichever row is selected.
ListBoxItem {
    id: root

    required property QtObject item
    required property string title
    required property string stateText
    required property string detailText
    required property double progressPercent
    required property bool isActive
    required property bool isFailed
    required property bool canRetry
    property QtObject page: null

    objectName: "jobRow" + index
    text: root.title
    topPadding: 2
    bottomPadding: 2
    leftPadding: 0
    rightPadding: 0

    contentItem: Border {
        id: card

        classes: "card"
        implicitWidth: 0
        implicitHeight: grid.implicitHeight + 24

        GridLayout {
            id: grid

            x: 14 - card.padding.left
            y: 12 - card.padding.top
            width: card.width - 28
            columns: 3
            columnSpacing: 0
            rowSpacing: 0

            Rectangle {
                Layout.rowSpan: 3
                Layout.alignment: Qt.AlignTop
                Layout.rightMargin: 12
                implicitWidth: 34
                implicitHeight: 34
                radius: 10
                color: Theme.tokens["Quorin.AccentSubtleBrush"]

                PathIcon {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    geometry: Theme.icon("Icon.Jobs")
                    inheritedForeground: Theme.tokens["Quorin.AccentBrush"]
                }
            }
            // The title takes what it needs and is cut only where the badge would not fit beside it; the
            // line asks for no width of its own, so a long title never pushes the actions out.
            Item {
                id: titleLine

                Layout.fillWidth: true
                implicitHeight: Math.max(title.implicitHeight, badge.implicitHeight)

                TextBlock {
                    id: title

                    objectName: "jobTitle" + root.index
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, Math.min(implicitWidth, titleLine.width - badge.implicitWidth - 8))
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    text: root.title
                }
                Border {
                    id: badge

                    objectName: "jobBadge" + root.index
                    x: title.width + 8
                    anchors.verticalCenter: parent.verticalCenter
                    classes: root.isFailed ? "badge error" : "badge"

                    TextBlock {
                        classes: "caption"
                        font.pixelSize: 11
                        text: root.stateText
                    }
                }
            }
            RowLayout {
                Layout.rowSpan: 3
                Layout.alignment: Qt.AlignVCenter
                Layout.leftMargin: 12
                spacing: 2

                CommandButton {
                    objectName: "pauseResume" + root.index
                    classes: "tool"
                    visible: root.isActive
                    text: Tr.t("jobs.pauseResume")
                    command: root.page ? root.page.pauseResumeCommand : null
                    parameter: root.item
                }
                CommandButton {
                    objectName: "cancelJob" + root.index
                    classes: "tool"
                    visible: root.isActive
                    text: Tr.t("common.cancel")
                    command: root.page ? root.page.cancelCommand : null
                    parameter: root.item
                }
                CommandButton {
                    objectName: "retryJob" + root.index
                    classes: "tool"
                    visible: root.canRetry
                    text: Tr.t("jobs.retry")
                    command: root.page ? root.page.retryCommand : null
                    parameter: root.item
                }
                CommandButton {
                    objectName: "duplicateJob" + root.index
                    classes: "tool"
                    text: Tr.t("jobs.duplicate")
                    command: root.page ? root.page.duplicateCommand : null
                    parameter: root.item
                }
            }
            ProgressBar {
                objectName: "jobProgress" + root.index
                classes: "slim"
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.bottomMargin: 4
                visible: root.isActive
                from: 0
                to: 100
                value: root.progressPercent
                Accessible.name: root.title
            }
            TextBlock {
                objectName: "jobDetail" + root.index
                classes: "caption"
                Layout.fillWidth: true
                Layout.topMargin: 2
                wrapMode: Text.Wrap
                visible: text !== ""
                text: root.detailText
            }
        }
    }
}
