// PFD altitude tape: the moving scale of hundreds, the rolling drum of the
// thousands and ten-thousands, the ground marker, the selected-altitude bug
// and the readout outline.
#include <algorithm>
#include <cmath>
#include <string>

#include "host/num.h"
#include "host/units.h"
#include "module/display.h"
#include "module/text.h"
#include "pfd/pfd.h"

namespace pfd {
namespace {

using module::px;

// One hundred of the scale: six ticks 20 feet apart, the hundreds label and,
// at the thousands, the lines framing it.
void draw_hundred(Frame& f, int n, int xa, int xb) {
    const double yN = f.yc - 0.3 * f.sy * n;
    for (int k = 0; k <= 5; ++k) {
        const int y = px(yN - 6 * k * f.sy);
        f.g.DrawLine(f.white1, xa, y, xb, y);
    }
    const std::wstring label = module::wformat("%03.0f", static_cast<double>(n % 1000));
    const draw::RectF box = measure(f, label, f.tape);
    f.g.DrawString(label.data(), 3, f.tape,
                   draw::PointF{to_f32(f.W - 35 * f.sx + 5 * f.sx),
                                to_f32(px(yN - box.Height / 2))},
                   f.white);
    if (n % 1000 == 0) {
        const int x1 = px(xb + 5 * f.sx), x2 = px(xb + box.Width - 5 * f.sx);
        f.g.DrawLine(f.white1, x1, px(yN - 9 * f.sy), x2, px(yN - 9 * f.sy));
        f.g.DrawLine(f.white1, x1, px(yN + 7 * f.sy), x2, px(yN + 7 * f.sy));
    }
}

// Digits |i| for i = 0 to -9, 22 pixels apart, at each copy's offset.
void draw_drum(Frame& f, double x, const double* copies, int count) {
    for (int i = 0; i >= -9; --i) {
        const std::wstring digit = module::wformat("%1.0f", static_cast<double>(-i));
        for (int c = 0; c < count; ++c) draw_text(f, digit, f.large, x, (22 * i + copies[c]) * f.sy, f.white);
    }
}

// The shift of the drum of the `place` column (1000 or 10000): it steps 22
// pixels per digit of the column above, and rolls the next digit in over the
// last 10 feet before the column's next whole value.
double drum_shift(const Frame& f, double altitude, double place, int t0) {
    const double f100 = std::fmod(altitude, 100);
    const double in_place = std::fmod(altitude, place);
    double k = std::fmod(altitude, 10 * place) - in_place;
    if (k < 0) k = 0;
    const int rolling = in_place > place - 10 ? 1 : 0;
    return (2.2 * f100 + 22) * f.sy * rolling + (22 / place * f.sy * k + t0);
}

void draw_shifted_drum(Frame& f, double shift, double x, const double* copies, int count) {
    const module::ScopedState saved(f.g);
    f.g.TranslateTransform(0, to_f32(shift));
    draw_drum(f, x, copies, count);
}

}  // namespace

void draw_altitude_scale(Frame& f, const Inputs& in) {
    const double altitude = in.altitude;
    const float shift = to_f32(0.3 * f.sy * altitude);
    // An altitude whose offset the transform cannot hold moves every item off
    // the canvas, where the drawing layer would drop it anyway.
    if (!std::isfinite(shift)) return;
    const module::ScopedState saved(f.g);
    f.g.TranslateTransform(0, shift);
    const Tapes& t = module::per_size<Tapes>(f);
    const int xa = t.altitude_tick_left, xb = t.altitude_tick_right;

    // Of the 501 hundreds only those near the canvas can leave a mark: a
    // hundred reaches 30 sy above its own line and half a label below it.
    // The margin is generous, and a hundred or two too many cost nothing,
    // so the ops drawn are exactly those of the whole scale.
    const double margin = 100 * (f.sx + f.sy) + 100;
    const double per_foot = 0.3 * f.sy;
    const double lowest = altitude - (f.H + margin - f.yc) / per_foot;
    const double highest = altitude + (f.yc + margin) / per_foot;
    const int first = 100 * host::trunc_i32(std::clamp(lowest, 0.0, 50100.0) / 100);
    const int last = 100 * host::trunc_i32(std::clamp(highest, -100.0, 50000.0) / 100) + 100;
    for (int n = first; n <= last && n <= 50000; n += 100) draw_hundred(f, n, xa, xb);
}

void draw_altitude_readout(Frame& f, const Inputs& in) {
    const double altitude = in.altitude;

    // Drum. Digit d of the thousands sits on the centre line; in the last 10
    // feet before each whole thousand the next digit rolls in at 2.2 pixels
    // per foot, supplied by the copy 220 pixels up.
    const double h0 = measure(f, L"0", f.large).Height;
    const int t0 = px(f.yc - h0 / 2 + f.sy);
    constexpr double kThousands[] = {-440, -220, 0, 440};
    draw_shifted_drum(f, drum_shift(f, altitude, 1000, t0), f.W - 50 * f.sx, kThousands, 4);
    if (altitude >= 10000) {
        constexpr double kTenThousands[] = {-220, 0};
        draw_shifted_drum(f, drum_shift(f, altitude, 10000, t0), f.W - 60 * f.sx, kTenThousands, 2);
    }
    {
        // Only a 30-pixel window around the centre line shows the drum.
        SmoothingOff off(f.g);
        const Tapes& t = module::per_size<Tapes>(f);
        f.g.FillRectangle(f.near_black, t.drum_left, 0, t.drum_width, t.drum_top);
        f.g.FillRectangle(f.near_black, t.drum_left, t.drum_bottom, t.drum_width, t.drum_bottom_height);
    }

    // Ground marker, 12 feet below the height reference; its top edge lies
    // on the centre line while on the ground.
    float ground_ft = to_f32(in.height_agl_m * host::FT_PER_METRE) - 12;
    if (in.on_ground == 1) ground_ft = 0;
    double yg = 0.3 * f.sy * ground_ft + f.yc;
    if (yg > 190 * f.sy) yg = 190 * f.sy;
    if (yg < 189 * f.sy) {
        SmoothingOff off(f.g);
        const double x62 = f.W - 62 * f.sx, x55 = f.W - 55 * f.sx;
        const draw::PointF edge[] = {{to_f32(px(x62)), to_f32(f.H)},
                                     {to_f32(x62), to_f32(px(yg))},
                                     {to_f32(px(x55)), to_f32(px(yg))},
                                     {to_f32(x55), to_f32(f.H)}};
        draw::GraphicsPath outline;
        outline.AddLines(edge, 4);
        f.g.DrawPath(f.tan1, outline);
        for (int k = 0; k <= 70; k += 7)
            f.g.DrawLine(f.tan1, to_f32(x62), px(yg + k * f.sy), to_f32(x55),
                         px(yg + (k + 7) * f.sy));
    }

    // Selected-altitude bug: double bars that close around the drum window
    // when the selected altitude is reached.
    const Tapes& t = module::per_size<Tapes>(f);
    const int xb = t.altitude_tick_right, xa = t.altitude_tick_left;
    {
        const module::ScopedState saved(f.g);
        f.g.TranslateTransform(
            0, to_f32(0.3 * f.sy * (altitude - in.ap_altitude)));
        for (double dy : {-10.0, -7.0, 6.0, 9.0}) {
            const int y = px(f.yc + dy * f.sy);
            f.g.DrawLine(f.magenta1, xb, y, px(xb + 30 * f.sx), y);
        }
    }

    // Readout outline: a tall window for the drum joined by slanted steps to
    // a flat one over the hundreds labels; no vertical sides.
    for (double side : {-1.0, 1.0}) {
        const int tall = px(f.yc + side * 17 * f.sy), flat = px(f.yc + side * 10 * f.sy);
        const draw::PointF edge[] = {{to_f32(px(f.W - 55 * f.sx)), to_f32(tall)},
                                     {to_f32(px(f.W - 40 * f.sx)), to_f32(tall)},
                                     {to_f32(xa), to_f32(flat)},
                                     {to_f32(f.W), to_f32(flat)}};
        f.g.DrawLines(f.white1, edge, 4);
    }
}

}  // namespace pfd
