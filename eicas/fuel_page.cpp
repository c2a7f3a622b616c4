// EIC fuel page (eic_modo 5): total and tank quantities, the tank outline,
// feed lines, pumps and valves. Only the quantities follow the simulation.
// Symmetric items are placed from the centre line, the outer ones from the
// left or right edge; straight lines and boxes are drawn without smoothing,
// circles with it.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "eicas/eicas.h"
#include "eicas/symbols.h"
#include "host/num.h"
#include "module/text.h"

namespace eicas {

namespace {

// x of a design offset from the centre line, or of a distance from the right edge.
int32_t mid(const Frame& f, double dx) { return f.W / 2 + f.x(dx); }
int32_t from_right(const Frame& f, double d) { return f.W - f.x(d); }

Px at(const Frame& f, int32_t x, double y) { return {x, f.y(y)}; }
PxBox box_at(const Frame& f, int32_t x, double y, double w, double h) {
    return {x, f.y(y), f.x(w), f.y(h)};
}
PxBox circle_at(const Frame& f, int32_t x, double y, double d) { return box_at(f, x, y, d, d); }

void hline(Frame& f, const draw::Pen& pen, double dx0, double dx1, double y) {
    line(f, pen, at(f, mid(f, dx0), y), at(f, mid(f, dx1), y));
}

std::string pounds(double value) { return module::format("%0.0f", value); }

void quantities(Frame& f) {
    const int32_t xm = f.W / 2;
    use_font(f, f.large_font);

    text_colour(f, TEXT_WHITE);
    put_text(f, "TOTAL FUEL", 0, Across::Left, f.y(2));
    text_colour(f, TEXT_GREEN);
    const TextBox total =
        put_text(f, pounds(f.in[host::FUEL_TOTAL_LB]), 0, Across::Left, f.y(17));
    text_colour(f, TEXT_WHITE);
    put_text(f, "LBS", host::trunc_i32(total.w + 3 * f.sx), Across::Left, f.y(17));

    const double centre = f.in[host::FUEL_CENTRE_GAL] * f.in[host::FUEL_LB_PER_GAL];
    text_colour(f, TEXT_GREEN);
    put_text(f, pounds(centre), xm - f.x(1), Across::Right, f.y(28));
    text_colour(f, TEXT_WHITE);
    put_text(f, "LBS", xm + f.x(1), Across::Left, f.y(28));

    const double left = f.in[host::FUEL_LB_PER_GAL] * f.in[host::FUEL_LEFT_GAL];
    text_colour(f, TEXT_GREEN);
    const TextBox l = put_text(f, pounds(left), f.x(13), Across::Left, f.y(210));
    text_colour(f, TEXT_WHITE);
    put_text(f, "LBS", host::trunc_i32(l.w + 16 * f.sx), Across::Left, f.y(210));

    // "LBS" keeps to the right edge; the value grows leftward from it.
    const double right = f.in[host::FUEL_RIGHT_GAL] * f.in[host::FUEL_LB_PER_GAL];
    const int32_t unit_right = from_right(f, 13);
    const double unit_left = static_cast<double>(unit_right) - module::text_size(f, "LBS").cx;
    text_colour(f, TEXT_GREEN);
    put_text(f, pounds(right), host::trunc_i32(unit_left - 3 * f.sx), Across::Right, f.y(210));
    text_colour(f, TEXT_WHITE);
    put_text(f, "LBS", unit_right, Across::Right, f.y(210));
}

void tank_outline(Frame& f) {
    const Px corners[] = {
        at(f, mid(f, -80), 25),       at(f, f.x(10), 70),     at(f, f.x(10), 280),
        at(f, mid(f, -80), 245),      at(f, mid(f, 80), 245), at(f, from_right(f, 10), 280),
        at(f, from_right(f, 10), 70), at(f, mid(f, 80), 25),
    };
    draw::PointF pts[8];
    for (int i = 0; i < 8; ++i)
        pts[i] = {static_cast<float>(corners[i].x), static_cast<float>(corners[i].y)};
    draw::GraphicsPath& outline = f.path[0];
    outline.AddLines(pts, 8);
    outline.CloseFigure();
    f.g.DrawPath(f.blue2, outline);
    line(f, f.blue2, at(f, mid(f, -80), 245), at(f, mid(f, -80), 25));
    line(f, f.blue2, at(f, mid(f, 80), 245), at(f, mid(f, 80), 25));
}

// Pump letter, medium font, white.
void letter_p(Frame& f, double dx, double top) {
    text_colour(f, TEXT_WHITE);
    put_text(f, "P", mid(f, dx), Across::Left, f.y(top));
}

void symbols(Frame& f) {
    use_font(f, f.medium_font);
    const int32_t xm = f.W / 2;

    // Straight lines and boxes on whole pixels; the round valves and pumps
    // among them smoothed.
    {
        const module::SmoothingOff straight(f.g);

        // Crossfeed manifold and valve.
        hline(f, f.green6, -90, 90, 55);
        {
            const module::SmoothingOn round(f.g);
            filled_circle(f, f.white1, circle_at(f, mid(f, -9), 47, 18));
        }
        outline_box(f, f.white1, box_at(f, xm - f.x(2), 46, 4, 19));

        hline(f, f.white1, -90, 90, 85);
        hline(f, f.white1, -90, 90, 91);

        // Centre pump.
        {
            const module::SmoothingOn round(f.g);
            filled_circle(f, f.white1, circle_at(f, mid(f, -10), 79, 20));
            letter_p(f, -3, 82);
        }

        // APU feed, valve and box.
        line(f, f.green6, at(f, xm, 96), at(f, xm, 320));
        {
            const module::SmoothingOn round(f.g);
            ring(f, f.white1, circle_at(f, mid(f, -9), 265, 18));
        }
        outline_box(f, f.white1, box_at(f, mid(f, -17), 320, 34, 20));
        text_colour(f, TEXT_WHITE);
        put_text(f, "APU", xm, Across::Centre, f.y(323));

        // Transfer lines and valves.
        hline(f, f.white1, -100, 100, 115);
        hline(f, f.white1, -100, 100, 121);
        {
            const module::SmoothingOn round(f.g);
            filled_circle(f, f.white1, circle_at(f, mid(f, -50), 109, 18));
            filled_circle(f, f.white1, circle_at(f, mid(f, 50), 109, 18));
        }
        outline_box(f, f.white1, box_at(f, mid(f, -43), 108, 4, 19));
        outline_box(f, f.white1, box_at(f, mid(f, 57), 108, 4, 19));

        // Left and right boxes and their connections.
        outline_box(f, f.blue2, box_at(f, mid(f, -70), 140, 50, 20));
        outline_box(f, f.blue2, box_at(f, mid(f, 20), 140, 50, 20));
        hline(f, f.white1, -100, -70, 147);
        hline(f, f.white1, -100, -70, 153);
        hline(f, f.white1, 70, 100, 147);
        hline(f, f.white1, 70, 100, 153);

        // Engine feeds and engine boxes.
        const Px left_feed[] = {at(f, mid(f, -55), 160), at(f, mid(f, -55), 320),
                                at(f, f.x(25), 320)};
        const Px right_feed[] = {at(f, mid(f, 55), 160), at(f, mid(f, 55), 320),
                                 at(f, from_right(f, 25), 320)};
        polyline(f, f.green6, left_feed);
        polyline(f, f.green6, right_feed);
        for (const PxBox b :
             {box_at(f, f.x(45), 312, 30, 20), box_at(f, from_right(f, 75), 312, 30, 20)}) {
            f.g.FillRectangle(f.cyan_brush, static_cast<float>(b.x), static_cast<float>(b.y),
                              static_cast<float>(b.w), static_cast<float>(b.h));
            outline_box(f, f.white2, b);
        }

        // Pump lines.
        const Px left_pump[] = {at(f, mid(f, -31), 160), at(f, mid(f, -31), 220),
                                at(f, mid(f, -55), 220)};
        const Px centre_pumps[] = {at(f, mid(f, -25), 160), at(f, mid(f, -25), 220),
                                   at(f, mid(f, 25), 220), at(f, mid(f, 25), 160)};
        const Px right_pump[] = {at(f, mid(f, 31), 160), at(f, mid(f, 31), 220),
                                 at(f, mid(f, 55), 220)};
        polyline(f, f.white1, left_pump);
        polyline(f, f.white1, centre_pumps);
        hline(f, f.white1, -55, 55, 226);
        polyline(f, f.white1, right_pump);
    }

    // Boost pump rings, ejector pumps, main pumps, shut-off valves.
    ring(f, f.green2, circle_at(f, mid(f, -118), 141, 18));
    ring(f, f.green2, circle_at(f, mid(f, 100), 141, 18));
    filled_circle(f, f.green2, circle_at(f, mid(f, -65), 170, 18));
    filled_circle(f, f.green2, circle_at(f, mid(f, 46), 170, 18));
    filled_circle(f, f.white1, circle_at(f, mid(f, -38), 185, 20));
    filled_circle(f, f.white1, circle_at(f, mid(f, 18), 185, 20));
    letter_p(f, -31, 188);
    letter_p(f, 25, 188);
    ring(f, f.white1, circle_at(f, mid(f, -65), 265, 18));
    ring(f, f.white1, circle_at(f, mid(f, 46), 265, 18));

    // The engine symbols, round, keep the smoothing on for their base lines too.
    add_engine_outline(f, f.path[1], CORNER_ENGINE);
    draw_engine(f, f.path[1], CORNER_ENGINE);
    draw_engine(f, f.path[1], CORNER_ENGINE, CORNER_ENGINE_OFFSET);
}

}  // namespace

void read_fuel_page(Inputs& in) {
    for (uint32_t id : {host::FUEL_TOTAL_LB, host::FUEL_CENTRE_GAL, host::FUEL_LB_PER_GAL,
                        host::FUEL_LEFT_GAL, host::FUEL_RIGHT_GAL})
        in.look(id);
}

void fuel_page(Frame& f) {
    page_title(f, "FUEL", f.large_font);
    quantities(f);
    tank_outline(f);
    symbols(f);
}

}  // namespace eicas
