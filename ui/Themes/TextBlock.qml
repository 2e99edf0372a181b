pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes
import "Classes.js" as Classes

// Text in one of the product's text roles: "display", "title", "subtitle", "section", "caption",
// "secondary", "tertiary", "mono"; "label" text hides inside a compact toolbar. Where several roles
// apply, the later one of that list decides, as in the style sheet.
Text {
    id: root

    readonly property string styleKind: "TextBlock"
    property string classes: ""

    readonly property bool inKeyCap: Classes.inside(root, "Border", ["kbd"])

    function has(name: string): bool {
        return Classes.has(classes, name)
    }

    color: Theme.tokens[inKeyCap ? "Quorin.TextSecondaryBrush"
                        : has("tertiary") ? "Quorin.TextTertiaryBrush"
                        : has("secondary") || has("caption") ? "Quorin.TextSecondaryBrush"
                        : has("section") ? "Quorin.TextTertiaryBrush"
                        : "Quorin.TextPrimaryBrush"]
    font.family: Theme.tokens[has("mono") ? "Quorin.MonoFont" : "Quorin.UiFont"]
    font.pixelSize: inKeyCap || (has("section") && !has("caption")) ? 11
                    : has("caption") ? Theme.tokens["Quorin.FontSizeCaption"]
                    : has("subtitle") ? Theme.tokens["Quorin.FontSizeSubtitle"]
                    : has("title") ? Theme.tokens["Quorin.FontSizeTitle"]
                    : has("display") ? Theme.tokens["Quorin.FontSizeDisplay"]
                    : Theme.tokens["Quorin.FontSizeBody"]
    font.weight: has("display") || has("title") || has("subtitle") || has("section") ? Font.DemiBold : Font.Normal
    font.letterSpacing: has("section") ? 0.6 : has("title") ? -0.2 : has("display") ? -0.4 : 0
    visible: !(has("label") && Classes.inside(root, "Border", ["toolbar", "compact"]))

    // Monospaced text (code, paths, numbers) runs left to right in every interface language; other
    // text keeps the mirroring it inherits.
    states: State {
        when: root.has("mono")
        PropertyChanges {
            target: root
            LayoutMirroring.enabled: false
        }
    }
}
