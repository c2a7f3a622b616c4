// Composition on Cairo, with the module's bitmaps from our own generator.
#ifndef _WIN32
#include <cairo.h>

#include <map>

#include "draw/raster.h"
#include "resources/resources.h"
#include "sim/surface.h"

namespace sim {
namespace {

// Resource bitmaps as Cairo surfaces, premultiplied, cached for the process.
struct SurfaceCache {
    // An id with no bitmap is stored as a null value, so a repeated request ends at the map
    // lookup; the destructor has to skip those entries.
    std::map<uint32_t, cairo_surface_t*> surfaces;
    ~SurfaceCache() {
        for (auto& [id, s] : surfaces)
            if (s) cairo_surface_destroy(s);
    }
};

// Returns a borrowed pointer: the cache keeps ownership, so callers must not destroy the surface.
// Null means the id has no bitmap, which paint_surface accepts and ignores.
cairo_surface_t* resource_surface(uint32_t id) {
    static SurfaceCache cache_owner;
    auto& cache = cache_owner.surfaces;
    auto it = cache.find(id);
    if (it != cache.end()) return it->second;
    cairo_surface_t* s = nullptr;
    if (const resources::Bitmap* b = resources::find(id)) {
        s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b->width, b->height);
        // Cairo asks for a flush before its pixels are touched directly and for mark_dirty
        // afterwards; the loop below must stay between the two calls.
        cairo_surface_flush(s);
        uint8_t* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < b->height; ++y) {
            // The stride counts bytes and may exceed width * 4, so the row start is found on the
            // byte pointer before the cast to pixels.
            auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
            for (int x = 0; x < b->width; ++x) {
                const uint32_t c = b->argb[static_cast<size_t>(y) * b->width + x];
                const uint32_t a = c >> 24;
                // Adding 127 rounds to nearest: v = 200 at a = 128 gives 25727 / 255 = 100. At v =
                // 255 the result is exactly a, so a colour never exceeds its alpha, as
                // premultiplied data requires.
                auto pm = [a](uint32_t v) { return (v * a + 127) / 255; };
                row[x] = (a << 24) | (pm((c >> 16) & 0xFF) << 16) | (pm((c >> 8) & 0xFF) << 8) |
                         pm(c & 0xFF);
            }
        }
        cairo_surface_mark_dirty(s);
    }
    cache[id] = s;
    return s;
}

// The translation comes before the scale, so x and y stay in target pixels: with x = 10 and fx =
// 2, source column 3 lands at 16.
void paint_surface(cairo_t* cr, cairo_surface_t* s, double x, double y, double fx, double fy) {
    if (!s) return;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    if (fx != 1.0 || fy != 1.0) cairo_scale(cr, fx, fy);
    cairo_set_source_surface(cr, s, 0, 0);
    // The filter belongs to the source pattern, so it can be set only once the surface has become
    // the source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

// Canvas design sizes come from the canvas element's own bitmap.
bool bitmap_size(uint32_t id, int& width, int& height) {
    const resources::Bitmap* b = resources::find(id);
    if (!b) return false;
    width = b->width;
    height = b->height;
    return true;
}

struct Composer::Impl {
    cairo_surface_t* out = nullptr;
    cairo_t* cr = nullptr;
};

// Drawing goes straight into `data`, which the caller must keep alive until the Composer is
// destroyed. Rows are taken as tightly packed, width * 4 bytes each.
Composer::Composer(uint8_t* data, int width, int height) : impl_(std::make_unique<Impl>()) {
    impl_->out = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, height, width * 4);
    impl_->cr = cairo_create(impl_->out);
}

Composer::~Composer() {
    cairo_destroy(impl_->cr);
    cairo_surface_flush(impl_->out);
    cairo_surface_destroy(impl_->out);
}

void Composer::fill(double r, double g, double b) {
    cairo_set_source_rgb(impl_->cr, r, g, b);
    cairo_paint(impl_->cr);
}

void Composer::raster(const uint8_t* data, int width, int height, int stride, double x, double y) {
    // The cast only satisfies Cairo's signature: the surface serves as a source and its pixels are
    // not written.
    cairo_surface_t* s = cairo_image_surface_create_for_data(const_cast<uint8_t*>(data),
                                                             CAIRO_FORMAT_ARGB32, width, height, stride);
    paint_surface(impl_->cr, s, x, y, 1.0, 1.0);
    cairo_surface_destroy(s);
}

void Composer::bitmap(uint32_t id, double x, double y, double fx, double fy) {
    paint_surface(impl_->cr, resource_surface(id), x, y, fx, fy);
}

void Composer::bitmap_clipped(uint32_t id, double x, double y, double fx, double fy, double clip_x,
                              double clip_y, double clip_w, double clip_h) {
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    // The clip is set before paint_surface moves and scales the axes, so it is in target pixels.
    // The restore below removes it again.
    cairo_rectangle(cr, clip_x, clip_y, clip_w, clip_h);
    cairo_clip(cr);
    paint_surface(cr, resource_surface(id), x, y, fx, fy);
    cairo_restore(cr);
}

bool place_canvas(draw::Canvas& canvas, uint8_t* data, int stride) { return draw::draw_canvas_in(canvas, data, stride); }
bool canvas_placed(draw::Canvas& canvas) { return draw::canvas_in_place(canvas); }
void lend_canvas(draw::Canvas& canvas, int x0, int y0, int x1, int y1) {
    draw::lend_canvas_pixels(canvas, x0, y0, x1, y1);
}
void reclaim_canvas(draw::Canvas& canvas) { draw::reclaim_canvas_pixels(canvas); }
bool canvas_lent(draw::Canvas& canvas) { return draw::canvas_pixels_lent(canvas); }

}  // namespace sim
#endif
