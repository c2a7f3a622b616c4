// EIC doors page (eic_modo 8): a plan view of fuselage and wings with a
// bracket at each door. Only the passenger door has a sensor; it turns
// yellow while open, the other doors are always shown green (closed).
#include <cstdint>

#include "eicas/eicas.h"
#include "eicas/symbols.h"
#include "host/num.h"

namespace eicas {

namespace {

constexpr double kCentre = 159;  // design x of the centre line

// The picture is symmetric about the canvas centre W / 2: a design x is an
// offset from it, truncated to whole pixels; y keeps the fraction.
int32_t px_xi(const Frame& f, double design_x) {
    return f.W / 2 + host::trunc_i32((design_x - kCentre) * f.sx);
}
float px_x(const Frame& f, double design_x) { return static_cast<float>(px_xi(f, design_x)); }
float px_y(const Frame& f, double design_y) { return to_f32(design_y * f.sy); }

struct P {
    double x, y;
};

template <int N>
void polyline(Frame& f, const draw::Pen& pen, const P (&pts)[N]) {
    draw::PointF out[N];
    for (int i = 0; i < N; ++i) out[i] = {px_x(f, pts[i].x), px_y(f, pts[i].y)};
    f.g.DrawLines(pen, out, N);
}

void fuselage(Frame& f) {
    draw::GraphicsPath& path = f.path[0];
    const float left = px_x(f, 139);
    path.StartFigure();
    // The nose: the upper half of the ellipse, from 9 o'clock clockwise.
    path.AddArc(left, px_y(f, 40), px_x(f, 179) - left, to_f32(100 * f.sy), 180, 180);
    const P body[] = {{179, 80}, {179, 300}, {174, 350}, {144, 350}, {139, 300}};
    draw::PointF pts[5];
    for (int i = 0; i < 5; ++i) pts[i] = {px_x(f, body[i].x), px_y(f, body[i].y)};
    path.AddLines(pts, 5);
    path.CloseFigure();
    f.g.DrawPath(f.blue1, path);
}

void wings(Frame& f) {
    const P right[] = {{179, 160}, {289, 210}, {289, 240}, {209, 220}, {179, 220}};
    const P left[] = {{139, 160}, {29, 210}, {29, 240}, {109, 220}, {139, 220}};
    polyline(f, f.blue1, right);
    polyline(f, f.blue1, left);
}

struct Door {
    P bracket[4];
    const char* label;
    double label_x;  // design x: the label's right edge when `label_right`, else its left edge
    bool label_right;
    double label_top;
};

constexpr Door kPassenger = {
    {{139, 95}, {154, 95}, {154, 115}, {139, 115}}, "PASSENGER", 129, true, 100};

// The doors without a sensor.
constexpr Door kOtherDoors[] = {
    {{{179, 95}, {169, 95}, {169, 115}, {179, 115}}, "SERVICE", 189, false, 100},
    {{{139, 180}, {149, 180}, {149, 205}, {139, 205}}, "EMER", 129, true, 185},
    {{{179, 180}, {169, 180}, {169, 205}, {179, 205}}, "EMER", 189, false, 185},
    {{{139, 280}, {149, 280}, {149, 305}, {139, 305}}, "CARGO", 129, true, 285},
};

void door(Frame& f, const Door& d, const draw::Pen& pen, draw::COLORREF colour) {
    polyline(f, pen, d.bracket);
    text_colour(f, colour);
    put_text(f, d.label, px_xi(f, d.label_x),
             d.label_right ? Across::Right : Across::Left, f.y(d.label_top));
}

// Each tail engine: the two side arcs of an ellipse joined into one closed
// pod, with the nozzle lines below. The pod is built once and drawn twice,
// the second time translated: adding it again would draw it three times.
void engines(Frame& f) {
    draw::GraphicsPath& pod = f.path[1];
    const float x = px_x(f, 108), y = px_y(f, 283);
    const float w = to_f32(26 * f.sx), h = to_f32(38 * f.sy);
    pod.StartFigure();
    add_pod(pod, x, y, w, h);
    const P base[] = {{116, 315}, {119, 328}, {124, 328}, {127, 315}};
    draw::PointF pts[4];
    for (int i = 0; i < 4; ++i) pts[i] = {px_x(f, base[i].x), px_y(f, base[i].y)};

    const module::ScopedState saved(f.g);
    for (int side = 0; side < 2; ++side) {
        if (side == 1) f.g.TranslateTransform(to_f32(76 * f.sx), 0);
        f.g.DrawPath(f.blue1, pod);
        for (int i = 0; i < 3; ++i)
            f.g.DrawLine(f.blue1, pts[i].X, pts[i].Y, pts[i + 1].X, pts[i + 1].Y);
    }
}

}  // namespace

void read_doors_page(Inputs& in) { in.look(host::ENTRY_DOOR_OPEN); }

void doors_page(Frame& f) {
    page_title(f, "DOORS", f.large_font);

    fuselage(f);
    wings(f);

    // Variable 868 is the passenger (entry) door; anything but 0 is open.
    const bool open = f.in[host::ENTRY_DOOR_OPEN] != 0.0;
    door(f, kPassenger, open ? f.yellow1 : f.green1, open ? TEXT_YELLOW : TEXT_GREEN);
    for (const Door& d : kOtherDoors) door(f, d, f.green1, TEXT_GREEN);

    engines(f);
}

}  // namespace eicas
