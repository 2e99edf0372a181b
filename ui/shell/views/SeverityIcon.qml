pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes

// The icon of a notice's severity, coloured by it: error, warning, success, or the accent for information.
PathIcon {
    id: root

    required property QtObject notification
    readonly property string severityClass: notification.isError ? "error"
                                          : notification.isWarning ? "warning"
                                          : notification.isSuccess ? "success" : ""

    classes: "sev " + severityClass
    width: 16
    height: 16
    geometry: Theme.icon(notification.iconKey)
    inheritedForeground: Theme.tokens[severityClass === "error" ? "Quorin.ErrorBrush"
                                      : severityClass === "warning" ? "Quorin.WarningBrush"
                                      : severityClass === "success" ? "Quorin.SuccessBrush"
                                      : "Quorin.AccentBrush"]
}
