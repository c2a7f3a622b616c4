// PFD airspeed tape: the speed trend sampler, the moving scale, overspeed
// barber pole, trend vector, take-off speed list, index pointer and
// selected-speed bug.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

#include "host/num.h"
#include "host/services.h"
#include "host/simvars.h"
#include "host/units.h"
#include "module/display.h"
#include "module/text.h"
#include "pfd/pfd.h"

namespace pfd {
namespace {

using draw::PointF;
using module::px;

// Speed trend sampler. The prime flag starts at 1: the first pre-update
// opens an interval.
int32_t trend_prime = 1;
float trend_end_time = 0;
float trend_start_speed = 0;

void draw_scale(Frame& f, double ias) {
    const module::ScopedState saved(f.g);
    f.g.TranslateTransform(0, to_f32(1.7 * f.sy * ias));
    const Tapes& t = module::per_size<Tapes>(f);
    const int x42 = t.speed_line, x36 = t.speed_tick, x39 = t.speed_half_tick;
    // From the zero-knot point up to the top of the tape background.
    f.g.DrawLine(f.white1, x42, f.yc, x42, px(20 * f.sy - 1.7 * f.sy * ias));
    for (int n = 0; n <= 500; n += 20) {
        const double yN = f.yc - 1.7 * f.sy * n;
        f.g.DrawLine(f.white1, x36, px(yN), x42, px(yN));
        f.g.DrawLine(f.white1, x36, px(yN - 17 * f.sy), x42, px(yN - 17 * f.sy));
        f.g.DrawLine(f.white1, x39, px(yN - 8.5 * f.sy), x42, px(yN - 8.5 * f.sy));
        f.g.DrawLine(f.white1, x39, px(yN - 25.5 * f.sy), x42, px(yN - 25.5 * f.sy));
        const std::wstring label = module::wformat("%.0f", static_cast<double>(n));
        const draw::RectF box = measure(f, label, f.tape);
        draw_text(f, label, f.tape, px(36 * f.sx - box.Width), px(yN - box.Height / 2), f.white);
    }
}

// Red squares 8 pixels apart from the overspeed position upward; the lower
// end sits 0.8 pixels per knot from the centre line.
void draw_barber_pole(Frame& f, const Inputs& in) {
    const float over_vmo_kt = to_f32(in.ias - in.vmo_raw * host::KT_PER_VMO_RAW);
    const Tapes& t = module::per_size<Tapes>(f);
    const int x39 = t.speed_half_tick, x43 = t.speed_edge;
    for (int x = 0; x >= -888; x -= 8) {
        const double y = (0.8 * over_vmo_kt + x) * f.sy + f.yc;
        if (20 * f.sy <= y && y <= 180 * f.sy) f.g.DrawLine(f.red4, x39, px(y), x43, px(y));
    }
}

void draw_trend_vector(Frame& f, const Inputs& in) {
    const float T = in.speed_trend;
    if (!(std::fabs(T) > 2)) return;
    const double x58 = 58 * f.sx;
    const double ye = f.yc - T * f.sy;
    f.g.DrawLine(f.green1, px(x58), f.yc, to_f32(x58), px(ye));
    const double barb = T > 0 ? ye + 4 * f.sy : ye - 4 * f.sy;
    f.g.DrawLine(f.green1, f.x(55), px(barb), to_f32(x58), px(ye));
    f.g.DrawLine(f.green1, to_f32(x58), px(ye), f.x(61), px(barb));
}

// The tables' arithmetic is 32-bit unsigned; the caller guarantees both
// weights above 40000, so the divisor is never 0.
float table_speed(uint32_t dw, uint32_t dr, uint32_t slope, uint32_t base, double f) {
    return to_f32(to_f32(dw * slope / dr + base) * f);
}

// The list while on the ground with usable weights.
void draw_takeoff_speeds(Frame& f, const Inputs& in) {
    const int top = f.y(124);
    {
        // Covers the tape below the list.
        SmoothingOff off(f.g);
        f.g.FillRectangle(f.near_black, 0, top, module::per_size<Tapes>(f).speed_edge,
                          px(f.H - top + f.sy));
    }
    struct Row {
        double dy;
        const char* label;
        draw::COLORREF color;
        float value;
    };
    const Row rows[] = {{0, "VT", TEXT_MAGENTA, in.v2 + 33},
                        {13, "V2", TEXT_CYAN, in.v2},
                        {26, "VR", TEXT_CYAN, in.vr},
                        {39, "V1", TEXT_CYAN, in.v1}};
    for (const Row& r : rows) {
        const int y = px(top + r.dy * f.sy);
        module::text(f, r.color, 0, y, r.label);
        const std::string value = module::format("%.0f", static_cast<double>(r.value));
        module::text(f, r.color, px(42 * f.sx - module::text_size(f, value).cx), y, value);
    }
}

}  // namespace

void compute_takeoff_speeds(Inputs& in, uint32_t dw, uint32_t dr) {
    double f = 1 + in.altitude * 0.0002 * 0.16;
    if (f > 1.16) f = 1.16;
    if (in.flap_angle <= 9) {
        in.v1 = table_speed(dw, dr, 32, 124, f);
        in.vr = table_speed(dw, dr, 37, 124, f);
        in.v2 = table_speed(dw, dr, 33, 138, f);
    }
    if (in.flap_angle >= 19) {
        in.v1 = table_speed(dw, dr, 31, 115, f);
        in.vr = table_speed(dw, dr, 30, 117, f);
        in.v2 = table_speed(dw, dr, 30, 127, f);
    }
}

void sample_speed_trend(Inputs& in) {
    const double clock = host::sv_val(host::SIM_CLOCK_S);
    // An interval ending at a clock that is not a number, or beyond the
    // kept single-precision time, would never close and the trend would
    // freeze for good: such a clock leaves the sampler primed instead.
    const double end = clock + 0.5;
    if (trend_prime == 1 && std::fabs(end) <= FLT_MAX) {
        trend_prime = 0;
        trend_end_time = static_cast<float>(end);
        trend_start_speed = to_f32(host::sv_val(host::IAS_KT));
    }
    if (clock > trend_end_time) {
        trend_prime = 1;
        in.speed_trend = to_f32((host::sv_val(host::IAS_KT) - trend_start_speed) * 2 * 5);
    }
}

void draw_speed_tape(Frame& f, const Inputs& in) {
    draw_scale(f, in.ias);
    draw_barber_pole(f, in);
    draw_trend_vector(f, in);
    if (in.takeoff_list) draw_takeoff_speeds(f, in);
}

void draw_speed_index(Frame& f, const Inputs& in) {
    const PointF index[] = {pt(module::per_size<Tapes>(f).speed_edge, f.yc), pt(f.x(53), px(f.yc - 4 * f.sy)),
                            pt(53 * f.sx, px(f.yc + 4 * f.sy))};
    f.g.DrawPolygon(f.white2, index, 3);
    f.g.DrawLine(f.white2, to_f32(53 * f.sx), f.yc, f.x(61), f.yc);

    // A notched bracket opening toward the tape; the masking bands hide it
    // beyond the tape's ends.
    const module::ScopedState saved(f.g);
    f.g.TranslateTransform(
        0, to_f32(1.7 * f.sy * (in.ias - in.ap_speed)));
    struct Corner {
        double x, dy;
    };
    constexpr Corner kBug[] = {{44, 0}, {50, -6}, {50, -9}, {43, -9}, {43, 10}, {50, 10}, {50, 6}};
    PointF bug[7];
    for (int i = 0; i < 7; ++i) bug[i] = pt(px(kBug[i].x * f.sx), px(f.yc + kBug[i].dy * f.sy));
    f.g.DrawPolygon(f.magenta1, bug, 7);
}

}  // namespace pfd
