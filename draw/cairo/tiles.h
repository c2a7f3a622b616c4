// Private to the Cairo backend: the tiles of a canvas drawn on since its
// last clear, worked out from each operation's geometry (never from its
// pixels), so that a clear in the same colour repaints only those. Every
// reach is an over-estimate: a tile a shape may touch is taken as drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "draw/backend.h"
#include "draw/cairo/device.h"
#include "draw/geometry.h"

namespace draw::tiles {

constexpr int kSize = 8;  // tile side, pixels

class Drawn {
public:
    // A canvas of this size with nothing drawn.
    void reset(int width, int height);
    void clear();

    // Each marks what the op may touch, false (marking nothing) when its
    // reach cannot be told, where the whole canvas must be taken as drawn.
    // Shapes in device pixels, as the backend gets them.
    bool shape(Kind kind, const Op& op);
    bool glyphs(const TextRun& run);
    bool text_box(const TextRun& run);

    // Each stretch of drawn tiles along a row of tiles, as a pixel box
    // within the canvas: f(x0, y0, x1, y1), half-open.
    template <class F>
    void stretches(F&& f) const {
        for (int ty = 0; ty < rows_; ++ty) {
            const uint8_t* row = &t_[static_cast<size_t>(ty) * cols_];
            for (int tx = 0; tx < cols_;) {
                if (!row[tx]) {
                    ++tx;
                    continue;
                }
                const int from = tx;
                while (tx < cols_ && row[tx]) ++tx;
                f(from * kSize, ty * kSize, tx * kSize < width_ ? tx * kSize : width_,
                  (ty + 1) * kSize < height_ ? (ty + 1) * kSize : height_);
            }
        }
    }

private:
    // Pixels whose squares come within r of the box or segment, in cairo's
    // space (pixel i spans i to i + 1).
    bool box(double x0, double y0, double x1, double y1, double r);
    bool segment(double ax, double ay, double bx, double by, double r);
    bool polyline(const std::vector<PointF>& p, bool closed, double r, double join);
    // An ellipse's curve (its unit frame) from parameter a to b.
    bool ring(const geom::UnitFrame& f, double a, double b, double r);
    void mark(int ty, double x0, double x1);

    int width_ = 0, height_ = 0, cols_ = 0, rows_ = 0;
    std::vector<uint8_t> t_;  // by tile, row after row: 1 when drawn on
};

}  // namespace draw::tiles
