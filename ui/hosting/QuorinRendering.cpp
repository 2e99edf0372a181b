/*
 * Keeps the hardware acceleration choice in one process-wide atomic, which Decide sets from the
 * stored settings and HardwareAccelerated reads back. The device check and the switch to software
 * drawing neither read nor change it, so combining them is up to the caller.
 */
#include "ui/hosting/QuorinRendering.h"

#include "platform/core/AppPaths.h"
#include "platform/storage/SettingsService.h"

#include <QDir>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <atomic>

namespace quorin::ui::hosting {

namespace {

std::atomic<bool> hardwareAccelerated{true};

} // namespace

bool QuorinRendering::Decide(const QString &productId)
{
    const core::AppPaths paths(productId, core::AppPaths::OverrideFromEnvironment());
    const bool decision = storage::SettingsService::Peek(paths.DatabaseFile()).HardwareAcceleration;
    hardwareAccelerated = decision;
    return decision;
}

bool QuorinRendering::HasGraphicsDevice()
{
    // Device nodes are neither regular files nor folders, so without QDir::System they would be
    // left out.
    return !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
}

void QuorinRendering::UseSoftwareRendering()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

bool QuorinRendering::HardwareAccelerated()
{
    return hardwareAccelerated;
}

} // namespace quorin::ui::hosting
