pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Localization
import Quorin.Themes
import "Ribbon.js" as Ribbon
import "../CommandPath.js" as CommandPath

// A ribbon toggle of one of three kinds, and offered (shown) only while the reader has what it binds:
// - a tool toggle (tag names a tool, class "marktool"): a click runs the tool's command; it is checked
//   exactly while the reader's current tool is that tool, whatever changed it;
// - a flag toggle (flagName, a dotted path such as "search.matchCase" for a feature's flag): stands for a
//   flag of the reader and writes it back when clicked;
// - a command toggle (commandName): a click runs the command, and pressedWhen, a state that the command
//   changes, decides whether it shows pressed.
// The toggle never keeps a checked state of its own, so it always shows the reader's.
ToggleButton {
    id: root

    required property QtObject reader
    property string tag
    property string flagName
    property string commandName: tag !== "" ? Ribbon.toolCommand(tag) : ""
    property bool pressedWhen: false
    property bool large: false
    property string labelKey
    property string tipKey
    property string iconKey

    readonly property int toolValue: tag !== "" ? Ribbon.toolValue(tag) : -1
    readonly property QtObject flagOwner: flagName !== "" ? CommandPath.owner(reader, flagName) : null
    readonly property string flagKey: CommandPath.leaf(flagName)
    readonly property QtObject command: reader && commandName !== "" ? CommandPath.resolve(reader, commandName) : null
    readonly property bool offered: flagName !== "" ? flagOwner !== null && flagOwner[flagKey] !== undefined
                                                    : command !== null && (tag === "" || toolBuilt)
    // The reader's marks feature, which holds the current tool.
    readonly property QtObject marks: reader ? reader.marks ?? null : null
    // A tool is offered once the reader completes its gestures (a reader that cannot tell offers them all).
    readonly property bool toolBuilt: toolValue >= 0 && marks !== null
                                      && (typeof marks.offersTool !== "function" || marks.offersTool(toolValue))

    classes: (large ? "tool ribbon-large" : "tool ribbon-small") + (tag !== "" ? " marktool" : "")
    text: Tr.t(labelKey)
    toolTip: Tr.t(tipKey)
    iconGeometry: Theme.icon(iconKey)
    visible: offered
    enabled: offered && (command === null || command.canExecute)
    checkable: false
    checked: !offered ? false
           : flagName !== "" ? root.flagOwner[root.flagKey] === true
           : tag !== "" ? root.marks.tool === toolValue
           : pressedWhen
    Accessible.checkable: true
    onClicked: {
        if (flagName !== "")
            flagOwner[flagKey] = !checked
        else
            command.execute(commandName === "marks.useToolCommand" ? toolValue : undefined)
    }
}
