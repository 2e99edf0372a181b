pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Quorin.Themes

// A button that opens its flyout below itself, marked with a chevron. It takes every button class; a
// "tool" drop-down is chromeless with the hover fill under the pointer, and faded on nothing when
// disabled. Enter, Space and the down arrow open the flyout; Escape closes it and focus comes back.
Button {
    id: root

    // The pop-up this button opens (a Flyout or a Menu).
    property T.Popup flyout: null

    function open(): void {
        if (flyout === null)
            return
        flyout.parent = root
        flyout.y = root.height + 4
        flyout.open()
    }

    styleKind: "DropDownButton"
    showsChevron: true
    Accessible.role: Accessible.ButtonDropDown
    onClicked: open()
    Keys.onDownPressed: open()
}
