pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes
import Quorin.Localization

// The status line: a ready mark and the shell's status text on the left, the jobs button (progress of the
// running jobs and their summary) on the right, and the invisible announcer that assistive technology
// reads out.
Border {
    id: root

    required property QtObject vm

    classes: "statusbar"

    Row {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - jobs.width - 8
        spacing: 8

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 7
            height: 7
            radius: 3.5
            color: Theme.tokens["Quorin.SuccessBrush"]
        }
        TextBlock {
            objectName: "statusText"
            classes: "caption"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 15
            elide: Text.ElideRight
            text: root.vm ? root.vm.statusText : ""
            Accessible.role: Accessible.StatusBar
            Accessible.name: text
        }
        TextBlock {
            objectName: "Announcer"
            width: 1
            height: 1
            opacity: 0
            clip: true
            text: root.vm ? root.vm.announcement : ""
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Button {
        id: jobs

        objectName: "jobsButton"
        classes: "tool"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        leftPadding: 8
        rightPadding: 8
        topPadding: 0
        bottomPadding: 0
        height: 24
        Accessible.name: Tr.t("page.jobs")
        onClicked: root.vm?.openJobsCommand.execute()

        contentItem: Row {
            spacing: 8

            SlimProgressBar {
                objectName: "jobsProgress"
                anchors.verticalCenter: parent.verticalCenter
                width: 90
                from: 0
                to: 100
                value: root.vm ? root.vm.overallJobProgress : 0
                visible: root.vm ? root.vm.hasActiveJobs : false
            }
            PathIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                inheritedForeground: Theme.tokens["Quorin.TextTertiaryBrush"]
                geometry: Theme.icon("Icon.Jobs")
            }
            TextBlock {
                objectName: "jobsSummary"
                classes: "caption"
                anchors.verticalCenter: parent.verticalCenter
                text: root.vm ? root.vm.jobsSummaryText : ""
            }
        }
    }
}
