#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorin::core::platform {

// Runs a short-lived desktop tool (xdg-mime) without a shell and waits a few seconds for it; its
// standard output when it ended well, nothing when it is missing, hangs (it is then killed) or
// fails. Blocking: never call it on the UI thread.
[[nodiscard]] std::optional<QByteArray> RunDesktopTool(const QString &program, const QStringList &arguments);

} // namespace quorin::core::platform
