pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import Lumivelle.ReaderKit

// The organizer's Pages tab: rotating, deleting, duplicating and moving, inserting blank pages, files
// and interleaved pages, and reversing. Without a selection rotating and reversing act on every card.
// Every group needs cards, and waits while the organizer is busy: these all change the cards.
RibbonTab {
    id: root

    required property QtObject organizer
    readonly property bool ready: (organizer.hasPages ?? false) && !(organizer.isBusy ?? false)
    readonly property bool hasSelection: organizer.hasSelection ?? false

    objectName: "PagesTab"

    RibbonGroup {
        objectName: "pages.rotate"
        titleKey: "pdf.ribbon.group.rotate"
        enabled: root.ready

        // Turning arrows keep their direction in right-to-left languages.
        Command { objectName: "pages.rotateLeft"; large: true; commandName: "rotateLeftCommand"; labelKey: "pdf.pages.rotateLeft"; tipKey: "pdf.org.rotateLeft"; iconKey: "Icon.RotateLeft"; LayoutMirroring.enabled: false }
        Command { objectName: "pages.rotateRight"; large: true; commandName: "rotateRightCommand"; labelKey: "pdf.pages.rotateRight"; tipKey: "pdf.org.rotateRight"; iconKey: "Icon.RotateRight"; LayoutMirroring.enabled: false }
    }
    RibbonGroup {
        objectName: "pages.pages"
        titleKey: "pdf.ribbon.group.pages"
        enabled: root.ready

        Command { objectName: "pages.delete"; large: true; commandName: "deleteCommand"; enabledWhen: root.hasSelection; labelKey: "pdf.pages.delete"; tipKey: "pdf.org.delete"; iconKey: "Icon.Delete" }
        RibbonColumn {
            Command { objectName: "pages.duplicate"; commandName: "duplicateCommand"; enabledWhen: root.hasSelection; labelKey: "pdf.pages.duplicate"; tipKey: "pdf.org.duplicate"; iconKey: "Icon.Copy" }
            Command { objectName: "pages.moveLeft"; commandName: "moveLeftCommand"; enabledWhen: root.hasSelection; labelKey: "pdf.pages.moveUp"; tipKey: "pdf.pages.move.tip"; iconKey: "Icon.ArrowLeft" }
            Command { objectName: "pages.moveRight"; commandName: "moveRightCommand"; enabledWhen: root.hasSelection; labelKey: "pdf.pages.moveDown"; tipKey: "pdf.pages.move.tip"; iconKey: "Icon.ChevronRight" }
        }
    }
    RibbonGroup {
        objectName: "pages.insert"
        titleKey: "pdf.ribbon.group.insert"
        enabled: root.ready

        Command { objectName: "pages.blank"; large: true; commandName: "insertBlankCommand"; labelKey: "pdf.pages.blank"; tipKey: "pdf.org.blankPage"; iconKey: "Icon.FilePlus" }
        RibbonColumn {
            Command { objectName: "pages.insertFile"; commandName: "addFilesCommand"; labelKey: "pdf.pages.insertFile"; tipKey: "pdf.org.add.title"; iconKey: "Icon.Import" }
            RibbonDropDown {
                id: interleave

                readonly property QtObject command: root.organizer.commands?.interleaveCommand ?? null

                objectName: "pages.interleave"
                reader: root.organizer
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
                    reader: root.organizer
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
        objectName: "pages.arrange"
        titleKey: "pdf.ribbon.group.arrange"
        enabled: root.ready

        RibbonColumn {
            Command { objectName: "pages.reverse"; commandName: "reverseCommand"; labelKey: "pdf.pages.reverse"; tipKey: "pdf.org.reverse"; iconKey: "Icon.Sort" }
        }
    }

    component Command: CommandButton {
        reader: root.organizer.commands ?? null
    }
}
