pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts

// A part of the reader page (a view file that takes the reader's view model) that is built the first
// time it is shown and kept, hidden, from then on: what the first screen does not show costs the start
// nothing. Showing follows `visible`, so a part inside a hidden area waits until that area shows too. It
// fills the height of its row or column and asks for the width of what it holds.
Loader {
    id: root

    // The view file, loaded by address: a view of this module is named relative to this file.
    required property url part
    required property QtObject viewModel

    function build(): void {
        if (visible && status === Loader.Null)
            setSource(part, {viewModel: viewModel})
    }

    onVisibleChanged: build()
    Component.onCompleted: build()
    Layout.fillHeight: true
    Layout.preferredWidth: implicitWidth
}
