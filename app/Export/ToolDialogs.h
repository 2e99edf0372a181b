#pragma once

namespace lumivelle::exporting::ToolDialogs {

// The windows of the create, export and report dialogs, shown by the reader through its tool-dialog
// presenter (tests put their own in its place and answer through the model).
inline constexpr const char *CreatePdfView = "qrc:/Lumivelle/CreatePdf/CreatePdfDialog.qml";
inline constexpr const char *ExportView = "qrc:/Lumivelle/ExportDialog/ExportDialog.qml";
inline constexpr const char *InspectView = "qrc:/Lumivelle/Inspection/InspectDialog.qml";

} // namespace lumivelle::exporting::ToolDialogs
