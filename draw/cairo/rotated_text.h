// Private to draw/: vector text under a rotating transform without a new
// scaled font for every angle. The hinted glyph outlines are kept once per
// face, size and glyph; each draw turns them by the angle and renders them
// with the same FreeType calls, flags and placement as the cairo backend,
// so the pixels are the same.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "draw/cairo/device.h"

namespace draw::rotated_text {

// Draws a vector text run whose matrix turns it. False, having drawn
// nothing, for upright runs and for what this way does not cover (glyphs
// without outlines, very large sizes); cairo draws those.
bool show(cairo_surface_t* surface, const TextRun& run, uint32_t rgb);

}  // namespace draw::rotated_text
