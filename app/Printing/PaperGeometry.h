#pragma once

namespace lumivelle::printing {

// The sheet a printer prints on, as its driver reports it, in the printer's device pixels: the whole
// sheet, where the printable area starts on it and how large that area is, and the resolution. One
// resolution serves both axes: a printer whose two resolutions differ counts as the larger one.
struct PaperGeometry {
    int PhysicalWidth = 0;
    int PhysicalHeight = 0;
    int OffsetX = 0;
    int OffsetY = 0;
    int PrintableWidth = 0;
    int PrintableHeight = 0;
    int Dpi = 0;

    [[nodiscard]] bool IsLandscape() const { return PhysicalHeight < PhysicalWidth; }
    [[nodiscard]] bool operator==(const PaperGeometry &) const = default;
};

} // namespace lumivelle::printing
