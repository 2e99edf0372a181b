pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes

// The icon of a notice's severity, coloured by it through the "sev" style: error, warning, success, or
// the information colour.
PathIcon {
    id: root

    required property QtObject notification
    readonly property string severityClass: notification.isError ? "error"
                                          : notification.isWarning ? "warning"
                                          : notification.isSuccess ? "success" : ""

    objectName: "severityIcon"
    classes: "sev " + severityClass
    width: 16
    height: 16
    geometry: Theme.icon(notification.iconKey)
}
