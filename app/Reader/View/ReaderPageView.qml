pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Themes
import Lumivelle.Reader
import Lumivelle.Tabs

// The reader page: the ribbon and the strip of open documents over the document area (side panel, page
// canvas and properties panel) while documents are open, with the busy, printing and empty-state overlays
// over it. Every binding starts at the reader's view model; those into the open document go through its
// selected tab. The undo, redo and save-as keys act anywhere in the page while their commands can run.
Item {
    id: root

    required property QtObject viewModel

    readonly property QtObject tab: viewModel.selectedDocument ?? null

    implicitWidth: 1100
    implicitHeight: 820

    ReaderRibbon {
        id: ribbon

        anchors.left: parent.left
        anchors.right: parent.right
        viewModel: root.viewModel
        onSearchLeft: pages.forceActiveFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: ribbon.height
        spacing: 0

        DocumentTabStrip {
            viewModel: root.viewModel
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? implicitHeight : 0
        }
        RowLayout {
            objectName: "documentArea"
            spacing: 0
            visible: root.viewModel.hasDocuments ?? false
            Layout.fillWidth: true
            Layout.fillHeight: true

            // The side panel and the properties panel are built the first time they show.
            BuiltWhenShown {
                part: Qt.resolvedUrl("SidePanel/SidePanel.qml")
                viewModel: root.viewModel
                visible: root.viewModel.panels?.showThumbnails ?? false
            }
            PageCanvas {
                id: pages

                tab: root.tab
                reader: root.viewModel
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
            BuiltWhenShown {
                objectName: "propertiesPanel"
                part: Qt.resolvedUrl("PropertiesPanel.qml")
                viewModel: root.viewModel
                visible: root.viewModel.panels?.showProperties ?? false
            }
        }
    }

    ReaderOverlays {
        anchors.fill: parent
        anchors.topMargin: ribbon.height
        viewModel: root.viewModel
    }

    CommandShortcut {
        sequences: ["Ctrl+Z"]
        command: root.viewModel.editing?.undoEditCommand ?? null
    }
    CommandShortcut {
        sequences: ["Ctrl+Y", "Ctrl+Shift+Z"]
        command: root.viewModel.editing?.redoEditCommand ?? null
    }
    CommandShortcut {
        sequences: ["Ctrl+S"]
        command: root.viewModel.editing?.saveAsCommand ?? null
    }

    Connections {
        target: root.viewModel.search ?? null
        ignoreUnknownSignals: true // views are also shown over stand-ins without these signals

        function onSearchFocusRequested() {
            ribbon.focusSearch()
        }
    }
    Connections {
        target: root.viewModel.panels ?? null
        ignoreUnknownSignals: true // views are also shown over stand-ins without these signals

        // The presentation opens as a child of this window, on its screen, and takes the foreground.
        function onPresentationRequested(tab: QtObject) {
            const owner = root.Window.window
            const component = Qt.createComponent("qrc:/Lumivelle/Presentation/PresentationWindow.qml")
            const show = component.createObject(null, {tab: tab, transientParent: owner, screen: owner.screen,
                                                       x: owner.x, y: owner.y})
            show.closing.connect(() => show.destroy()) // made for one show
            show.showFullScreen()
            show.raise()
            show.requestActivate()
        }
    }

    // A key of the page that runs a reader command while it can run. The main window's reader has these
    // keys from its commands' declarations (the window binds them); a reader in a window of its own binds
    // them here.
    component CommandShortcut: Shortcut {
        property QtObject command: null

        enabled: (root.viewModel.isSecondary ?? false) && command !== null && command.canExecute
        onActivated: command.execute(undefined)
    }
}
