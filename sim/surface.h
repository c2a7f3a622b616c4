// The platform pieces under the stand-in's composition: the module's bitmaps
// by number and painting into a composed picture. Cairo on Linux, GDI on
// Windows; the composition's logic stays in host.cpp.
#pragma once

#include <cstdint>
#include <memory>

namespace draw {
class Canvas;
}

namespace sim {

// Size of the module's bitmap `id`; false when the module has none.
bool bitmap_size(uint32_t id, int& width, int& height);

// Paints into a picture of width x height pixels, 0xAARRGGBB rows of
// width * 4 bytes at `data`, which holds the result once the Composer is gone.
class Composer {
public:
    Composer(uint8_t* data, int width, int height);
    ~Composer();
    Composer(const Composer&) = delete;
    Composer& operator=(const Composer&) = delete;

    void fill(double r, double g, double b);  // components 0 to 1
    // Copies a raster of the same pixel format, unscaled, at (x, y).
    void raster(const uint8_t* data, int width, int height, int stride, double x, double y);
    // The module's bitmap `id` at (x, y), scaled by (fx, fy); nothing when
    // there is no such bitmap.
    void bitmap(uint32_t id, double x, double y, double fx, double fy);
    // Only what falls within the clip box is painted.
    void bitmap_clipped(uint32_t id, double x, double y, double fx, double fy, double clip_x,
                        double clip_y, double clip_w, double clip_h);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A canvas drawn straight into the composed picture, where the platform's
// canvases can (Cairo). `place_canvas` has it draw at `data` (rows of
// `stride` bytes), its pixels moved there, or back in its own raster when
// null; asked again where it draws, it settles what it drew there. False
// where it cannot, and the host copies it as before.
bool place_canvas(draw::Canvas& canvas, uint8_t* data, int stride);
bool canvas_placed(draw::Canvas& canvas);
// Before painting over a placed canvas's box (canvas pixels, half-open):
// the canvas keeps those pixels aside until it is next drawn on or read, or
// reclaims them, when they go back. Boxes add up until then.
void lend_canvas(draw::Canvas& canvas, int x0, int y0, int x1, int y1);
void reclaim_canvas(draw::Canvas& canvas);
// Whether the picture still holds what was painted over the lent pixels.
bool canvas_lent(draw::Canvas& canvas);

}  // namespace sim
