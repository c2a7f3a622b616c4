// Host side of the drawing services: the device contexts the stand-in
// attaches to canvas elements. Gauge code never includes this header.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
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

// Throws std::runtime_error naming what is missing when the Liberation Sans
// faces cannot be found through fontconfig. Called once by the host.
void init_fonts();

// A device context backed by a W x H raster (premultiplied 32-bit ARGB) that
// can also record every operation.
class Canvas {
public:
    Canvas(int width, int height, bool record);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    Device* device();
    // The platform bitmap behind the device (a DIB section on Windows), or null.
    void* bitmap();
    int width() const;
    int height() const;

    // Raster access: row-major, stride in bytes, each pixel 0xAARRGGBB
    // premultiplied (opaque for everything the gauges draw).
    const uint8_t* data() const;
    int stride() const;

    bool recording() const;
    void set_recording(bool on);
    const std::vector<Op>& ops() const;
    void clear_ops();
    void add_op(Op&& op);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Adds an op recorded elsewhere (by the module on its own drawing backend)
// to the canvas whose device is dc. False when dc is no recording canvas.
bool canvas_record(Device* dc, const char* op_json);

// A device that only records (no raster), for tests.
class Recorder {
public:
    Recorder(int width, int height);
    ~Recorder();
    Device* device();
    const std::vector<Op>& ops() const;
    void clear();

private:
    std::unique_ptr<Canvas> canvas_;
};

// "#RRGGBB"
std::string hex_color(uint32_t rgb);

// One op as a JSON object, and back (false when the text is no op).
std::string op_to_json(const Op& op);
bool op_from_json(const std::string& text, Op& op);

// Serialises ops as a JSON array (the --ops format).
std::string ops_to_json(const std::vector<Op>& ops);

// Whether a 32-bit raster of this size and stride (bytes a row) can be read.
inline bool raster_valid(const uint8_t* data, int width, int height, int stride) {
    return data && width > 0 && height > 0 && static_cast<int64_t>(stride) >= static_cast<int64_t>(width) * 4;
}

// Encodes a premultiplied ARGB32 raster as PNG bytes; empty when the raster
// is not valid.
std::vector<uint8_t> encode_png(const uint8_t* data, int width, int height, int stride);

}  // namespace draw
