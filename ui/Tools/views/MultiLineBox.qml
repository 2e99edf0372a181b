pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes

// A multi-line text box on the control surface that grows with its text between minHeight and
// maxHeight and then scrolls. `edited` reports the user's edits; the text itself stays bound to the
// owner's value. "mono" text is monospaced and never mirrored.
B.ScrollView {
    id: root

    property string text: ""
    property bool readOnly: false
    property bool mono: false
    property real minHeight: 120
    property real maxHeight: 420
    property string placeholder: ""
    property string accessibleName: ""
    readonly property alias area: area

    signal edited(string text)

    implicitHeight: Math.min(maxHeight, Math.max(minHeight, area.implicitHeight))
    implicitWidth: 200
    B.ScrollBar.horizontal.policy: B.ScrollBar.AlwaysOff
    LayoutMirroring.enabled: mono ? false : undefined
    LayoutMirroring.childrenInherit: true

    B.TextArea {
        id: area

        objectName: root.objectName + ".area"
        text: root.text
        readOnly: root.readOnly
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        placeholderText: root.placeholder
        placeholderTextColor: Theme.tokens["Quorin.TextTertiaryBrush"]
        color: Theme.tokens["Quorin.TextPrimaryBrush"]
        selectionColor: Theme.tokens["Quorin.SelectionBrush"]
        selectedTextColor: Theme.tokens["Quorin.TextPrimaryBrush"]
        selectByMouse: true
        font.family: Theme.tokens[root.mono ? "Quorin.MonoFont" : "Quorin.UiFont"]
        font.pixelSize: Theme.tokens["Quorin.FontSizeBody"]
        leftPadding: 10
        rightPadding: 10
        topPadding: 8
        bottomPadding: 8
        Accessible.name: root.accessibleName
        // Tab leaves the box instead of typing a tab character.
        KeyNavigation.priority: KeyNavigation.BeforeItem
        Keys.onTabPressed: event => {
            nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
            event.accepted = true
        }
        Keys.onBacktabPressed: event => {
            nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
            event.accepted = true
        }
        onTextChanged: {
            if (!readOnly && text !== root.text)
                root.edited(text)
        }

        background: Rectangle {
            radius: Theme.tokens["Quorin.RadiusSmall"]
            color: Theme.tokens[area.readOnly ? "Quorin.SurfaceAltBrush" : "Quorin.ControlBrush"]
            border.width: area.activeFocus ? 2 : 1
            border.color: Theme.tokens[area.activeFocus ? "Quorin.FocusBrush" : "Quorin.ControlBorderBrush"]
        }
    }
}
