pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes
import "Classes.js" as Classes

// A viewport onto content that may be larger: the content keeps its implicit size and scrolls. The
// viewport's width and the content's width are what the adaptive ribbon compares. Inside a ribbon body
// the row of groups keeps 12 pixels free below it, where the horizontal scroll bar shows.
Flickable {
    id: root

    readonly property string styleKind: "ScrollViewer"
    property string classes: ""
    default property alias content: holder.data

    contentWidth: holder.childrenRect.width
    contentHeight: holder.childrenRect.height + (Classes.inside(root, "Border", ["ribbon-body"]) ? 12 : 0)
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.AutoFlickIfNeeded

    Item {
        id: holder

        width: childrenRect.width
        height: childrenRect.height
    }

    B.ScrollBar.horizontal: B.ScrollBar {
        policy: root.contentWidth > root.width ? B.ScrollBar.AsNeeded : B.ScrollBar.AlwaysOff
    }
    B.ScrollBar.vertical: B.ScrollBar {
        policy: root.contentHeight > root.height ? B.ScrollBar.AsNeeded : B.ScrollBar.AlwaysOff
    }
}
