pragma Singleton
import QtQuick

// The fixed colours of the page canvas. Paper is white in every theme, and the form-field and mark
// blues are one fixed blue at several opacities that deliberately does not follow the accent colour.
QtObject {
    readonly property color paper: "#FFFFFFFF"
    readonly property color transparent: "#00FFFFFF"
    readonly property color sheetShadowNear: "#40000000"
    readonly property color sheetShadowFar: "#29000000"
    readonly property color markFrameFill: "#142F6FEB"
    readonly property color fieldFill: "#1A2F6FEB"
    readonly property color fieldBorder: "#802F6FEB"
    readonly property color fieldRequiredBorder: "#C0D32F2F"
    readonly property color fieldDesignFill: "#262F6FEB"
    readonly property color fieldDesignBorder: "#FF2F6FEB"
    readonly property color fieldReadOnlyBorder: "#40808080"
    readonly property color fieldLabel: "#8A5A6B8C"
    readonly property color fieldLabelDesign: "#FF1E4FBF"
    // Values typed into a field: black on the white paper.
    readonly property color fieldText: "#FF000000"
}
