pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes

// The selected mode of a tool page as two cards side by side: the inputs above their action bar (5/11
// of the width) and the results (6/11), which show the empty state until the mode has run.
Item {
    id: root

    required property QtObject mode
    required property QtObject page

    readonly property real cardWidth: (width - 16) / 11

    Border {
        id: inputCard

        objectName: "inputCard"
        classes: "card"
        width: root.cardWidth * 5
        height: root.height

        Item {
            x: -inputCard.padding.left
            y: -inputCard.padding.top
            width: inputCard.width
            height: inputCard.height

            B.ScrollView {
                id: inputScroller

                objectName: "inputScroller"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: actionBar.top
                contentWidth: availableWidth
                B.ScrollBar.horizontal.policy: B.ScrollBar.AlwaysOff

                ColumnLayout {
                    x: 18
                    y: 16
                    width: inputScroller.availableWidth - 36
                    spacing: 16

                    Repeater {
                        model: root.mode.inputs
                        delegate: FieldView { Layout.fillWidth: true }
                    }
                    Item {
                        Layout.preferredHeight: 16
                    }
                }
            }
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: actionBar.top
                height: 1
                color: Theme.tokens["Quorin.BorderBrush"]
            }
            Flow {
                id: actionBar

                objectName: "actionBar"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                leftPadding: 16
                rightPadding: 16
                topPadding: 13
                bottomPadding: 12
                spacing: 8

                Repeater {
                    model: root.mode.actions
                    delegate: ActionButton {}
                }
            }
        }
    }
    Border {
        id: resultCard

        objectName: "resultCard"
        classes: "card"
        x: inputCard.width + 16
        width: root.cardWidth * 6
        height: root.height

        Item {
            x: -resultCard.padding.left
            y: -resultCard.padding.top
            width: resultCard.width
            height: resultCard.height

            RowLayout {
                id: resultHeader

                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 18
                anchors.rightMargin: 18
                y: 12
                spacing: 0

                TextBlock {
                    classes: "subtitle"
                    text: Tr.t("tool.result")
                    Layout.fillWidth: true
                }
                ProgressBar {
                    objectName: "busyBar"
                    classes: "slim"
                    indeterminate: true
                    visible: root.page.isBusy
                    Layout.preferredWidth: 80
                    Layout.alignment: Qt.AlignVCenter
                    Accessible.name: Tr.t("tool.result")
                }
            }
            Rectangle {
                id: headerRule

                anchors.left: parent.left
                anchors.right: parent.right
                y: resultHeader.y + resultHeader.height + 12
                height: 1
                color: Theme.tokens["Quorin.BorderBrush"]
            }
            B.ScrollView {
                id: resultScroller

                objectName: "resultScroller"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: headerRule.bottom
                anchors.bottom: parent.bottom
                contentWidth: availableWidth
                B.ScrollBar.horizontal.policy: B.ScrollBar.AlwaysOff

                ColumnLayout {
                    x: 18
                    y: 16
                    width: resultScroller.availableWidth - 36
                    spacing: 16

                    Border {
                        id: errorCallout

                        objectName: "errorCallout"
                        classes: "callout error"
                        visible: root.page.hasError
                        implicitWidth: 0
                        implicitHeight: errorRow.implicitHeight + errorCallout.padding.top + errorCallout.padding.bottom
                        Layout.fillWidth: true

                        RowLayout {
                            id: errorRow

                            width: errorCallout.width - errorCallout.padding.left - errorCallout.padding.right
                            spacing: 0

                            PathIcon {
                                classes: "sev error"
                                geometry: Theme.icon("Icon.AlertCircle")
                                Layout.preferredWidth: 16
                                Layout.preferredHeight: 16
                                Layout.topMargin: 1
                                Layout.rightMargin: 10
                                Layout.alignment: Qt.AlignTop
                            }
                            TextEdit {
                                objectName: "errorText"
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.Wrap
                                textFormat: TextEdit.PlainText
                                text: root.page.error
                                color: Theme.tokens["Quorin.TextPrimaryBrush"]
                                selectionColor: Theme.tokens["Quorin.SelectionBrush"]
                                font.family: Theme.tokens["Quorin.UiFont"]
                                font.pixelSize: Theme.tokens["Quorin.FontSizeBody"]
                                Layout.fillWidth: true
                            }
                        }
                    }
                    ColumnLayout {
                        objectName: "emptyState"
                        visible: root.mode.showEmpty
                        spacing: 10
                        Layout.topMargin: 28
                        Layout.maximumWidth: 360
                        Layout.alignment: Qt.AlignHCenter

                        Border {
                            classes: "tooltile"
                            Layout.alignment: Qt.AlignHCenter

                            PathIcon {
                                anchors.centerIn: parent
                                width: 22
                                height: 22
                                geometry: Theme.icon(root.page.iconResourceKey)
                            }
                        }
                        TextBlock {
                            objectName: "emptyText"
                            classes: "secondary"
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            text: root.mode.emptyText
                            Layout.fillWidth: true
                        }
                    }
                    Repeater {
                        model: root.mode.hasRun ? root.mode.outputs : null
                        delegate: FieldView { Layout.fillWidth: true }
                    }
                    Item {
                        Layout.preferredHeight: 8
                    }
                }
            }
        }
    }
}
