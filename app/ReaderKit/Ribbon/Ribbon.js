.pragma library

// The reader's tools by value, as the reader's tool enumeration numbers them: a tool toggle names its
// tool, and the reader's current tool is its number.
const markTools = ["Select", "Text", "Note", "Highlight", "Underline", "StrikeOut", "Pen", "Rectangle", "Ellipse",
                   "Line", "Arrow", "Signature", "Redact", "FieldText", "FieldCheck", "FieldRadio", "FieldCombo",
                   "FieldList", "FieldSignature", "Link"]

// The number of the tool that tag names (case-sensitively, or as a decimal number), or -1.
function toolValue(tag) {
    const named = markTools.indexOf(tag)
    if (named >= 0)
        return named
    const number = /^\s*[+-]?\d+\s*$/.test(tag) ? parseInt(tag, 10) : -1
    return number >= 0 && number < markTools.length ? number : -1
}

// The text markups mark the selected text when there is some, so their toggles run their own command;
// every other tool toggle chooses its tool.
function toolCommand(tag) {
    switch (markTools[toolValue(tag)]) {
    case "Highlight":
        return "marks.highlightCommand"
    case "Underline":
        return "marks.underlineCommand"
    case "StrikeOut":
        return "marks.strikeOutCommand"
    default:
        return "marks.useToolCommand"
    }
}

// True when one of items offers something: a control whose command (or flag) the reader has, or a
// column or group holding such a control.
function anyOffered(items) {
    for (let i = 0; i < items.length; ++i) {
        if (items[i].offered === true)
            return true
    }
    return false
}
