pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import Lumivelle.ReaderKit

// The Pages tab: rotating, deleting, extracting, duplicating and moving the target pages, inserting
// pages, interleaving, reversing, splitting and the organizer, and which pages these act on. Every group
// needs a selected tab.
RibbonTab {
    id: root

    required property QtObject reader
    readonly property bool hasSelection: reader ? reader.hasSelection ?? false : false

    objectName: "PagesTab"

    RibbonGroup {
        id: rotate

        objectName: "pages.rotate"
        titleKey: "pdf.ribbon.group.rotate"
        enabled: root.hasSelection

        // Turning arrows keep their direction in right-to-left languages.
        Command { objectName: "pages.rotateLeft"; large: true; commandName: "editing.rotatePagesLeftCommand"; labelKey: "pdf.pages.rotateLeft"; tipKey: "pdf.pages.rotate.tip"; iconKey: "Icon.RotateLeft"; LayoutMirroring.enabled: false }
        Command { objectName: "pages.rotateRight"; large: true; commandName: "editing.rotatePagesRightCommand"; labelKey: "pdf.pages.rotateRight"; tipKey: "pdf.pages.rotate.tip"; iconKey: "Icon.RotateRight"; LayoutMirroring.enabled: false }
    }
    RibbonGroup {
        id: pages

        objectName: "pages.pages"
        titleKey: "pdf.ribbon.group.pages"
        enabled: root.hasSelection

        Command { objectName: "pages.delete"; large: true; commandName: "editing.deletePagesCommand"; labelKey: "pdf.pages.delete"; tipKey: "pdf.pages.delete.tip"; iconKey: "Icon.Delete" }
        Command { objectName: "pages.extract"; large: true; commandName: "editing.extractPagesCommand"; labelKey: "pdf.pages.extract"; tipKey: "pdf.pages.extract.tip"; iconKey: "Icon.Download" }
        RibbonColumn {
            Command { objectName: "pages.duplicate"; commandName: "editing.duplicatePagesCommand"; labelKey: "pdf.pages.duplicate"; tipKey: "pdf.pages.duplicate.tip"; iconKey: "Icon.Copy" }
            Command { objectName: "pages.moveUp"; commandName: "editing.movePagesUpCommand"; labelKey: "pdf.pages.moveUp"; tipKey: "pdf.pages.move.tip"; iconKey: "Icon.ArrowUp" }
            Command { objectName: "pages.moveDown"; commandName: "editing.movePagesDownCommand"; labelKey: "pdf.pages.moveDown"; tipKey: "pdf.pages.move.tip"; iconKey: "Icon.ArrowDown" }
        }
    }
    RibbonGroup {
        id: insert

        objectName: "pages.insert"
        titleKey: "pdf.ribbon.group.insert"
        enabled: root.hasSelection

        Command { objectName: "pages.blank"; large: true; commandName: "editing.insertBlankPageCommand"; labelKey: "pdf.pages.blank"; tipKey: "pdf.pages.blank.tip"; iconKey: "Icon.FilePlus" }
        RibbonColumn {
            Command { objectName: "pages.insertFile"; commandName: "editing.insertFromFileCommand"; labelKey: "pdf.pages.insertFile"; tipKey: "pdf.pages.insertFile.tip"; iconKey: "Icon.Import" }
            Command { objectName: "pages.insertImages"; commandName: "editing.insertImagesCommand"; labelKey: "pdf.pages.insertImage"; tipKey: "pdf.pages.insertImage.tip"; iconKey: "Icon.Image" }
            Command { objectName: "pages.combine"; commandName: "editing.combineFilesCommand"; labelKey: "pdf.pages.combine"; tipKey: "pdf.pages.combine.tip"; iconKey: "Icon.Plus" }
        }
        RibbonColumn {
            Command { objectName: "pages.replace"; commandName: "editing.replacePagesCommand"; labelKey: "pdf.pages.replace"; tipKey: "pdf.pages.replace.tip"; iconKey: "Icon.Replace" }
            RibbonDropDown {
                id: interleave

                readonly property QtObject command: root.reader?.editing?.interleaveCommand ?? null

                objectName: "pages.interleave"
                reader: root.reader
                offered: command !== null
                labelKey: "pdf.org.interleave"
                tipKey: "pdf.org.interleave.tip"
                iconKey: "Icon.Swap"
                flyoutWidth: 300
                flyoutSpacing: 10

                TextBlock {
                    classes: "caption"
                    text: Tr.t("pdf.org.interleave.note")
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                FlagCheckBox {
                    objectName: "pages.interleave.reverse"
                    reader: root.reader?.editing ?? null
                    flagName: "interleaveReverse"
                    text: Tr.t("pdf.org.interleave.reverse")
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "pages.interleave.choose"
                    classes: "accent"
                    text: Tr.t("pdf.org.interleave.choose")
                    enabled: interleave.command !== null && interleave.command.canExecute
                    Layout.alignment: Qt.AlignRight
                    onClicked: interleave.command.execute(undefined)
                }
            }
        }
    }
    RibbonGroup {
        id: arrange

        objectName: "pages.arrange"
        titleKey: "pdf.ribbon.group.arrange"
        enabled: root.hasSelection

        RibbonColumn {
            Command { objectName: "pages.reverse"; commandName: "editing.reversePagesCommand"; labelKey: "pdf.pages.reverse"; tipKey: "pdf.pages.reverse.tip"; iconKey: "Icon.Swap" }
            SplitMenu {
                reader: root.reader
            }
            Command { objectName: "pages.organize"; commandName: "tabs.organizeCurrentCommand"; labelKey: "pdf.ribbon.organize"; tipKey: "pdf.cmd.organizeCurrent"; iconKey: "Icon.Apps" }
        }
    }
    RibbonGroup {
        objectName: "pages.selection"
        titleKey: "pdf.ribbon.group.selection"
        enabled: root.hasSelection

        // Which pages the operations act on: shown with the operations.
        ColumnLayout {
            readonly property bool offered: root.reader !== null && root.reader.targetText !== undefined
                                            && (rotate.offered || pages.offered || insert.offered || arrange.offered)

            spacing: 4
            visible: offered
            Layout.preferredWidth: 190
            Layout.leftMargin: 6
            Layout.rightMargin: 6
            Layout.alignment: Qt.AlignVCenter

            TextBlock {
                objectName: "pages.target"
                text: root.reader ? root.reader.targetText ?? "" : ""
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            TextBlock {
                classes: "caption"
                text: Tr.t("pdf.pages.selection.hint")
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }

    component Command: CommandButton {
        reader: root.reader
    }
}
