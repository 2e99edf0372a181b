#!/usr/bin/env bash
# Renders the application icon's PNG sizes from vellix.svg (needs rsvg-convert, Debian's librsvg2-bin).
# Run by hand after changing the SVG; the build and the desktop registration use the committed files.
# The document glyph is the "file-document" icon of the Material Design Icons package (@mdi/svg 7.4.47,
# Apache-2.0: ui/theming/icons/LICENSE-materialdesignicons); the rounded face around it is our own.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
for size in 16 24 32 48 64 128 256 512; do
    rsvg-convert -w "$size" -h "$size" "$here/vellix.svg" -o "$here/vellix-$size.png"
done
