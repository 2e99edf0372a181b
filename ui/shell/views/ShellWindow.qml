import QtQuick

// The main window. It is shown before anything else is built, with its background and at its place, and
// its layout (ShellLayout) is built into it after that first frame. It has no system frame: the layout's
// title bar moves it and its edges resize it. "shell" is the code behind it (ShellWindow), which also
// gives the theme's window background: the theme's QML side is not needed for the first frame.
Window {
    required property QtObject shell
    readonly property QtObject vm: shell.vm

    title: vm ? vm.windowTitle : ""
    color: shell.background
    flags: Qt.Window | Qt.FramelessWindowHint
    minimumWidth: 760
    minimumHeight: 500
    width: 1320
    height: 840
}
