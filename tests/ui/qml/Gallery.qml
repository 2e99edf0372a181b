pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Themes

// Every styled control of the theme on one page, for the theme tests and for a person to look at.
// Test-only: texts are sample words, not localised strings.
Rectangle {
    id: root

    // Wide enough for its widest row, so that nothing reaches past the window.
    implicitWidth: Math.max(980, column.implicitWidth + 48)
    implicitHeight: column.implicitHeight + 48
    color: Theme.tokens["Quorin.WindowBrush"]

    ColumnLayout {
        id: column

        x: 24
        y: 24
        width: root.width - 48
        spacing: 16

        RowLayout {
            spacing: 16
            TextBlock { objectName: "display"; classes: "display"; text: "Display" }
            TextBlock { objectName: "title"; classes: "title"; text: "Title" }
            TextBlock { objectName: "subtitle"; classes: "subtitle"; text: "Subtitle" }
            TextBlock { objectName: "section"; classes: "section"; text: "SECTION" }
            TextBlock { objectName: "body"; text: "Body text" }
            TextBlock { objectName: "caption"; classes: "caption"; text: "Caption" }
            TextBlock { objectName: "tertiary"; classes: "tertiary"; text: "Tertiary" }
            TextBlock { objectName: "mono"; classes: "mono"; text: "{ \"mono\": 1 }" }
        }

        RowLayout {
            spacing: 16
            Border {
                objectName: "card"
                classes: "card"
                TextBlock { text: "Card surface" }
            }
            Border {
                objectName: "elevatedCard"
                classes: "card elevated"
                TextBlock { text: "Elevated card" }
            }
            Border {
                objectName: "kbd"
                classes: "kbd"
                TextBlock { objectName: "kbdText"; text: "Ctrl+K" }
            }
            Border {
                objectName: "appmark"
                classes: "appmark"
                PathIcon {
                    objectName: "appmarkIcon"
                    anchors.centerIn: parent
                    classes: "tone-red"
                    geometry: Theme.icon("Icon.FileDocument")
                }
            }
            Border { objectName: "divider"; classes: "divider" }
            Border {
                objectName: "canvas"
                classes: "canvas"
                implicitWidth: 120
                implicitHeight: 48
            }
            Border {
                objectName: "resizer"
                classes: "resizer"
                Accessible.name: "Resize"
                implicitWidth: 6
                implicitHeight: 48
            }
        }

        Border {
            objectName: "toolbar"
            classes: "toolbar"
            Layout.fillWidth: true
            RowLayout {
                spacing: 4
                Button { objectName: "toolButton"; classes: "tool"; text: "Open"; iconGeometry: Theme.icon("Icon.FolderOpen") }
                Button { objectName: "toolButtonDisabled"; classes: "tool"; text: "Save"; enabled: false; iconGeometry: Theme.icon("Icon.Save") }
                Border { classes: "divider" }
                ToggleButton { objectName: "toolToggle"; classes: "tool"; text: "Highlight"; iconGeometry: Theme.icon("Icon.Highlight") }
                ToggleButton { objectName: "toolToggleChecked"; classes: "tool"; text: "Draw"; checked: true; iconGeometry: Theme.icon("Icon.Draw") }
                TextBlock { objectName: "toolbarLabel"; classes: "label"; text: "Label" }
            }
        }

        Border {
            objectName: "compactToolbar"
            classes: "toolbar compact"
            Layout.fillWidth: true
            RowLayout {
                Button { classes: "icon"; Accessible.name: "Search"; iconGeometry: Theme.icon("Icon.Search") }
                TextBlock { objectName: "compactLabel"; classes: "label"; text: "Hidden label" }
            }
        }

        RowLayout {
            spacing: 8
            Button { objectName: "standardButton"; text: "Standard" }
            Button { objectName: "standardPressed"; text: "Pressed"; down: true }
            Button { objectName: "standardDisabled"; text: "Disabled"; enabled: false }
            Button { objectName: "accentButton"; classes: "accent"; text: "Accent" }
            Button { objectName: "accentDisabled"; classes: "accent"; text: "Accent off"; enabled: false }
            Button { objectName: "accentButtonWithIcon"; classes: "accent"; text: "Send"; iconGeometry: Theme.icon("Icon.Send") }
            Button { objectName: "secondaryButton"; classes: "secondary"; text: "Secondary" }
            Button { objectName: "chipButton"; classes: "chip"; text: "Chip" }
            Button { objectName: "ghostButton"; classes: "ghost"; text: "Ghost" }
            Button { objectName: "ghostDisabled"; classes: "ghost"; text: "Ghost off"; enabled: false }
            Button { objectName: "iconButton"; classes: "icon"; Accessible.name: "Settings"; iconGeometry: Theme.icon("Icon.Settings") }
            Button { objectName: "iconDisabled"; classes: "icon"; Accessible.name: "Delete"; enabled: false; iconGeometry: Theme.icon("Icon.Delete") }
            Button { objectName: "linkButton"; classes: "link"; text: "Link" }
            Button { objectName: "swatchButton"; classes: "swatch"; text: "Swatch" }
        }

        RowLayout {
            spacing: 8
            RadioButton { objectName: "spot"; classes: "spot"; Accessible.name: "First page"; Layout.preferredWidth: 60 }
            RadioButton { objectName: "spotChecked"; classes: "spot"; Accessible.name: "Second page"; checked: true; Layout.preferredWidth: 60 }
            RadioButton { objectName: "plainRadio"; text: "Plain radio" }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: Theme.iconNames
                delegate: PathIcon {
                    required property string modelData

                    objectName: "icon" + modelData
                    width: 20
                    height: 20
                    geometry: Theme.icon("Icon." + modelData)
                }
            }
        }

        TabControl {
            objectName: "ribbon"
            classes: "ribbon"
            Layout.fillWidth: true

            TabItem {
                header: "Home"

                Border {
                    objectName: "ribbonBody"
                    classes: "ribbon-body"
                    width: parent.width

                    ScrollViewer {
                        objectName: "ribbonScroller"
                        anchors.fill: parent

                        Row {
                            Border {
                                objectName: "fileGroup"
                                classes: "ribbon-group"
                                ColumnLayout {
                                    spacing: 0
                                    RowLayout {
                                        spacing: 2
                                        Button { objectName: "ribbonLarge"; classes: "ribbon-large"; text: "Open file"; iconGeometry: Theme.icon("Icon.FolderOpen") }
                                        ToggleButton { objectName: "ribbonLargeToggle"; classes: "ribbon-large tool"; text: "Present"; iconGeometry: Theme.icon("Icon.Present") }
                                        DropDownButton { objectName: "ribbonDropDown"; classes: "ribbon-large tool"; text: "Export"; iconGeometry: Theme.icon("Icon.Download") }
                                        Button { objectName: "ribbonLargeShort"; classes: "ribbon-large"; text: "Up"; iconGeometry: Theme.icon("Icon.ArrowUp") }
                                    }
                                    TextBlock { objectName: "groupLabel"; classes: "ribbon-group-label"; Layout.alignment: Qt.AlignHCenter; text: "File" }
                                }
                            }
                            Border {
                                objectName: "viewGroup"
                                classes: "ribbon-group"
                                ColumnLayout {
                                    spacing: 0
                                    RowLayout {
                                        spacing: 2
                                        ColumnLayout {
                                            spacing: 1
                                            Layout.alignment: Qt.AlignTop
                                            Button { objectName: "ribbonSmall"; classes: "ribbon-small tool"; text: "Zoom in"; iconGeometry: Theme.icon("Icon.ZoomIn") }
                                            ToggleButton { objectName: "ribbonSmallToggle"; classes: "ribbon-small"; text: "Fit width"; checked: true; iconGeometry: Theme.icon("Icon.FitWidth") }
                                            DropDownButton { classes: "ribbon-small tool"; text: "Rotate"; iconGeometry: Theme.icon("Icon.RotateRight") }
                                        }
                                    }
                                    TextBlock { classes: "ribbon-group-label"; Layout.alignment: Qt.AlignHCenter; text: "View" }
                                }
                            }
                            Border {
                                objectName: "compactGroup"
                                classes: "ribbon-group compact"
                                ColumnLayout {
                                    spacing: 0
                                    ColumnLayout {
                                        spacing: 1
                                        Button { objectName: "compactSmall"; classes: "ribbon-small tool"; text: "Highlight"; iconGeometry: Theme.icon("Icon.Highlight") }
                                        Button { classes: "ribbon-small tool"; text: "Underline"; iconGeometry: Theme.icon("Icon.Underline") }
                                        Button { classes: "ribbon-small tool"; text: "Strike"; iconGeometry: Theme.icon("Icon.Strikethrough") }
                                    }
                                    TextBlock { classes: "ribbon-group-label"; Layout.alignment: Qt.AlignHCenter; text: "Marks" }
                                }
                            }
                        }
                    }
                }
            }
            TabItem {
                header: "Edit"
            }
            TabItem {
                header: "Protect"
            }
        }

        RowLayout {
            spacing: 12
            Button {
                objectName: "actionButton"
                classes: "action"
                Layout.preferredWidth: 220
                text: "Compress a file"
                iconGeometry: Theme.icon("Icon.Speed")
            }
            Button {
                objectName: "actionDisabled"
                classes: "action"
                enabled: false
                Layout.preferredWidth: 180
                text: "Unavailable"
                iconGeometry: Theme.icon("Icon.Lock")
            }
            Button { objectName: "searchButton"; classes: "search"; Layout.preferredWidth: 200; text: "Search commands"; iconGeometry: Theme.icon("Icon.Search") }
            Button { objectName: "linkDisabled"; classes: "link"; enabled: false; text: "Link off" }
            DropDownButton {
                objectName: "dropDown"
                text: "More"
                flyout: Flyout {
                    TextBlock { text: "Flyout content" }
                }
            }
            DropDownButton { objectName: "toolDropDownDisabled"; classes: "tool"; text: "Tool"; enabled: false }
        }

        RowLayout {
            spacing: 16
            ListBox {
                objectName: "cardList"
                classes: "cards"
                Accessible.name: "Themes"
                Layout.preferredWidth: 150
                Layout.preferredHeight: implicitHeight
                model: ["Light", "Dark", "Nord"]
                currentIndex: 1
                delegate: ListBoxItem {
                        objectName: "cardItem" + index
                    required property string modelData
                    text: modelData
                }
            }
            ListBox {
                objectName: "navList"
                classes: "nav"
                Accessible.name: "Pages"
                Layout.preferredWidth: 180
                Layout.preferredHeight: implicitHeight
                model: [["Home", "Icon.Home"], ["Jobs", "Icon.Jobs"], ["Settings", "Icon.Settings"]]
                currentIndex: 0
                delegate: ListBoxItem {
                        objectName: "navItem" + index
                    required property var modelData
                    text: modelData[0]
                    iconGeometry: Theme.icon(modelData[1])
                }
            }
            ColumnLayout {
                spacing: 12
                ListBox {
                    objectName: "tabList"
                    classes: "tabs"
                    Accessible.name: "Documents"
                    model: ["report.pdf", "contract.pdf"]
                    currentIndex: 0
                    delegate: ListBoxItem {
                        id: tab
                        objectName: "tabItem" + index
                        required property string modelData
                        text: modelData
                        contentItem: Row {
                            spacing: 6
                            TextBlock { anchors.verticalCenter: parent.verticalCenter; text: tab.modelData }
                            Button {
                                objectName: "tabClose" + tab.index
                                classes: "icon"
                                width: 22
                                height: 22
                                Accessible.name: "Close"
                                iconGeometry: Theme.icon("Icon.Close")
                            }
                        }
                    }
                }
                ListBox {
                    objectName: "swatchList"
                    classes: "swatches"
                    Accessible.name: "Accents"
                    model: ["#2F6FEB", "#D63B3B", "#2E9E5B", "#8B5CF6"]
                    currentIndex: 2
                    delegate: ListBoxItem {
                        id: swatch
                        objectName: "swatchItem" + index
                        required property string modelData
                        text: modelData
                        contentItem: Rectangle { implicitWidth: 22; implicitHeight: 22; radius: 11; color: swatch.modelData }
                    }
                }
                ListBox {
                    objectName: "segmentedList"
                    classes: "segmented"
                    Accessible.name: "Page mode"
                    model: ["Single", "Facing", "Scroll"]
                    currentIndex: 1
                    delegate: ListBoxItem {
                        objectName: "segItem" + index
                        required property string modelData
                        text: modelData
                    }
                }
            }
        }

        RowLayout {
            spacing: 12
            Border { objectName: "badge"; classes: "badge"; TextBlock { classes: "caption"; text: "Draft" } }
            Border { objectName: "badgeError"; classes: "badge error"; TextBlock { classes: "caption"; text: "Failed" } }
            Border { objectName: "badgeInfo"; classes: "badge info"; TextBlock { classes: "caption"; text: "Info" } }
            Border { objectName: "stepNumber"; classes: "stepnumber"; TextBlock { objectName: "stepText"; text: "2" } }
            Border { objectName: "stripe"; classes: "stripe"; implicitHeight: 28 }
            Border { objectName: "stripeWarning"; classes: "stripe warning"; implicitHeight: 28 }
            PathIcon { objectName: "sevIcon"; classes: "sev"; geometry: Theme.icon("Icon.Info") }
            PathIcon { objectName: "sevError"; classes: "sev error"; geometry: Theme.icon("Icon.AlertCircle") }
            PathIcon { objectName: "sevSuccess"; classes: "sev success"; geometry: Theme.icon("Icon.CheckCircle") }
            TextBlock { objectName: "okText"; classes: "ok"; text: "Valid" }
            TextBlock { objectName: "badText"; classes: "bad"; text: "Broken" }
            TextBlock { objectName: "fieldLabel"; classes: "fieldlabel"; text: "Field label" }
            ProgressBar { objectName: "statbar"; classes: "statbar"; Layout.preferredWidth: 90; value: 0.6; Accessible.name: "Saving" }
            ProgressBar { objectName: "slimBar"; classes: "slim"; Layout.preferredWidth: 90; value: 0.3; Accessible.name: "Reading" }
        }

        RowLayout {
            spacing: 12
            Border {
                objectName: "segmentedGroup"
                classes: "segmented"
                Row {
                    spacing: 2
                    RadioButton { objectName: "segmentChecked"; classes: "segment"; text: "Pages"; checked: true }
                    RadioButton { objectName: "segment"; classes: "segment"; text: "Outline"; iconGeometry: Theme.icon("Icon.Tree") }
                }
            }
            Border {
                objectName: "largeSegmentedGroup"
                classes: "segmented large"
                Row {
                    spacing: 2
                    RadioButton { objectName: "largeSegment"; classes: "segment"; text: "Merge"; checked: true }
                    RadioButton { classes: "segment"; text: "Split" }
                }
            }
            RadioButton { objectName: "optionCard"; classes: "optioncard"; Layout.preferredWidth: 170; text: "Best quality"; description: "Keeps every image" }
            RadioButton { objectName: "optionCardChecked"; classes: "optioncard"; Layout.preferredWidth: 170; text: "Smallest file"; description: "Scales images down"; checked: true }
        }

        RowLayout {
            spacing: 12
            Button {
                objectName: "tileButton"
                classes: "tile"
                Layout.preferredWidth: 150
                text: "Sign"
                contentItem: Row {
                    spacing: 10
                    Border {
                        objectName: "toolTile"
                        classes: "tooltile"
                        PathIcon { objectName: "tileIcon"; anchors.centerIn: parent; classes: "tone-blue"; geometry: Theme.icon("Icon.Signature") }
                    }
                    TextBlock { anchors.verticalCenter: parent.verticalCenter; text: "Sign" }
                }
            }
            Border {
                objectName: "smallToolTile"
                classes: "tooltile small"
                PathIcon { objectName: "smallTileIcon"; anchors.centerIn: parent; geometry: Theme.icon("Icon.Lock") }
            }
            Border {
                objectName: "setting"
                classes: "setting"
                Layout.preferredWidth: 220
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    PathIcon { objectName: "settingLead"; classes: "lead"; anchors.verticalCenter: parent.verticalCenter; geometry: Theme.icon("Icon.Palette") }
                    Item { width: 16; height: 1 }
                    TextBlock { anchors.verticalCenter: parent.verticalCenter; text: "Setting row" }
                }
            }
            Border { objectName: "callout"; classes: "callout"; TextBlock { text: "Callout" } }
            Border { objectName: "calloutError"; classes: "callout error"; TextBlock { text: "Error callout" } }
            Border { objectName: "banner"; classes: "banner"; TextBlock { objectName: "bannerText"; classes: "secondary"; text: "Banner" } }
            Border { objectName: "masked"; classes: "masked"; TextBlock { classes: "mono"; text: "••••" } }
        }

        RowLayout {
            spacing: 12
            TextBox { objectName: "textBox"; placeholderText: "Type here"; Accessible.name: "Name" }
            TextBox { objectName: "secretBox"; classes: "secret"; text: "hunter2"; Accessible.name: "Password" }
            TextBox { objectName: "monoBox"; classes: "mono"; text: "/tmp/out.pdf"; Accessible.name: "Path" }
            NumericUpDown { objectName: "numeric"; value: 4; from: 1; to: 16; Accessible.name: "Jobs at once" }
        }

        Border {
            objectName: "syntaxCard"
            classes: "card"
            Layout.fillWidth: true
            Row {
                TextBlock { classes: "mono syn-brace"; text: "{ " }
                TextBlock { objectName: "synKey"; classes: "mono syn-key"; text: "\"pages\"" }
                TextBlock { classes: "mono syn-punct"; text: ": " }
                TextBlock { objectName: "synNumber"; classes: "mono syn-number"; text: "12" }
                TextBlock { classes: "mono syn-punct"; text: ", " }
                TextBlock { objectName: "synKey2"; classes: "mono syn-key"; text: "\"title\"" }
                TextBlock { classes: "mono syn-punct"; text: ": " }
                TextBlock { objectName: "synString"; classes: "mono syn-string"; text: "\"Report\"" }
                TextBlock { classes: "mono syn-punct"; text: ", " }
                TextBlock { classes: "mono syn-key"; text: "\"tags\"" }
                TextBlock { classes: "mono syn-punct"; text: ": " }
                TextBlock { classes: "mono syn-bracket"; text: "[" }
                TextBlock { objectName: "synBoolean"; classes: "mono syn-boolean"; text: "true" }
                TextBlock { classes: "mono syn-punct"; text: ", " }
                TextBlock { objectName: "synNull"; classes: "mono syn-null"; text: "null" }
                TextBlock { classes: "mono syn-punct"; text: ", " }
                TextBlock { objectName: "synLiteral"; classes: "mono syn-literal"; text: "/Name" }
                TextBlock { classes: "mono syn-bracket"; text: "]" }
                TextBlock { classes: "mono syn-brace"; text: " }" }
            }
        }

        Border {
            objectName: "statusbar"
            classes: "statusbar"
            Layout.fillWidth: true
            TextBlock { anchors.verticalCenter: parent.verticalCenter; classes: "caption"; text: "Status bar" }
        }
    }
}
