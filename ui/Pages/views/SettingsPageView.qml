pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes

// The settings page: one scrolling column of sections and setting cards. Every value comes from the
// page model and every edit goes back to it, which saves it at once.
Item {
    id: root

    required property QtObject viewModel

    readonly property var pagePadding: Theme.tokens["Quorin.PagePadding"]
    readonly property QtObject defaultApp: viewModel.defaultApp

    implicitWidth: 960
    implicitHeight: 900

    B.ScrollView {
        id: scroller

        objectName: "settingsScroller"
        anchors.fill: parent
        contentWidth: availableWidth
        contentHeight: page.implicitHeight + root.pagePadding.top + root.pagePadding.bottom

        ColumnLayout {
            id: page

            x: root.pagePadding.left
            y: root.pagePadding.top
            width: Math.min(880, scroller.availableWidth - root.pagePadding.left - root.pagePadding.right)
            spacing: 6

            TextBlock {
                classes: "title"
                Layout.bottomMargin: 2
                text: root.viewModel.title
            }
            TextBlock {
                classes: "secondary"
                Layout.fillWidth: true
                Layout.bottomMargin: 14
                wrapMode: Text.Wrap
                text: Tr.t("settings.subtitle")
            }

            Section { first: true; text: Tr.t("settings.appearance") }
            SettingCard {
                objectName: "themeCard"
                iconKey: "Icon.Palette"
                label: Tr.t("settings.theme")
                caption: Tr.t("settings.theme.desc")
                below: WrapChoices {
                    objectName: "ThemeCards"
                    Layout.fillWidth: true
                    Layout.leftMargin: -6
                    Accessible.name: Tr.t("settings.theme")
                    model: root.viewModel.themes
                    currentIndex: root.viewModel.selectedThemeIndex
                    onChosen: index => root.viewModel.selectedThemeIndex = index
                }
            }
            SettingCard {
                objectName: "accentCard"
                iconKey: "Icon.Highlight"
                label: Tr.t("settings.accent")
                caption: Tr.t("settings.accent.desc")
                extraCaptions: TextBlock {
                    objectName: "accentInvalid"
                    classes: "caption bad"
                    Layout.fillWidth: true
                    visible: root.viewModel.customAccentInvalid
                    text: Tr.t("settings.accent.invalid")
                }
                below: WrapChoices {
                    objectName: "accentSwatches"
                    Layout.fillWidth: true
                    Layout.leftMargin: 52
                    Layout.topMargin: -2
                    round: true
                    Accessible.name: Tr.t("settings.accent")
                    model: root.viewModel.accents
                    currentIndex: root.viewModel.selectedAccentIndex
                    onChosen: index => root.viewModel.selectedAccentIndex = index
                }

                Rectangle {
                    objectName: "accentPreview"
                    implicitWidth: 22
                    implicitHeight: 22
                    radius: 11
                    color: root.viewModel.effectiveAccentBrush
                    border.width: 1
                    border.color: Theme.tokens["Quorin.BorderStrongBrush"]
                }
                TextBox {
                    objectName: "customAccentBox"
                    classes: "mono"
                    implicitWidth: 110
                    placeholderText: "#RRGGBB"
                    maximumLength: 7
                    text: root.viewModel.customAccent
                    Accessible.name: Tr.t("settings.accent.custom")
                    B.ToolTip.visible: hovered
                    B.ToolTip.text: Tr.t("settings.accent.custom")
                    B.ToolTip.delay: 600
                    onTextEdited: root.viewModel.customAccent = text
                }
            }
            SettingCard {
                iconKey: "Icon.Translate"
                label: Tr.t("settings.language")
                caption: Tr.t("settings.language.note")

                ChoiceBox {
                    objectName: "LanguageBox"
                    Layout.minimumWidth: 220
                    model: root.viewModel.languages
                    currentIndex: root.viewModel.selectedLanguageIndex
                    Accessible.name: Tr.t("settings.language")
                    onActivated: index => root.viewModel.selectedLanguageIndex = index
                }
            }

            Section { text: Tr.t("settings.processing") }
            SettingCard {
                iconKey: "Icon.Speed"
                label: Tr.t("settings.concurrency")
                caption: root.viewModel.concurrencyHint

                NumericUpDown {
                    objectName: "ConcurrencyBox"
                    implicitWidth: 140
                    from: 0
                    to: 64
                    stepSize: 1
                    value: root.viewModel.maxConcurrentJobs
                    Accessible.name: Tr.t("settings.concurrency")
                    onValueModified: root.viewModel.maxConcurrentJobs = value
                }
            }
            SettingCard {
                iconKey: "Icon.Speed"
                label: Tr.t("settings.workerMemory")
                caption: Tr.t("settings.workerMemory.hint")

                NumericUpDown {
                    objectName: "workerMemoryBox"
                    implicitWidth: 140
                    from: 256
                    to: 65536
                    stepSize: 256
                    value: root.viewModel.workerMemoryLimit
                    Accessible.name: Tr.t("settings.workerMemory")
                    onValueModified: root.viewModel.workerMemoryLimit = value
                }
            }
            SettingCard {
                iconKey: "Icon.Folder"
                label: Tr.t("settings.output")
                caption: root.viewModel.outputFolderText
                captionWraps: false

                CommandButton {
                    objectName: "browseOutputFolder"
                    classes: "secondary"
                    text: Tr.t("common.browse")
                    command: root.viewModel.browseOutputFolderCommand
                }
                CommandButton {
                    objectName: "clearOutputFolder"
                    classes: "tool"
                    text: Tr.t("common.clear")
                    command: root.viewModel.clearOutputFolderCommand
                }
            }

            Section { text: Tr.t("settings.behavior") }
            SettingCard {
                objectName: "defaultAppCard"
                visible: root.defaultApp.isAvailable
                iconKey: "Icon.FileCheck"
                label: root.defaultApp.title
                caption: root.defaultApp.statusText

                CommandButton {
                    objectName: "MakeDefaultButton"
                    classes: "secondary"
                    visible: !root.defaultApp.isDefault
                    text: Tr.t("defaultApp.action")
                    command: root.defaultApp.makeDefaultCommand
                    contentItem: Row {
                        spacing: 6

                        TextBlock {
                            anchors.verticalCenter: parent.verticalCenter
                            text: Tr.t("defaultApp.action")
                        }
                        PathIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 11
                            height: 11
                            geometry: Theme.icon("Icon.External")
                        }
                    }
                }
                Border {
                    id: defaultBadge

                    objectName: "defaultBadge"
                    classes: "badge success"
                    visible: root.defaultApp.isDefault
                    // The badge's size comes from its row, whose place inside the border is set here.
                    implicitWidth: defaultRow.implicitWidth + 18
                    implicitHeight: defaultRow.implicitHeight + 6

                    Row {
                        id: defaultRow

                        x: 9 - defaultBadge.padding.left
                        y: 3 - defaultBadge.padding.top
                        spacing: 6

                        PathIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 13
                            height: 13
                            geometry: Theme.icon("Icon.CheckCircle")
                            inheritedForeground: Theme.tokens["Quorin.SuccessBrush"]
                        }
                        TextBlock {
                            objectName: "defaultBadgeText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: Tr.t("defaultApp.default")
                        }
                    }
                }
            }
            SettingCard {
                iconKey: "Icon.Bell"
                label: Tr.t("settings.notifications")
                caption: Tr.t("settings.notifications.desc")

                ToggleSwitch {
                    objectName: "notificationsSwitch"
                    checked: root.viewModel.showNotifications
                    Accessible.name: Tr.t("settings.notifications")
                    onToggled: root.viewModel.showNotifications = checked
                }
            }
            SettingCard {
                iconKey: "Icon.Restore"
                label: Tr.t("settings.restore")
                caption: Tr.t("settings.restore.desc")

                ToggleSwitch {
                    objectName: "restoreSwitch"
                    checked: root.viewModel.restoreWorkspace
                    Accessible.name: Tr.t("settings.restore")
                    onToggled: root.viewModel.restoreWorkspace = checked
                }
            }
            SettingCard {
                iconKey: "Icon.Monitor"
                label: Tr.t("settings.gpu")
                caption: Tr.t("settings.gpu.desc")
                extraCaptions: Row {
                    objectName: "restartNote"
                    Layout.topMargin: 2
                    visible: root.viewModel.hardwareAccelerationRestartNeeded
                    spacing: 6

                    PathIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 13
                        height: 13
                        geometry: Theme.icon("Icon.Info")
                        inheritedForeground: Theme.tokens["Quorin.AccentBrush"]
                    }
                    // The caption's own colour: an accent that the user picks may not be readable as text.
                    TextBlock {
                        classes: "caption"
                        text: Tr.t("settings.gpu.restart")
                    }
                }

                ToggleSwitch {
                    objectName: "gpuSwitch"
                    checked: root.viewModel.hardwareAcceleration
                    Accessible.name: Tr.t("settings.gpu")
                    onToggled: root.viewModel.hardwareAcceleration = checked
                }
            }

            Section { text: Tr.t("settings.privacy") }
            SettingCard {
                iconKey: "Icon.Lock"
                iconAtTop: true
                labelBold: true
                label: Tr.t("settings.privacy.headline")
                caption: Tr.t("settings.privacy.text")
            }
            SettingCard {
                iconKey: "Icon.Paste"
                label: Tr.t("settings.clipboard")
                caption: Tr.t("settings.clipboard.hint")

                ChoiceBox {
                    objectName: "clipboardBox"
                    implicitWidth: 160
                    model: root.viewModel.clipboardClearChoices
                    currentIndex: root.viewModel.selectedClipboardClearIndex
                    shownText: root.viewModel.selectedClipboardClearText
                    Accessible.name: Tr.t("settings.clipboard")
                    onActivated: index => root.viewModel.selectedClipboardClearIndex = index
                }
            }

            Section { text: Tr.t("settings.data") }
            SettingCard {
                iconKey: "Icon.Folder"
                label: Tr.t("settings.data.location")
                extraCaptions: TextEdit {
                    objectName: "dataFolder"
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    color: Theme.tokens["Quorin.TextSecondaryBrush"]
                    selectionColor: Theme.tokens["Quorin.SelectionBrush"]
                    selectedTextColor: Theme.tokens["Quorin.TextPrimaryBrush"]
                    font.family: Theme.tokens["Quorin.MonoFont"]
                    font.pixelSize: Theme.tokens["Quorin.FontSizeCaption"]
                    text: root.viewModel.dataFolder
                    Accessible.name: Tr.t("settings.data.location")
                }
                below: ColumnLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 36
                    spacing: 12

                    Flow {
                        Layout.fillWidth: true
                        spacing: 8

                        CommandButton {
                            objectName: "exportSettings"
                            classes: "secondary"
                            text: Tr.t("settings.export")
                            command: root.viewModel.exportSettingsCommand
                        }
                        CommandButton {
                            objectName: "importSettings"
                            classes: "secondary"
                            text: Tr.t("settings.import")
                            command: root.viewModel.importSettingsCommand
                        }
                        CommandButton {
                            objectName: "backupDatabase"
                            classes: "secondary"
                            text: Tr.t("settings.backup")
                            command: root.viewModel.backupDatabaseCommand
                        }
                        CommandButton {
                            objectName: "exportDiagnostics"
                            classes: "secondary"
                            text: Tr.t("settings.diagnostics.export")
                            command: root.viewModel.exportDiagnosticsCommand
                        }
                        CommandButton {
                            objectName: "restoreDefaults"
                            classes: "tool"
                            text: Tr.t("settings.reset")
                            command: root.viewModel.restoreDefaultsCommand
                            contentItem: TextBlock {
                                classes: "bad"
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                text: Tr.t("settings.reset")
                            }
                        }
                    }
                    TextBlock {
                        classes: "caption"
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: Tr.t("settings.diagnostics.note")
                    }
                }

                CommandButton {
                    objectName: "openDataFolder"
                    classes: "secondary"
                    text: Tr.t("settings.openData")
                    command: root.viewModel.openDataFolderCommand
                }
            }
            SettingCard {
                id: wipeCard

                objectName: "wipeCard"
                alarm: true
                iconKey: "Icon.Delete"
                labelBold: true
                label: Tr.t("settings.wipe.title")
                caption: Tr.t("settings.wipe.hint")

                CommandButton {
                    objectName: "deleteAllData"
                    classes: "secondary"
                    text: Tr.t("settings.wipe.action")
                    command: root.viewModel.deleteAllDataCommand
                    enabled: command.canExecute && !root.viewModel.dataWipePending
                    contentItem: Row {
                        spacing: 6

                        PathIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 13
                            height: 13
                            geometry: Theme.icon("Icon.Delete")
                            inheritedForeground: Theme.tokens["Quorin.ErrorBrush"]
                        }
                        TextBlock {
                            classes: "bad"
                            anchors.verticalCenter: parent.verticalCenter
                            text: Tr.t("settings.wipe.action")
                        }
                    }
                }
            }
        }
    }

    component Section: TextBlock {
        property bool first: false

        classes: "section"
        Layout.leftMargin: 2
        Layout.topMargin: first ? 6 : 18
        Layout.bottomMargin: 4
    }
}
