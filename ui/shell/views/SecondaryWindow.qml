pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes

// A torn-off window: the content fills it, and the shell's toasts stand in its bottom-right corner while
// it is the active window, the newest lowest. Mirrored once, when it is built, for a right-to-left
// language.
AppWindow {
    id: root

    // The SecondaryWindow object behind this layout.
    required property QtObject secondary

    width: 1280
    height: 860
    minimumWidth: 640
    minimumHeight: 420
    LayoutMirroring.enabled: secondary.isRightToLeft
    LayoutMirroring.childrenInherit: true

    Item {
        objectName: "Host"

        // The view model of the torn-off content.
        property QtObject dataContext: null

        anchors.fill: parent
    }

    Column {
        objectName: "ToastList"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 16
        anchors.bottomMargin: 14
        width: 380
        spacing: 8

        Repeater {
            model: root.secondary.toasts
            delegate: Toast {
                required property QtObject item

                notification: item
                width: 380
                onDismissRequested: root.secondary.dismiss(item)
            }
        }
    }
}
