// PFD compass rose and course deviation: the fixed marks and lubber, the
// heading-up rose with its labels, the selected-heading bug, the aircraft
// symbol, the course pointer with dots, deviation bar and TO/FROM triangle,
// and the marker-beacon letter.
#include <cmath>
#include <string>

#include "host/num.h"
#include "host/units.h"
#include "module/display.h"
#include "module/text.h"
#include "pfd/pfd.h"

namespace pfd {
namespace {

using draw::PointF;
using module::px;

// Turns the frame about the rose centre: direction `degrees` clockwise from
// straight up.
void turn(LowerFrame& f, double degrees) { module::turn(f.g, f.xc, f.yc, degrees); }

using module::line_unsnapped;

// A label's text: the cardinal letters, otherwise tens of degrees.
std::wstring rose_label(int degrees) {
    switch (degrees) {
        case 0: return L"N";
        case 90: return L"E";
        case 180: return L"S";
        case 270: return L"W";
        default: return module::wformat("%.0f", static_cast<double>(degrees / 10));
    }
}

}  // namespace

void draw_fixed_marks(LowerFrame& f) {
    const double inner = f.R + 2 * f.sy, outer = f.R + 10 * f.sy;
    for (double a : {90.0, 270.0}) {
        const double s = std::sin(a * host::RAD_PER_DEG), c = std::cos(a * host::RAD_PER_DEG);
        line_unsnapped(f.g, f.white2, f.xc + inner * s, f.yc - inner * c, f.xc + outer * s, f.yc - outer * c);
    }
    const int top = px(f.yc - f.R - 10 * f.sy);
    const PointF lubber[] = {pt(f.xc, f.yc - f.R), pt(px(f.xc + 7 * f.sx), top),
                             pt(px(f.xc - 6 * f.sx), top)};
    f.g.DrawPolygon(f.white2, lubber, 3);
    for (double a : {45.0, -45.0}) {
        const module::ScopedState saved(f.g);
        turn(f, a);
        const int y = px(-f.R - 6 * f.sy);
        const PointF mark[] = {pt(0, -f.R), pt(f.x(4), y), pt(px(-4 * f.sx), y)};
        f.g.DrawPolygon(f.white1, mark, 3);
    }
}

void draw_rose(LowerFrame& f, const Inputs& in) {
    const double H = in.heading;
    const int long_tick = px(f.R - 8 * f.sy), short_tick = px(f.R - 5 * f.sy);
    for (int d = 0; d < 360; d += 5) {
        const module::ScopedState saved(f.g);
        turn(f, d - H);
        line_unsnapped(f.g, f.white1, 0, -(d % 10 == 0 ? long_tick : short_tick), 0, -f.R);
        // Upright along the radius, inside the ring, turning with the rose.
        if (d % 30 == 0) {
            const std::wstring label = rose_label(d);
            // Measured by its own length: a one-letter label has no second
            // character to measure.
            const double width = measure(f, label, f.small).Width;
            draw_text(f, label, f.small, px(-width / 2), -long_tick, f.white);
        }
    }
}

void draw_heading_bug(LowerFrame& f, const Inputs& in) {
    const module::ScopedState saved(f.g);
    turn(f, to_f32(in.ap_heading - in.heading));
    draw::Pen dashed = f.magenta2;
    dashed.SetDashStyle(draw::DashStyleDash);
    line_unsnapped(f.g, dashed, 0, 0, 0, -f.R);
    // A notched block just outside the ring.
    const double sx = f.sx;
    const int top = -px(f.R + 6 * f.sy);
    const PointF bug[] = {pt(0, -f.R),       pt(px(5 * sx), top), pt(px(8 * sx), top),
                          pt(8 * sx, -f.R),  pt(px(-8 * sx), -f.R), pt(-8 * sx, top),
                          pt(px(-5 * sx), top)};
    f.g.DrawPolygon(f.magenta2, bug, 7);
}

void draw_aircraft_symbol(LowerFrame& f) {
    const double sx = f.sx, sy = f.sy;
    line_unsnapped(f.g, f.white3, px(f.xc - 10 * sx), f.yc, px(f.xc + 10 * sx), f.yc);
    line_unsnapped(f.g, f.white3, f.xc, px(f.yc - 7 * sy), f.xc, px(f.yc + 17 * sy));
    const int tail = px(f.yc + 12 * sy);
    line_unsnapped(f.g, f.white3, px(f.xc - 6 * sx), tail, px(f.xc + 6 * sx), tail);
}

void draw_course_pointer(LowerFrame& f, const Inputs& in) {
    const bool gps = in.gps_nav;
    const double H = in.heading;
    double e;  // deviation bar offset, design pixels
    if (gps) {
        float xtk = in.cross_track_nm;
        if (xtk > 5) xtk = 5;
        if (xtk < -5) xtk = -5;
        e = 8.25 * xtk;
    } else {
        e = -0.33 * in.nav1_deviation;
    }
    const float c = gps ? to_f32(in.desired_track_rad * host::DEG_PER_RAD - H)
                        : to_f32(in.nav1_course - H);
    const double sx = f.sx, sy = f.sy;
    const int R = f.R;

    {
        const module::ScopedState saved(f.g);
        turn(f, c);
        // One dot spacing is 18 design pixels; R / 4 and R / 2 are whole pixels.
        const double dot_y = -3.5 * sy;
        for (double x : {-(R / 4) - 7 * sx, -(R / 2) - 7 * sx, static_cast<double>(R / 4),
                         static_cast<double>(R / 2)})
            f.g.DrawEllipse(f.white2, to_f32(x), to_f32(dot_y), to_f32(7 * sx), to_f32(7 * sy));

        const int L1 = px(0.7 * R), L2 = px(0.55 * R), L3 = px(0.3 * R);
        const draw::Pen& shaft = gps ? f.white3 : f.green3;
        const draw::Pen& tail = gps ? f.white1 : f.green1;
        line_unsnapped(f.g, shaft, 0, -L1, 0, -L3);
        line_unsnapped(f.g, tail, 0, -R, 0, -L1);
        const PointF head[] = {pt(0, -L1), pt(px(7 * sx), -L2), pt(px(-7 * sx), -L2)};
        draw::GraphicsPath path;
        path.AddLines(head, 3);
        path.CloseFigure();
        f.g.FillPath(gps ? f.white : f.green, path);
        line_unsnapped(f.g, shaft, 0, L1, 0, L3);
        line_unsnapped(f.g, tail, 0, R, 0, L1);

        // The receiver's flag bit hides the TO/FROM triangle; it points toward
        // the head for TO and away from it for FROM.
        if (!gps && (in.nav1_flags & 0x80) == 0) {
            const double to_from = in.to_from;
            const int sign = to_from == -1 ? 1 : to_from == 1 ? -1 : 0;
            if (sign != 0) {
                const int T = px(0.17 * R);
                const PointF tri[] = {pt(0, sign * L3), pt(6 * sx, sign * T), pt(-6 * sx, sign * T),
                                      pt(0, sign * L3)};
                f.g.DrawLines(f.white1, tri, 4);
            }
        }
    }

    const int D = px(0.25 * R);
    if (gps) {
        const module::ScopedState saved(f.g);
        turn(f, c);
        const int x = px(e * sx);
        line_unsnapped(f.g, f.white3, x, -D, x, D);
    } else if (in.nav1_signal != 0) {
        const module::ScopedState saved(f.g);
        turn(f, c);
        const int x = px(-e * sx);
        line_unsnapped(f.g, f.green3, x, -D, x, D);
    }
}

namespace {

struct MarkerLetter {
    const char* text;
    draw::COLORREF color;
};
// Outer, middle and inner marker.
constexpr MarkerLetter kMarkers[] = {
    {"O", TEXT_CYAN},
    {"M", module::TEXT_YELLOW},
    {"I", TEXT_WHITE},
};

}  // namespace

void draw_marker(LowerFrame& f, const Inputs& in) {
    const int32_t marker = host::trunc_i32(in.marker);
    if (marker < 1 || marker > 3) return;
    const MarkerLetter& m = kMarkers[marker - 1];
    f.use_font(f.marker_font);
    const int cx = module::text_size(f, m.text).cx;
    module::text(f, m.color, f.x(67), f.y(2), m.text);
    {
        // Both sides of the box follow the letter's width.
        SmoothingOff off(f.g);
        f.g.DrawRectangle(f.white2, f.x(65), f.y(2), px(cx + 5 * f.sx), px(cx + 8 * f.sy));
    }
    f.use_font(f.text_font);
}

}  // namespace pfd
