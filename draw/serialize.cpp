// Ops as JSON and rasters as PNG, for the host's output files.

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "draw/canvas.h"

namespace draw {
namespace {

using nlohmann::json;

// Three decimals keep the files stable across tiny float differences; -0
// becomes 0 so that equal pictures serialise identically.
json num(double v) {
    if (!std::isfinite(v)) return nullptr;
    double r = std::round(v * 1000.0) / 1000.0;
    if (r == 0) r = 0;
    return r;
}

json points(const std::vector<PointF>& p) {
    json a = json::array();
    for (const PointF& q : p) a.push_back(json::array({num(q.X), num(q.Y)}));
    return a;
}

bool is_pen_op(const std::string& op) {
    return op == "line" || op == "lines" || op == "polygon" || op == "rect" || op == "ellipse" ||
           op == "arc" || op == "path";
}

json op_json(const Op& op) {
    json o;
    o["op"] = op.op;
    o["color"] = hex_color(op.color);
    o["aa"] = op.aa;
    if (op.op == "text") {
        o["text"] = op.text;
        o["kind"] = op.kind;
        o["x"] = num(op.x);
        o["y"] = num(op.y);
        o["w"] = num(op.w);
        o["h"] = num(op.h);
        if (op.kind == "gdi") {
            o["bg"] = hex_color(op.bg);
            o["font"] = {{"face", "Arial"},
                         {"height", op.font_height},
                         {"width", op.font_width},
                         {"weight", op.font_weight}};
        } else {
            o["font"] = {{"face", "Arial"}, {"size", num(op.font_size)}, {"style", op.font_style}};
        }
        return o;
    }
    if (is_pen_op(op.op)) {
        o["width"] = num(op.width);
        o["dash"] = op.dash;
    }
    if (op.op == "clear") return o;
    if (op.op == "path" || op.op == "fill_path") {
        json figs = json::array();
        for (const Op::Figure& f : op.figures)
            figs.push_back({{"p", points(f.p)}, {"closed", f.closed}});
        o["figures"] = std::move(figs);
        return o;
    }
    o["p"] = points(op.p);
    if (op.op == "arc") {
        o["start"] = num(op.start);
        o["sweep"] = num(op.sweep);
    }
    return o;
}

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string hex_color(uint32_t rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF,
                  rgb & 0xFF);
    return buf;
}

// One op per line, so that recorded frames diff line by line.
std::string ops_to_json(const std::vector<Op>& ops) {
    std::string out = "[";
    for (size_t i = 0; i < ops.size(); ++i) {
        out += i == 0 ? "\n" : ",\n";
        out += op_json(ops[i]).dump(-1, ' ', false, json::error_handler_t::replace);
    }
    out += ops.empty() ? "]\n" : "\n]\n";
    return out;
}

std::vector<uint8_t> encode_png(const uint8_t* data, int width, int height, int stride) {
    std::vector<uint8_t> png;
    if (!data || width <= 0 || height <= 0 ||
        static_cast<int64_t>(stride) < static_cast<int64_t>(width) * 4)
        return png;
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
