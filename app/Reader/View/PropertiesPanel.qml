pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Localization
import Quorin.Themes
import Lumivelle.Reader

// The document properties panel: the file and document information of the reader's selected tab as
// fifteen labelled rows. It only shows; values a user may want to copy can be selected. Without a tab
// every value is empty, and no row ever hides; a document that leaves a value out shows "Not set" there,
// dimmed, rather than an empty row.
Rectangle {
    id: root

    required property QtObject viewModel
    // The selected PdfTabViewModel, or null.
    readonly property QtObject tab: viewModel ? viewModel.selectedDocument ?? null : null

    // The shown value of the row called name.
    function valueOf(name: string): string {
        switch (name) {
        case "fileName": return root.tab ? root.tab.title : ""
        case "path": return root.tab ? root.tab.path : ""
        case "fileSize": return root.tab ? root.tab.fileSizeText : ""
        case "pages": return root.tab ? String(root.tab.pageCount) : ""
        case "pageSize": return root.tab ? root.tab.currentPageSizeText : ""
        case "security": return root.tab ? root.tab.securityText : ""
        case "title": return info.title
        case "author": return info.author
        case "subject": return info.subject
        case "keywords": return info.keywords
        case "created": return info.creationDate
        case "modified": return info.modificationDate
        case "creator": return info.creator
        case "producer": return info.producer
        case "version": return info.version
        default: return ""
        }
    }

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
                // The rows never change; only their values do, each row following its own. A model that
                // carried the values would be rebuilt, all rows with it, whenever one of them changes,
                // and the current page's size changes as the pages scroll by.
                model: [
                    {name: "fileName", key: "pdf.prop.file", selectable: true, wraps: true},
                    {name: "path", key: "pdf.prop.location", selectable: true, wraps: true},
                    {name: "fileSize", key: "pdf.prop.size", selectable: false, wraps: false},
                    {name: "pages", key: "pdf.prop.pages", selectable: false, wraps: false},
                    {name: "pageSize", key: "pdf.prop.pageSize", selectable: false, wraps: true},
                    {name: "title", key: "pdf.prop.title", selectable: true, wraps: true},
                    {name: "author", key: "pdf.prop.author", selectable: true, wraps: true},
                    {name: "subject", key: "pdf.prop.subject", selectable: true, wraps: true},
                    {name: "keywords", key: "pdf.prop.keywords", selectable: true, wraps: true},
                    {name: "created", key: "pdf.prop.created", selectable: false, wraps: false},
                    {name: "modified", key: "pdf.prop.modified", selectable: false, wraps: false},
                    {name: "creator", key: "pdf.prop.creator", selectable: true, wraps: true},
                    {name: "producer", key: "pdf.prop.producer", selectable: true, wraps: true},
                    {name: "version", key: "pdf.prop.version", selectable: false, wraps: false},
                    {name: "security", key: "pdf.prop.security", selectable: false, wraps: true}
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
                        id: value

                        objectName: "prop." + row.modelData.name
                        visible: text !== "" || root.tab === null
                        width: parent.width
                        readOnly: true
                        selectByMouse: row.modelData.selectable
                        activeFocusOnPress: row.modelData.selectable
                        textFormat: TextEdit.PlainText
                        wrapMode: row.modelData.wraps ? TextEdit.Wrap : TextEdit.NoWrap
                        text: root.valueOf(row.modelData.name)
                        color: Theme.tokens["Quorin.TextPrimaryBrush"]
                        selectionColor: Theme.tokens["Quorin.SelectionBrush"]
                        selectedTextColor: Theme.tokens["Quorin.TextPrimaryBrush"]
                        font.family: Theme.tokens["Quorin.UiFont"]
                        font.pixelSize: Theme.tokens[row.modelData.name === "path" ? "Quorin.FontSizeCaption" : "Quorin.FontSizeBody"]
                        Accessible.name: Tr.t(row.modelData.key)
                    }
                    TextBlock {
                        objectName: "prop." + row.modelData.name + ".unset"
                        classes: "tertiary"
                        visible: !value.visible
                        text: Tr.t("pdf.prop.unset")
                    }
                }
            }
        }
    }
}
