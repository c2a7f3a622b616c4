// Private to draw/: what the portable front asks of the platform backend.
//
// The front (Graphics, the recorded Op of draw/op.h, the text encodings) does all
// geometry: it applies the world transform, rejects non-finite or absurd
// coordinates, culls what lies wholly off the device and builds the Op. A
// backend measures text with the platform's own metrics and receives each
// surviving operation already in device pixels, to record and rasterise.
#pragma once

#include <cstdint>

#include "draw/draw.h"
#include "draw/op.h"

namespace draw {

// The drawn operations (device-context text goes through draw/gdi.h).
using Kind = OpKind;

// True for the operations drawn with a pen (they carry width and dash).
bool kind_strokes(Kind k);

// A device-context text op: its box's top-left (x, y) and measured size,
// its colours (0xRRGGBB) and the selected font's height, width and weight;
// the text only when the op is kept.
Op gdi_text_op(uint32_t color, uint32_t bg, double x, double y, double w, double h, int font_height,
               int font_width, int font_weight, std::string text);

// A glyph of a laid-out run: its index in the face and its pen position on
// the baseline, in the run's space.
struct Glyph {
    uint32_t index = 0;
    double x = 0, y = 0;
};

// Vector text as drawn: its top-left at (x, y) in world coordinates, under
// the world matrix m (m11, m12, m21, m22, dx, dy).
struct VectorText {
    const wchar_t* text = nullptr;
    int length = 0;
    double em = 0;
    bool bold = false;
    double x = 0, y = 0;
    const double* m = nullptr;
};

namespace backend {

// The platform objects of one graphics context, created with the Graphics
// and released with it.
struct Context;

Context* open(Device* dc);  // null when nothing can be drawn on dc
void close(Context* ctx);
// Pixel size of the device, for culling.
void size(const Context* ctx, int& width, int& height);
// Whether the ops handed over are kept; when not, text ops need no text.
bool recording(const Context* ctx);
void shape(Context* ctx, Kind kind, Op&& op);
void text(Context* ctx, Op&& op, const VectorText& run);
// Advance width and line height of vector text, in pixels.
void measure(const Context* ctx, const wchar_t* text, int length, double em, bool bold,
             double& width, double& height);

int startup(uintptr_t* token);
void shutdown(uintptr_t token);

}  // namespace backend
}  // namespace draw
