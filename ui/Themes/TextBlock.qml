pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes
import "Classes.js" as Classes

// Text in one of the product's text roles: "display", "title", "subtitle", "section", "caption",
// "secondary", "tertiary", "mono"; "label" text hides inside a compact toolbar. Later in the style sheet,
// and so over the roles: the caption of a ribbon group ("ribbon-group-label"), "ok" and "bad" texts,
// field labels ("fieldlabel") and the syntax colours of structured text ("syn-key", "syn-string",
// "syn-number", "syn-boolean", "syn-null", "syn-brace", "syn-bracket", "syn-punct", "syn-literal"). The
// direct text of a step number is centred, semi-bold and on-accent.
Text {
    id: root

    readonly property string styleKind: "TextBlock"
    property string classes: ""

    readonly property var classList: Classes.list(classes)
    readonly property bool inKeyCap: Classes.inside(root, "Border", ["kbd"])
    readonly property bool stepNumber: Classes.childOf(root, "Border", ["stepnumber"])
    readonly property bool groupLabel: has("ribbon-group-label")
    readonly property bool fieldLabel: has("fieldlabel")
    // The syntax class, last in the sheet, decides the colour of a token of structured text.
    readonly property string syntaxKey: {
        const kinds = {"syn-key": "Key", "syn-string": "String", "syn-number": "Number", "syn-boolean": "Boolean",
                       "syn-null": "Null", "syn-brace": "Brace", "syn-bracket": "Bracket", "syn-punct": "Punctuation",
                       "syn-literal": "Literal"}
        let key = ""
        for (const c of classList) {
            if (kinds[c] !== undefined)
                key = "Quorin.Syntax" + kinds[c] + "Brush"
        }
        return key
    }
    readonly property string colorKey: stepNumber ? "Quorin.OnAccentBrush"
                                     : syntaxKey !== "" ? syntaxKey
                                     : fieldLabel ? "Quorin.TextSecondaryBrush"
                                     : has("bad") ? "Quorin.ErrorBrush"
                                     : has("ok") ? "Quorin.SuccessBrush"
                                     : groupLabel ? "Quorin.TextTertiaryBrush"
                                     : inKeyCap ? "Quorin.TextSecondaryBrush"
                                     : has("tertiary") ? "Quorin.TextTertiaryBrush"
                                     : has("secondary") || has("caption") ? "Quorin.TextSecondaryBrush"
                                     : has("section") ? "Quorin.TextTertiaryBrush"
                                     : "Quorin.TextPrimaryBrush"

    function has(name: string): bool {
        return classList.indexOf(name) >= 0
    }

    // Text here often comes from a document or a user (file names, titles, messages): never read it as markup.
    textFormat: Text.PlainText
    color: Theme.tokens[colorKey]
    font.family: Theme.tokens[has("mono") ? "Quorin.MonoFont" : "Quorin.UiFont"]
    font.pixelSize: stepNumber ? 12
                    : fieldLabel ? 12.5
                    : groupLabel ? 11
                    : inKeyCap || (has("section") && !has("caption")) ? 11
                    : has("caption") ? Theme.tokens["Quorin.FontSizeCaption"]
                    : has("subtitle") ? Theme.tokens["Quorin.FontSizeSubtitle"]
                    : has("title") ? Theme.tokens["Quorin.FontSizeTitle"]
                    : has("display") ? Theme.tokens["Quorin.FontSizeDisplay"]
                    : Theme.tokens["Quorin.FontSizeBody"]
    font.weight: stepNumber || fieldLabel || has("display") || has("title") || has("subtitle") || has("section") ? Font.DemiBold : Font.Normal
    font.letterSpacing: has("section") ? 0.6 : has("title") ? -0.2 : has("display") ? -0.4 : 0
    horizontalAlignment: stepNumber || groupLabel ? Text.AlignHCenter : Text.AlignLeft
    anchors.centerIn: stepNumber ? parent : undefined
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
