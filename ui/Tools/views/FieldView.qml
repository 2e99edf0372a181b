pragma ComponentBehavior: Bound
import QtQuick

// One field of a mode, drawn by the layout of its kind; a hidden field takes no space.
Loader {
    id: root

    required property QtObject item

    visible: item.isVisible
    sourceComponent: ({
        "text": textView,
        "choice": choiceView,
        "toggle": toggleView,
        "number": numberView,
        "path": pathView,
        "note": noteView,
        "output": outputView,
        "list": listView
    })[item.kind] ?? null

    Component {
        id: textView

        TextFieldView { field: root.item }
    }
    Component {
        id: choiceView

        ChoiceFieldView { field: root.item }
    }
    Component {
        id: toggleView

        ToggleFieldView { field: root.item }
    }
    Component {
        id: numberView

        NumberFieldView { field: root.item }
    }
    Component {
        id: pathView

        PathFieldView { field: root.item }
    }
    Component {
        id: noteView

        NoteView { field: root.item }
    }
    Component {
        id: outputView

        OutputFieldView { field: root.item }
    }
    Component {
        id: listView

        ListFieldView { field: root.item }
    }
}
