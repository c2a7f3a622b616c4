// The Linux drawing library's raster savings, for the host's tools and the
// tests (Cairo backend only). Each gives the same bytes as drawing every op
// through cairo: shapes' anti-aliased coverage kept by geometry and laid
// again with cairo's own per-pixel arithmetic, opaque text boxes filled
// directly, and a clear that the next clear overwrites dropped. Like a
// glyph cache they keep how shapes rasterise, never what a canvas showed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace draw {

struct RasterOptions {
    bool savings = true;  // off with COCKPIT_PLAIN=1 in the environment
    bool verify = false;  // every shape laid from the cache is also drawn by cairo and compared
};

RasterOptions raster_options();
// For this thread's canvases (the cache is per thread, like the drawing).
void set_raster_options(const RasterOptions& options);

struct RasterStats {
    uint64_t hits = 0;        // shapes laid from the cache
    uint64_t captures = 0;    // coverage taken from cairo's drawing
    uint64_t refused = 0;     // shapes whose pixels the cache could not reproduce
    uint64_t mismatches = 0;  // verify mode: laid shapes that differed from cairo's
    size_t bytes = 0;         // memory held by the entries
    size_t entries = 0;
};

RasterStats raster_stats();
// Empties this thread's cache and zeroes its counters.
void reset_raster_cache();

}  // namespace draw
