pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import Lumivelle.ReaderKit

// The stamp drop-down `StampButton` of the Comment tab: the ready-made stamps, each drawn as the stamp
// it places (its word in its colour on white in a frame of that colour), the picture stamp and a note.
// Offered while the reader can place a stamp of either kind.
RibbonDropDown {
    id: root

    // The reader's signatures feature: the stamps and the commands that use them.
    readonly property QtObject signatures: reader ? reader.signatures ?? null : null
    readonly property QtObject useStamp: signatures ? signatures.useStampCommand ?? null : null
    readonly property QtObject choosePicture: signatures ? signatures.chooseStampPictureCommand ?? null : null

    // Choosing a stamp, a picture or a signature makes the signature tool current, which places it: the
    // menu gives way to the page.
    readonly property bool placing: reader !== null && (reader.marks?.tool ?? -1) === Ribbon.toolValue("Signature")

    onPlacingChanged: {
        if (placing)
            flyout.close()
    }

    objectName: "StampButton"
    offered: useStamp !== null || choosePicture !== null
    large: true
    labelKey: "pdf.stamp"
    tipKey: "pdf.stamp.tip"
    iconKey: "Icon.Stamp"

    TextBlock {
        classes: "caption"
        text: Tr.t("pdf.stamp.ready")
        visible: root.useStamp !== null
    }
    Flow {
        objectName: "stampChoices"
        spacing: 6
        visible: root.useStamp !== null
        Layout.fillWidth: true

        Repeater {
            model: root.useStamp !== null ? root.signatures.stamps ?? [] : []
            delegate: Button {
                id: stamp

                required property var modelData
                required property int index

                objectName: "stamp." + stamp.index
                classes: "action"
                width: 122
                leftPadding: 6
                rightPadding: 6
                topPadding: 6
                bottomPadding: 6
                text: stamp.modelData.text
                toolTip: stamp.modelData.text
                enabled: root.useStamp !== null && root.useStamp.canExecute
                onClicked: root.useStamp.execute(stamp.modelData)
                contentItem: Rectangle {
                    implicitHeight: word.implicitHeight + 6
                    color: ReaderLooks.paper
                    border.width: 2
                    border.color: stamp.modelData.brush
                    radius: 3

                    Text {
                        id: word

                        anchors.fill: parent
                        anchors.leftMargin: 6
                        anchors.rightMargin: 6
                        text: stamp.modelData.text
                        textFormat: Text.PlainText
                        color: stamp.modelData.brush
                        font.family: Theme.tokens["Quorin.UiFont"]
                        font.weight: Font.Bold
                        font.pixelSize: 12
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }
    Button {
        objectName: "stampPicture"
        classes: "accent"
        visible: root.choosePicture !== null
        enabled: root.choosePicture !== null && root.choosePicture.canExecute
        text: Tr.t("pdf.stamp.picture")
        toolTip: Tr.t("pdf.stamp.picture.tip")
        iconGeometry: Theme.icon("Icon.Image")
        Layout.fillWidth: true
        onClicked: root.choosePicture.execute(undefined)
    }
    TextBlock {
        classes: "caption"
        text: Tr.t("pdf.stamp.note")
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
