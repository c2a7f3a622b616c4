// EIC trim indications shared by the status and flight controls pages. The
// dials follow the round-dial conventions: centre on whole pixels, radius
// 30 sx kept as a float so the dial stays circular, angles clockwise on
// screen. Nothing is limited: bars, pointer and readout turn or move past
// their scales for large trims.
#include "eicas/trim.h"

#include <cmath>
#include <string>

#include "host/num.h"
#include "module/text.h"

namespace eicas {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Dial {
    float cx, cy, r;
};

Dial dial_at(const Frame& f, double design_cx, double design_cy) {
    return {static_cast<float>(f.x(design_cx)), static_cast<float>(f.y(design_cy)),
            to_f32(30 * f.sx)};
}

void centre_dot(Frame& f, const Dial& d) {
    const float side = static_cast<float>(host::trunc_i32(7 * f.sx));
    f.g.FillEllipse(f.green_brush, to_f32(d.cx - 3 * f.sx), to_f32(d.cy - 3 * f.sx), side, side);
}

// A tick 5 design pixels inwards from the circle along the unit screen
// direction (ux, uy).
void tick(Frame& f, const Dial& d, double ux, double uy) {
    f.g.DrawLine(f.white1, to_f32(d.cx + d.r * ux), to_f32(d.cy + d.r * uy),
                 to_f32(d.cx + (d.r - 5 * f.sx) * ux), to_f32(d.cy + (d.r - 5 * f.sy) * uy));
}

// Left and right arcs, open at top and bottom; the bar tilts clockwise with
// right-wing-down trim, six times the trim angle.
void aileron_dial(Frame& f, const Dial& d, double degrees) {
    const float box = to_f32(60 * f.sx);
    f.g.DrawArc(f.white1, d.cx - d.r, d.cy - d.r, box, box, 120, 120);
    f.g.DrawArc(f.white1, d.cx - d.r, d.cy - d.r, box, box, 300, 120);
    centre_dot(f, d);
    // Angles from 12 o'clock; none at 0 and 180, where the arcs are open.
    constexpr double kTicks[] = {30, 60, 90, 120, 150, 210, 240, 270, 300, 330};
    for (double a : kTicks) tick(f, d, std::sin(a * kPi / 180), -std::cos(a * kPi / 180));

    const float half = to_f32(d.r - 5 * f.sx);
    const module::ScopedState saved(f.g);
    module::turn(f.g, d.cx, d.cy, 6 * degrees);
    f.g.DrawLine(f.green2, -half, 0, half, 0);
}

// "NU" over "ND" left of a vertical scale with four ticks, as tall as the
// aileron dial beside it.
void stab_scale(Frame& f, const Dial& d, double line_x) {
    const int32_t labels_right = f.x(line_x - 5);
    put_text(f, "NU", labels_right, Across::Right, host::trunc_i32(d.cy - d.r - 4 * f.sy));
    put_text(f, "ND", labels_right, Across::Right, host::trunc_i32(d.cy + d.r + 5 * f.sy),
             Along::Bottom);
    const float x0 = to_f32(line_x * f.sx), x1 = to_f32((line_x + 5) * f.sx);
    f.g.DrawLine(f.white1, x0, d.cy - d.r, x0, d.cy + d.r);
    const float ticks[] = {d.cy - d.r, d.cy - d.r / 3, d.cy + d.r / 3, d.cy + d.r};
    for (float y : ticks) f.g.DrawLine(f.white1, x0, y, x1, y);
}

// The readout in degrees in a box pointing at the scale, 2 design pixels
// higher per degree of nose-up trim.
void stab_readout(Frame& f, const Dial& d, double line_x, double degrees,
                  draw::GraphicsPath* box_path) {
    const std::wstring text = module::wformat("%.1f", degrees);
    const int n = text.size() > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(text.size());
    const double mw = module::measure_vector(f.g, f, text.data(), n, f.vector_font).Width;

    const module::ScopedState saved(f.g);
    f.g.TranslateTransform(0, to_f32(-2 * degrees * f.sy));
    f.g.DrawString(text.data(), n, f.vector_font,
                   {to_f32((line_x + 8) * f.sx), to_f32(d.cy - 8 * f.sy)}, f.green_brush);
    const float tip = to_f32(line_x * f.sx);
    const float shoulder = to_f32((line_x + 10) * f.sx);
    const float right = static_cast<float>(host::trunc_i32((line_x + 11) * f.sx + mw));
    const float top = to_f32(d.cy - 10 * f.sy), bottom = to_f32(d.cy + 10 * f.sy);
    const draw::PointF box[5] = {{tip, d.cy}, {shoulder, top}, {right, top}, {right, bottom},
                                 {shoulder, bottom}};
    if (box_path) {
        box_path->StartFigure();
        box_path->AddLines(box, 5);
        box_path->CloseFigure();
        f.g.DrawPath(f.green1, *box_path);
    } else {
        f.g.DrawLines(f.green1, box, 5);
    }
}

// The lower half of a circle; the pointer hangs straight down at zero trim
// and swings towards "NR" with positive trim, 7.5 times the trim angle.
void rudder_dial(Frame& f, const Dial& d, double degrees) {
    const float box = to_f32(60 * f.sx);
    f.g.DrawArc(f.white1, d.cx - d.r, d.cy - d.r, box, box, 30, 120);
    centre_dot(f, d);
    constexpr double kTicks[] = {30, 60, 90, 120, 150};  // from 3 o'clock
    for (double a : kTicks) tick(f, d, std::cos(a * kPi / 180), std::sin(a * kPi / 180));

    const module::ScopedState saved(f.g);
    module::turn(f.g, d.cx, d.cy, 90 - 7.5 * degrees);
    f.g.DrawLine(f.green2, 0, 0, to_f32(d.r - 5 * f.sx), 0);
}

}  // namespace

void trim_indications(Frame& f, const TrimLayout& layout, const TrimDegrees& trim) {
    const double ax = layout.aileron_x, ay = layout.aileron_y;
    const double rx = layout.rudder_x, ry = layout.rudder_y;
    const double stab_line = ax + 80;

    text_colour(f, TEXT_WHITE);
    put_text(f, "-TRIM-", f.x(ax + 30), Across::Left, f.y(ay - 60));
    put_text(f, "AIL", f.x(ax + 10), Across::Right, f.y(ay - 55));
    // "STAB" starts its own width right of its anchor.
    const draw::SIZE stab = module::text_size(f, "STAB");
    put_text(f, "STAB", host::trunc_i32(static_cast<double>(f.x(ax + 50)) + stab.cx),
             Across::Left, f.y(ay - 55));

    const Dial aileron = dial_at(f, ax, ay);
    aileron_dial(f, aileron, trim.aileron);
    stab_scale(f, aileron, stab_line);
    stab_readout(f, aileron, stab_line, trim.stab, layout.stab_box_path);

    put_text(f, "LWD", f.x(ax - 40), Across::Left, f.y(ay + 32));
    put_text(f, "RWD", f.x(ax + 40), Across::Right, f.y(ay + 32));

    put_text(f, "RUDDER", f.x(rx), Across::Centre, f.y(ry - 23));
    put_text(f, "NL", f.x(rx - 30), Across::Right, f.y(ry - 8));
    put_text(f, "NR", f.x(rx + 30), Across::Left, f.y(ry - 8));
    rudder_dial(f, dial_at(f, rx, ry), trim.rudder);
}

}  // namespace eicas
