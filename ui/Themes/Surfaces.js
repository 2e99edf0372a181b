.pragma library

// The looks of the surface classes of a styled Border, one table row per class. The list runs from the
// class that stands last in the style sheet to the first, so the first class of it that a border carries
// decides its look, as the sheet's later style would. Variant classes ("error", "warning", "success",
// "info") change only the colour that the row names as variable.
//
// Row members: fill and border are token keys ("" for none), widths [left, top, right, bottom], padding
// [left, top, right, bottom], radius, and the fixed width, height or minimum height where a class has one.
// "variable" names the member ("fill" or "border") that a variant class recolours, and "variants" the
// variant classes that have a style, in sheet order (a later one wins).

var none = [0, 0, 0, 0]

var looks = {
    "masked": {fill: "Quorin.SurfaceAltBrush", border: "Quorin.BorderBrush", widths: [1, 1, 1, 1], padding: [14, 12, 14, 12], radius: 8},
    "banner": {fill: "Quorin.SurfaceBrush", border: "Quorin.BorderBrush", widths: [1, 1, 1, 1], padding: [14, 8, 14, 8], radius: 10},
    "callout": {fill: "Quorin.SurfaceAltBrush", border: "Quorin.InfoBrush", widths: [3, 0, 0, 0], padding: [12, 9, 12, 9], radius: 6,
                variable: "border", variants: ["warning", "error", "success"]},
    "tooltile": {fill: "Quorin.AccentSubtleBrush", border: "", widths: none, padding: none, radius: 12, width: 44, height: 44},
    "segmented": {fill: "Quorin.SurfaceAltBrush", border: "Quorin.BorderBrush", widths: [1, 1, 1, 1], padding: [2, 2, 2, 2], radius: 8},
    "stripe": {fill: "Quorin.InfoBrush", border: "", widths: none, padding: none, radius: 2, width: 4,
               variable: "fill", variants: ["error", "warning", "success"]},
    "stepnumber": {fill: "Quorin.AccentBrush", border: "", widths: none, padding: none, radius: 11, width: 22, height: 22},
    "badge": {fill: "", border: "Quorin.BorderBrush", widths: [1, 1, 1, 1], padding: [8, 1, 8, 1], radius: 10,
              variable: "border", variants: ["error", "warning", "success", "info"]},
    "setting": {fill: "Quorin.SurfaceBrush", border: "Quorin.BorderBrush", widths: [1, 1, 1, 1], padding: [16, 12, 16, 12], radius: "Quorin.RadiusMedium", minHeight: 64},
    "docbar": {fill: "Quorin.SurfaceBrush", border: "Quorin.BorderBrush", widths: [0, 0, 0, 1], padding: [10, 5, 10, 5], radius: 0},
    "ribbon-group": {fill: "", border: "Quorin.BorderBrush", widths: [0, 0, 1, 0], padding: [2, 0, 6, 0], radius: 0},
    "ribbon-body": {fill: "Quorin.SurfaceBrush", border: "Quorin.BorderBrush", widths: [0, 1, 0, 1], padding: [6, 6, 6, 0], radius: 0, height: 112},
    "kbd": {fill: "Quorin.SurfaceAltBrush", border: "Quorin.BorderBrush", widths: [1, 1, 1, 1], padding: [5, 1, 5, 1], radius: 4},
    "appmark": {fill: "Quorin.AccentBrush", border: "", widths: none, padding: none, radius: 7, width: 26, height: 26},
    "divider": {fill: "Quorin.BorderBrush", border: "", widths: none, padding: none, radius: 0, width: 1, height: 20},
    "sidebar": {fill: "Quorin.SidebarBrush", border: "Quorin.BorderBrush", widths: [0, 0, 1, 0], padding: none, radius: 0},
    "resizer": {fill: "", border: "", widths: none, padding: none, radius: 0},
    "chrome": {fill: "Quorin.ChromeBrush", border: "", widths: none, padding: none, radius: 0},
    "statusbar": {fill: "Quorin.ChromeBrush", border: "Quorin.BorderBrush", widths: [0, 1, 0, 0], padding: [12, 0, 12, 0], radius: 0, height: 28},
    "toolbar": {fill: "Quorin.CanvasBrush", border: "Quorin.BorderBrush", widths: [0, 0, 0, 1], padding: [10, 6, 10, 6], radius: 0},
    "canvas": {fill: "Quorin.CanvasBrush", border: "Quorin.BorderBrush", widths: [1, 1, 0, 0], padding: none, radius: 10},
    "card": {fill: "Quorin.SurfaceBrush", border: "Quorin.BorderBrush", widths: [1, 1, 1, 1], padding: "Quorin.CardPadding", radius: "Quorin.RadiusLarge"}
}

var order = Object.keys(looks)

var plain = {fill: "", border: "", widths: none, padding: none, radius: 0}

// The surface class of a border's class list that decides its look, or "".
function surfaceOf(classes) {
    for (var i = 0; i < order.length; ++i) {
        if (classes.indexOf(order[i]) >= 0)
            return order[i]
    }
    return ""
}

function look(surface) {
    return looks[surface] || plain
}

// The token key of the surface's variable colour after the variant classes, or the row's own key.
function variantKey(surface, classes) {
    var row = look(surface)
    var key = row.variable ? row[row.variable] : ""
    var variants = row.variants || []
    for (var i = 0; i < variants.length; ++i) {
        if (classes.indexOf(variants[i]) >= 0)
            key = "Quorin." + variants[i].charAt(0).toUpperCase() + variants[i].substring(1) + "Brush"
    }
    return key
}
