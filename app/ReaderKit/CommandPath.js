.pragma library

// What a dotted path names below root: "openCommand" is root's own property, "printing.printCommand" the
// property of root's printing feature. Null when root or any step on the way is missing, so a view offers
// nothing for a command that is not built.
function resolve(root, path) {
    let value = root
    for (const step of path.split(".")) {
        if (value === null || value === undefined)
            return null
        value = value[step]
    }
    return value ?? null
}

// The object that holds the last step of path: root itself for "hasSelection", root's search feature for
// "search.matchCase"; null when root or a step on the way is missing.
function owner(root, path) {
    const dot = path.lastIndexOf(".")
    return dot < 0 ? root ?? null : resolve(root, path.substring(0, dot))
}

// The last step of path: "matchCase" for "search.matchCase".
function leaf(path) {
    return path.substring(path.lastIndexOf(".") + 1)
}
