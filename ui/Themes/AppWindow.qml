pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Quorin.Themes
import "Classes.js" as Classes

// A window of the product: the window background, unless it lets a system backdrop show through.
Window {
    id: root

    readonly property string styleKind: "Window"
    property string classes: ""

    color: Classes.has(classes, "backdrop") ? "transparent" : Theme.tokens["Quorin.WindowBrush"]
}
