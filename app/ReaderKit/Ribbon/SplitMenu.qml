pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes

// The Split drop-down of the Pages tab: every N pages, each page, or a new file at each selected page,
// then the split itself. The choices live in the reader, so a reopened flyout shows them as they are;
// the three modes are views of one split mode, so exactly one is always chosen. Offered while the reader
// can split.
RibbonDropDown {
    id: root

    // The split itself and its choices: the reader's editing feature's unless the page gives its own.
    property QtObject command: reader?.editing?.splitCommand ?? null
    property QtObject choice: reader?.editing?.split ?? null

    objectName: "pages.split"
    offered: command !== null
    labelKey: "pdf.org.split"
    tipKey: "pdf.org.split.tip"
    iconKey: "Icon.Cut"
    flyoutWidth: 300
    flyoutSpacing: 10

    TextBlock {
        text: Tr.t("pdf.org.split")
        font.weight: Font.DemiBold
    }
    RowLayout {
        spacing: 8

        Mode {
            objectName: "pages.split.everyN"
            flagName: "splitEveryN"
            text: Tr.t("pdf.org.split.every")
        }
        NumericUpDown {
            objectName: "pages.split.size"
            from: 1
            to: 10000
            stepSize: 1
            value: root.choice?.splitSize ?? 1
            Accessible.name: Tr.t("pdf.org.split.every")
            Layout.preferredWidth: 124
            onValueModified: root.choice.splitSize = value
        }
        TextBlock {
            text: Tr.t("pdf.org.split.pages")
            Layout.alignment: Qt.AlignVCenter
        }
    }
    Mode {
        objectName: "pages.split.each"
        flagName: "splitEachPage"
        text: Tr.t("pdf.org.split.each")
    }
    Mode {
        objectName: "pages.split.selected"
        flagName: "splitBeforeSelected"
        text: Tr.t("pdf.org.split.selected")
    }
    TextBlock {
        classes: "caption"
        text: Tr.t("pdf.org.split.note")
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Button {
        objectName: "pages.split.go"
        classes: "accent"
        text: Tr.t("pdf.org.split.go")
        enabled: root.command !== null && root.command.canExecute
        Layout.alignment: Qt.AlignRight
        onClicked: root.command.execute(undefined)
    }

    // One split mode: checked while the choice's flag for it is true; choosing it writes true.
    component Mode: RadioButton {
        property string flagName

        autoExclusive: false
        checked: root.choice ? root.choice[flagName] === true : false
        onClicked: {
            root.choice[flagName] = true
            checked = Qt.binding(() => root.choice ? root.choice[flagName] === true : false)
        }
    }
}
