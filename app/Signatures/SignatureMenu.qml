pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Quorin.Localization
import Quorin.Themes
import Lumivelle.ReaderKit

// The signature drop-down `SignButton` of the Fill & Sign tab: the saved hand signatures, each a wide
// button that puts it on the page beside a small one that forgets it, then the button that creates a
// signature and a note. Opening it asks the reader to load the saved signatures (the reader reads its
// store once). Offered while the reader can create a signature.
RibbonDropDown {
    id: root

    // The reader's signatures feature: the saved signatures and the commands that use them.
    readonly property QtObject signatures: reader ? reader.signatures ?? null : null
    readonly property QtObject useSignature: signatures ? signatures.useSignatureCommand ?? null : null
    readonly property QtObject forgetSignature: signatures ? signatures.forgetSignatureCommand ?? null : null
    readonly property QtObject createSignature: signatures ? signatures.createSignatureCommand ?? null : null

    // Choosing a stamp, a picture or a signature makes the signature tool current, which places it: the
    // menu gives way to the page.
    readonly property bool placing: reader !== null && (reader.marks?.tool ?? -1) === Ribbon.toolValue("Signature")

    onPlacingChanged: {
        if (placing)
            flyout.close()
    }

    objectName: "SignButton"
    offered: createSignature !== null
    large: true
    labelKey: "pdf.sign"
    tipKey: "pdf.sign.tip"
    iconKey: "Icon.Signature"
    flyoutWidth: 300

    Connections {
        target: root.flyout

        function onAboutToShow() {
            if (root.signatures !== null && typeof root.signatures.loadSignatures === "function")
                root.signatures.loadSignatures()
        }
    }

    TextBlock {
        classes: "caption"
        text: Tr.t("pdf.sign.saved")
        visible: root.signatures ? root.signatures.hasSavedSignatures ?? false : false
    }
    Repeater {
        model: root.useSignature !== null ? root.signatures.savedSignatures ?? [] : []
        delegate: RowLayout {
            id: row

            required property var modelData
            required property int index

            spacing: 0
            Layout.fillWidth: true
            Layout.bottomMargin: 6

            Button {
                objectName: "signature." + row.index
                classes: "action"
                topPadding: 6
                bottomPadding: 6
                leftPadding: 12
                rightPadding: 12
                implicitHeight: 64
                toolTip: Tr.t("pdf.sign.useSaved")
                Accessible.name: toolTip
                enabled: root.useSignature.canExecute
                Layout.fillWidth: true
                onClicked: root.useSignature.execute(row.modelData)
                contentItem: Rectangle {
                    implicitWidth: 230
                    implicitHeight: 50
                    color: ReaderLooks.paper

                    Shape {
                        anchors.fill: parent
                        anchors.leftMargin: 6
                        anchors.topMargin: 3
                        visible: row.modelData.isDrawn ?? false

                        ShapePath {
                            strokeColor: row.modelData.brush ?? "transparent"
                            strokeWidth: 1.8
                            fillColor: "transparent"
                            capStyle: ShapePath.RoundCap
                            joinStyle: ShapePath.RoundJoin
                            PathSvg { path: row.modelData.preview ?? "" }
                        }
                    }
                    Text {
                        anchors.fill: parent
                        anchors.leftMargin: 6
                        anchors.rightMargin: 6
                        visible: row.modelData.isTyped ?? false
                        text: row.modelData.text ?? ""
                        textFormat: Text.PlainText
                        font.family: row.modelData.scriptFont ?? ""
                        font.italic: true
                        font.pixelSize: 22
                        color: row.modelData.brush ?? "transparent"
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                    Image {
                        anchors.fill: parent
                        visible: row.modelData.isImage ?? false
                        source: row.modelData.imagePreview ?? ""
                        fillMode: Image.PreserveAspectFit
                    }
                }
            }
            Button {
                objectName: "forgetSignature." + row.index
                classes: "icon"
                visible: root.forgetSignature !== null
                enabled: root.forgetSignature !== null && root.forgetSignature.canExecute
                toolTip: Tr.t("pdf.sign.forget")
                Accessible.name: toolTip
                iconGeometry: Theme.icon("Icon.Delete")
                Layout.leftMargin: 4
                Layout.alignment: Qt.AlignVCenter
                onClicked: root.forgetSignature.execute(row.modelData)
            }
        }
    }
    Button {
        objectName: "createSignature"
        classes: "accent"
        enabled: root.createSignature !== null && root.createSignature.canExecute
        text: Tr.t("pdf.sign.create")
        iconGeometry: Theme.icon("Icon.Plus")
        Layout.fillWidth: true
        onClicked: root.createSignature.execute(undefined)
    }
    TextBlock {
        classes: "caption"
        text: Tr.t("pdf.sign.private")
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
