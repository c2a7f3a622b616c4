// Composition on GDI, with the module's bitmaps loaded from gauges.dll by
// number, as a simulator loads them.
#ifdef _WIN32
#include <windows.h>

#include <cmath>
#include <cstring>
#include <map>

#include "host/num.h"
#include "sim/module_link.h"
#include "sim/surface.h"

namespace sim {
namespace {

// A null `bitmap` marks an id that could not be loaded; its sizes then stay 0.
struct Loaded {
    HBITMAP bitmap = nullptr;
    int width = 0, height = 0;
};

// Bitmaps for the life of the process, as the host keeps a module's.
const Loaded& resource(uint32_t id) {
    // Failed loads are cached too, so they are not tried again. Later insertions do not move a
    // std::map's elements, so the returned reference stays valid.
    static std::map<uint32_t, Loaded> cache;
    auto it = cache.find(id);
    if (it != cache.end()) return it->second;
    Loaded l;
    // Zero sizes without LR_DEFAULTSIZE load the bitmap at its own size, and LR_CREATEDIBSECTION
    // keeps its own colour format instead of converting it to the display's.
    l.bitmap = static_cast<HBITMAP>(LoadImageA(static_cast<HINSTANCE>(module_resources()),
                                               MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0,
                                               LR_CREATEDIBSECTION));
    BITMAP bm{};
    if (l.bitmap && GetObjectA(l.bitmap, sizeof bm, &bm)) {
        l.width = bm.bmWidth;
        l.height = bm.bmHeight;
    }
    return cache[id] = l;
}

// Halves round upward on both sides of zero: 2.5 gives 3 and -2.5 gives -2, so a shape keeps its
// pixel size when it moves by whole pixels across the origin.
int px(double v) { return host::trunc_i32(std::floor(v + 0.5)); }

}  // namespace

// On failure `width` and `height` are left as the caller had them.
bool bitmap_size(uint32_t id, int& width, int& height) {
    const Loaded& l = resource(id);
    if (!l.bitmap) return false;
    width = l.width;
    height = l.height;
    return true;
}

// Drawing collects in `dib`, selected into `dc`, while `src` holds the bitmap being copied. The
// caller's buffer `out` is read at construction and written again only by the destructor.
struct Composer::Impl {
    uint8_t* out = nullptr;
    int width = 0, height = 0;
    HDC dc = nullptr, src = nullptr;
    HBITMAP dib = nullptr;
    HGDIOBJ old = nullptr;
    uint8_t* bits = nullptr;

    void blit(const Loaded& l, double x, double y, double fx, double fy) {
        if (!l.bitmap) return;
        HGDIOBJ before = SelectObject(src, l.bitmap);
        // The choice of copy depends on the rounded size: a width of 100 at fx = 1.004 rounds to
        // 100, so if the height is unchanged too, the plain copy is used and no resampling
        // happens.
        const int w = px(l.width * fx), h = px(l.height * fy);
        if (w == l.width && h == l.height)
            BitBlt(dc, px(x), px(y), w, h, src, 0, 0, SRCCOPY);
        else
            StretchBlt(dc, px(x), px(y), w, h, src, 0, 0, l.width, l.height, SRCCOPY);
        // GDI allows a bitmap in one device context at a time, so the cached bitmap is released
        // after each use.
        SelectObject(src, before);
    }
};

Composer::Composer(uint8_t* data, int width, int height) : impl_(std::make_unique<Impl>()) {
    Impl& c = *impl_;
    c.out = data;
    c.width = width;
    c.height = height;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    // A negative height makes the rows run from the top down, the order of the caller's buffer.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    c.dc = CreateCompatibleDC(nullptr);
    c.src = CreateCompatibleDC(nullptr);
    c.dib = CreateDIBSection(c.dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    c.bits = static_cast<uint8_t*>(bits);
    if (c.dib) {
        // The previous object is kept because the DIB must be selected out again before it can be
        // deleted.
        c.old = SelectObject(c.dc, c.dib);
        // The picture starts from what the buffer already holds, so drawing adds to it. Rows of
        // 32-bit pixels need no padding, which lets one copy cover the whole picture.
        std::memcpy(c.bits, data, static_cast<size_t>(width) * height * 4);
    }
    SetStretchBltMode(c.dc, HALFTONE);
    // Windows requires the brush origin to be set again after HALFTONE mode is chosen.
    SetBrushOrgEx(c.dc, 0, 0, nullptr);
}

// The picture is handed back opaque: GDI does not keep the alpha byte.
Composer::~Composer() {
    Impl& c = *impl_;
    if (c.bits) {
        // GDI may still hold batched drawing calls; they must be finished before the pixels are
        // read directly.
        GdiFlush();
        const size_t n = static_cast<size_t>(c.width) * c.height;
        for (size_t i = 0; i < n; ++i) {
            std::memcpy(c.out + i * 4, c.bits + i * 4, 3);
            c.out[i * 4 + 3] = 0xFF;
        }
    }
    if (c.old) SelectObject(c.dc, c.old);
    if (c.dib) DeleteObject(c.dib);
    DeleteDC(c.src);
    DeleteDC(c.dc);
}

void Composer::fill(double r, double g, double b) {
    // Values outside 0 to 1 are clamped, and the rest round to nearest: 0.5 becomes 128.
    auto byte = [](double v) { return static_cast<BYTE>(v <= 0 ? 0 : v >= 1 ? 255 : std::lround(v * 255)); };
    HBRUSH brush = CreateSolidBrush(RGB(byte(r), byte(g), byte(b)));
    const RECT all{0, 0, impl_->width, impl_->height};
    FillRect(impl_->dc, &all, brush);
    DeleteObject(brush);
}

void Composer::raster(const uint8_t* data, int width, int height, int stride, double x, double y) {
    if (!data || width <= 0 || height <= 0) return;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    // The bitmap is declared as wide as the stride, so padded rows line up: a stride of 1040 bytes
    // means 260 pixels per row, of which only the first `width` are copied.
    bi.bmiHeader.biWidth = stride / 4;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(impl_->dc, px(x), px(y), static_cast<DWORD>(width), static_cast<DWORD>(height),
                      0, 0, 0, static_cast<UINT>(height), data, &bi, DIB_RGB_COLORS);
}

void Composer::bitmap(uint32_t id, double x, double y, double fx, double fy) {
    impl_->blit(resource(id), x, y, fx, fy);
}

void Composer::bitmap_clipped(uint32_t id, double x, double y, double fx, double fy, double clip_x,
                              double clip_y, double clip_w, double clip_h) {
    // The edges are rounded, not the size: clip_x = 10.4 with clip_w = 5.3 covers 10 to 16. Clips
    // that share an edge therefore meet without a gap or an overlap.
    HRGN clip = CreateRectRgn(px(clip_x), px(clip_y), px(clip_x + clip_w), px(clip_y + clip_h));
    // GDI works on its own copy of the region, so the handle remains ours to delete. Selecting
    // null afterwards lifts the clip for later drawing.
    SelectClipRgn(impl_->dc, clip);
    impl_->blit(resource(id), x, y, fx, fy);
    SelectClipRgn(impl_->dc, nullptr);
    DeleteObject(clip);
}

// The DIB sections stay the canvases' own: every canvas is copied.
bool place_canvas(draw::Canvas&, uint8_t* data, int) { return data == nullptr; }
bool canvas_placed(draw::Canvas&) { return false; }
void lend_canvas(draw::Canvas&, int, int, int, int) {}
void reclaim_canvas(draw::Canvas&) {}
bool canvas_lent(draw::Canvas&) { return false; }

}  // namespace sim
#endif
