// Private to draw/: what the device-context text front (draw/gdi.cpp) asks
// of the platform backend.
//
// The front checks the arguments, decodes the Windows-1252 string once,
// places the glyphs by the string's top-left, culls what lies wholly off the
// device and builds the Op. The device context's state (selected font and
// colours) stays where the platform keeps it, and a backend only measures
// with its own font metrics and rasterises what the front placed.
#pragma once

#include <cstdint>

#include "draw/backend.h"
#include "draw/draw.h"
#include "draw/op.h"

namespace draw::gdi {

// The device context's text state as one string is drawn with it.
struct State {
    bool drawable = true;  // false when the selected font cannot be drawn
    // A backend that places the glyphs itself, and their baseline below the
    // cell top in pixels; one that draws the string whole sets neither.
    bool glyphs = false;
    int ascent = 0;
    // Read only when the op is kept:
    uint32_t color = 0, bg = 0;  // 0xRRGGBB
    int font_height = 0, font_width = 0, font_weight = 0;  // the selected font as created
};

// One string ready to draw: its top-left and measured box in device pixels,
// the bytes as given and, from a backend that places glyphs itself, the
// glyphs at their device positions.
struct Run {
    int x = 0, y = 0;
    int cx = 0, cy = 0;
    const char* bytes = nullptr;
    int length = 0;
    const Glyph* glyphs = nullptr;
    int count = 0;
};

// ---- Supplied by each backend ----

// The state `dc` draws text with; colours and font only when `keep`.
void state(Device* dc, bool keep, State& s);
// The extent of the string in the selected font. The code points are the
// bytes decoded, one each. `glyphs`, given to a backend that places them,
// has room for one per byte: each gets its index and its pen position along
// the baseline from the left edge.
bool measure(Device* dc, const char* bytes, const char32_t* cps, int length, SIZE& extent, Glyph* glyphs);
// Pixel size of the device, for culling; false when it has no surface.
bool size(Device* dc, int& width, int& height);
// Whether ops drawn on `dc` are kept: only then is the text state read and
// the op given its text.
bool recording(Device* dc);
// Rasterises the run on its opaque box, in the state's font and colours,
// and keeps `op` when recording. False when the platform failed to draw.
bool draw(Device* dc, const Run& run, Op&& op);

}  // namespace draw::gdi
