pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import Lumivelle.Welcome

// The start page: the product's greeting, the main tasks, the recent files (favourites first) and the
// key hints. Every action is a command of the page model.
Item {
    id: root

    required property WelcomePageViewModel viewModel

    readonly property var pagePadding: Theme.tokens["Quorin.PagePadding"]

    implicitWidth: 1100
    implicitHeight: 820

    B.ScrollView {
        id: scroller

        objectName: "welcomeScroller"
        anchors.fill: parent
        contentWidth: availableWidth
        contentHeight: page.implicitHeight + root.pagePadding.top + root.pagePadding.bottom

        ColumnLayout {
            id: page

            x: root.pagePadding.left
            y: root.pagePadding.top
            width: Math.min(1080, scroller.availableWidth - root.pagePadding.left - root.pagePadding.right)
            spacing: 22

            Border {
                id: headerCard

                classes: "card"
                // The content follows the card's width, never the other way round.
                implicitWidth: 0
                Layout.fillWidth: true
                implicitHeight: header.implicitHeight + 52

                RowLayout {
                    id: header

                    x: 28 - headerCard.padding.left
                    y: 26 - headerCard.padding.top
                    width: headerCard.width - 56
                    spacing: 22

                    Border {
                        classes: "appmark"
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 64
                        Layout.preferredHeight: 64

                        PathIcon {
                            anchors.centerIn: parent
                            width: 30
                            height: 30
                            geometry: Theme.icon("Icon.FileDocument")
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        spacing: 6

                        TextBlock {
                            objectName: "welcomeHeading"
                            classes: "display"
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            text: root.viewModel.heading
                        }
                        TextBlock {
                            classes: "secondary"
                            Layout.fillWidth: true
                            Layout.maximumWidth: 720
                            font.pixelSize: 14
                            wrapMode: Text.Wrap
                            text: Tr.t("pdf.tagline")
                        }
                        TextBlock {
                            objectName: "welcomeVersion"
                            classes: "caption"
                            Layout.topMargin: 2
                            text: root.viewModel.versionText
                        }
                    }
                }
            }

            Border {
                id: defaultAppCard

                objectName: "defaultAppCard"
                classes: "card"
                // The content follows the card's width, never the other way round.
                implicitWidth: 0
                Layout.fillWidth: true
                visible: root.viewModel.defaultApp.showPrompt
                implicitHeight: defaultAppRow.implicitHeight + 32

                RowLayout {
                    id: defaultAppRow

                    x: 20 - defaultAppCard.padding.left
                    y: 16 - defaultAppCard.padding.top
                    width: defaultAppCard.width - 40
                    spacing: 14

                    PathIcon {
                        classes: "lead"
                        Layout.alignment: Qt.AlignVCenter
                        geometry: Theme.icon("Icon.FileCheck")
                        inheritedForeground: Theme.tokens["Quorin.AccentBrush"]
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        spacing: 2

                        TextBlock {
                            Layout.fillWidth: true
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                            text: root.viewModel.defaultApp.title
                        }
                        TextBlock {
                            classes: "caption"
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            text: root.viewModel.defaultApp.description
                        }
                    }
                    RowLayout {
                        Layout.alignment: Qt.AlignVCenter
                        Layout.leftMargin: 2
                        spacing: 8

                        CommandButton {
                            objectName: "defaultAppNotNow"
                            classes: "tool"
                            text: Tr.t("defaultApp.notNow")
                            command: root.viewModel.defaultApp.dismissCommand
                        }
                        CommandButton {
                            id: makeDefault

                            objectName: "defaultAppAction"
                            classes: "accent"
                            command: root.viewModel.defaultApp.makeDefaultCommand
                            Accessible.name: Tr.t("defaultApp.action")

                            contentItem: RowLayout {
                                spacing: 6

                                TextBlock {
                                    Layout.alignment: Qt.AlignVCenter
                                    color: makeDefault.foreground
                                    text: Tr.t("defaultApp.action")
                                }
                                PathIcon {
                                    Layout.alignment: Qt.AlignVCenter
                                    Layout.preferredWidth: 11
                                    Layout.preferredHeight: 11
                                    geometry: Theme.icon("Icon.External")
                                }
                            }
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 24

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    spacing: 10

                    TextBlock {
                        classes: "section"
                        text: Tr.t("welcome.start")
                    }
                    CommandButton {
                        objectName: "continueReading"
                        classes: "action"
                        Layout.fillWidth: true
                        visible: root.viewModel.hasOpenDocuments
                        command: root.viewModel.continueReadingCommand
                        Accessible.name: Tr.t("pdf.welcome.continue.title")

                        contentItem: RowLayout {
                            spacing: 14

                            PathIcon {
                                classes: "lead"
                                geometry: Theme.icon("Icon.FileDocument")
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2

                                TextBlock {
                                    font.weight: Font.DemiBold
                                    text: Tr.t("pdf.welcome.continue.title")
                                }
                                TextBlock {
                                    objectName: "openDocumentsText"
                                    classes: "caption"
                                    text: root.viewModel.openDocumentsText
                                }
                            }
                            PathIcon {
                                Layout.preferredWidth: 14
                                Layout.preferredHeight: 14
                                geometry: Theme.icon("Icon.ChevronRight")
                                inheritedForeground: Theme.tokens["Quorin.TextTertiaryBrush"]
                            }
                        }
                    }
                    TaskButton {
                        objectName: "openTask"
                        Layout.fillWidth: true
                        command: root.viewModel.openCommand
                        iconKey: "Icon.FolderOpen"
                        title: Tr.t("pdf.welcome.open.title")
                        description: Tr.t("pdf.welcome.open.text")
                        keyHint: "Ctrl+O"
                    }
                    TaskButton {
                        objectName: "createTask"
                        Layout.fillWidth: true
                        command: root.viewModel.createCommand
                        iconKey: "Icon.FilePlus"
                        title: Tr.t("pdf.create.title")
                        description: Tr.t("pdf.welcome.create.text")
                        keyHint: "Ctrl+N"
                    }
                    TaskButton {
                        objectName: "organizeTask"
                        Layout.fillWidth: true
                        command: root.viewModel.organizeCommand
                        iconKey: "Icon.Apps"
                        title: Tr.t("pdf.welcome.organize.title")
                        description: Tr.t("pdf.welcome.organize.text")
                    }
                    Border {
                        id: privacyCard

                        classes: "card"
                        // The content follows the card's width, never the other way round.
                        implicitWidth: 0
                        Layout.fillWidth: true
                        implicitHeight: privacy.implicitHeight + 32

                        ColumnLayout {
                            id: privacy

                            x: 18 - privacyCard.padding.left
                            y: 16 - privacyCard.padding.top
                            width: privacyCard.width - 36
                            spacing: 10

                            TextBlock {
                                font.weight: Font.DemiBold
                                text: Tr.t("pdf.welcome.private.title")
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 10

                                PathIcon {
                                    Layout.alignment: Qt.AlignTop
                                    Layout.topMargin: 1
                                    Layout.preferredWidth: 15
                                    Layout.preferredHeight: 15
                                    geometry: Theme.icon("Icon.Lock")
                                    inheritedForeground: Theme.tokens["Quorin.SuccessBrush"]
                                }
                                TextBlock {
                                    classes: "caption"
                                    Layout.fillWidth: true
                                    wrapMode: Text.Wrap
                                    text: Tr.t("pdf.welcome.private.text")
                                }
                            }
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    spacing: 10

                    TextBlock {
                        classes: "section"
                        text: Tr.t("pdf.welcome.recent")
                    }
                    Border {
                        id: recentCard

                        objectName: "recentCard"
                        classes: "card"
                        // The content follows the card's width, never the other way round.
                        implicitWidth: 0
                        Layout.fillWidth: true
                        visible: root.viewModel.hasRecentFiles
                        implicitHeight: recentList.implicitHeight + 12

                        Column {
                            id: recentList

                            x: 6 - recentCard.padding.left
                            y: 6 - recentCard.padding.top
                            width: recentCard.width - 12
                            Accessible.role: Accessible.List
                            Accessible.name: Tr.t("pdf.welcome.recent")

                            Repeater {
                                model: root.viewModel.recentFiles

                                RecentRow {
                                    width: recentList.width
                                }
                            }
                        }
                    }
                    Border {
                        id: emptyCard

                        objectName: "emptyRecentCard"
                        classes: "card"
                        // The content follows the card's width, never the other way round.
                        implicitWidth: 0
                        Layout.fillWidth: true
                        visible: root.viewModel.hasNoRecentFiles
                        implicitHeight: empty.implicitHeight + 32

                        RowLayout {
                            id: empty

                            x: 18 - emptyCard.padding.left
                            y: 16 - emptyCard.padding.top
                            width: emptyCard.width - 36
                            spacing: 14

                            PathIcon {
                                classes: "lead"
                                Layout.alignment: Qt.AlignTop
                                Layout.topMargin: 2
                                geometry: Theme.icon("Icon.Clock")
                            }
                            TextBlock {
                                classes: "caption"
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignVCenter
                                wrapMode: Text.Wrap
                                text: Tr.t("pdf.welcome.recent.empty")
                            }
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 10

                TextBlock {
                    classes: "section"
                    text: Tr.t("welcome.tips")
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 18

                    CommandButton {
                        id: paletteHint

                        objectName: "paletteHint"
                        classes: "ghost"
                        leftPadding: 4
                        rightPadding: 4
                        topPadding: 2
                        bottomPadding: 2
                        command: root.viewModel.showCommandsCommand
                        Accessible.name: Tr.t("welcome.tip.palette")

                        contentItem: KeyHint {
                            keys: "Ctrl+Shift+P"
                            caption: Tr.t("welcome.tip.palette")
                        }
                    }
                    Repeater {
                        model: [["Ctrl+F", "pdf.cmd.find"], ["Ctrl+G", "pdf.cmd.goToPage"], ["Ctrl+2", "pdf.cmd.fitWidth"],
                            ["F4", "pdf.cmd.thumbnails"], ["F5", "pdf.cmd.present"], ["Ctrl+P", "pdf.cmd.print"]]

                        KeyHint {
                            required property var modelData

                            height: paletteHint.height
                            keys: modelData[0]
                            caption: Tr.t(modelData[1])
                        }
                    }
                }
            }
        }
    }

    // A theme button that runs a command object of the page model, from a click or the keyboard.
    component CommandButton: Button {
        id: commandButton

        property QtObject command: null
        property var parameter: undefined

        enabled: command !== null && command.canExecute
        onClicked: command.execute(parameter)
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()

        FocusRing {
            shown: commandButton.visualFocus
        }
    }

    component FocusRing: Rectangle {
        property bool shown: false

        anchors.fill: parent
        anchors.margins: -2
        visible: shown
        radius: Theme.tokens["Quorin.RadiusSmall"] + 2
        color: "transparent"
        border.width: 2
        border.color: Theme.tokens["Quorin.FocusBrush"]
    }

    // A fixed key text in a key cap beside its caption.
    component KeyHint: Row {
        id: hint

        property string keys
        property string caption

        spacing: 6

        Border {
            classes: "kbd"
            anchors.verticalCenter: parent.verticalCenter

            TextBlock {
                text: hint.keys
            }
        }
        TextBlock {
            anchors.verticalCenter: parent.verticalCenter
            text: hint.caption
        }
    }

    // One of the main tasks: icon, title, description and, when it has one, its key.
    component TaskButton: CommandButton {
        id: task

        property string iconKey
        property string title
        property string description
        property string keyHint

        classes: "action"
        leftPadding: 16
        rightPadding: 16
        topPadding: 14
        bottomPadding: 14
        Accessible.name: title
        Accessible.description: description

        contentItem: ColumnLayout {
            spacing: 8

            PathIcon {
                classes: "lead"
                geometry: Theme.icon(task.iconKey)
            }
            TextBlock {
                font.weight: Font.DemiBold
                text: task.title
            }
            TextBlock {
                classes: "caption"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: task.description
            }
            Border {
                classes: "kbd"
                visible: task.keyHint !== ""

                TextBlock {
                    text: task.keyHint
                }
            }
        }
    }

    // One recent file: opens on click; its star pins it to the top.
    component RecentRow: CommandButton {
        id: row

        required property int index
        required property RecentFileItem item

        objectName: "recentRow" + index
        classes: "ghost"
        leftPadding: 10
        rightPadding: 10
        topPadding: 8
        bottomPadding: 8
        command: root.viewModel.openRecentCommand
        parameter: item
        B.ToolTip.visible: hovered
        B.ToolTip.delay: 600
        B.ToolTip.text: item.path
        Accessible.name: item.displayName

        contentItem: RowLayout {
            spacing: 0

            PathIcon {
                Layout.rightMargin: 12
                geometry: Theme.icon("Icon.FileDocument")
                inheritedForeground: Theme.tokens["Quorin.AccentBrush"]
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1

                TextBlock {
                    objectName: "recentName" + row.index
                    Layout.fillWidth: true
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                    text: row.item.displayName
                }
                TextBlock {
                    objectName: "recentPath" + row.index
                    Layout.fillWidth: true
                    classes: "caption"
                    text: row.elidedPath(row.item.path, width)
                }
            }
            CommandButton {
                objectName: "favoriteButton" + row.index
                classes: "icon"
                Layout.leftMargin: 8
                Layout.alignment: Qt.AlignVCenter
                command: root.viewModel.toggleFavoriteCommand
                parameter: row.item
                B.ToolTip.visible: hovered
                B.ToolTip.delay: 600
                B.ToolTip.text: Tr.t("pdf.welcome.favorite")
                Accessible.name: Tr.t("pdf.welcome.favorite")
                Accessible.checkable: true
                Accessible.checked: row.item.isFavorite

                contentItem: Item {
                    PathIcon {
                        anchors.centerIn: parent
                        width: 15
                        height: 15
                        geometry: Theme.icon(row.item.isFavorite ? "Icon.Star" : "Icon.StarOutline")
                        inheritedForeground: Theme.tokens[row.item.isFavorite ? "Quorin.WarningBrush" : "Quorin.TextTertiaryBrush"]
                    }
                }
            }
        }

        // Measures the path in the caption's font.
        FontMetrics {
            id: pathMetrics

            font.family: Theme.tokens["Quorin.UiFont"]
            font.pixelSize: Theme.tokens["Quorin.FontSizeCaption"]
        }

        // The path when it fits; else its first 8 characters, an ellipsis and as much of its end as fits.
        function elidedPath(path: string, available: real): string {
            if (available <= 0 || pathMetrics.advanceWidth(path) <= available)
                return path
            const head = path.substring(0, 8) + "…"
            let tail = path.length - 8
            while (tail > 0 && pathMetrics.advanceWidth(head + path.substring(path.length - tail)) > available)
                --tail
            return head + path.substring(path.length - tail)
        }
    }
}
