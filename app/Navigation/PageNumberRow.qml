pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes

// The page-number box `PageBox` and the page count after it. The box shows the selected tab's current
// page; what the user types goes to the reader's go-to-page operation on Enter only, after which the page
// canvas may take the focus. Leaving the box without Enter shows the current page again. Offered while
// the reader has that operation.
RowLayout {
    id: root

    required property QtObject reader
    readonly property QtObject tab: reader ? reader.selectedDocument ?? null : null
    readonly property bool offered: reader !== null && typeof reader.navigation?.goToPageText === "function"
    readonly property string currentPage: tab ? String(tab.currentPage) : ""

    signal pageEntered

    spacing: 6
    visible: offered
    Layout.leftMargin: 6
    Layout.topMargin: 2

    TextBox {
        id: box

        objectName: "PageBox"
        text: root.currentPage
        leftPadding: 4
        rightPadding: 4
        topPadding: 0
        bottomPadding: 0
        horizontalAlignment: TextInput.AlignHCenter
        verticalAlignment: TextInput.AlignVCenter
        inputMethodHints: Qt.ImhDigitsOnly
        Layout.preferredWidth: 56
        Layout.preferredHeight: 24
        Layout.minimumHeight: 24
        Accessible.name: Tr.t("pdf.page.number")
        // The current page comes back whenever the box is left or the page changes while it is not edited.
        onActiveFocusChanged: if (!activeFocus) text = Qt.binding(() => root.currentPage)
        onAccepted: {
            root.reader.navigation.goToPageText(text)
            text = Qt.binding(() => root.currentPage)
            root.pageEntered()
        }
    }
    TextBlock {
        objectName: "pageCount"
        classes: "secondary"
        text: root.tab ? "/ " + root.tab.pageCount : ""
        Layout.alignment: Qt.AlignVCenter
    }
}
