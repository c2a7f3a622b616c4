// The Linux drawing library's raster savings, for the host's tools and the
// tests (Cairo backend only). Each gives the same bytes as drawing every op
// through cairo: shapes' anti-aliased coverage kept by geometry and laid
// again with cairo's own per-pixel arithmetic, opaque text boxes filled
// directly, a clear that the next clear overwrites dropped, a clear in the
// colour of the last one painted only where the canvas was drawn on since,
// and canvases drawn straight into the host's picture. The cache, like a
// glyph cache, keeps how shapes rasterise, never what a canvas showed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace draw {

struct RasterOptions {
    bool savings = true;  // off with COCKPIT_PLAIN=1 in the environment
    // Every shape laid from the cache is also drawn by cairo and compared, and
    // every limited clear checked to leave the whole canvas its colour.
    bool verify = false;
};

RasterOptions raster_options();
// For this thread's canvases (the cache is per thread, like the drawing).
void set_raster_options(const RasterOptions& options);

struct RasterStats {
    uint64_t hits = 0;        // shapes laid from the cache
    uint64_t captures = 0;    // coverage taken from cairo's drawing
    uint64_t refused = 0;     // shapes whose pixels the cache could not reproduce
    uint64_t mismatches = 0;  // verify mode: laid shapes or limited clears that differed from cairo's
    uint64_t limited_clears = 0;  // clears that painted only where the canvas was drawn on
    size_t bytes = 0;         // memory held by the entries
    size_t entries = 0;
};

RasterStats raster_stats();
// Empties this thread's cache and zeroes its counters.
void reset_raster_cache();

class Canvas;

// For the host's composition: a canvas can draw straight into the host's
// picture. It then draws into `data`, its size of pixels at `stride` bytes a
// row, its pixels moved there; null moves it back to its own raster. Asked
// again for where it already draws, it only settles what it drew (a clear
// left pending), as reading it would. False, nothing changed, when the
// savings are off or the raster cannot be made.
bool draw_canvas_in(Canvas& canvas, uint8_t* data, int stride);
bool canvas_in_place(Canvas& canvas);
// The host is about to paint over the canvas's pixels within the box
// (canvas pixels, half-open) where it draws in place: they are kept aside
// and put back before the canvas is next drawn on or read, or when the
// host reclaims them. Boxes add up until then; each keeps what the canvas
// holds when it is lent.
void lend_canvas_pixels(Canvas& canvas, int x0, int y0, int x1, int y1);
void reclaim_canvas_pixels(Canvas& canvas);
// Whether the pixels lent are still out, the host's picture holding what it
// painted over them.
bool canvas_pixels_lent(Canvas& canvas);

}  // namespace draw
