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
#include "draw/op.h"

namespace draw {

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

// Whether a 32-bit raster of this size and stride (bytes a row) can be read.
inline bool raster_valid(const uint8_t* data, int width, int height, int stride) {
    return data && width > 0 && height > 0 && static_cast<int64_t>(stride) >= static_cast<int64_t>(width) * 4;
}

// Encodes a premultiplied ARGB32 raster as PNG bytes; empty when the raster
// is not valid.
std::vector<uint8_t> encode_png(const uint8_t* data, int width, int height, int stride);

}  // namespace draw
