// Private to the Cairo backend: the device behind the opaque Device handle.
// It receives each operation already in device pixels, as the Op it may
// record, with the glyphs laid out, and only has to record and rasterise it.
#pragma once

#include <cstdint>

#include "draw/backend.h"
#include "draw/canvas.h"
#include "draw/draw.h"

namespace draw {


// A font created by CreateFontA, with the quantities derived from it once.
struct GdiFont {
    int height = 0, width = 0, weight = 0;  // as requested
    double em = 0;                          // vertical em in pixels, whole
    double em_x = 0;                        // horizontal em in pixels
    int cell = 0;                           // cell height in pixels (ascent + descent)
    int ascent = 0;                         // baseline below the cell top, pixels
    int natural = 0;                        // the face's average width at this em, pixels
    int average = 0;                        // the average width asked for (natural if 0)
    bool bold = false;
};

// The device context's GDI state. A copy of the selected font is kept so that
// a font deleted while still selected stays usable, as the platform allows.
struct GdiState {
    HFONT selected = nullptr;
    GdiFont font;  // parameters of `selected`, or the default font
    COLORREF text = 0x000000;
    COLORREF bk = 0xFFFFFF;
};

// The default cell font used while no font is selected.
GdiFont default_gdi_font();

// Extra raster information for a text operation.
struct TextRun {
    bool gdi = false;
    bool bold = false;
    double em_x = 0, em_y = 0;         // font matrix scale in pixels
    double m[6] = {1, 0, 0, 1, 0, 0};  // world matrix (vector text); identity for GDI
    const Glyph* glyphs = nullptr;
    int count = 0;
    // GDI opaque box, device pixels
    bool box = false;
    uint32_t bg = 0;  // 0xRRGGBB
    double bx = 0, by = 0, bw = 0, bh = 0;
};

class Device {
public:
    virtual ~Device() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // `op` is in device pixels and has already passed culling.
    virtual void shape(Kind kind, Op&& op) = 0;
    virtual void text(Op&& op, const TextRun& run) = 0;
    // Whether ops are kept: only then do they need their text.
    virtual bool recording() const = 0;

    GdiState gdi;

protected:
    Device() { gdi.font = default_gdi_font(); }
};

}  // namespace draw
