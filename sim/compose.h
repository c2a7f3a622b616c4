// Composition of a placement's picture from its layers (the element chain,
// read after the gauge's draw). Two ways that give the same bytes: from
// scratch, every layer in order; or lean, which skips layers wholly covered
// by an opaque canvas, keeps the static layers at the bottom composed once
// per placement, copies opaque canvases without blending and recomposes only
// when an input changed.
//
// The raster work is a handful of primitives (fill, paint a bitmap scaled,
// paint a canvas, copy rectangles), so the bookkeeping does not depend on
// the graphics library under it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "draw/canvas.h"

namespace sim {

// What one layer shows, as read after the gauge drew.
struct LayerInput {
    enum Kind : uint8_t { Bitmap, Moving, Canvas } kind = Bitmap;
    bool fixed = false;    // a static element: its picture never changes
    bool hidden = false;
    uint32_t id = 0;       // resource shown (icons: the chosen picture)
    double x = 0, y = 0;   // picture pixels
    double shift = 0;      // moving strips: travel in design pixels
    bool operator==(const LayerInput&) const = default;
};

struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// A placement's composition state across frames.
struct Layers {
    std::vector<LayerInput> shown;     // inputs read at the last draw
    std::vector<LayerInput> composed;  // inputs of the current picture
    bool canvas_new = true;            // a canvas was drawn since the picture was composed
    std::vector<bool> opaque;          // by chain index: canvas known wholly opaque
    std::vector<bool> lent;            // by chain index: the picture holds layers over the placed canvas's lent pixels
    std::vector<uint8_t> base;         // the static layers at the bottom, composed
    std::vector<bool> base_key;        // which of them the base holds (empty: no base yet)
    uint64_t version = 0;              // counts recompositions

    bool stale() const { return canvas_new || shown != composed; }
};

struct Picture {
    uint8_t* data;
    int width, height;  // stride width * 4
    double fx, fy;
};

using CanvasList = std::vector<std::unique_ptr<draw::Canvas>>;

// Every layer in order onto black, as the host has always done.
void compose_from_scratch(const Picture& out, const std::vector<LayerInput>& layers, const CanvasList& canvases);

// The same picture, doing only what shows; updates `state`. A canvas that
// is opaque, inside the picture and overlapped by no other canvas nor any
// layer beneath it outside the static base is left drawing straight into
// the picture; the layers above it are painted over its lent pixels.
void compose_lean(const Picture& out, Layers& state, const CanvasList& canvases);

// Whether the lean picture is out of date: its inputs changed, or a placed
// canvas took back the pixels that layers above it were painted over.
bool needs_compose(const Layers& state, const CanvasList& canvases);

// Height of the window a moving strip slides through, in design pixels.
inline constexpr int kMovingWindow = 58;

}  // namespace sim
