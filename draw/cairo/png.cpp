// Rasters as PNG, through Cairo's encoder.

#include <cairo.h>

#include <cstring>
#include <vector>

#include "draw/canvas.h"

namespace draw {
namespace {

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::vector<uint8_t> encode_png(const uint8_t* data, int width, int height, int stride) {
    std::vector<uint8_t> png;
    if (!raster_valid(data, width, height, stride)) return png;
    // Copied into a surface of cairo's own stride: the caller's buffer is
    // const and may use any stride.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return png;
    }
    cairo_surface_flush(s);
    uint8_t* dst = cairo_image_surface_get_data(s);
    const int dst_stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y)
        std::memcpy(dst + static_cast<size_t>(y) * dst_stride,
                    data + static_cast<size_t>(y) * stride, static_cast<size_t>(width) * 4);
    cairo_surface_mark_dirty(s);
    if (cairo_surface_write_to_png_stream(s, append_bytes, &png) != CAIRO_STATUS_SUCCESS)
        png.clear();
    cairo_surface_destroy(s);
    return png;
}

}  // namespace draw
