pragma ComponentBehavior: Bound
import QtQuick

// The toasts, anchored to the bottom right of the page area so that the list grows upwards.
Column {
    id: root

    required property QtObject vm

    objectName: "toastHost"
    width: 380
    spacing: 8

    Repeater {
        model: root.vm ? root.vm.toasts : null
        delegate: Toast {
            required property QtObject item

            notification: item
            width: root.width
            onDismissRequested: root.vm.dismissToastCommand.execute(item)
        }
    }
}
