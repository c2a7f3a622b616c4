// Ops as JSON, for the host's output files.

#include <cmath>
#include <cstdio>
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

}  // namespace draw
