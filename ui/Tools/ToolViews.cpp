/*
 * Ties the two view-model base types to their QML layouts. Registration is by type, so concrete
 * tools need no entry of their own here.
 */
#include "ui/Tools/ToolViews.h"

#include "ui/Tools/ToolHubViewModel.h"
#include "ui/Tools/ToolPageViewModel.h"
#include "ui/shell/ViewRegistry.h"

namespace quorin::ui::tools {

void ToolViews::Register(shell::ViewRegistry &views)
{
    views.Register<ToolPageViewModel>(QUrl(QStringLiteral("qrc:/Quorin/Tools/ToolPageView.qml")));
    views.Register<ToolHubViewModel>(QUrl(QStringLiteral("qrc:/Quorin/Tools/ToolHubView.qml")));
}

} // namespace quorin::ui::tools
