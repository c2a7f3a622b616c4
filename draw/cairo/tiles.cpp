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

void Drawn::mark(int ty, double x0, double x1) {
    if (x1 < 0 || x0 >= width_) return;
    const int c0 = static_cast<int>(std::max(std::floor(x0), 0.0)) / kSize;
    const int c1 = static_cast<int>(std::min(std::floor(x1), width_ - 1.0)) / kSize;
    std::memset(&t_[static_cast<size_t>(ty) * cols_ + c0], 1, static_cast<size_t>(c1 - c0 + 1));
}

bool Drawn::box(double x0, double y0, double x1, double y1, double r) {
    if (!(near(x0) && near(y0) && near(x1) && near(y1))) return false;
    x0 -= r, y0 -= r, x1 += r, y1 += r;
    if (y1 < 0 || y0 >= height_) return true;
    const int t0 = static_cast<int>(std::max(std::floor(y0), 0.0)) / kSize;
    const int t1 = static_cast<int>(std::min(std::floor(y1), height_ - 1.0)) / kSize;
    for (int ty = t0; ty <= t1; ++ty) mark(ty, x0, x1);
    return true;
}

// A pixel the stroke touches has a point within r of the segment: in a row
// of tiles it lies within r across of the segment's part that comes within
// r of the row.
bool Drawn::segment(double ax, double ay, double bx, double by, double r) {
    if (!(near(ax) && near(ay) && near(bx) && near(by))) return false;
    if (ay > by) std::swap(ax, bx), std::swap(ay, by);
    if (by + r < 0 || ay - r >= height_) return true;
    const int t0 = static_cast<int>(std::max(std::floor(ay - r), 0.0)) / kSize;
    const int t1 = static_cast<int>(std::min(std::floor(by + r), height_ - 1.0)) / kSize;
    const double dy = by - ay;
    for (int ty = t0; ty <= t1; ++ty) {
        const double lo = std::max(ay, ty * kSize - r), hi = std::min(by, (ty + 1) * kSize + r);
        double xa = std::min(ax, bx), xb = std::max(ax, bx);
        if (dy > 1e-9) {
            const double sa = std::clamp((lo - ay) / dy, 0.0, 1.0), sb = std::clamp((hi - ay) / dy, 0.0, 1.0);
            xa = ax + (bx - ax) * sa;
            xb = ax + (bx - ax) * sb;
            if (xa > xb) std::swap(xa, xb);
        }
        mark(ty, xa - r, xb + r);
    }
    return true;
}

// Shapes lie half a pixel off cairo's grid (pixel centres on whole numbers).
bool Drawn::polyline(const std::vector<PointF>& p, bool closed, double r, double join) {
    const size_t n = p.size();
    for (size_t i = 0; i + 1 < n || (closed && n > 2 && i < n); ++i) {
        const PointF &a = p[i], &b = p[(i + 1) % n];
        if (!segment(a.X + 0.5, a.Y + 0.5, b.X + 0.5, b.Y + 0.5, r)) return false;
    }
    // Mitred corners reach further than the sides.
    for (size_t i = 0; i < n; ++i) {
        const bool corner = closed ? n > 2 : (i > 0 && i + 1 < n);
        if ((corner || n == 1) && !box(p[i].X + 0.5, p[i].Y + 0.5, p[i].X + 0.5, p[i].Y + 0.5, corner ? join : r))
            return false;
    }
    return true;
}

namespace {

// The parameters an arc runs between on its unit circle, a <= b, as the
// backend hands them to cairo, which turns the end on by whole turns until
// it lies beyond the start in the arc's direction.
bool sweep(const Op& op, const geom::UnitFrame& f, double& a, double& b) {
    const double t0 = geom::arc_param(op.start, f.rx, f.ry);
    double t1 = geom::arc_param(static_cast<double>(op.start) + op.sweep, f.rx, f.ry);
    if (!(std::fabs(t0) < kFar && std::fabs(t1) < kFar)) return false;
    const double turn = 2 * geom::kPi;
    if (op.sweep >= 0 && t1 < t0) {
        t1 = std::fmod(t1 - t0, turn);
        if (t1 < 0) t1 += turn;
        t1 += t0;
    } else if (op.sweep < 0 && t1 > t0) {
        t1 = std::fmod(t1 - t0, turn);
        if (t1 > 0) t1 -= turn;
        t1 += t0;
    }
    a = std::min(t0, t1), b = std::max(t0, t1);
    if (b - a > turn) b = a + turn;
    return true;
}

}  // namespace

