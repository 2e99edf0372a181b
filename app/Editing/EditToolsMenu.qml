pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Localization
import Quorin.Themes
import Lumivelle.ReaderKit

// The "Edit pages" submenu: each entry opens a page tool of the Edit tab, passing the tool's index as
// text ("0" crop to "4" watermark).
ContextMenu {
    id: root

    required property QtObject viewModel

    title: Tr.t("pdf.ctx.edit")

    Tool { parameter: "0"; text: Tr.t("pdf.edit.crop"); iconKey: "Icon.Crop" }
    Tool { parameter: "1"; text: Tr.t("pdf.edit.resize"); iconKey: "Icon.Resize" }
    Tool { parameter: "2"; text: Tr.t("pdf.edit.numbers"); iconKey: "Icon.Hash" }
    Tool { parameter: "3"; text: Tr.t("pdf.edit.header"); iconKey: "Icon.Header" }
    Tool { parameter: "4"; text: Tr.t("pdf.edit.watermark"); iconKey: "Icon.Stamp" }

    component Tool: CommandMenuItem {
        viewModel: root.viewModel
        commandName: "editing.openEditToolCommand"
    }
}
