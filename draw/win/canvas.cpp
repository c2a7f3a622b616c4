// The host's device contexts on Windows: a 32-bit top-down DIB section
// selected into a memory DC per canvas, and the ops the module reports for
// it through the services table.

#include <map>
#include <utility>

#include "draw/win/platform.h"

namespace draw {
namespace {

// Canvases by device context, so that an op the module reports finds its
// canvas. The host runs one thread.
std::map<Device*, Canvas*>& canvases() {
    static std::map<Device*, Canvas*> live;
    return live;
}

}  // namespace

struct Canvas::Impl {
    HDC dc = nullptr;
    HBITMAP dib = nullptr;
    HGDIOBJ old = nullptr;
    uint8_t* bits = nullptr;
    int width = 0, height = 0;
    bool record = false;
    std::vector<Op> ops;
};

Canvas::Canvas(int width, int height, bool record) : impl_(std::make_unique<Impl>()) {
    Impl& c = *impl_;
    c.width = width > 0 ? width : 1;
    c.height = height > 0 ? height : 1;
    c.record = record;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = c.width;
    bi.bmiHeader.biHeight = -c.height;  // top-down rows
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    c.dc = CreateCompatibleDC(nullptr);
    c.dib = CreateDIBSection(c.dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    c.bits = static_cast<uint8_t*>(bits);
    if (c.dc && c.dib) c.old = SelectObject(c.dc, c.dib);
    canvases()[device()] = this;
}

Canvas::~Canvas() {
    canvases().erase(device());
    Impl& c = *impl_;
    if (c.old) SelectObject(c.dc, c.old);
    if (c.dib) DeleteObject(c.dib);
    if (c.dc) DeleteDC(c.dc);
}

Device* Canvas::device() { return reinterpret_cast<Device*>(impl_->dc); }
void* Canvas::bitmap() { return impl_->dib; }
int Canvas::width() const { return impl_->width; }
int Canvas::height() const { return impl_->height; }

// GDI leaves the alpha byte of the pixels it draws at 0; everything the
// gauges draw is opaque, so the raster is handed out opaque.
const uint8_t* Canvas::data() const {
    Impl& c = *impl_;
    if (!c.bits) return nullptr;
    GdiFlush();
    const size_t n = static_cast<size_t>(c.width) * c.height;
    for (size_t i = 0; i < n; ++i) c.bits[i * 4 + 3] = 0xFF;
    return c.bits;
}
int Canvas::stride() const { return impl_->width * 4; }

bool Canvas::recording() const { return impl_->record; }
void Canvas::set_recording(bool on) { impl_->record = on; }
const std::vector<Op>& Canvas::ops() const { return impl_->ops; }
void Canvas::clear_ops() { impl_->ops.clear(); }
void Canvas::add_op(Op&& op) { impl_->ops.push_back(std::move(op)); }

bool canvas_record(Device* dc, const char* op_json) {
    auto it = canvases().find(dc);
    if (it == canvases().end() || !it->second->recording() || !op_json) return false;
    Op op;
    if (!op_from_json(op_json, op)) return false;
    it->second->add_op(std::move(op));
    return true;
}

// The platform finds its own fonts.
void init_fonts() {}

}  // namespace draw
