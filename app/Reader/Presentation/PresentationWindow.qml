pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Quorin.Localization
import Quorin.Themes
import Lumivelle.Reader
import Lumivelle.Presentation

// The presentation: one page of a tab at a time, full screen (showFullScreen) on black with a page counter in the
// bottom-right corner. The keys of the show and presses move through the pages; Escape or F5 closes it
// and the tab then stands at the page shown. Every rule is the model's; the window tells it its size
// and hands it the keys and presses.
AppWindow {
    id: root

    // The PdfTabViewModel presented.
    required property QtObject tab

    // A slide show is black whatever the theme; the counter is white, about 69 % opaque, on a dark backing.
    readonly property color stageColour: "#FF000000"
    readonly property color counterInk: "#B0FFFFFF"
    readonly property color counterBacking: "#66000000"

    function fit(): void {
        model.resize(width, height, Screen.devicePixelRatio)
    }

    objectName: "presentationWindow"
    title: model.title
    color: stageColour
    flags: Qt.Window | Qt.FramelessWindowHint
    // The opener shows it full screen; until then it covers its screen.
    width: Screen.width
    height: Screen.height

    onWidthChanged: fit()
    onHeightChanged: fit()
    onClosing: model.finish()

    PresentationViewModel {
        id: model

        tab: root.tab
        onCloseRequested: root.close()
    }

    Item {
        id: stage

        objectName: "stage"
        anchors.fill: parent
        focus: true
        Accessible.role: Accessible.Graphic
        Accessible.name: Tr.t("pdf.cmd.present")

        PageImageItem {
            objectName: "slide"
            anchors.centerIn: parent
            width: model.slide ? model.slide.width : 0
            height: model.slide ? model.slide.height : 0
            page: model.slide
        }

        // A dark backing keeps the counter readable where it lies over a white page.
        Rectangle {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 24 - 8
            anchors.bottomMargin: 18 - 4
            width: counter.implicitWidth + 16
            height: counter.implicitHeight + 8
            radius: 4
            color: root.counterBacking

            Text {
                id: counter

                objectName: "counter"
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: model.counterText
                font.family: Theme.tokens["Quorin.UiFont"]
                font.pixelSize: 14
                color: root.counterInk
            }
        }

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onPressed: mouse => model.press(mouse.button === Qt.RightButton)
        }

        Keys.onPressed: event => {
            event.accepted = model.handleKey(event.key)
        }
    }

    Component.onCompleted: {
        fit()
        stage.forceActiveFocus()
    }
}
