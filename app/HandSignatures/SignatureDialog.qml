pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Quorin.Localization
import Quorin.Themes
import Lumivelle.HandSignatures

// The hand-signature editor: a side bar to choose drawing, typing or a picture, the matching section, the
// ink and whether to keep the signature, and a footer with Cancel and Use. The pad sends its pointer
// moves to the model, which holds the strokes; the window closes when the model asks. Escape cancels.
AppWindow {
    id: root

    required property SignatureViewModel viewModel
    // Set by the dialog service from the owner window: the dialog is then mirrored.
    property bool rightToLeft: false

    title: Tr.t("pdf.sign.create.title")
    width: 860
    height: 520
    minimumWidth: 760
    minimumHeight: 460
    flags: Qt.Dialog
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    Shortcut {
        sequence: "Escape"
        onActivated: root.viewModel.cancelCommand.execute()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "modeBar"
            Layout.preferredWidth: 220
            Layout.fillHeight: true
            color: Theme.tokens["Quorin.SurfaceAltBrush"]

            Rectangle {
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: 1
                color: Theme.tokens["Quorin.BorderBrush"]
            }

            ColumnLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.topMargin: 18
                anchors.bottomMargin: 18
                spacing: 0

                RowLayout {
                    Layout.leftMargin: 6
                    Layout.bottomMargin: 16
                    spacing: 10

                    Rectangle {
                        Layout.preferredWidth: 34
                        Layout.preferredHeight: 34
                        radius: 10
                        color: Theme.tokens["Quorin.AccentSubtleBrush"]

                        PathIcon {
                            anchors.centerIn: parent
                            width: 17
                            height: 17
                            geometry: Theme.icon("Icon.Signature")
                            inheritedForeground: Theme.tokens["Quorin.AccentBrush"]
                        }
                    }
                    TextBlock {
                        classes: "subtitle"
                        text: Tr.t("pdf.sign.create.short")
                        Layout.alignment: Qt.AlignVCenter
                    }
                }
                ListBox {
                    id: modes

                    objectName: "modeList"
                    classes: "nav"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Accessible.name: Tr.t("pdf.sign.create.title")
                    model: [
                        {key: "pdf.sign.draw", icon: "Icon.Draw"},
                        {key: "pdf.sign.type", icon: "Icon.TextBox"},
                        {key: "pdf.sign.image", icon: "Icon.Image"}
                    ]
                    currentIndex: root.viewModel.modeIndex
                    delegate: ListBoxItem {
                        required property var modelData

                        objectName: "mode." + index
                        text: Tr.t(modelData.key)
                        Accessible.name: text
                        iconGeometry: Theme.icon(modelData.icon)
                    }
                    onCurrentIndexChanged: root.viewModel.modeIndex = currentIndex
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 26
                Layout.rightMargin: 26
                Layout.topMargin: 22
                Layout.bottomMargin: 8
                spacing: 12

                TextBlock {
                    classes: "secondary"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: Tr.t("pdf.sign.note")
                }

                ColumnLayout {
                    objectName: "drawSection"
                    visible: root.viewModel.isDraw
                    spacing: 8

                    Rectangle {
                        objectName: "Pad"
                        Layout.preferredWidth: root.viewModel.padWidth
                        Layout.preferredHeight: root.viewModel.padHeight
                        // Paper is white in every theme, as the page it stands for.
                        color: "white"
                        radius: 8
                        border.width: 1
                        border.color: Theme.tokens["Quorin.BorderStrongBrush"]
                        clip: true
                        Accessible.role: Accessible.Canvas
                        Accessible.name: Tr.t("pdf.sign.pad")

                        Rectangle {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.leftMargin: 24
                            anchors.rightMargin: 24
                            anchors.bottomMargin: 44
                            height: 1
                            color: "#33000000"
                        }
                        Text {
                            anchors.left: parent.left
                            anchors.bottom: parent.bottom
                            anchors.leftMargin: 24
                            anchors.bottomMargin: 50
                            text: "✕"
                            textFormat: Text.PlainText
                            font.pixelSize: 16
                            // Dark enough on the white paper to read as text must (4.7:1).
                            color: "#8C000000"
                        }
                        Shape {
                            objectName: "ink"
                            anchors.fill: parent

                            ShapePath {
                                strokeColor: root.viewModel.inkBrush
                                strokeWidth: 2.6
                                fillColor: "transparent"
                                capStyle: ShapePath.RoundCap
                                joinStyle: ShapePath.RoundJoin
                                PathSvg { path: root.viewModel.ink }
                            }
                        }
                        MouseArea {
                            objectName: "padInput"
                            anchors.fill: parent
                            acceptedButtons: Qt.LeftButton
                            cursorShape: Qt.CrossCursor
                            onPressed: mouse => root.viewModel.beginStroke(Qt.point(mouse.x, mouse.y))
                            onPositionChanged: mouse => root.viewModel.extendStroke(Qt.point(mouse.x, mouse.y))
                            onReleased: root.viewModel.endStroke()
                            onCanceled: root.viewModel.endStroke()
                        }
                    }
                    CommandButton {
                        objectName: "clearButton"
                        classes: "secondary"
                        text: Tr.t("pdf.sign.clear")
                        command: root.viewModel.clearCommand
                    }
                }

                ColumnLayout {
                    objectName: "typeSection"
                    visible: root.viewModel.isType
                    spacing: 10

                    TextBox {
                        objectName: "nameBox"
                        Layout.preferredWidth: root.viewModel.padWidth
                        placeholderText: Tr.t("pdf.sign.type.placeholder")
                        Accessible.name: Tr.t("pdf.sign.type")
                        text: root.viewModel.typedName
                        onTextEdited: root.viewModel.typedName = text
                    }
                    Rectangle {
                        Layout.preferredWidth: root.viewModel.padWidth
                        Layout.preferredHeight: 130
                        color: "white"
                        radius: 8
                        border.width: 1
                        border.color: Theme.tokens["Quorin.BorderStrongBrush"]

                        Text {
                            objectName: "typedPreview"
                            anchors.fill: parent
                            anchors.leftMargin: 20
                            anchors.rightMargin: 20
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            text: root.viewModel.typedName
                            font.family: root.viewModel.scriptFont
                            font.italic: true
                            font.pixelSize: 40
                            color: root.viewModel.inkBrush
                        }
                    }
                }

                ColumnLayout {
                    objectName: "pictureSection"
                    visible: root.viewModel.isImage
                    spacing: 10

                    Rectangle {
                        Layout.preferredWidth: root.viewModel.padWidth
                        Layout.preferredHeight: root.viewModel.padHeight
                        color: "white"
                        radius: 8
                        border.width: 1
                        border.color: Theme.tokens["Quorin.BorderStrongBrush"]

                        Image {
                            objectName: "picture"
                            anchors.fill: parent
                            anchors.margins: 10
                            fillMode: Image.PreserveAspectFit
                            source: root.viewModel.picture
                            smooth: true
                        }
                        Text {
                            objectName: "pictureCaption"
                            anchors.fill: parent
                            anchors.margins: 10
                            visible: !root.viewModel.hasPicture
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                            text: Tr.t("pdf.sign.image.empty")
                            font.family: Theme.tokens["Quorin.UiFont"]
                            font.pixelSize: 12
                            color: "#99000000"
                        }
                    }
                    CommandButton {
                        objectName: "choosePictureButton"
                        classes: "secondary"
                        text: Tr.t("pdf.sign.image.choose")
                        iconGeometry: Theme.icon("Icon.FolderOpen")
                        command: root.viewModel.choosePictureCommand
                    }
                }

                RowLayout {
                    objectName: "inkRow"
                    visible: !root.viewModel.isImage
                    spacing: 18

                    TextBlock {
                        text: Tr.t("pdf.sign.ink")
                        Layout.alignment: Qt.AlignVCenter
                    }
                    RadioButton {
                        objectName: "blueInk"
                        text: Tr.t("pdf.sign.ink.blue")
                        checked: root.viewModel.colorIndex === 0
                        onToggled: {
                            if (checked)
                                root.viewModel.colorIndex = 0
                        }
                    }
                    RadioButton {
                        objectName: "blackInk"
                        text: Tr.t("pdf.sign.ink.black")
                        checked: root.viewModel.colorIndex === 1
                        onToggled: {
                            if (checked)
                                root.viewModel.colorIndex = 1
                        }
                    }
                }
                CheckBox {
                    objectName: "rememberBox"
                    text: Tr.t("pdf.sign.remember")
                    checked: root.viewModel.remember
                    onToggled: root.viewModel.remember = checked
                }
                Item {
                    Layout.fillHeight: true
                }
            }

            Rectangle {
                objectName: "footer"
                Layout.fillWidth: true
                Layout.preferredHeight: footerRow.implicitHeight + 24
                color: "transparent"

                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    height: 1
                    color: Theme.tokens["Quorin.BorderBrush"]
                }
                RowLayout {
                    id: footerRow

                    anchors.fill: parent
                    anchors.leftMargin: 26
                    anchors.rightMargin: 26
                    anchors.topMargin: 12
                    anchors.bottomMargin: 12
                    spacing: 8

                    TextBlock {
                        classes: "caption"
                        Layout.maximumWidth: 340
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        wrapMode: Text.Wrap
                        text: Tr.t("pdf.sign.footer")
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    CommandButton {
                        objectName: "cancelButton"
                        classes: "secondary"
                        Layout.minimumWidth: 90
                        text: Tr.t("common.cancel")
                        command: root.viewModel.cancelCommand
                    }
                    CommandButton {
                        objectName: "useButton"
                        classes: "accent"
                        Layout.minimumWidth: 110
                        text: Tr.t("pdf.sign.use")
                        iconGeometry: Theme.icon("Icon.CheckCircle")
                        command: root.viewModel.useCommand
                        // The tick stays before the words in every writing direction.
                        LayoutMirroring.enabled: false
                    }
                }
            }
        }
    }

    Connections {
        target: root.viewModel

        function onCloseRequested() {
            root.close()
        }
    }

    component CommandButton: Button {
        id: commandButton

        property QtObject command: null

        enabled: command !== null && command.canExecute
        onClicked: command.execute()

        FocusRing {
            shown: commandButton.visualFocus
        }
    }
}
