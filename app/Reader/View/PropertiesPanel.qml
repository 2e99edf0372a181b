pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Localization
import Quorin.Themes
import Lumivelle.Reader

// The document properties panel: the file and document information of the reader's selected tab as
// fifteen labelled rows. It only shows; values a user may want to copy can be selected. Without a tab
// every value is empty, and no row ever hides.
Rectangle {
    id: root

    required property QtObject viewModel
    // The selected PdfTabViewModel, or null.
    readonly property QtObject tab: viewModel ? viewModel.selectedDocument ?? null : null

    implicitWidth: 280
    color: Theme.tokens["Quorin.SurfaceBrush"]

    DocumentInfoView {
        id: info

        tab: root.tab
    }

    // The one-unit line along the page canvas.
    Rectangle {
        width: 1
        height: parent.height
        color: Theme.tokens["Quorin.BorderBrush"]
    }

    B.ScrollView {
        id: scroller

        objectName: "propertiesScroller"
        anchors.fill: parent
        anchors.leftMargin: 1
        contentWidth: availableWidth
        B.ScrollBar.horizontal.policy: B.ScrollBar.AlwaysOff

        Column {
            x: 18
            y: 14
            width: scroller.availableWidth - 36
            bottomPadding: 28

            TextBlock {
                classes: "section"
                bottomPadding: 6
                text: Tr.t("pdf.cmd.properties")
            }
            Repeater {
                model: [
                    {name: "fileName", key: "pdf.prop.file", value: root.tab ? root.tab.title : "", selectable: true, wraps: true},
                    {name: "path", key: "pdf.prop.location", value: root.tab ? root.tab.path : "", selectable: true, wraps: true},
                    {name: "fileSize", key: "pdf.prop.size", value: root.tab ? root.tab.fileSizeText : "", selectable: false, wraps: false},
                    {name: "pages", key: "pdf.prop.pages", value: root.tab ? String(root.tab.pageCount) : "", selectable: false, wraps: false},
                    {name: "pageSize", key: "pdf.prop.pageSize", value: root.tab ? root.tab.currentPageSizeText : "", selectable: false, wraps: true},
                    {name: "title", key: "pdf.prop.title", value: info.title, selectable: true, wraps: true},
                    {name: "author", key: "pdf.prop.author", value: info.author, selectable: true, wraps: true},
                    {name: "subject", key: "pdf.prop.subject", value: info.subject, selectable: true, wraps: true},
                    {name: "keywords", key: "pdf.prop.keywords", value: info.keywords, selectable: true, wraps: true},
                    {name: "created", key: "pdf.prop.created", value: info.creationDate, selectable: false, wraps: false},
                    {name: "modified", key: "pdf.prop.modified", value: info.modificationDate, selectable: false, wraps: false},
                    {name: "creator", key: "pdf.prop.creator", value: info.creator, selectable: true, wraps: true},
                    {name: "producer", key: "pdf.prop.producer", value: info.producer, selectable: true, wraps: true},
                    {name: "version", key: "pdf.prop.version", value: info.version, selectable: false, wraps: false},
                    {name: "security", key: "pdf.prop.security", value: root.tab ? root.tab.securityText : "", selectable: false, wraps: true}
                ]

                delegate: Column {
                    id: row

                    required property var modelData

                    width: parent.width

                    TextBlock {
                        classes: "caption"
                        topPadding: 10
                        bottomPadding: 2
                        text: Tr.t(row.modelData.key)
                    }
                    TextEdit {
                        objectName: "prop." + row.modelData.name
                        width: parent.width
                        readOnly: true
                        selectByMouse: row.modelData.selectable
                        activeFocusOnPress: row.modelData.selectable
                        textFormat: TextEdit.PlainText
                        wrapMode: row.modelData.wraps ? TextEdit.Wrap : TextEdit.NoWrap
                        text: row.modelData.value
                        color: Theme.tokens["Quorin.TextPrimaryBrush"]
                        selectionColor: Theme.tokens["Quorin.SelectionBrush"]
                        selectedTextColor: Theme.tokens["Quorin.TextPrimaryBrush"]
                        font.family: Theme.tokens["Quorin.UiFont"]
                        font.pixelSize: Theme.tokens[row.modelData.name === "path" ? "Quorin.FontSizeCaption" : "Quorin.FontSizeBody"]
                        Accessible.name: Tr.t(row.modelData.key)
                    }
                }
            }
        }
    }
}