// The curve from parameter a to b as chords: it strays from a chord by at
// most `sag`.
bool Drawn::ring(const geom::UnitFrame& f, double a, double b, double r) {
    const double reach = f.rx + f.ry;
    if (!(reach < kFar)) return false;
    const int n = std::clamp(static_cast<int>(std::ceil((b - a) * reach / 6)), 4, 4096);
    const double step = (b - a) / n, sag = reach * (1 - std::cos(step / 2));
    auto at = [&](int i, double& x, double& y) {
        const double t = a + i * step, c = std::cos(t), s = std::sin(t);
        x = f.cx + f.ux * c + f.vx * s + 0.5;
        y = f.cy + f.uy * c + f.vy * s + 0.5;
    };
    double px, py;
    at(0, px, py);
    for (int i = 1; i <= n; ++i) {
        double x, y;
        at(i, x, y);
        if (!segment(px, py, x, y, r + sag)) return false;
        px = x, py = y;
    }
    return true;
}

bool Drawn::shape(Kind kind, const Op& op) {
    const double w = op.width > 0 ? op.width : 1.0;
    const double r = 0.5 * w + kSpread, join = 0.5 * w * kMiterReach + kSpread;
    if (!(r < kFar)) return false;
    switch (kind) {
        case Kind::Line:
        case Kind::Lines: return polyline(op.p, false, r, join);
        case Kind::Polygon:
        case Kind::Rect: return polyline(op.p, true, r, join);
        case Kind::Path:
            for (const Op::Figure& f : op.figures)
                if (!polyline(f.p, f.closed, r, join)) return false;
            return true;
        case Kind::Ellipse:
        case Kind::Arc: {
            geom::UnitFrame f;
            if (op.p.size() != 4 || !geom::unit_frame(op, f)) return true;  // nothing is drawn
            double a = 0, b = 2 * geom::kPi;
            if (kind == Kind::Arc && !sweep(op, f, a, b)) return false;
            return ring(f, a, b, r);
        }
        case Kind::FillPolygon:
        case Kind::FillRect:
        case Kind::FillEllipse:
        case Kind::FillPath: {
            double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
            auto add = [&](const std::vector<PointF>& p) {
                for (const PointF& q : p) {
                    x0 = std::min(x0, q.X + 0.5), x1 = std::max(x1, q.X + 0.5);
                    y0 = std::min(y0, q.Y + 0.5), y1 = std::max(y1, q.Y + 0.5);
                }
            };
            if (kind == Kind::FillPath)
                for (const Op::Figure& f : op.figures) add(f.p);
            else
                add(op.p);
            return x0 > x1 || box(x0, y0, x1, y1, kSpread);  // no points: nothing is drawn
        }
        case Kind::Clear:
        case Kind::Text: return false;
    }
    return false;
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
    double dx0 = 1e300, dy0 = 1e300, dx1 = -1e300, dy1 = -1e300;
    for (double a : u)
        for (double b : v) {
            const double x = m[0] * a + m[2] * b, y = m[1] * a + m[3] * b;
            dx0 = std::min(dx0, x), dx1 = std::max(dx1, x);
            dy0 = std::min(dy0, y), dy1 = std::max(dy1, y);
        }
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (int i = 0; i < run.count; ++i) {
        const double gx = run.glyphs[i].x, gy = run.glyphs[i].y;
        const double x = m[0] * gx + m[2] * gy + m[4], y = m[1] * gx + m[3] * gy + m[5];
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    return box(x0 + dx0, y0 + dy0, x1 + dx1, y1 + dy1, kSpread);
}

bool Drawn::text_box(const TextRun& run) {
    return box(std::min(run.bx, run.bx + run.bw), std::min(run.by, run.by + run.bh), std::max(run.bx, run.bx + run.bw),
               std::max(run.by, run.by + run.bh), 1);
}

}  // namespace draw::tiles
