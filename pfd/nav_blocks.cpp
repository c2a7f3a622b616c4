// PFD navigation data blocks and vertical speed indicator: the active
// source's block at the top left (VOR 1 or FMS1), the second receiver's at
// the bottom left, and the vertical speed arc along the right edge.
#include <cmath>
#include <string>

#include "host/units.h"
#include "module/display.h"
#include "module/text.h"
#include "pfd/pfd.h"

namespace pfd {
namespace {

using module::px;

// A block line at the left margin. The identifiers belong to the host; an
// empty one prints nothing.
void block_line(LowerFrame& f, int y, const std::string& text, draw::COLORREF color,
                int length = -1) {
    if (text.empty()) return;
    module::text(f, color, f.x(3), y, text, length);
}

// A receiver's distance line: 8 characters ("%-5.1f NM") within 0 to 999.
void distance_line(LowerFrame& f, int y, double nm, draw::COLORREF color) {
    if (nm >= 0 && nm <= 999)
        block_line(f, y, module::format("%-5.1f NM", nm), color, 8);
    else
        block_line(f, y, "- - -", color);
}

struct Receiver {
    double signal, dme;
    const char* ident;
};

// A receiver's DME distance and station identifier, or dashes while it
// receives nothing.
void receiver_lines(LowerFrame& f, int y_distance, int y_ident, const Receiver& r,
                    draw::COLORREF colour) {
    if (r.signal > 0) {
        distance_line(f, y_distance, r.dme, colour);
        block_line(f, y_ident, r.ident, colour);
    } else {
        block_line(f, y_distance, "- - - NM", colour);
        block_line(f, y_ident, "- - -", colour);
    }
}

void radio_block(LowerFrame& f, const Inputs& in, const int (&y)[4]) {
    block_line(f, y[0], "VOR 1", TEXT_GREEN);
    block_line(f, y[1], module::format("CRS %03.0f", in.nav1_course), TEXT_GREEN);
    receiver_lines(f, y[2], y[3], {in.nav1_signal, in.nav1_dme, in.nav1_ident}, TEXT_GREEN);
}

void gps_block(LowerFrame& f, const Inputs& in, const int (&y)[4]) {
    block_line(f, y[0], "FMS1", TEXT_WHITE);
    const double distance = in.wp_distance_m;
    if (distance > 0) {
        block_line(f, y[1], module::format("%03.0f DTK", in.desired_track_rad * 57.3), TEXT_WHITE);
        block_line(f, y[2], module::format("%-.1f NM", distance * host::NM_PER_METRE), TEXT_WHITE);
        block_line(f, y[3], in.wp_ident, TEXT_WHITE);
    } else {
        block_line(f, y[1], "DTK - - -", TEXT_WHITE);
        block_line(f, y[2], "- - - NM", TEXT_WHITE);
        block_line(f, y[3], "- - -", TEXT_WHITE);
    }
}

// ---- vertical speed --------------------------------------------------------------

constexpr double kVsLimit = 4000;

double limit_vs(double v) {
    if (v > kVsLimit) return kVsLimit;
    if (v < -kVsLimit) return -kVsLimit;
    return v;
}

// Rotation from 9 o'clock for V feet per minute, V being the negative of
// the climb rate: 0.06 degrees per foot per minute up to 1000, then 0.015 to
// 2000, then 0.0075 to 4000 (60, 75 and 90 degrees), continuous. The
// divisors are single-precision thirds, so the mapping is too.
float vs_angle(double v) {
    const float V = static_cast<float>(limit_vs(v));  // NaN passes through
    const float m = std::fabs(V);
    float divisor = 133.33333f, base = 60;
    if (m < 1000) {
        divisor = 16.666666f;
        base = 0;
    } else if (m < 2000) {
        divisor = 66.666664f;
        base = 45;
    }
    if (V > 0) base = -base;
    return base - V / divisor;
}

struct VsGeometry {
    int xv, yv, Rv;
};

VsGeometry vs_geometry(const LowerFrame& f) { return {px(f.W - 5 * f.sx), f.y(70), f.x(45)}; }

// A radial tick from radius r1 to r2 at `degrees` clockwise from straight up.
void vs_tick(LowerFrame& f, const VsGeometry& v, const draw::Pen& pen, double degrees, double r1,
             double r2) {
    const double s = std::sin(degrees * host::RAD_PER_DEG),
                 c = std::cos(degrees * host::RAD_PER_DEG);
    f.g.DrawLine(pen, to_f32(v.xv + r1 * s), to_f32(v.yv - r1 * c), to_f32(v.xv + r2 * s),
                 to_f32(v.yv - r2 * c));
}

void vs_scale(LowerFrame& f, const VsGeometry& v) {
    const double sx = f.sx, sy = f.sy;
    // Every 100 feet per minute up to 900, longer at 500 and 0.
    for (int a = 216; a <= 324; a += 6) {
        const bool long_tick = a == 240 || a == 270 || a == 300;
        vs_tick(f, v, f.white1, a, v.Rv, v.Rv - (long_tick ? 6 : 3) * sx);
    }
    // 1000, 2000 and 4000 up and down.
    for (int a : {180, 195, 210, 330, 345, 360}) vs_tick(f, v, f.white2, a, v.Rv, v.Rv - 8 * sx);

    // Thousands of feet per minute.
    const int x4 = px(f.W - 8 * sx), x2 = px(f.W - 21 * sx), x1 = px(f.W - 34 * sx);
    const int top = v.yv - v.Rv, bottom = v.yv + v.Rv;
    module::text(f, TEXT_WHITE, x4, px(top - 13 * sy), "4");
    module::text(f, TEXT_WHITE, x2, px(top - 12 * sy), "2");
    module::text(f, TEXT_WHITE, x1, px(top - 8 * sy), "1");
    module::text(f, TEXT_WHITE, x1, px(bottom - 5 * sy), "1");
    module::text(f, TEXT_WHITE, x2, px(bottom - sy), "2");
    module::text(f, TEXT_WHITE, x4, bottom, "4");
}

void vs_bug(LowerFrame& f, const VsGeometry& v, double ap_vs_fpm) {
    const module::ScopedState saved(f.g);
    module::turn(f.g, v.xv, v.yv, vs_angle(-ap_vs_fpm));
    // Straddles the arc at 9 o'clock before the rotation.
    f.g.DrawRectangle(f.cyan1, px(-v.Rv - 4 * f.sx), px(-4 * f.sy), f.x(10), f.y(8));
}

// Cut toward zero to a multiple of 10, unsigned, right-aligned to the
// centre. Four characters up to 9999; a larger rate keeps all its digits
// rather than showing its first four.
void vs_readout(LowerFrame& f, const VsGeometry& v, double fps) {
    const double s = fps * 60;
    const double t = s - std::fmod(s, 10.0);
    const std::string text = module::format("%4.0f", std::fabs(t));
    const draw::SIZE size = module::text_size(f, text);
    module::text(f, TEXT_GREEN, px(v.xv - size.cx - f.sx), v.yv - size.cy / 2, text);
}

void vs_needle(LowerFrame& f, const VsGeometry& v, double fps) {
    const double sy = f.sy;
    const int Rn = px(v.Rv - 3 * f.sx), Ri = px(Rn - 20 * sy);
    const module::ScopedState saved(f.g);
    module::turn(f.g, v.xv, v.yv, vs_angle(-60 * fps));
    f.g.DrawLine(f.white3, to_f32(-Rn), 0, to_f32(-Ri), 0);
    const int base = -px(Rn - 8 * sy);
    const draw::PointF head[] = {pt(-Rn, px(-sy)), pt(base, px(4 * sy)), pt(base, px(3 * sy)),
                                 pt(base, px(-4 * sy))};
    draw::GraphicsPath path;
    path.AddLines(head, 4);
    path.CloseFigure();
    f.g.FillPath(f.white, path);
}

}  // namespace

void draw_source_block(LowerFrame& f, const Inputs& in) {
    const int y[4] = {f.y(9), f.y(22), f.y(35), f.y(48)};
    if (!in.gps_nav)
        radio_block(f, in, y);
    else
        gps_block(f, in, y);
}

void draw_receiver2_block(LowerFrame& f, const Inputs& in) {
    const int y[3] = {px(f.H - 40 * f.sy), px(f.H - 27 * f.sy), px(f.H - 14 * f.sy)};
    block_line(f, y[0], "VOR 2", TEXT_CYAN);
    receiver_lines(f, y[1], y[2], {in.nav2_signal, in.nav2_dme, in.nav2_ident}, TEXT_CYAN);
}

void draw_vertical_speed(LowerFrame& f, const Inputs& in) {
    const VsGeometry v = vs_geometry(f);
    vs_scale(f, v);
    vs_bug(f, v, in.ap_vs_fpm);
    vs_readout(f, v, in.vertical_speed_fps);
    vs_needle(f, v, in.vertical_speed_fps);
}

}  // namespace pfd
