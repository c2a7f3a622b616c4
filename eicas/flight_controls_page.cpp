// EIC flight controls page (eic_modo 6): a plan view of wings and tail with
// the aileron, elevator and rudder position arrows on their scales, the
// slat/flap setting, and the trim indications below.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "eicas/eicas.h"
#include "eicas/trim.h"
#include "host/num.h"
#include "host/units.h"
#include "module/text.h"

namespace eicas {

namespace {

constexpr double kDesignWidth = 318;

// A design point: x from the left edge, or from the canvas centre when
// `centred` (the centre is W / 2 in whole pixels, not 159 sx).
struct P {
    double x, y;
    bool centred = false;
};

P mirror(const P& p) { return {p.centred ? -p.x : kDesignWidth - p.x, p.y, p.centred}; }

draw::PointF to_px(const Frame& f, const P& p) {
    const double x = p.centred ? f.W / 2 + p.x * f.sx : p.x * f.sx;
    return {to_f32(x), to_f32(p.y * f.sy)};
}

// Draws the design points as connected lines (open) or a closed outline,
// mirrored about the centre line for the right-hand side. Up to eight
// points: the longest outline of the page has seven.
void shape(Frame& f, const draw::Pen& pen, std::initializer_list<P> pts, bool closed,
           bool right = false) {
    draw::PointF out[8];
    int n = 0;
    for (const P& p : pts)
        if (n < 8) out[n++] = to_px(f, right ? mirror(p) : p);
    if (closed)
        f.g.DrawPolygon(pen, out, n);
    else
        f.g.DrawLines(pen, out, n);
}

void line(Frame& f, const draw::Pen& pen, const P& a, const P& b, bool right = false) {
    const draw::PointF p = to_px(f, right ? mirror(a) : a);
    const draw::PointF q = to_px(f, right ? mirror(b) : b);
    f.g.DrawLine(pen, p.X, p.Y, q.X, q.Y);
}

// Left-side design x of a label, mirrored to right alignment on the right.
void side_label(Frame& f, const char* text, double left_x, double top, bool right) {
    if (right)
        put_text(f, text, f.x(kDesignWidth - left_x), Across::Right, f.y(top));
    else
        put_text(f, text, f.x(left_x), Across::Left, f.y(top));
}

// ---- wings ------------------------------------------------------------------

constexpr P kLeadingEdges[][2] = {
    {{-5, 20, true}, {-25, 20, true}},
    {{-30, 20, true}, {-50, 20, true}},
    {{-55, 30, true}, {-75, 30, true}},
    {{-80, 40, true}, {-100, 40, true}},
};

void leading_edges(Frame& f) {
    for (bool right : {false, true})
        for (const auto& e : kLeadingEdges) line(f, f.white1, e[0], e[1], right);
}

void aileron_scale(Frame& f, bool right) {
    shape(f, f.white1, {{39, 20}, {44, 20}, {44, 60}, {39, 60}}, false, right);
    line(f, f.white1, {41, 40}, {44, 40}, right);
    side_label(f, "AIL", 19, 65, right);
}

// Arrow and surface lines of one aileron; the right one moves opposite to
// the left.
void aileron(Frame& f, double position, bool right) {
    const double a = right ? -position : position;

    {
        const module::ScopedState saved(f.g);
        f.g.TranslateTransform(0, to_f32(64.5 * f.sy * a));
        shape(f, f.white1, {{44, 40}, {34, 35}, {34, 45}}, true, right);
    }

    // The surface lines travel 1.4 times as far as the arrow and end on
    // whole pixels; the heads point the way the surface moved.
    const double end = host::trunc_i32(1.4 * 64.5 * f.sy * a + 70 * f.sy);
    const double head = a > 0 ? -7 * f.sy : a < 0 ? 7 * f.sy : 0;
    struct Surface {
        double x, root, end;  // design x and root y; end in pixels
    } const surfaces[] = {{94, 70, end}, {69, 80, end + 10 * f.sy}};
    for (const Surface& s : surfaces) {
        const draw::PointF root = to_px(f, right ? mirror(P{s.x, s.root}) : P{s.x, s.root});
        const draw::PointF tip = {root.X, to_f32(s.end)};
        f.g.DrawLine(f.white1, root.X, root.Y, tip.X, tip.Y);
        if (head == 0) continue;
        const float dx = to_f32(5 * f.sx), y = to_f32(s.end + head);
        f.g.DrawLine(f.white1, tip.X, tip.Y, tip.X - dx, y);
        f.g.DrawLine(f.white1, tip.X, tip.Y, tip.X + dx, y);
    }
}

void wing_outline(Frame& f, bool right) {
    shape(f, f.blue1,
          {{-4, 80, true}, {-2, 80, true}, {-2, 30, true}, {-12, 30, true}, {39, 80}, {39, 115},
           {64, 108}},
          false, right);
}

void flap(Frame& f, bool right) {
    shape(f, f.green1, {{64, 105}, {109, 84}, {152, 75}, {152, 90}, {109, 99}, {64, 124}}, true,
          right);
}

// Left-wing boxes, inboard first.
constexpr double kSpoilers[][2] = {{134, 55}, {109, 55}, {84, 65}, {59, 75}};

void spoilers(Frame& f, bool right) {
    for (const auto& s : kSpoilers)
        box(f, f.green1, right ? kDesignWidth - s[0] - 20 : s[0], s[1], 20, 10);
}

// The handle's first step is 3277; only beyond it is the flap angle shown.
std::string flap_setting(const Inputs& in) {
    const double handle = in[host::FLAP_HANDLE];
    const double angle = in[host::FLAP_ANGLE_DEG];
    if (handle > 3277) return module::format("%.0f", angle);
    if (handle > 0 && handle < 3277) return "1";
    return "0";
}

void flap_values(Frame& f) {
    const std::string value = flap_setting(f.in);
    const int32_t xm = f.W / 2;
    text_colour(f, TEXT_GREEN);
    put_text(f, value, xm - f.x(50), Across::Left, f.y(84));
    put_text(f, value, xm + f.x(50), Across::Right, f.y(84));
    text_colour(f, TEXT_WHITE);
}

// ---- tail -------------------------------------------------------------------

void tail(Frame& f) {
    const P outline[] = {{0, 100, true},  {-70, 130, true}, {-70, 150, true},
                         {0, 136, true},  {70, 150, true},  {70, 130, true}};
    draw::PointF pts[6];
    for (int i = 0; i < 6; ++i) pts[i] = to_px(f, outline[i]);
    draw::GraphicsPath& path = f.path[0];
    path.StartFigure();
    path.AddLines(pts, 6);
    path.CloseFigure();
    f.g.DrawPath(f.blue1, path);

    for (bool right : {false, true}) {
        shape(f, f.green1, {{99, 148}, {99, 140}, {149, 129}}, false, right);
        line(f, f.green1, {149, 130}, {149, 138}, right);
    }
}

void elevator(Frame& f) {
    for (bool right : {false, true}) {
        shape(f, f.white1, {{77, 125}, {82, 125}, {82, 173}, {77, 173}}, false, right);
        line(f, f.white1, {79, 145}, {82, 145}, right);
        side_label(f, "ELEV", 57, 178, right);
    }
    const module::ScopedState saved(f.g);
    f.g.TranslateTransform(0, to_f32(57 * f.sy * f.in[host::ELEVATOR]));
    for (bool right : {false, true}) shape(f, f.white1, {{82, 145}, {72, 140}, {72, 150}}, true, right);
}

void rudder(Frame& f) {
    put_text(f, "RUDDER", f.W / 2, Across::Centre, f.y(150));
    shape(f, f.white1, {{139, 170}, {139, 165}, {179, 165}, {179, 170}}, false);
    line(f, f.white1, {159, 165}, {159, 168});
    const module::ScopedState saved(f.g);
    f.g.TranslateTransform(to_f32(39 * f.sx * f.in[host::RUDDER]), 0);
    shape(f, f.white1, {{159, 165}, {164, 175}, {154, 175}}, true);
}

}  // namespace

void read_flight_controls_page(Inputs& in) {
    for (uint32_t id : {host::AILERON, host::FLAP_HANDLE, host::FLAP_ANGLE_DEG, host::ELEVATOR,
                        host::RUDDER, host::AILERON_TRIM_RAD, host::ELEVATOR_TRIM_RAD,
                        host::RUDDER_TRIM_RAD})
        in.look(id);
}

void flight_controls_page(Frame& f) {
    page_title(f, "FLIGHT CONTROLS", f.large_font);
    text_colour(f, TEXT_WHITE);

    leading_edges(f);
    aileron_scale(f, false);
    aileron_scale(f, true);
    const double ailerons = f.in[host::AILERON];
    aileron(f, ailerons, false);
    aileron(f, ailerons, true);
    wing_outline(f, false);
    wing_outline(f, true);

    flap(f, false);
    spoilers(f, false);
    flap(f, true);
    flap_values(f);
    spoilers(f, true);

    tail(f);
    elevator(f);
    rudder(f);

    const TrimDegrees trim = {f.in[host::AILERON_TRIM_RAD] * host::DEG_PER_RAD,
                              f.in[host::ELEVATOR_TRIM_RAD] * host::DEG_PER_RAD,
                              f.in[host::RUDDER_TRIM_RAD] * host::DEG_PER_RAD};
    trim_indications(f, {75, 260, 120, 330, nullptr}, trim);
}

}  // namespace eicas
