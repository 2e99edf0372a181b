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
