pragma ComponentBehavior: Bound
import QtQuick

// One field of a mode, drawn by the layout of its kind; a hidden field takes no space. The layout is
// loaded by address with the field as its input: an inline component cannot be made inside a view that
// the shell's view registry created.
Loader {
    id: root

    required property QtObject item

    readonly property string layout: ({
        "text": "TextFieldView.qml",
        "choice": "ChoiceFieldView.qml",
        "toggle": "ToggleFieldView.qml",
        "number": "NumberFieldView.qml",
        "path": "PathFieldView.qml",
        "note": "NoteView.qml",
        "output": "OutputFieldView.qml",
        "list": "ListFieldView.qml"
    })[item.kind] ?? ""

    visible: item.isVisible
    Component.onCompleted: {
        if (layout !== "")
            setSource(Qt.resolvedUrl(layout), {field: root.item})
    }
}
