pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes
import Lumivelle.ReaderKit

// The Tools tab `ToolsTab`: tools that act on the whole document. The Recognize group is enabled without
// a selected tab (its command decides); the others need one.
RibbonTab {
    id: root

    required property QtObject reader
    readonly property bool hasSelection: reader ? reader.hasSelection ?? false : false

    objectName: "ToolsTab"

    RibbonGroup {
        objectName: "tools.protect"
        titleKey: "pdf.ribbon.group.protect"
        enabled: root.hasSelection

        Command { objectName: "tools.protect.password"; large: true; commandName: "tools.protectDocumentCommand"; labelKey: "pdf.protect.button"; tipKey: "pdf.protect.button.tip"; iconKey: "Icon.Lock" }
        Command { objectName: "tools.unprotect"; large: true; commandName: "tools.removeProtectionCommand"; labelKey: "pdf.unprotect.button"; tipKey: "pdf.unprotect.button.tip"; iconKey: "Icon.LockReset" }
    }
    RibbonGroup {
        objectName: "tools.redact"
        titleKey: "pdf.ribbon.group.redact"
        enabled: root.hasSelection

        Toggle { objectName: "tools.markArea"; large: true; tag: "Redact"; labelKey: "pdf.redact.mark"; tipKey: "pdf.redact.mark.tip"; iconKey: "Icon.Redact" }
        RibbonColumn {
            Command { objectName: "tools.redactText"; commandName: "redaction.redactTextCommand"; labelKey: "pdf.redact.text"; tipKey: "pdf.redact.text.tip"; iconKey: "Icon.Search" }
            Command { objectName: "tools.applyRedactions"; commandName: "redaction.applyRedactionsCommand"; labelKey: "pdf.redact.apply"; tipKey: "pdf.redact.apply.tip"; iconKey: "Icon.CheckCircle" }
            Command { objectName: "tools.removeHidden"; commandName: "tools.removeHiddenInfoCommand"; labelKey: "pdf.redact.hidden"; tipKey: "pdf.redact.hidden.tip"; iconKey: "Icon.EyeOff" }
        }
    }
    RibbonGroup {
        objectName: "tools.optimize"
        titleKey: "pdf.ribbon.group.optimize"
        enabled: root.hasSelection

        Command { objectName: "tools.compress"; large: true; commandName: "tools.compressCommand"; labelKey: "pdf.compress.button"; tipKey: "pdf.compress.button.tip"; iconKey: "Icon.Minify" }
    }
    RibbonGroup {
        objectName: "tools.convert"
        titleKey: "pdf.ribbon.group.convert"
        enabled: root.hasSelection

        // No format chosen in advance: the export dialog opens without one.
        Command { objectName: "tools.exportAs"; large: true; commandName: "exporting.exportAsCommand"; parameter: null; labelKey: "pdf.export.button"; tipKey: "pdf.export.button.tip"; iconKey: "Icon.Download" }
        Command { objectName: "tools.exportImages"; large: true; commandName: "tools.exportImagesCommand"; labelKey: "pdf.images.button"; tipKey: "pdf.images.button.tip"; iconKey: "Icon.Image" }
    }
    RibbonGroup {
        objectName: "tools.recognize"
        titleKey: "pdf.ribbon.group.recognize"

        Command { objectName: "tools.recognizeText"; large: true; commandName: "ocr.recognizeTextCommand"; labelKey: "pdf.ocr.button"; tipKey: "pdf.ocr.button.tip"; iconKey: "Icon.TextRecognition" }
    }
    RibbonGroup {
        objectName: "tools.inspect"
        titleKey: "pdf.ribbon.group.inspect"
        enabled: root.hasSelection

        Command { objectName: "tools.report"; large: true; commandName: "exporting.inspectCommand"; labelKey: "pdf.inspect.button"; tipKey: "pdf.inspect.button.tip"; iconKey: "Icon.Chart" }
    }

    component Command: CommandButton {
        reader: root.reader
    }

    component Toggle: RibbonToggle {
        reader: root.reader
    }
}
