#include "sim/compose.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sim/surface.h"

namespace sim {
namespace {

// One layer painted over what lies beneath (blending).
void paint_layer(Composer& c, const Picture& out, const LayerInput& l, const draw::Canvas* canvas) {
    switch (l.kind) {
        case LayerInput::Canvas:
            if (canvas && canvas->data())
                c.raster(canvas->data(), canvas->width(), canvas->height(), canvas->stride(), std::floor(l.x),
                         std::floor(l.y));
            return;
        case LayerInput::Moving: {
            // The strip slides through a window as tall as its frame's opening.
            int sw = 0, sh = 0;
            if (!bitmap_size(l.id, sw, sh)) return;
            c.bitmap_clipped(l.id, l.x, l.y - l.shift * out.fy, out.fx, out.fy, l.x, l.y, sw * out.fx,
                             kMovingWindow * out.fy);
            return;
        }
        case LayerInput::Bitmap: c.bitmap(l.id, l.x, l.y, out.fx, out.fy); return;
    }
}

void fill_black(uint8_t* data, size_t pixels) {
    auto* p = reinterpret_cast<uint32_t*>(data);
    std::fill(p, p + pixels, 0xFF000000u);
}

// Copies the rectangle `r` of a W-wide picture from `src` to `dst` (same layout).
void copy_rect(uint8_t* dst, const uint8_t* src, int width, const PixelRect& r) {
    const size_t row = static_cast<size_t>(width) * 4;
    const size_t n = static_cast<size_t>(r.x1 - r.x0) * 4;
    for (int y = r.y0; y < r.y1; ++y)
        std::memcpy(dst + y * row + r.x0 * 4, src + y * row + r.x0 * 4, n);
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The parts of `r` outside every rectangle of `cover` from `from` on.
void subtract(const PixelRect& r, const std::vector<PixelRect>& cover, size_t from, std::vector<PixelRect>& out) {
    if (r.empty()) return;
    if (from == cover.size()) {
        out.push_back(r);
        return;
    }
    const PixelRect c = intersect(r, cover[from]);
    if (c.empty()) {
        subtract(r, cover, from + 1, out);
        return;
    }
    subtract({r.x0, r.y0, r.x1, c.y0}, cover, from + 1, out);  // above
    subtract({r.x0, c.y1, r.x1, r.y1}, cover, from + 1, out);  // below
    subtract({r.x0, c.y0, c.x0, c.y1}, cover, from + 1, out);  // left
    subtract({c.x1, c.y0, r.x1, c.y1}, cover, from + 1, out);  // right
}

bool covered(const PixelRect& r, const std::vector<PixelRect>& cover) {
    std::vector<PixelRect> rest;
    subtract(r, cover, 0, rest);
    return rest.empty();
}

// Whether every pixel of the canvas is opaque. Once it is, it stays so: the
// canvas is cleared to an opaque colour and drawn only in opaque colours.
bool all_opaque(const draw::Canvas& c) {
    const uint8_t* data = c.data();
    if (!data) return false;
    for (int y = 0; y < c.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * c.stride());
        for (int x = 0; x < c.width(); ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

draw::Canvas* canvas_at(const CanvasList& canvases, size_t i) {
    return i < canvases.size() ? canvases[i].get() : nullptr;
}

// Where a layer can touch the picture: its box, widened for the bilinear
// filter's reach, clipped to the picture.
PixelRect reach(const Picture& out, const LayerInput& l, const draw::Canvas* canvas) {
    PixelRect r;
    if (l.kind == LayerInput::Canvas) {
        if (!canvas) return r;
        const int x = static_cast<int>(std::floor(l.x)), y = static_cast<int>(std::floor(l.y));
        r = {x, y, x + canvas->width(), y + canvas->height()};
    } else {
        int bw = 0, bh = 0;
        if (!bitmap_size(l.id, bw, bh)) return r;
        const double h = l.kind == LayerInput::Moving ? kMovingWindow : bh;
        r = {static_cast<int>(std::floor(l.x)) - 2, static_cast<int>(std::floor(l.y)) - 2,
             static_cast<int>(std::ceil(l.x + bw * out.fx)) + 2, static_cast<int>(std::ceil(l.y + h * out.fy)) + 2};
    }
    return intersect(r, {0, 0, out.width, out.height});
}

bool intersects(const PixelRect& a, const PixelRect& b) { return !intersect(a, b).empty(); }

int64_t area(const PixelRect& r) { return r.empty() ? 0 : int64_t{r.x1 - r.x0} * (r.y1 - r.y0); }

// Whether the opaque canvas at `i` may draw straight into the picture: all
// of it inside, and nothing beneath it painted into its box after the
// static base but an opaque canvas copied (which leaves it out). Canvases
// are taken in order: one over a canvas drawing in the picture is copied.
// `lend` gets the parts of its box that layers above it paint over; when
// those are most of it, copying the canvas costs less than lending.
bool placeable(const Picture& out, const std::vector<LayerInput>& layers, const CanvasList& canvases,
               const std::vector<PixelRect>& box, const std::vector<bool>& painted, const std::vector<bool>& opaque,
               const std::vector<bool>& in_place, size_t k, size_t i, std::vector<PixelRect>& lend) {
    const draw::Canvas* c = canvas_at(canvases, i);
    const int x = static_cast<int>(std::floor(layers[i].x)), y = static_cast<int>(std::floor(layers[i].y));
    if (!c || x < 0 || y < 0 || x + c->width() > out.width || y + c->height() > out.height) return false;
    lend.clear();
    int64_t lent = 0;
    for (size_t j = k; j < layers.size(); ++j) {
        if (j == i || !painted[j] || !intersects(box[j], box[i])) continue;
        if (j < i) {
            if (!canvas_at(canvases, j) || !opaque[j] || in_place[j]) return false;
            continue;
        }
        lend.push_back(intersect(box[j], box[i]));
        lent += area(lend.back());
    }
    return lent * 2 <= area(box[i]);
}

}  // namespace

void compose_from_scratch(const Picture& out, const std::vector<LayerInput>& layers, const CanvasList& canvases) {
    Composer c(out.data, out.width, out.height);
    c.fill(0, 0, 0);
    for (size_t i = 0; i < layers.size(); ++i)
        if (!layers[i].hidden) paint_layer(c, out, layers[i], canvas_at(canvases, i));
}

bool needs_compose(const Layers& state, const CanvasList& canvases) {
    if (state.stale()) return true;
    for (size_t i = 0; i < state.lent.size(); ++i)
        if (state.lent[i]) {
            draw::Canvas* c = canvas_at(canvases, i);
            if (!c || !canvas_lent(*c)) return true;
        }
    return false;
}

void compose_lean(const Picture& out, Layers& state, const CanvasList& canvases) {
    const std::vector<LayerInput>& layers = state.shown;
    const size_t n = layers.size();
    state.opaque.resize(n, false);
    state.lent.assign(n, false);

    // What each layer would touch, and which canvases hide what lies beneath.
    std::vector<PixelRect> box(n);
    std::vector<bool> painted(n, false), opaque(n, false);
    for (size_t i = 0; i < n; ++i) {
        const LayerInput& l = layers[i];
        if (l.hidden) continue;
        const draw::Canvas* c = canvas_at(canvases, i);
        box[i] = reach(out, l, c);
        painted[i] = !box[i].empty();
        if (l.kind == LayerInput::Canvas && painted[i]) {
            if (!state.opaque[i] && state.canvas_new) state.opaque[i] = all_opaque(*c);
            opaque[i] = state.opaque[i];
        }
    }
    // A layer wholly under later opaque canvases does not show.
    std::vector<PixelRect> cover;
    for (size_t i = n; i-- > 0;) {
        if (!painted[i]) continue;
        if (!cover.empty() && covered(box[i], cover)) {
            painted[i] = false;
            continue;
        }
        if (opaque[i]) cover.push_back(box[i]);
    }

    // The static layers at the bottom are composed once, until one of them
    // is shown or hidden.
    size_t k = 0;
    std::vector<bool> key{true};  // never empty once built
    for (; k < n && (!painted[k] || layers[k].fixed); ++k) key.push_back(painted[k]);
    const size_t pixels = static_cast<size_t>(out.width) * out.height;
    if (key != state.base_key || state.base.size() != pixels * 4) {
        state.base.resize(pixels * 4);
        fill_black(state.base.data(), pixels);
        if (k > 0) {
            Composer c(state.base.data(), out.width, out.height);
            for (size_t i = 0; i < k; ++i)
                if (painted[i]) paint_layer(c, out, layers[i], nullptr);
        }
        state.base_key = std::move(key);
    }

    // Which canvases draw in the picture; those drawing there that may not
    // stay go back to their own rasters before anything is painted over them.
    std::vector<bool> in_place(n, false);
    std::vector<std::vector<PixelRect>> lend(n);
    for (size_t i = 0; i < n; ++i) {
        draw::Canvas* c = canvas_at(canvases, i);
        if (!c) continue;
        in_place[i] = i >= k && painted[i] && opaque[i] &&
                      placeable(out, layers, canvases, box, painted, opaque, in_place, k, i, lend[i]);
        if (!in_place[i] && canvas_placed(*c)) place_canvas(*c, nullptr, 0);
    }

    // The base where no opaque canvas above it will land.
    std::vector<PixelRect> open;
    std::vector<PixelRect> above;
    for (size_t i = k; i < n; ++i)
        if (painted[i] && opaque[i]) above.push_back(box[i]);
    subtract({0, 0, out.width, out.height}, above, 0, open);
    for (const PixelRect& r : open) copy_rect(out.data, state.base.data(), out.width, r);

    std::unique_ptr<Composer> s;
    for (size_t i = k; i < n; ++i) {
        if (!painted[i]) continue;
        draw::Canvas* c = canvas_at(canvases, i);
        if (opaque[i]) {
            s.reset();  // what the library drew is in memory before the canvas lands
            const int x = static_cast<int>(std::floor(layers[i].x)), y = static_cast<int>(std::floor(layers[i].y));
            const int row_bytes = out.width * 4;
            // A canvas drawing in the picture is there already; one that may
            // moves in, its pixels with it; the others are copied.
            if (in_place[i] && place_canvas(*c, out.data + static_cast<size_t>(y) * row_bytes + x * 4, row_bytes)) {
                reclaim_canvas(*c);
                for (const PixelRect& l : lend[i]) lend_canvas(*c, l.x0 - x, l.y0 - y, l.x1 - x, l.y1 - y);
                state.lent[i] = !lend[i].empty();
                continue;
            }
            // Opaque over anything is the canvas itself, but where opaque
            // canvases above it land.
            std::vector<PixelRect> later, shows;
            for (size_t j = i + 1; j < n; ++j)
                if (painted[j] && opaque[j]) later.push_back(box[j]);
            subtract(box[i], later, 0, shows);
            for (const PixelRect& r : shows) {
                const size_t bytes = static_cast<size_t>(r.x1 - r.x0) * 4;
                for (int row = r.y0; row < r.y1; ++row)
                    std::memcpy(out.data + (static_cast<size_t>(row) * out.width + r.x0) * 4,
                                c->data() + static_cast<size_t>(row - y) * c->stride() + (r.x0 - x) * 4, bytes);
            }
            continue;
        }
        if (!s) s = std::make_unique<Composer>(out.data, out.width, out.height);
        paint_layer(*s, out, layers[i], c);
    }
    s.reset();
    state.composed = state.shown;
    state.canvas_new = false;
    ++state.version;
}

}  // namespace sim
