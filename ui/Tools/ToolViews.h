#pragma once

namespace quorin::ui::shell {
class ViewRegistry;
}

namespace quorin::ui::tools::ToolViews {

// Registers the tool page layout for every tool page and the hub layout for every hub. Nothing shows a
// hub or a tool page until a product module creates one among its pages.
void Register(shell::ViewRegistry &views);

} // namespace quorin::ui::tools::ToolViews
