pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic as B
import Quorin.Themes
import "Classes.js" as Classes

// Tabs (TabItem children) with a row of headers over the selected tab's content. A "ribbon" is on the
// canvas colour, with 36-pixel headers in the secondary text colour and the selected one in the primary
// colour and semi-bold; a "collapsed" ribbon shows its headers only. The headers form one tab stop: the
// arrow keys (mirrored in right-to-left layouts), Home and End select another tab. A tab that is not
// "shown" keeps its index but loses its header and is skipped by the keys. Headers that do not fit in
// headerRoom give way from the last one on ("overflowed"); the view offers those tabs in a menu of its own.
FocusScope {
    id: root

    readonly property string styleKind: "TabControl"
    property string classes: ""
    property int currentIndex: 0
    default property alias tabs: host.data

    // The width the row of headers needs, for what a view lays over the row's free end.
    readonly property real headersWidth: headers.implicitWidth
    // The width the headers of every shown tab would need together.
    readonly property real allHeadersWidth: {
        let total = 0
        for (let index = 0; index < headerRepeater.count; ++index)
            total += shown(index) ? headerRepeater.itemAt(index)?.implicitWidth ?? 0 : 0
        return total
    }
    // Where the row must end: past it, headers give way from the last one on, for a view that offers
    // those tabs elsewhere. The selected tab's header always stays.
    property real headerRoom: Infinity
    // The shown tabs whose headers gave way, in order.
    readonly property var overflowed: {
        if (allHeadersWidth <= headerRoom)
            return []
        const selectedWidth = headerRepeater.itemAt(currentIndex)?.implicitWidth ?? 0
        let used = shown(currentIndex) ? selectedWidth : 0
        let full = false
        const result = []
        for (let index = 0; index < headerRepeater.count; ++index) {
            if (!shown(index) || index === currentIndex)
                continue
            const width = headerRepeater.itemAt(index)?.implicitWidth ?? 0
            full = full || used + width > headerRoom
            if (full)
                result.push(index)
            else
                used += width
        }
        return result
    }
    readonly property bool ribbon: Classes.has(classes, "ribbon")
    readonly property bool collapsed: ribbon && Classes.has(classes, "collapsed")

    function select(index: int): void {
        if (index >= 0 && index < host.children.length)
            currentIndex = index
    }

    function shown(index: int): bool {
        return index >= 0 && index < host.children.length && (host.children[index].shown ?? true)
    }

    // The header text of a tab.
    function headerOf(index: int): string {
        return index >= 0 && index < host.children.length ? host.children[index].header ?? "" : ""
    }

    // The next shown tab from index in steps of step (+1 or -1), or -1.
    function nextShown(index: int, step: int): int {
        let target = index + step
        while (target >= 0 && target < host.children.length && !shown(target))
            target += step
        return shown(target) ? target : -1
    }

    implicitWidth: Math.max(headers.implicitWidth, host.implicitWidth)
    implicitHeight: headers.implicitHeight + (host.visible ? host.implicitHeight : 0)

    Rectangle {
        objectName: "ribbonCanvas"
        anchors.fill: parent
        color: root.ribbon ? Theme.tokens["Quorin.CanvasBrush"] : "transparent"
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Row {
            id: headers

            objectName: "tabHeaders"
            Layout.fillWidth: true
            Accessible.role: Accessible.PageTabList

            Repeater {
                id: headerRepeater

                model: host.children.length
                delegate: B.AbstractButton {
                    id: header

                    required property int index
                    readonly property bool selected: index === root.currentIndex

                    objectName: "tabHeader" + index
                    text: host.children[index].header ?? ""
                    visible: root.shown(index) && root.overflowed.indexOf(index) < 0
                    hoverEnabled: true
                    // One tab stop for the row: the selected header takes it.
                    focusPolicy: selected ? Qt.StrongFocus : Qt.NoFocus
                    leftPadding: 14
                    rightPadding: 14
                    implicitWidth: label.implicitWidth + leftPadding + rightPadding
                    implicitHeight: Math.max(36, label.implicitHeight)
                    font.family: Theme.tokens["Quorin.UiFont"]
                    font.pixelSize: root.ribbon ? 13.5 : Theme.tokens["Quorin.FontSizeBody"]
                    font.weight: selected ? Font.DemiBold : Font.Normal
                    Accessible.role: Accessible.PageTab
                    Accessible.name: text
                    Accessible.selected: selected
                    onClicked: root.select(index)
                    Keys.onPressed: event => {
                        const forward = header.LayoutMirroring.enabled ? Qt.Key_Left : Qt.Key_Right
                        const back = header.LayoutMirroring.enabled ? Qt.Key_Right : Qt.Key_Left
                        const target = event.key === forward ? root.nextShown(index, 1)
                                     : event.key === back ? root.nextShown(index, -1)
                                     : event.key === Qt.Key_Home ? root.nextShown(-1, 1)
                                     : event.key === Qt.Key_End ? root.nextShown(host.children.length, -1) : -1
                        if (target < 0 || target >= host.children.length)
                            return
                        // Focus moves first: a header that loses its tab stop must not hold the focus.
                        headerRepeater.itemAt(target)?.forceActiveFocus(Qt.TabFocusReason)
                        root.select(target)
                        // A header that had given way shows once selected, and only then takes the focus.
                        if (!(headerRepeater.itemAt(target)?.activeFocus ?? true))
                            headerRepeater.itemAt(target).forceActiveFocus(Qt.TabFocusReason)
                        event.accepted = true
                    }

                    contentItem: Text {
                        id: label

                        objectName: "tabLabel"
                        text: header.text
                        textFormat: Text.PlainText // a tab may carry a document's file name
                        font: header.font
                        color: Theme.tokens[header.selected || header.hovered ? "Quorin.TextPrimaryBrush" : "Quorin.TextSecondaryBrush"]
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Item {
                        Rectangle {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.leftMargin: 14
                            anchors.rightMargin: 14
                            height: 2
                            radius: 1
                            visible: header.selected && !root.ribbon
                            color: Theme.tokens["Quorin.AccentBrush"]
                        }
                        FocusRing {
                            shown: header.visualFocus
                        }
                    }
                }
            }
        }

        StackLayout {
            id: host

            objectName: "PART_SelectedContentHost"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: root.currentIndex
            visible: !root.collapsed
        }
    }
}
