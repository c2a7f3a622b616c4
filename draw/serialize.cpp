// Ops as JSON, for the host's output files.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "draw/backend.h"
#include "draw/canvas.h"

namespace draw {
namespace {

using nlohmann::json;

// Three decimals keep the files stable across tiny float differences; -0
// becomes 0 so that equal pictures serialise identically.
json num(double v) {
    // NaN and infinity have no JSON form, so they are written as null, which parse_num reads back
    // as 0.
    if (!std::isfinite(v)) return nullptr;
    double r = std::round(v * 1000.0) / 1000.0;
    // Looks idle but isn't: -0.0 compares equal to 0, so the assignment swaps it for +0. For
    // example, -0.0004 scales to -0.4, rounds to -0 and leaves here as 0.
    if (r == 0) r = 0;
    return r;
}

json points(const std::vector<PointF>& p) {
    json a = json::array();
    for (const PointF& q : p) a.push_back(json::array({num(q.X), num(q.Y)}));
    return a;
}

// Builds the object in stages and returns as soon as a kind has no more fields: the common ones
// first, then text, pen fields, figures or points. A key added here needs its counterpart in
// op_from_json, or it is lost on the way back.
json op_json(const Op& op) {
    json o;
    o["op"] = op_kind_name(op.op);
    o["color"] = hex_color(op.color);
    o["aa"] = op.aa;
    if (op.op == OpKind::Text) {
        o["text"] = op.text;
        o["kind"] = op.kind;
        o["x"] = num(op.x);
        o["y"] = num(op.y);
        o["w"] = num(op.w);
        o["h"] = num(op.h);
        // Only "gdi" text has a box colour and a height, width and weight; any other kind string
        // gets the size and style form. The face is a constant that op_from_json doesn't read.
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
    if (kind_strokes(op.op)) {
        o["width"] = num(op.width);
        o["dash"] = op.dash;
    }
    // A clear covers the whole canvas, so it has no points to write.
    if (op.op == OpKind::Clear) return o;
    if (op.op == OpKind::Path || op.op == OpKind::FillPath) {
        json figs = json::array();
        for (const Op::Figure& f : op.figures)
            figs.push_back({{"p", points(f.p)}, {"closed", f.closed}});
        o["figures"] = std::move(figs);
        return o;
    }
    o["p"] = points(op.p);
    if (op.op == OpKind::Arc) {
        o["start"] = num(op.start);
        o["sweep"] = num(op.sweep);
    }
    return o;
}

// "#FF8000" gives 0xFF8000; a value that is missing, not a string, of another length or without
// the leading # gives 0.
uint32_t parse_color(const json& j) {
    const std::string s = j.is_string() ? j.get<std::string>() : std::string();
    return s.size() == 7 && s[0] == '#' ? static_cast<uint32_t>(std::strtoul(s.c_str() + 1, nullptr, 16))
                                        : 0;
}

float parse_num(const json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_number() ? it->get<float>() : 0.0f;
}

// Malformed entries are skipped one by one, so the result may hold fewer points than the array.
std::vector<PointF> parse_points(const json& a) {
    std::vector<PointF> p;
    if (!a.is_array()) return p;
    for (const json& q : a)
        if (q.is_array() && q.size() == 2 && q[0].is_number() && q[1].is_number())
            p.push_back({q[0].get<float>(), q[1].get<float>()});
    return p;
}

// Indexed by OpKind's value, and op_kind_from_name casts the index back, so the order must match
// the enum exactly.
constexpr const char* kOpKindNames[] = {"clear",        "line", "lines",     "polygon", "fill_polygon",
                                        "rect",         "fill_rect", "ellipse", "fill_ellipse", "arc",
                                        "path",         "fill_path", "text"};
// Checks the count only, not the order: Text is 12, so 13 names are needed. Text must stay the
// last enumerator, as a kind added after it would slip past this check.
static_assert(std::size(kOpKindNames) == static_cast<size_t>(OpKind::Text) + 1);

}  // namespace

const char* op_kind_name(OpKind k) { return kOpKindNames[static_cast<size_t>(k)]; }

// `out` is left as it was when no name matches.
bool op_kind_from_name(std::string_view name, OpKind& out) {
    for (size_t i = 0; i < std::size(kOpKindNames); ++i)
        if (name == kOpKindNames[i]) {
            out = static_cast<OpKind>(i);
            return true;
        }
    return false;
}

std::ostream& operator<<(std::ostream& os, OpKind k) { return os << op_kind_name(k); }

// Decides both whether op_json writes width and dash and whether the Windows backend paints with a
// pen or a brush.
bool kind_strokes(Kind k) {
    switch (k) {
        case Kind::Line:
        case Kind::Lines:
        case Kind::Polygon:
        case Kind::Rect:
        case Kind::Ellipse:
        case Kind::Arc:
        case Kind::Path: return true;
        default: return false;
    }
}

// Indent -1 keeps the object on one line, which ops_to_json relies on. Invalid UTF-8 in the text
// is replaced, where the default handler would throw.
std::string op_to_json(const Op& op) {
    return op_json(op).dump(-1, ' ', false, json::error_handler_t::replace);
}

bool op_from_json(const std::string& text, Op& op) {
    // With exceptions off, bad text parses to a discarded value, which the object test below turns
    // away.
    const json o = json::parse(text, nullptr, false);
    if (!o.is_object() || !o.contains("op") || !o["op"].is_string()) return false;
    // Fields absent from the JSON must end up at their defaults, not at what the caller's op held
    // before. An unknown name therefore returns false with `op` already reset.
    op = Op{};
    if (!op_kind_from_name(o["op"].get<std::string>(), op.op)) return false;
    op.color = parse_color(o.value("color", json()));
    op.aa = o.value("aa", true);
    op.width = parse_num(o, "width");
    op.dash = o.value("dash", 0);
    op.p = parse_points(o.value("p", json()));
    op.start = parse_num(o, "start");
    op.sweep = parse_num(o, "sweep");
    if (o.contains("figures") && o["figures"].is_array())
        for (const json& f : o["figures"])
            op.figures.push_back({parse_points(f.value("p", json())), f.value("closed", false)});
    if (op.op != OpKind::Text) return true;
    op.text = o.value("text", std::string());
    op.kind = o.value("kind", std::string());
    op.bg = parse_color(o.value("bg", json()));
    op.x = parse_num(o, "x");
    op.y = parse_num(o, "y");
    op.w = parse_num(o, "w");
    op.h = parse_num(o, "h");
    // Keys of both text kinds are read; those the writer left out stay 0.
    const json font = o.value("font", json::object());
    op.font_size = parse_num(font, "size");
    op.font_style = font.value("style", 0);
    op.font_height = font.value("height", 0);
    op.font_width = font.value("width", 0);
    op.font_weight = font.value("weight", 0);
    return true;
}

std::string hex_color(uint32_t rgb) {
    // Exactly "#", six digits and the terminator; the masks keep each part to two digits, so a set
    // top byte can't overflow it.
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
        out += op_to_json(ops[i]);
    }
    // An empty list gives "[]" on a single line.
    out += ops.empty() ? "]\n" : "\n]\n";
    return out;
}

// Leaves font_size and font_style at 0, since op_json writes neither for "gdi" text.
Op gdi_text_op(uint32_t color, uint32_t bg, double x, double y, double w, double h, int font_height,
               int font_width, int font_weight, std::string text) {
    Op op;
    op.op = OpKind::Text;
    op.kind = "gdi";
    op.aa = true;  // device-context text is always anti-aliased
    op.color = color;
    op.bg = bg;
    op.text = std::move(text);
    op.x = static_cast<float>(x);
    op.y = static_cast<float>(y);
    op.w = static_cast<float>(w);
    op.h = static_cast<float>(h);
    op.font_height = font_height;
    op.font_width = font_width;
    op.font_weight = font_weight;
    return op;
}

}  // namespace draw
