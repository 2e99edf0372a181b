#pragma once

#include <QString>

namespace quorin::ui::hosting {

// Whether the application draws with hardware acceleration. Decided once, before the UI starts, from the
// stored setting only; a later change of the setting takes effect at the next start, which the settings
// page shows by comparing its choice with HardwareAccelerated().
class QuorinRendering
{
public:
    QuorinRendering() = delete;

    // Reads the stored settings of the product's data root (QUORIN_DATA_ROOT when set) read-only and
    // remembers their HardwareAcceleration flag. Never fails: a missing or unreadable database gives the
    // default, hardware acceleration. Creates no folder or file.
    static bool Decide(const QString &productId);

    // Whether the system has a graphics device to draw with (a DRM render node). Without one, OpenGL is
    // emulated on the processor, where Qt Quick's own software scene graph starts and draws faster: the
    // first window would otherwise wait for shaders compiled on the processor.
    [[nodiscard]] static bool HasGraphicsDevice();

    // Makes Qt Quick draw with its software scene graph; must run before the first window exists.
    static void UseSoftwareRendering();

    // The decision of Decide; true until Decide has run.
    [[nodiscard]] static bool HardwareAccelerated();
};

} // namespace quorin::ui::hosting
