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

// The window of an item carries the class (the window is not the item's parent, so it is asked apart).
function windowHas(window, name) {
    return !!window && window.styleKind === "Window" && has(window.classes, name)
}
