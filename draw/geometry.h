// Private to draw/: geometry shared by the front end and the backends.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "draw/backend.h"

namespace draw::geom {

constexpr double kPi = 3.14159265358979323846;

// Past a few million pixels cairo's 24.8 fixed-point rasteriser wraps
// around; an op reaching that far is treated like a non-finite one.
constexpr double kCoordLimit = 4.0e6;
// Larger fonts would ask the rasteriser for glyph bitmaps of absurd size.
constexpr double kMaxEm = 2048;

// Device-space bounds of an op, remembering whether any point was unusable.
struct Bounds {
    double x0 = std::numeric_limits<double>::infinity();
    double y0 = std::numeric_limits<double>::infinity();
    double x1 = -std::numeric_limits<double>::infinity();
    double y1 = -std::numeric_limits<double>::infinity();
    bool bad = false;

    void add(double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kCoordLimit ||
            std::fabs(y) > kCoordLimit) {
            bad = true;
            return;
        }
        x0 = std::fmin(x0, x);
        y0 = std::fmin(y0, y);
        x1 = std::fmax(x1, x);
        y1 = std::fmax(y1, y);
    }
};

// Whether an op with these bounds, grown by `pad` pixels, touches a device
// of w x h pixels.
inline bool on_device(int width, int height, const Bounds& b, double pad) {
    if (b.bad || !(b.x0 <= b.x1) || !(b.y0 <= b.y1)) return false;
    if (!(pad >= 0 && pad < kCoordLimit)) return false;  // e.g. a non-finite pen width
    const double w = width, h = height;
    return !(b.x1 + pad < 0 || b.x0 - pad > w || b.y1 + pad < 0 || b.y0 - pad > h);
}

// Row-vector affine (m11, m12, m21, m22, dx, dy) applied to a point.
inline void apply(const double* m, double x, double y, double& ox, double& oy) {
    ox = m[0] * x + m[2] * y + m[4];
    oy = m[1] * x + m[3] * y + m[5];
}

inline float clamp_sweep(float sweep) {
    return sweep > 360.f ? 360.f : (sweep < -360.f ? -360.f : sweep);
}

// An arc angle, in degrees clockwise from +x, is the direction of the point
// on the ellipse; cairo wants the parametric angle of that point. Whole turns
// are kept so that a sweep of 360 stays a full turn.
inline double arc_param(double degrees, double rx, double ry) {
    const double a = degrees * (kPi / 180.0);
    if (rx == ry) return a;
    const double t = std::atan2(std::sin(a) * rx, std::cos(a) * ry);
    return t + 2 * kPi * std::round((a - t) / (2 * kPi));
}

// The box of an ellipse or arc op (TL, TR, BR, BL) as the frame of a unit
// circle: axes u and v, centre c, and the radii. False when the box has
// collapsed, where the frame would not be invertible.
struct UnitFrame {
    double ux, uy, vx, vy, cx, cy, rx, ry;
};
inline bool unit_frame(const Op& op, UnitFrame& f) {
    const PointF &tl = op.p[0], &tr = op.p[1], &br = op.p[2], &bl = op.p[3];
    f.ux = (tr.X - tl.X) / 2.0;
    f.uy = (tr.Y - tl.Y) / 2.0;
    f.vx = (bl.X - tl.X) / 2.0;
    f.vy = (bl.Y - tl.Y) / 2.0;
    f.cx = (tl.X + br.X) / 2.0;
    f.cy = (tl.Y + br.Y) / 2.0;
    f.rx = std::hypot(f.ux, f.uy);
    f.ry = std::hypot(f.vx, f.vy);
    return f.rx > 1e-6 && f.ry > 1e-6 && std::fabs(f.ux * f.vy - f.uy * f.vx) > 1e-9;
}

inline uint32_t colorref_to_rgb(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

}  // namespace draw::geom
