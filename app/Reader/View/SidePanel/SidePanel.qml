pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import Lumivelle.Reader

// The side panel beside the pages: a switch at the top between the page thumbnails, the bookmarks and
// the comments of the selected document, and the chosen view under it. The reader's view model decides
// which view shows (exactly one at a time); a switch button only asks for its view. A view appears in
// the switch once the reader can fill it.
Rectangle {
    id: root

    required property QtObject viewModel

    readonly property QtObject tab: viewModel ? viewModel.selectedDocument ?? null : null
    // The reader's text boxes, notes and comments, whose comments list is one of the views.
    readonly property QtObject notes: viewModel ? viewModel.notes ?? null : null
    // The reader's panels, which decide what the side panel shows.
    readonly property QtObject panels: viewModel ? viewModel.panels ?? null : null
    readonly property bool showsThumbnails: panels ? panels.showThumbnailsPanel ?? true : true

    objectName: "sidePanel"
    implicitWidth: 232
    color: Theme.tokens["Quorin.SurfaceAltBrush"]

    // The one-unit line along the page canvas.
    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.tokens["Quorin.BorderBrush"]
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.rightMargin: 1
        spacing: 0

        Border {
            objectName: "panelSwitch"
            classes: "segmented"
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.topMargin: 10
            Layout.rightMargin: 10
            Layout.bottomMargin: 4

            RowLayout {
                width: parent.width
                spacing: 0

                Segment {
                    objectName: "panel.pages"
                    owner: root.panels
                    flag: "showThumbnailsPanel"
                    fallback: true
                    name: Tr.t("pdf.panel.pages")
                    toolTip: Tr.t("pdf.cmd.thumbnails")
                    iconKey: "Icon.Apps"
                }
                Segment {
                    objectName: "panel.bookmarks"
                    owner: root.panels
                    visible: root.panels !== null && root.panels.showOutlinePanel !== undefined
                    flag: "showOutlinePanel"
                    name: Tr.t("pdf.panel.bookmarks")
                    toolTip: Tr.t("pdf.cmd.bookmarks")
                    iconKey: "Icon.Tree"
                }
                Segment {
                    objectName: "panel.comments"
                    owner: root.notes
                    visible: root.notes !== null && root.notes.showCommentsPanel !== undefined
                    flag: "showCommentsPanel"
                    name: Tr.t("pdf.panel.comments")
                    toolTip: Tr.t("pdf.comments.tip")
                    iconKey: "Icon.Note"
                }
            }
        }

        TextBlock {
            objectName: "thumbsHint"
            visible: root.showsThumbnails
            classes: "caption"
            text: Tr.t("pdf.thumbs.tip")
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.bottomMargin: 4
        }

        // Each view is built the first time it shows, and kept from then on.
        BuiltWhenShown {
            part: "qrc:/Lumivelle/Navigation/OutlineView.qml"
            viewModel: root.viewModel
            visible: root.panels ? root.panels.showOutlinePanel ?? false : false
            Layout.fillWidth: true
        }

        BuiltWhenShown {
            part: "qrc:/Lumivelle/Marks/CommentsView.qml"
            viewModel: root.notes
            visible: root.notes ? root.notes.showCommentsPanel ?? false : false
            Layout.fillWidth: true
        }

        BuiltWhenShown {
            part: Qt.resolvedUrl("ThumbnailList.qml")
            viewModel: root.viewModel
            visible: root.showsThumbnails
            Layout.fillWidth: true
        }
    }

    // One button of the switch: pressed while its view shows; pressing it asks the reader for the view.
    // It shows only its icon; its name is for assistive technology.
    component Segment: RadioButton {
        id: segment

        // What holds the flag: the reader's feature whose view it is.
        property QtObject owner: null
        property string flag
        // The state shown while the reader has no such flag.
        property bool fallback: false
        property string name
        property string toolTip
        property string iconKey

        classes: "segment"
        iconGeometry: Theme.icon(iconKey)
        checked: owner ? owner[flag] ?? fallback : fallback
        autoExclusive: false
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Accessible.name: name
        Accessible.description: toolTip
        B.ToolTip.visible: hovered
        B.ToolTip.text: toolTip
        B.ToolTip.delay: 600
        onClicked: {
            if (owner !== null && owner[flag] !== undefined)
                owner[flag] = true
            checked = Qt.binding(() => segment.owner ? segment.owner[segment.flag] ?? segment.fallback : segment.fallback)
        }
    }
}
