// MFD items of every format: weather-radar state, the air-data line (UTC,
// TAS, GS, SAT, TAT), the map format's altitude items, the wind text and
// arrow; and the range-to-altitude arc of the arc and map formats.
#include <cmath>
#include <string>

#include "host/units.h"
#include "mfd/mfd.h"
#include "module/display.h"
#include "module/text.h"

namespace mfd {
namespace {

using module::px;

double ground_speed_kt(const Frame& f) { return f.in[host::GROUND_SPEED_MS] * host::KNOTS_PER_MPS; }

// A green (or cyan) label and its white value right after it.
void label_value(Frame& f, draw::COLORREF label_color, int x, int y, const char* label, const std::string& value) {
    module::text(f, label_color, x, y, label);
    module::text(f, TEXT_WHITE, x + text_width(f, label), y, value);
}

void radar_state(Frame& f) { module::text(f, TEXT_CYAN, 0, 5, "RADAR OFF"); }

// Fields placed by template widths, so that they hold still whatever the
// actual digits.
void air_data_line(Frame& f) {
    const int y = f.y(18);
    const int wU = text_width(f, "UTC00:00");
    const int wT = text_width(f, "TAS000");
    const int wG = text_width(f, "GS000");
    const int wA = text_width(f, "TAT-00C");

    const int xg = f.cx - wG / 2;
    label_value(f, TEXT_GREEN, xg, y, "GS", module::format("%.0f", ground_speed_kt(f)));
    const int d = xg + wG;

    label_value(f, TEXT_CYAN, 0, y, "UTC",
                module::format("%02.0f:%02.0f", f.in[host::UTC_HOURS],
                               f.in[host::UTC_MINUTES]));

    const int xt = f.W - wA;
    label_value(f, TEXT_GREEN, xt, y, "TAT", module::format("%.0fC", static_cast<double>(f.in.tat)));

    const int xs = (xg - wU) / 2 + wU - wT / 2;
    label_value(f, TEXT_GREEN, xs, y, "TAS", module::format("%.0f", static_cast<double>(f.in.tas)));

    const int xa = (xt - d) / 2 + d - wA / 2;
    label_value(f, TEXT_GREEN, xa, y, "SAT", module::format("%.0fC", f.in[host::SAT_C]));
}

void altitude_items(Frame& f) {
    const std::string caption = "ABV / BLW";
    const int x = px(f.W - text_width(f, caption) - 5 * f.sx);
    module::text(f, TEXT_WHITE, x, f.y(87), caption);
    module::text(f, x, f.y(100), module::format("ALT %03.0f", f.in[host::ALTITUDE_FT] * 0.01));
}

// The arrow points downwind from its upwind end P1, relative to the heading.
void wind(Frame& f) {
    const double direction = f.in[host::WIND_FROM_DEG];
    const bool plan = f.in.format == PLAN;
    module::text(f, TEXT_WHITE, f.x(7), px((plan ? 73 : 93) * f.sy),
         module::format("%03.0f / %.0f", direction, f.in[host::WIND_SPEED_KT]));

    const double a = (direction - f.heading) * host::RAD_PER_DEG;
    if (!std::isfinite(a)) return;  // no direction to show
    const double xa = f.x(15), ya = px((plan ? 98 : 118) * f.sy);
    const double L = f.y(11);
    const double p2x = xa - L * std::sin(a), p2y = ya + L * std::cos(a);
    line(f.g, f.white1, xa + L * std::sin(a), ya - L * std::cos(a), p2x, p2y);
    const draw::PointF barbs[] = {
        {static_cast<float>(px(p2x - 7 * std::cos(a + 1.0472154))), static_cast<float>(px(p2y - 7 * std::sin(a + 1.0472154)))},
        {static_cast<float>(px(p2x)), static_cast<float>(px(p2y))},
        {static_cast<float>(px(p2x - 7 * std::sin(-a - 0.5236077))), static_cast<float>(px(p2y - 7 * std::cos(-a - 0.5236077)))},
    };
    draw::GraphicsPath& p = f.path(PATH_WIND);
    p.AddLines(barbs, 3);
    f.g.DrawPath(f.white1, p);
}

}  // namespace

void draw_common_items(Frame& f) {
    // The waypoint labels may have left their font and box colour selected.
    f.use_font(f.display_font);
    draw::SetBkColor(f.dc, TEXT_BOX);
    radar_state(f);
    air_data_line(f);
    if (f.in.format == MAP) altitude_items(f);
    wind(f);
}

// Where the selected altitude is reached at the present vertical speed and
// ground speed, on the compass scale of R pixels per range.
void draw_range_to_altitude_arc(Frame& f) {
    const double v = std::fabs(f.in[host::VERTICAL_SPEED_FPS] * 60);
    if (!(v > 80)) return;
    // A range of 0 gives no scale to draw on.
    if (f.in.range == 0) return;
    const double hours =
        std::fabs(f.in[host::AP_ALTITUDE_FT] - f.in[host::ALTITUDE_FT]) / v *
        0.016666668;
    const float d = to_f32(hours * ground_speed_kt(f) * f.R / f.in.range);
    if (!(8 * f.sx < d && d < f.R - 10 * f.sx)) return;
    f.g.DrawArc(f.green1, f.cx - d, f.cy - d, 2 * d, 2 * d, 245, 50);
}

}  // namespace mfd
