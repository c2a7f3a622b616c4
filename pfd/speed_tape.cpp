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
float speed_trend = 0;

// Take-off speeds, kept until recomputed (flap angles between the two
// tables keep the last ones).
float v1 = 0, vr = 0, v2 = 0;

void draw_scale(Frame& f, double ias) {
    const module::ScopedState saved(f.g);
    f.g.TranslateTransform(0, to_f32(1.7 * f.sy * ias));
    const int x42 = f.x(42), x36 = f.x(36), x39 = f.x(39);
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
void draw_barber_pole(Frame& f, double ias) {
    const float over_vmo_kt = to_f32(ias - host::sv_get(host::VMO_KT_X128) * host::KT_PER_VMO_RAW);
    const int x39 = f.x(39), x43 = f.x(43);
    for (int x = 0; x >= -888; x -= 8) {
        const double y = (0.8 * over_vmo_kt + x) * f.sy + f.yc;
        if (20 * f.sy <= y && y <= 180 * f.sy) f.g.DrawLine(f.red4, x39, px(y), x43, px(y));
    }
}

void draw_trend_vector(Frame& f) {
    const float T = speed_trend;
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

void compute_takeoff_speeds(uint32_t dw, uint32_t dr) {
    double f = 1 + host::sv_get(host::ALTITUDE_FT) * 0.0002 * 0.16;
    if (f > 1.16) f = 1.16;
    const double flaps = host::sv_get(host::FLAP_ANGLE_DEG);
    if (flaps <= 9) {
        v1 = table_speed(dw, dr, 32, 124, f);
        vr = table_speed(dw, dr, 37, 124, f);
        v2 = table_speed(dw, dr, 33, 138, f);
    }
    if (flaps >= 19) {
        v1 = table_speed(dw, dr, 31, 115, f);
        vr = table_speed(dw, dr, 30, 117, f);
        v2 = table_speed(dw, dr, 30, 127, f);
    }
}

// The list while on the ground. The formula is defined only for weights above
// 40000 (at 40000 it divides by zero, below it the unsigned differences wrap),
// so with any other weight (including NaN or negative) there is no list.
void draw_takeoff_speeds(Frame& f) {
    const int32_t total = host::trunc_i32(host::named_get("serv_ac_peso_total"));
    const int32_t maximum = host::trunc_i32(host::named_get("serv_ac_peso_max"));
    if (total <= 40000 || maximum <= 40000) return;
    const int top = f.y(124);
    {
        // Covers the tape below the list.
        SmoothingOff off(f.g);
        f.g.FillRectangle(f.near_black, 0, top, f.x(43), px(f.H - top + f.sy));
    }
    compute_takeoff_speeds(static_cast<uint32_t>(total) - 40000u, static_cast<uint32_t>(maximum) - 40000u);
    struct Row {
        double dy;
        const char* label;
        draw::COLORREF color;
        float value;
    };
    const Row rows[] = {{0, "VT", TEXT_MAGENTA, v2 + 33},
                        {13, "V2", TEXT_CYAN, v2},
                        {26, "VR", TEXT_CYAN, vr},
                        {39, "V1", TEXT_CYAN, v1}};
    for (const Row& r : rows) {
        const int y = px(top + r.dy * f.sy);
        text_out(f, 0, y, r.label, r.color);
        const std::string value = module::format("%.0f", static_cast<double>(r.value));
        text_out(f, px(42 * f.sx - text_extent(f, value).cx), y, value, r.color);
    }
}

}  // namespace

void sample_speed_trend() {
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
        speed_trend = to_f32((host::sv_val(host::IAS_KT) - trend_start_speed) * 2 * 5);
    }
}

void draw_speed_tape(Frame& f) {
    const double ias = host::sv_get(host::IAS_KT);
    draw_scale(f, ias);
    draw_barber_pole(f, ias);
    draw_trend_vector(f);
    if (host::sv_get(host::ON_GROUND) != 0) draw_takeoff_speeds(f);
}

void draw_speed_index(Frame& f) {
    const PointF index[] = {pt(f.x(43), f.yc), pt(f.x(53), px(f.yc - 4 * f.sy)),
                            pt(53 * f.sx, px(f.yc + 4 * f.sy))};
    f.g.DrawPolygon(f.white2, index, 3);
    f.g.DrawLine(f.white2, to_f32(53 * f.sx), f.yc, f.x(61), f.yc);

    // A notched bracket opening toward the tape; the masking bands hide it
    // beyond the tape's ends.
    const module::ScopedState saved(f.g);
    f.g.TranslateTransform(
        0, to_f32(1.7 * f.sy * (host::sv_get(host::IAS_KT) - host::sv_get(host::AP_SPEED_KT))));
    struct Corner {
        double x, dy;
    };
    constexpr Corner kBug[] = {{44, 0}, {50, -6}, {50, -9}, {43, -9}, {43, 10}, {50, 10}, {50, 6}};
    PointF bug[7];
    for (int i = 0; i < 7; ++i) bug[i] = pt(px(kBug[i].x * f.sx), px(f.yc + kBug[i].dy * f.sy));
    f.g.DrawPolygon(f.magenta1, bug, 7);
}

}  // namespace pfd
