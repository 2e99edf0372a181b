pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Pages
import Quorin.Themes

// The page-tools panel: the list of the five page tools (crop, resize, page numbers, header and footer,
// watermark) beside the chosen tool's settings, a note, the pages the edit applies to and Apply. It holds
// nothing of its own: every control reads or writes one property of the page-edit options, so several
// panels over the same options show and change the same settings, and Apply runs the options' apply
// command, which the host supplies.
GridLayout {
    id: root

    required property QtObject options

    function value(name: string): var {
        return options ? options[name] : undefined
    }

    function flag(name: string): bool {
        return options ? options[name] === true : false
    }

    columns: 2
    columnSpacing: 0
    implicitWidth: 600
    Layout.minimumHeight: 340

    Item {
        Layout.preferredWidth: 176
        Layout.fillHeight: true

        // The rule between the tool list and the settings.
        Rectangle {
            anchors.right: parent.right
            width: 1
            height: parent.height
            color: Theme.tokens["Quorin.BorderBrush"]
        }

        ListBox {
            id: tools

            objectName: root.objectName + ".tools"
            classes: "nav"
            anchors.fill: parent
            anchors.rightMargin: 10
            Accessible.name: Tr.t("pdf.edit")
            model: [
                {key: "pdf.edit.crop", icon: "Icon.Crop"},
                {key: "pdf.edit.resize", icon: "Icon.Resize"},
                {key: "pdf.edit.numbers", icon: "Icon.Hash"},
                {key: "pdf.edit.header", icon: "Icon.Header"},
                {key: "pdf.edit.watermark", icon: "Icon.Stamp"}
            ]
            delegate: ListBoxItem {
                required property var modelData

                text: Tr.t(modelData.key)
                iconGeometry: Theme.icon(modelData.icon)
            }
            onCurrentIndexChanged: {
                if (root.options && root.options.toolIndex !== currentIndex)
                    root.options.toolIndex = currentIndex
            }

            Binding {
                target: tools
                property: "currentIndex"
                value: root.value("toolIndex") ?? 0
            }
        }
    }

    ColumnLayout {
        spacing: 0
        Layout.preferredWidth: 600 - 176 - 22
        Layout.maximumWidth: 600 - 176 - 22
        Layout.fillHeight: true
        Layout.leftMargin: 18
        Layout.topMargin: 4
        Layout.rightMargin: 4

        ColumnLayout {
            spacing: 12
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignTop

            TextBlock {
                objectName: root.objectName + ".title"
                classes: "subtitle"
                text: root.value("toolTitle") ?? ""
            }
            CropSection {
                visible: root.flag("isCropTool")
            }
            ResizeSection {
                visible: root.flag("isResizeTool")
            }
            ColumnLayout {
                objectName: root.objectName + ".numbers"
                spacing: 8
                visible: root.flag("isNumbersTool")

                OptionText { name: "numbersTemplate"; Accessible.name: Tr.t("pdf.edit.text") }
                Flow {
                    spacing: 6
                    Layout.fillWidth: true

                    Chip { text: "1"; commandName: "numbersPresetCommand"; parameter: "plain" }
                    Chip { text: "1 / 12"; commandName: "numbersPresetCommand"; parameter: "total" }
                    Chip { text: Tr.t("pdf.edit.numbers.wordSample"); commandName: "numbersPresetCommand"; parameter: "word" }
                    Chip { text: "\u2013 1 \u2013"; commandName: "numbersPresetCommand"; parameter: "dash" }
                }
                RowLayout {
                    spacing: 8

                    Label { text: Tr.t("pdf.edit.numbers.start") }
                    NumberBox { name: "numbersStart"; from: -100000; to: 100000; Accessible.name: Tr.t("pdf.edit.numbers.start") }
                }
            }
            ColumnLayout {
                objectName: root.objectName + ".header"
                spacing: 8
                visible: root.flag("isHeaderTool")

                OptionText { name: "headerTemplate"; Accessible.name: Tr.t("pdf.edit.text") }
                Flow {
                    spacing: 6
                    Layout.fillWidth: true

                    TextBlock {
                        classes: "secondary"
                        text: Tr.t("pdf.edit.insert")
                        rightPadding: 8
                        height: 26
                        verticalAlignment: Text.AlignVCenter
                    }
                    Chip { text: Tr.t("pdf.edit.token.file"); commandName: "insertTokenCommand"; parameter: "{file}" }
                    Chip { text: Tr.t("pdf.edit.token.date"); commandName: "insertTokenCommand"; parameter: "{date}" }
                    Chip { text: Tr.t("pdf.edit.token.n"); commandName: "insertTokenCommand"; parameter: "{n}" }
                    Chip { text: Tr.t("pdf.edit.token.total"); commandName: "insertTokenCommand"; parameter: "{total}" }
                }
            }
            PositionBlock {
                visible: root.flag("isPositionTool")
            }
            WatermarkSection {
                visible: root.flag("isWatermarkTool")
            }
            TextBlock {
                classes: "caption"
                text: Tr.t("pdf.edit.latinNote")
                wrapMode: Text.Wrap
                visible: root.flag("isStampTool")
                Layout.fillWidth: true
            }
        }

        ColumnLayout {
            spacing: 10
            Layout.fillWidth: true
            Layout.topMargin: 14

            TextBlock {
                classes: "caption"
                text: Tr.t("pdf.edit.note")
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: 8
                Layout.fillWidth: true

                ColumnLayout {
                    spacing: 6
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter

                    TextBlock {
                        objectName: root.objectName + ".scopeText"
                        classes: "secondary"
                        text: root.value("scopeText") ?? ""
                        wrapMode: Text.Wrap
                        visible: root.flag("hasScopeText")
                        Layout.fillWidth: true
                    }
                    RowLayout {
                        spacing: 8
                        visible: root.flag("showScopeChoice")

                        Choice {
                            objectName: "ScopeBox"
                            name: "scopeIndex"
                            Layout.minimumWidth: 170
                            labels: [Tr.t("pdf.edit.scope.allPages"), root.value("selectedPagesText") ?? "", Tr.t("pdf.edit.scope.range")]
                            toolTip: Tr.t("pdf.edit.scope")
                        }
                        OptionText {
                            name: "rangeText"
                            placeholderText: "1-3, 5"
                            visible: root.flag("isRangeScope")
                            Layout.preferredWidth: 120
                            Layout.fillWidth: false
                            Accessible.name: Tr.t("pdf.edit.scope.range")
                        }
                    }
                }
                Button {
                    objectName: root.objectName + ".apply"
                    classes: "accent"
                    text: Tr.t("pdf.edit.apply")
                    iconGeometry: Theme.icon("Icon.CheckCircle")
                    enabled: root.flag("isIdle") && root.value("applyCommand") != null
                    onClicked: root.options.applyCommand.execute(undefined)
                }
            }
        }
    }

    // A label of a settings row.
    component Label: TextBlock {
        Layout.alignment: Qt.AlignVCenter
    }

    component Unit: TextBlock {
        classes: "secondary"
        Layout.alignment: Qt.AlignVCenter
    }

    // A text box for one text of the options, both ways.
    component OptionText: TextBox {
        required property string name

        text: root.value(name) ?? ""
        Layout.fillWidth: true
        onTextEdited: root.options[name] = text
    }

    // A whole-number box for one number of the options, both ways.
    component NumberBox: NumericUpDown {
        required property string name

        value: Math.round(root.value(name) ?? 0)
        stepSize: 1
        Layout.preferredWidth: 124
        onValueModified: root.options[name] = value
    }

    // A check box or a radio button for one flag of the options, both ways.
    component FlagRadio: RadioButton {
        required property string name

        autoExclusive: false
        checked: root.flag(name)
        onClicked: {
            root.options[name] = true
            checked = Qt.binding(() => root.flag(name))
        }
    }

    // A choice among fixed labels whose index is one index of the options, both ways.
    component Choice: ChoiceBox {
        id: choice

        required property string name
        property var labels: []
        property string toolTip: ""

        model: labels.map(label => ({label: label}))
        Accessible.name: toolTip
        onActivated: index => root.options[name] = index

        Binding {
            target: choice
            property: "currentIndex"
            value: root.value(choice.name) ?? 0
        }
    }

    // A preset or token button: it hands the options' command its fixed parameter.
    component Chip: Button {
        property string commandName
        property string parameter

        classes: "chip"
        enabled: root.value(commandName) != null
        Accessible.name: text
        onClicked: root.options[commandName].execute(parameter)
    }

    component CropSection: ColumnLayout {
        objectName: root.objectName + ".crop"
        spacing: 10

        RowLayout {
            spacing: 8

            FlagRadio { name: "cropAuto"; text: Tr.t("pdf.edit.crop.auto") }
            NumberBox {
                name: "cropPadding"
                from: 0
                to: 100
                enabled: root.flag("cropAuto")
                Accessible.name: Tr.t("pdf.edit.crop.padding")
            }
            Unit { text: Tr.t("pdf.edit.mm") }
        }
        FlagRadio { name: "cropMargins"; text: Tr.t("pdf.edit.crop.margins") }
        GridLayout {
            columns: 5
            rowSpacing: 8
            columnSpacing: 0
            enabled: root.flag("cropMargins")
            Layout.leftMargin: 28

            Label { text: Tr.t("pdf.edit.left"); rightPadding: 8 }
            NumberBox { name: "cropLeft"; from: 0; to: 1000; Accessible.name: Tr.t("pdf.edit.left") }
            Item { implicitWidth: 16 }
            Label { text: Tr.t("pdf.edit.right"); rightPadding: 8 }
            NumberBox { name: "cropRight"; from: 0; to: 1000; Accessible.name: Tr.t("pdf.edit.right") }
            Label { text: Tr.t("pdf.edit.top"); rightPadding: 8 }
            NumberBox { name: "cropTop"; from: 0; to: 1000; Accessible.name: Tr.t("pdf.edit.top") }
            Item { implicitWidth: 16 }
            Label { text: Tr.t("pdf.edit.bottom"); rightPadding: 8 }
            NumberBox { name: "cropBottom"; from: 0; to: 1000; Accessible.name: Tr.t("pdf.edit.bottom") }
        }
        TextBlock {
            classes: "caption"
            text: Tr.t("pdf.edit.crop.note")
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    component ResizeSection: ColumnLayout {
        objectName: root.objectName + ".resize"
        spacing: 10

        RowLayout {
            spacing: 10

            Label { text: Tr.t("pdf.edit.resize.paper") }
            Choice {
                name: "paperIndex"
                labels: root.value("paperNames") ?? []
                toolTip: Tr.t("pdf.edit.resize.paper")
                Layout.preferredWidth: 150
            }
        }
        RowLayout {
            spacing: 8
            visible: root.flag("isCustomPaper")

            Label { text: Tr.t("pdf.edit.width") }
            NumberBox { name: "paperWidth"; from: 13; to: 5080; Accessible.name: Tr.t("pdf.edit.width") }
            Label { text: Tr.t("pdf.edit.height"); Layout.leftMargin: 8 }
            NumberBox { name: "paperHeight"; from: 13; to: 5080; Accessible.name: Tr.t("pdf.edit.height") }
            Unit { text: Tr.t("pdf.edit.mm") }
        }
        CheckBox {
            text: Tr.t("pdf.edit.resize.orientation")
            checked: root.flag("keepOrientation")
            onToggled: {
                root.options.keepOrientation = checked
                checked = Qt.binding(() => root.flag("keepOrientation"))
            }
        }
        TextBlock {
            classes: "caption"
            text: Tr.t("pdf.edit.resize.note")
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    // Where page numbers or a header and footer go, marked on a small page that never mirrors, and
    // their size and distance from the edge.
    component PositionBlock: RowLayout {
        objectName: root.objectName + ".position"
        spacing: 0

        Rectangle {
            implicitWidth: 74
            implicitHeight: 96
            radius: 4
            color: Theme.tokens["Quorin.SurfaceBrush"]
            border.width: 1
            border.color: Theme.tokens["Quorin.BorderStrongBrush"]
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            Layout.alignment: Qt.AlignTop

            GridLayout {
                anchors.fill: parent
                anchors.margins: 1
                columns: 3
                rowSpacing: 0
                columnSpacing: 0

                Spot { name: "atTopLeft"; toolTip: Tr.t("pdf.edit.pos.topLeft") }
                Spot { name: "atTopCenter"; toolTip: Tr.t("pdf.edit.pos.topCenter") }
                Spot { name: "atTopRight"; toolTip: Tr.t("pdf.edit.pos.topRight") }
                Item { Layout.columnSpan: 3; Layout.fillHeight: true }
                Spot { name: "atBottomLeft"; toolTip: Tr.t("pdf.edit.pos.bottomLeft") }
                Spot { name: "atBottomCenter"; toolTip: Tr.t("pdf.edit.pos.bottomCenter") }
                Spot { name: "atBottomRight"; toolTip: Tr.t("pdf.edit.pos.bottomRight") }
            }
        }
        GridLayout {
            columns: 3
            rowSpacing: 8
            columnSpacing: 0
            Layout.leftMargin: 18
            Layout.alignment: Qt.AlignTop

            Label { text: Tr.t("pdf.edit.size"); rightPadding: 8 }
            NumberBox { name: "stampFontSize"; from: 4; to: 72; Accessible.name: Tr.t("pdf.edit.size") }
            Unit { text: Tr.t("pdf.edit.pt"); leftPadding: 6 }
            Label { text: Tr.t("pdf.edit.margin"); rightPadding: 8 }
            NumberBox { name: "stampMargin"; from: 0; to: 200; Accessible.name: Tr.t("pdf.edit.margin") }
            Unit { text: Tr.t("pdf.edit.mm"); leftPadding: 6 }
        }
    }

    component Spot: FlagRadio {
        property string toolTip

        classes: "spot"
        Accessible.name: toolTip
        Layout.fillWidth: true
    }

    component WatermarkSection: ColumnLayout {
        objectName: root.objectName + ".watermark"
        spacing: 10

        OptionText { name: "watermarkText"; Accessible.name: Tr.t("pdf.edit.text") }
        GridLayout {
            columns: 5
            rowSpacing: 10
            columnSpacing: 0

            Label { text: Tr.t("pdf.edit.size"); rightPadding: 8 }
            NumberBox { name: "watermarkFontSize"; from: 8; to: 300; stepSize: 2; Accessible.name: Tr.t("pdf.edit.size") }
            Item { implicitWidth: 24 }
            Label { text: Tr.t("pdf.edit.rotation"); rightPadding: 8 }
            Choice { name: "watermarkAngleIndex"; labels: ["0°", "45°", "90°"]; toolTip: Tr.t("pdf.edit.rotation"); Layout.preferredWidth: 124 }
            Label { text: Tr.t("pdf.edit.color"); rightPadding: 8 }
            Choice {
                name: "watermarkColorIndex"
                labels: [Tr.t("pdf.edit.color.gray"), Tr.t("pdf.edit.color.red"), Tr.t("pdf.edit.color.blue")]
                toolTip: Tr.t("pdf.edit.color")
                Layout.preferredWidth: 124
            }
            Item { implicitWidth: 24 }
            Label { text: Tr.t("pdf.edit.opacity"); rightPadding: 8 }
            RowLayout {
                spacing: 6

                B.Slider {
                    objectName: root.objectName + ".opacity"
                    from: 5
                    to: 100
                    value: root.value("watermarkOpacity") ?? 30
                    Accessible.name: Tr.t("pdf.edit.opacity")
                    Layout.preferredWidth: 96
                    onMoved: root.options.watermarkOpacity = value
                }
                TextBlock {
                    objectName: root.objectName + ".opacityText"
                    classes: "secondary"
                    text: Math.round(root.value("watermarkOpacity") ?? 0) + "%"
                    Layout.alignment: Qt.AlignVCenter
                }
            }
        }
    }
}
