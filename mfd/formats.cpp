// MFD formats: full rose, arc, map and plan, and the compass items they
// share — rose ticks and labels, heading readout, selected-heading readout
// and marker, aircraft symbol, rings and range labels, masking fills.
#include <cmath>

#include "host/units.h"
#include "mfd/mfd.h"
#include "module/display.h"
#include "module/text.h"

namespace mfd {
namespace {

using draw::PointF;
using module::px;

PointF pt(double x, double y) { return {static_cast<float>(px(x)), static_cast<float>(px(y))}; }

// Screen-fixed ticks every 30 degrees between radii r1 and r2.
void ring_ticks(Frame& f, const draw::Pen& pen, double r1, double r2) {
    for (int a = 0; a < 360; a += 30) {
        const PointF p = polar(f, a, r1), q = polar(f, a, r2);
        f.g.DrawLine(pen, p.X, p.Y, q.X, q.Y);
    }
}

// Heading-up ticks: long every 10 degrees, short at the 5-degree offsets,
// each from its inner radius to its outer one.
void rose_ticks(Frame& f, double long_in, double long_out, double short_in, double short_out) {
    for (int d = 0; d < 360; d += 10) {
        const module::ScopedState saved(f.g);
        turn(f, d - f.heading);
        line(f.g, f.white1, 0, -long_in, 0, -long_out);
    }
    for (int d = 5; d < 360; d += 10) {
        const module::ScopedState saved(f.g);
        turn(f, d - f.heading);
        line(f.g, f.white1, 0, -short_in, 0, -short_out);
    }
}

// Labels every 30 degrees with their top edge at radius `top` (a negative
// y in the rotated frame), centred on their radial.
void rose_labels(Frame& f, int top) {
    static const wchar_t* const kLabels[] = {L"N", L"3", L"6", L"E", L"12", L"15",
                                             L"S", L"21", L"24", L"W", L"30", L"33"};
    for (int i = 0; i < 12; ++i) {
        const int d = i * 30;
        const int n = (d <= 60 || d % 90 == 0) ? 1 : 2;
        const draw::RectF box = module::measure_vector(f.g, f, kLabels[i], n, f.label_font_vector);
        const module::ScopedState saved(f.g);
        turn(f, d - f.heading);
        const PointF origin{static_cast<float>(px(-0.5 * box.Width)), static_cast<float>(top)};
        f.g.DrawString(kLabels[i], n, f.label_font_vector, origin, f.white);
    }
}

void selected_heading_readout(Frame& f, double y) {
    if (f.in.show_hdg != 1) return;
    const std::string label = "HDG";
    module::text(f, TEXT_MAGENTA, f.x(63), px(y), label);
    // The readout is a three-character field.
    std::string value = module::format("%03.0f", f.in[host::AP_HEADING_DEG]);
    if (value.size() > 3) value.resize(3);
    module::text(f, px(65 * f.sx + text_width(f, label)), px(y), value);
}

void selected_heading_marker(Frame& f) {
    const module::ScopedState saved(f.g);
    turn(f, f.in[host::AP_HEADING_DEG] - f.heading);
    f.magenta2.SetDashStyle(draw::DashStyleDash);
    line(f.g, f.magenta2, 0, 0, 0, -f.R);
    f.magenta2.SetDashStyle(draw::DashStyleSolid);
    const int rb = px(f.R + 6 * f.sy);
    const double sx = f.sx;
    const PointF pts[] = {pt(0, -f.R),      pt(5 * sx, -rb),  pt(8 * sx, -rb), pt(8 * sx, -f.R),
                          pt(-8 * sx, -f.R), pt(-8 * sx, -rb), pt(-5 * sx, -rb)};
    outline(f, PATH_SEL_HDG, f.magenta2, pts, 7);
}

void aircraft_symbol(Frame& f) {
    const double cx = f.cx, cy = f.cy, sx = f.sx, sy = f.sy;
    line(f.g, f.white3, cx - 10 * sx, cy, cx + 10 * sx, cy);
    line(f.g, f.white3, cx, cy - 7 * sy, cx, cy + 17 * sy);
    line(f.g, f.white3, cx - 6 * sx, cy + 12 * sy, cx + 6 * sx, cy + 12 * sy);
}

// The heading readout box's seven corners, left top to right top; `gap` is
// the distance of its bottom edge above the rose, `notch` that of the notch tip.
void heading_box(const Frame& f, int w, double gap, double notch, double top, PointF out[7]) {
    const double cx = f.cx, sx = f.sx, sy = f.sy;
    const double base = f.cy - f.R;
    const double xl = f.cx - w / 2 - 2 * sx, xr = f.cx + w / 2 + 2 * sx;
    out[0] = pt(xl, base - top * sy);
    out[1] = pt(xl, base - gap * sy);
    out[2] = pt(cx - 4 * sx, base - gap * sy);
    out[3] = pt(cx, base - notch * sy);
    out[4] = pt(cx + 4 * sx, base - gap * sy);
    out[5] = pt(xr, base - gap * sy);
    out[6] = pt(xr, base - top * sy);
}

std::string heading_text(const Frame& f) { return module::format("%03.0f", f.in[host::HEADING_DEG]); }

// Full rose: an open box whose notch touches the rose.
void heading_readout_rose(Frame& f) {
    const std::string s = heading_text(f);
    const draw::SIZE size = module::text_size(f, s);
    module::text(f, TEXT_WHITE, f.cx - size.cx / 2, px(f.cy - size.cy - f.R - 8 * f.sy), s);
    PointF box[7];
    heading_box(f, size.cx, 8, 0, 22, box);
    f.g.DrawLines(f.white1, box, 7);
}

// Arc and map: the box is filled so that it covers the ticks behind it.
void heading_readout_filled(Frame& f) {
    const std::string s = heading_text(f);
    const draw::SIZE size = module::text_size(f, s);
    PointF box[7];
    heading_box(f, size.cx, 12, 4, 25, box);
    draw::GraphicsPath& p = f.path(PATH_HDG_BOX);
    p.AddLines(box, 7);
    p.CloseFigure();
    f.g.FillPath(f.near_black, p);
    module::text(f, TEXT_WHITE, f.cx - size.cx / 2, px(f.cy - size.cy - f.R - 12 * f.sy), s);
    f.g.DrawLines(f.white1, box, 7);
}

void compass_arc(Frame& f) {
    const float r = static_cast<float>(f.R);
    f.g.DrawArc(f.white1, f.cx - r, f.cy - r, 2 * r, 2 * r, 205, 130);
}

void half_range_ring(Frame& f) {
    const int half = f.R / 2;
    f.g.DrawEllipse(f.white1, static_cast<float>(f.cx - half), static_cast<float>(f.cy - half),
                    static_cast<float>(f.R), static_cast<float>(f.R));
    ring_ticks(f, f.white2, half - 3 * f.sy, half + 4 * f.sy);
}

// Range at the left end of the arc, half range on the half-range ring.
void range_labels(Frame& f) {
    const bool five = f.in.range == 5;
    const std::string outer = five ? "5" : module::format("%.0f", static_cast<double>(f.in.range));
    const std::string inner = five ? "2.5" : module::format("%.0f", static_cast<double>(f.in.range / 2));
    const double r = f.R;
    draw::SetTextColor(f.dc, TEXT_WHITE);
    const draw::SIZE so = module::text_size(f, outer);
    module::text(f, 0, px(f.cy - 0.444 * r - so.cy / 2), outer);
    const draw::SIZE si = module::text_size(f, inner);
    module::text(f, px(f.cx - 0.47 * r - si.cx / 2), px(f.cy - 0.171 * r - si.cy / 2), inner);
}

void pointers(Frame& f) {
    draw_course_pointer(f);
    draw_second_pointer(f);
}

void full_rose(Frame& f) {
    const double r = f.R, sx = f.sx, sy = f.sy;
    for (int a : {90, 180, 270}) {
        const PointF p = polar(f, a, r + 2 * sy), q = polar(f, a, r + 10 * sy);
        f.g.DrawLine(f.white2, p.X, p.Y, q.X, q.Y);
    }
    const PointF mark[] = {pt(0, -r), pt(px(4 * sx), px(-r - 6 * sy)), pt(px(-4 * sx), px(-r - 6 * sy))};
    for (int a : {45, -45, 135, -135}) {
        const module::ScopedState saved(f.g);
        turn(f, a);
        outline(f, PATH_MARK_45, f.white1, mark, 3);
    }
    selected_heading_readout(f, 70 * sy);
    heading_readout_rose(f);
    rose_ticks(f, r - 8 * sy, r, r - 5 * sy, r);
    rose_labels(f, -px(r - 8 * sy));
    selected_heading_marker(f);
    aircraft_symbol(f);
    pointers(f);
}

// Rings, ticks, labels and readout common to the arc and map formats.
void arc_compass(Frame& f) {
    const double r = f.R, sy = f.sy;
    compass_arc(f);
    half_range_ring(f);
    rose_ticks(f, r, r + 8 * sy, r, r + 5 * sy);
    rose_labels(f, -px(r + 20 * sy));
    selected_heading_readout(f, 90 * sy);
}

void arc_format(Frame& f) {
    arc_compass(f);
    heading_readout_filled(f);
    selected_heading_marker(f);
    aircraft_symbol(f);
    pointers(f);
    range_labels(f);
    draw_range_to_altitude_arc(f);
}

void map_format(Frame& f) {
    plot_flight_plan(f, f.cx, f.cy, gps_heading(), f.in.map_scale);

    // The plot is not clipped: the area above the arc is covered instead.
    {
        const module::SmoothingOff smoothing_off(f.g);
        compass_arc(f);
        const float r = static_cast<float>(f.R);
        draw::GraphicsPath& mask = f.path(PATH_MASK);
        mask.AddArc(f.cx - r, f.cy - r, 2 * r, 2 * r, 205, 130);
        mask.AddLine(static_cast<float>(px(f.W + f.sx)), static_cast<float>(px(-f.sy)),
                     static_cast<float>(px(-f.sx)), static_cast<float>(px(-f.sy)));
        mask.CloseFigure();
        f.g.FillPath(f.near_black, mask);
    }

    const int quarter = f.R / 4;
    ring_ticks(f, f.white1, quarter - 3 * f.sy, quarter + 3 * f.sy);
    arc_compass(f);
    heading_readout_filled(f);
    selected_heading_marker(f);
    aircraft_symbol(f);
    range_labels(f);
    draw_range_to_altitude_arc(f);
    draw_progress_table(f);
}

// North-up: the plot turns with nothing, the aircraft symbol with the GPS
// heading.
void plan_format(Frame& f) {
    const double sx = f.sx, sy = f.sy;
    draw::SetTextColor(f.dc, TEXT_WHITE);
    const draw::SIZE sn = module::text_size(f, "N");
    module::text(f, f.cx - sn.cx / 2, px(f.cy - sn.cy - f.R - 2 * sy), "N");
    const std::string range = module::format("%.0f", static_cast<double>(f.in.range));
    module::text(f, f.cx - text_width(f, range) / 2, px(f.cy - f.R + 3 * sy), range);
    const float r = static_cast<float>(f.R);
    f.g.DrawEllipse(f.white1, f.cx - r, f.cy - r, 2 * r, 2 * r);

    plot_flight_plan(f, f.cx, f.cy, 0, f.in.plan_scale);

    {
        const module::ScopedState saved(f.g);
        turn(f, gps_heading() * host::DEG_PER_RAD);
        line(f.g, f.white3, -10 * sx, 0, 10 * sx, 0);
        line(f.g, f.white3, 0, -7 * sy, 0, 17 * sy);
        line(f.g, f.white3, -6 * sx, 12 * sy, px(6 * sx), 12 * sy);
    }

    const module::SmoothingOff smoothing_off(f.g);
    f.g.FillRectangle(f.near_black, 0, 0, static_cast<float>(f.W), static_cast<float>(px(35 * sy)));
}

}  // namespace

void draw_format(Frame& f) {
    switch (f.in.format) {
        case ROSE: full_rose(f); break;
        case ARC: arc_format(f); break;
        case MAP: map_format(f); break;
        case PLAN: plan_format(f); break;
        default: break;  // no format: only the common items
    }
}

}  // namespace mfd
