pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes

// The about page: who the product is, a copyable system summary, the privacy promise and the
// open-source software it is built with.
Item {
    id: root

    required property QtObject viewModel

    readonly property var pagePadding: Theme.tokens["Quorin.PagePadding"]

    implicitWidth: 960
    implicitHeight: 640

    B.ScrollView {
        id: scroller

        objectName: "aboutScroller"
        anchors.fill: parent
        contentWidth: availableWidth
        contentHeight: page.implicitHeight + root.pagePadding.top + root.pagePadding.bottom

        ColumnLayout {
            id: page

            x: root.pagePadding.left
            y: root.pagePadding.top
            width: Math.min(880, scroller.availableWidth - root.pagePadding.left - root.pagePadding.right)
            spacing: 14

            Border {
                id: identity

                objectName: "identityCard"
                classes: "card"
                implicitWidth: 0
                Layout.fillWidth: true
                implicitHeight: identityRow.implicitHeight + 44

                RowLayout {
                    id: identityRow

                    x: 24 - identity.padding.left
                    y: 22 - identity.padding.top
                    width: identity.width - 48
                    spacing: 0

                    Border {
                        classes: "appmark"
                        Layout.preferredWidth: 56
                        Layout.preferredHeight: 56
                        Layout.rightMargin: 18

                        PathIcon {
                            anchors.centerIn: parent
                            width: 28
                            height: 28
                            geometry: Theme.icon(root.viewModel.productIconKey)
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        spacing: 3

                        TextBlock {
                            objectName: "productName"
                            classes: "title"
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                            text: root.viewModel.productName
                        }
                        TextBlock {
                            objectName: "versionText"
                            classes: "secondary"
                            Layout.fillWidth: true
                            text: root.viewModel.versionText
                        }
                        CommandButton {
                            objectName: "websiteLink"
                            classes: "link"
                            Layout.topMargin: 2
                            leftPadding: 0
                            rightPadding: 0
                            topPadding: 0
                            bottomPadding: 0
                            visible: root.viewModel.hasWebsite
                            text: root.viewModel.websiteText
                            iconGeometry: Theme.icon("Icon.Globe")
                            toolTip: root.viewModel.websiteTip
                            command: root.viewModel.openWebsiteCommand
                            Accessible.name: root.viewModel.websiteTip
                        }
                    }
                    CommandButton {
                        objectName: "copySystemInfo"
                        classes: "secondary"
                        Layout.alignment: Qt.AlignVCenter
                        text: Tr.t("about.copySystemInfo")
                        command: root.viewModel.copyDiagnosticsSummaryCommand
                    }
                }
            }

            Heading {
                objectName: "updatesHeading"
                visible: root.viewModel.hasUpdates || root.viewModel.updatesManaged
                text: Tr.t("about.updates")
            }
            InfoCard {
                objectName: "updatesCard"
                visible: root.viewModel.hasUpdates
                iconKey: "Icon.Refresh"
                trailing: [
                    CommandButton {
                        objectName: "installUpdate"
                        classes: "accent"
                        visible: root.viewModel.updates !== null && root.viewModel.updates.canInstall
                        text: Tr.t("update.install")
                        command: root.viewModel.updates ? root.viewModel.updates.installNowCommand : null
                    },
                    CommandButton {
                        objectName: "checkForUpdates"
                        classes: "secondary"
                        text: Tr.t("about.updates.check")
                        command: root.viewModel.updates ? root.viewModel.updates.checkNowCommand : null
                    }
                ]

                TextBlock {
                    objectName: "updateStatusText"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    font.weight: Font.DemiBold
                    text: root.viewModel.updates ? root.viewModel.updates.statusText : ""
                }
                TextBlock {
                    objectName: "updatesText"
                    classes: "caption"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: root.viewModel.updatesText
                }
            }
            InfoCard {
                objectName: "updatesManagedCard"
                visible: root.viewModel.updatesManaged
                iconKey: "Icon.Refresh"

                TextBlock {
                    classes: "caption"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: Tr.t("about.updates.managed")
                }
            }

            Heading { text: Tr.t("settings.privacy") }
            InfoCard {
                iconKey: "Icon.Lock"

                TextBlock {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    font.weight: Font.DemiBold
                    text: Tr.t("settings.privacy.headline")
                }
                TextBlock {
                    classes: "caption"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: Tr.t("settings.privacy.text")
                }
            }

            Heading { text: Tr.t("about.thirdParty") }
            InfoCard {
                iconKey: "Icon.Info"

                TextBlock {
                    objectName: "thirdPartyText"
                    classes: "caption"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: Tr.t("about.thirdParty.text")
                }
                TextBlock {
                    objectName: "uiFrameworkText"
                    classes: "caption"
                    text: root.viewModel.uiFrameworkText
                }
            }
        }
    }

    component Heading: TextBlock {
        classes: "section"
        Layout.leftMargin: 2
        Layout.topMargin: 6
    }

    component InfoCard: Border {
        id: card

        property string iconKey: ""
        // Buttons at the card's far side, vertically centred, 16 from the text.
        property alias trailing: trailingRow.data
        default property alias lines: column.data

        classes: "setting"
        implicitWidth: 0
        Layout.fillWidth: true
        implicitHeight: Math.max(64, row.implicitHeight + card.padding.top + card.padding.bottom)

        RowLayout {
            id: row

            width: card.width - card.padding.left - card.padding.right
            spacing: 0

            PathIcon {
                classes: "lead"
                Layout.alignment: Qt.AlignTop
                Layout.leftMargin: 2
                Layout.topMargin: 2
                Layout.rightMargin: 16
                geometry: Theme.icon(card.iconKey)
            }
            ColumnLayout {
                id: column

                Layout.fillWidth: true
                spacing: 4
            }
            RowLayout {
                id: trailingRow

                visible: children.length > 0
                Layout.alignment: Qt.AlignVCenter
                Layout.leftMargin: 16
                spacing: 8
            }
        }
    }
}
