pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes

// The buttons of a notice's own actions, the primary one first and accented; each is usable while its
// command can run. Shown by the toast and, after the toast left, by the notification centre's row.
Row {
    id: root

    required property QtObject notification
    // Each button is named this prefix followed by its text.
    required property string namePrefix

    topPadding: 8
    spacing: 8
    visible: root.notification.hasActions

    Repeater {
        model: root.notification.actions
        delegate: Button {
            required property var modelData

            objectName: root.namePrefix + modelData.text
            classes: modelData.isPrimary ? "secondary toastaction accent" : "secondary toastaction"
            text: modelData.text
            enabled: modelData.command.canExecute
            leftPadding: 12
            rightPadding: 12
            topPadding: 5
            bottomPadding: 5
            onClicked: modelData.command.execute()
        }
    }
}
