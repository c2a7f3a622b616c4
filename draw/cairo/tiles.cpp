#include "draw/cairo/tiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "draw/cairo/fonts.h"
#include "draw/geometry.h"

namespace draw::tiles {
namespace {

// Anti-aliasing, cairo's 24.8 rounding and its curve tolerance spread a
// shape by less than this, in pixels.
constexpr double kSpread = 2;
// Cairo's miter limit: a mitred join reaches at most this many half widths
// from its corner.
constexpr double kMiterReach = 10;
// Beyond this a coordinate is not worked with.
constexpr double kFar = 1e7;

bool near(double v) { return std::fabs(v) < kFar; }

}  // namespace

void Drawn::reset(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    cols_ = (width_ + kSize - 1) / kSize;
    rows_ = (height_ + kSize - 1) / kSize;
    t_.assign(static_cast<size_t>(cols_) * rows_, 0);
}

void Drawn::clear() { std::fill(t_.begin(), t_.end(), uint8_t{0}); }

bool Drawn::sparse() const {
    size_t drawn = 0;
    for (uint8_t t : t_) drawn += t;
    return drawn * 3 <= t_.size();
}

bool Drawn::box(double x0, double y0, double x1, double y1, double r) {
    if (!(near(x0) && near(y0) && near(x1) && near(y1) && r < kFar)) return false;
    return pixels(static_cast<int>(std::floor(x0 - r)), static_cast<int>(std::floor(y0 - r)),
                  static_cast<int>(std::floor(x1 + r)) + 1, static_cast<int>(std::floor(y1 + r)) + 1);
}

bool Drawn::pixels(int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, width_), y1 = std::min(y1, height_);
    if (x0 >= x1 || y0 >= y1) return true;
    const int c0 = x0 / kSize, c1 = (x1 - 1) / kSize;
    for (int ty = y0 / kSize; ty <= (y1 - 1) / kSize; ++ty)
        std::memset(&t_[static_cast<size_t>(ty) * cols_ + c0], 1, static_cast<size_t>(c1 - c0 + 1));
    return true;
}

// Within the box of its points, or of its ellipse's frame, widened by the
// pen and its mitred corners. Shapes lie half a pixel off cairo's grid.
bool Drawn::shape(Kind kind, const Op& op) {
    if (kind == Kind::Clear || kind == Kind::Text) return false;
    const double w = op.width > 0 ? op.width : 1.0;
    const double pad = kSpread + (kind_strokes(kind) ? 0.5 * w * kMiterReach : 0);
    if (!(pad < kFar)) return false;
    geom::Bounds b;
    auto add = [&](const std::vector<PointF>& p) {
        for (const PointF& q : p) b.add(q.X + 0.5, q.Y + 0.5);
    };
    if (kind == Kind::Path || kind == Kind::FillPath)
        for (const Op::Figure& f : op.figures) add(f.p);
    else
        add(op.p);
    if (b.bad) return false;
    return b.x0 > b.x1 || box(b.x0, b.y0, b.x1, b.y1, pad);  // no points: nothing is drawn
}

// Each glyph lies within the face's box from its origin, scaled by the
// font and turned by the run's matrix; hinting moves outlines by less than
// kSpread.
bool Drawn::glyphs(const TextRun& run) {
    if (run.count <= 0) return true;
    if (!run.glyphs) return false;
    static constexpr double kIdentity[6] = {1, 0, 0, 1, 0, 0};
    const double* m = run.gdi ? kIdentity : run.m;
    const fonts::Face& face = fonts::face(run.bold);
    // The face's box in the run's space (y down), then its corners turned.
    const double u[2] = {face.x_min * run.em_x, face.x_max * run.em_x};
    const double v[2] = {-face.y_max * run.em_y, -face.y_min * run.em_y};
    geom::Bounds d, g;
    for (double a : u)
        for (double b : v) d.add(m[0] * a + m[2] * b, m[1] * a + m[3] * b);
    for (int i = 0; i < run.count; ++i) {
        const double gx = run.glyphs[i].x, gy = run.glyphs[i].y;
        g.add(m[0] * gx + m[2] * gy + m[4], m[1] * gx + m[3] * gy + m[5]);
    }
    if (d.bad || g.bad) return false;
    return box(g.x0 + d.x0, g.y0 + d.y0, g.x1 + d.x1, g.y1 + d.y1, kSpread);
}

bool Drawn::text_box(const TextRun& run) {
    return box(std::min(run.bx, run.bx + run.bw), std::min(run.by, run.by + run.bh), std::max(run.bx, run.bx + run.bw),
               std::max(run.by, run.by + run.bh), 1);
}

}  // namespace draw::tiles
