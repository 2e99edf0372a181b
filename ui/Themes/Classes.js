.pragma library

// Style classes are space-separated lower-case words ("tool compact"), as the layouts write them.

function list(classes) {
    return classes ? classes.split(" ").filter(function (c) { return c.length > 0 }) : []
}

function has(classes, name) {
    return list(classes).indexOf(name) >= 0
}

function hasAll(classes, names) {
    var own = list(classes)
    return names.every(function (n) { return own.indexOf(n) >= 0 })
}

// True when an enclosing styled item of the given kind ("Border", "Button", "Window") carries every
// class of names: the descendant steps of the styles ("Border.kbd TextBlock").
function inside(item, kind, names) {
    for (var p = item ? item.parent : null; p; p = p.parent) {
        if (p.styleKind === kind && hasAll(p.classes, names))
            return true
    }
    return false
}

// The nearest enclosing styled item of the given kind that carries every class of names, or null: for
// descendant steps that also read the ancestor's state ("Button.tile:pointerover Border.tooltile").
function enclosing(item, kind, names) {
    for (var p = item ? item.parent : null; p; p = p.parent) {
        if (p.styleKind === kind && hasAll(p.classes, names))
            return p
    }
    return null
}

// True when item is the direct content of a styled item of that kind with every class of names (the
// child steps of the styles, "Border.stepnumber > TextBlock"). A styled surface holds its content in one
// inner item, so the styled parent is two steps up.
function childOf(item, kind, names) {
    var holder = item ? item.parent : null
    var owner = holder ? holder.parent : null
    return !!owner && owner.styleKind === kind && hasAll(owner.classes, names)
}

// The accent as text: a darker shade on light themes and a lighter one on dark themes, so that
// accent-coloured words stay readable on the window and its surfaces whatever accent the user chose.
function accentText(accent, variant) {
    return variant === "Light" ? Qt.darker(accent, 1.2) : Qt.lighter(accent, 1.45)
}

// The window of an item carries the class (the window is not the item's parent, so it is asked apart).
function windowHas(window, name) {
    return !!window && window.styleKind === "Window" && has(window.classes, name)
}
