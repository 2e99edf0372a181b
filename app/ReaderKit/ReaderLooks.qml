pragma Singleton
import QtQuick

// The fixed colours of the page canvas. Paper is white in every theme, and the form-field and mark
// blues are one fixed blue at several opacities that deliberately does not follow the accent colour.
QtObject {
    readonly property color paper: "#FFFFFFFF"
    readonly property color transparent: "#00FFFFFF"
    // Behind the text of a new text box: the page shows through, and typed text stays readable where the
    // box runs past the page's edge onto the dark view.
    readonly property color veil: "#D9FFFFFF"
    readonly property color sheetShadowNear: "#40000000"
    readonly property color sheetShadowFar: "#29000000"
    readonly property color markFrameFill: "#142F6FEB"
    readonly property color fieldFill: "#1A2F6FEB"
    readonly property color fieldBorder: "#802F6FEB"
    readonly property color fieldRequiredBorder: "#C0D32F2F"
    readonly property color fieldDesignFill: "#262F6FEB"
    readonly property color fieldDesignBorder: "#FF2F6FEB"
    readonly property color fieldReadOnlyBorder: "#40808080"
    // Opaque, so that a field's name reads on its blue fill as body text must (4.7:1).
    readonly property color fieldLabel: "#FF5A6B8C"
    readonly property color fieldLabelDesign: "#FF1E4FBF"
    // Values typed into a field: black on the white paper.
    readonly property color fieldText: "#FF000000"
    // A note being typed looks like a sticky note on the paper.
    readonly property color noteFill: "#FFFFF8C4"
    readonly property color noteBorder: "#FFE0B400"
    readonly property color placeholder: "#FF767676"
    // The text editor's toolbar floats over the page.
    readonly property var toolbarShadows: [{x: 0, y: 4, blur: 14, spread: 0, color: "#33000000"},
                                           {x: 0, y: 1, blur: 3, spread: 0, color: "#14000000"}]
}
