// The recorded drawing operation: what the drawing front builds, the
// backends draw and record, and the hosts keep and write out.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "draw/draw.h"

namespace draw {

// What a recorded operation is; its JSON name is op_kind_name's.
enum class OpKind {
    Clear,
    Line,
    Lines,
    Polygon,
    FillPolygon,
    Rect,
    FillRect,
    Ellipse,
    FillEllipse,
    Arc,
    Path,
    FillPath,
    Text,
};
const char* op_kind_name(OpKind k);
// False when `name` is no operation's.
bool op_kind_from_name(std::string_view name, OpKind& out);
std::ostream& operator<<(std::ostream& os, OpKind k);

// One recorded drawing operation, in device pixels (after the world
// transform). Boxes, ellipses and arcs carry the four corners of their box
// after the transform (top-left, top-right, bottom-right, bottom-left).
struct Op {
    OpKind op = OpKind::Clear;
    uint32_t color = 0;   // 0xRRGGBB
    float width = 0;      // pen width (pens only)
    int dash = 0;         // pen dash style
    bool aa = true;       // smoothing on when drawn
    std::vector<PointF> p;
    float start = 0, sweep = 0;  // arcs
    struct Figure {
        std::vector<PointF> p;  // arcs flattened to points
        bool closed = false;
    };
    std::vector<Figure> figures;  // paths
    // text
    std::string text;   // UTF-8
    std::string kind;   // "gdi" or "vector"
    uint32_t bg = 0;    // GDI box colour 0xRRGGBB
    float x = 0, y = 0, w = 0, h = 0;  // device top-left and measured size
    float font_size = 0;  // vector: pixels
    int font_style = 0;   // vector: 0 regular, 1 bold
    int font_height = 0, font_width = 0, font_weight = 0;  // gdi
};

// "#RRGGBB"
std::string hex_color(uint32_t rgb);

// One op as a JSON object, and back (false when the text is no op).
std::string op_to_json(const Op& op);
bool op_from_json(const std::string& text, Op& op);

// Serialises ops as a JSON array (the --ops format).
std::string ops_to_json(const std::vector<Op>& ops);

}  // namespace draw
