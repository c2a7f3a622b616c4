// EIC hydraulic page (eic_modo 3): system 1 on the left, system 3 in the
// centre, system 2 on the right, each with its reservoir quantity bar and
// pressure; then the brake pressures and the table of users by system.
// Quantities and pressures are live, the rest is fixed.
#include <cstdint>
#include <span>
#include <string>

#include "eicas/eicas.h"
#include "eicas/symbols.h"
#include "host/num.h"
#include "module/text.h"

namespace eicas {

namespace {

// System 1's engine-driven pump; system 2's is the same figure 256 to the right.
constexpr EngineSymbol kEngine = {{18, 172, 26, 38}, {{26, 204}, {29, 217}, {34, 217}, {37, 204}}};
constexpr double kSystem2EngineOffset = 256;

void label_at(Frame& f, const char* text, double x, double top) {
    put_text(f, text, f.x(x), Across::Left, f.y(top));
}

// An electric pump: a filled circle with its name in the medium font.
void pump(Frame& f, DesignPt circle, const char* name, DesignPt name_at) {
    filled_circle(f, f.white1, to_px(f, DesignBox{circle.x, circle.y, 23, 23}));
    use_font(f, f.medium_font);
    label_at(f, name, name_at.x, name_at.y);
    use_font(f, f.large_font);
}

void system3_pumps(Frame& f) {
    const module::SmoothingOn round(f.g);
    text_colour(f, TEXT_WHITE);
    pump(f, {121, 130}, "3A", {126, 134});
    pump(f, {175, 130}, "3B", {180, 134});
}

void system1_pumps(Frame& f) {
    const module::SmoothingOn round(f.g);
    text_colour(f, TEXT_WHITE);
    draw_engine(f, f.path[0], kEngine);
    put_text(f, "1A", f.x(31), Across::Centre, f.y(182));
    pump(f, {94, 129}, "1B", {98, 134});
}

void system2_pumps(Frame& f) {
    const module::SmoothingOn round(f.g);
    text_colour(f, TEXT_WHITE);
    draw_engine(f, f.path[0], kEngine, kSystem2EngineOffset);
    put_text(f, "2A", f.x(287), Across::Centre, f.y(182));
    pump(f, {202, 130}, "2B", {207, 134});
}

constexpr Polyline kSystem3Lines[] = {
    {{135, 100}, {135, 216}, {183, 216}, {183, 100}},
    {{129, 100}, {129, 222}, {156, 222}, {156, 232}},
    {{162, 232}, {162, 222}, {189, 222}, {189, 100}},
};
constexpr Polyline kSystem1Lines[] = {
    {{49, 100}, {49, 180}, {44, 180}},
    {{55, 100}, {55, 186}, {44, 186}},
    {{44, 192}, {55, 192}, {55, 216}, {103, 216}, {103, 100}},
    {{44, 198}, {49, 198}, {49, 222}, {69, 222}, {69, 232}},
    {{75, 232}, {75, 222}, {109, 222}, {109, 100}},
};
constexpr auto kSystem2Lines = mirrored(kSystem1Lines);

struct HydSystem {
    double c;  // centre of the reservoir
    uint32_t quantity_var, pressure_var;
    std::span<const Polyline> lines;
    DesignPt pressure_box;
    double pressure_x;  // centre of the pressure texts
    void (*pumps)(Frame&);
};

// In drawing order.
constexpr HydSystem kSystems[] = {
    {159, host::HYD3_QUANTITY, host::HYD3_PRESS_PSF, kSystem3Lines, {134, 232}, 159, system3_pumps},
    {79, host::HYD1_QUANTITY, host::HYD1_PRESS_PSF, kSystem1Lines, {44, 232}, 69, system1_pumps},
    {239, host::HYD2_QUANTITY, host::HYD2_PRESS_PSF, kSystem2Lines, {224, 232}, 249, system2_pumps},
};

// A quantity past this would lift the bar's top more than a canvas height
// above the canvas; it is drawn as this much, which looks the same and keeps
// the bar on the pixel grid and within the drawing layer's reach.
constexpr double kBarLimit = (101.0 + 379) / 58;

// Full (1.0) fills the reservoir from y = 43 to y = 100; more rises above
// the box, none or less draws nothing.
void quantity_bar(Frame& f, double c, double q) {
    if (q > kBarLimit) q = kBarLimit;  // NaN stays NaN and draws nothing
    const int32_t top = host::trunc_i32((101 - 58 * q) * f.sy);
    const int32_t height = host::trunc_i32((58 * q - 1) * f.sy);
    if (height <= 0) return;
    f.g.FillRectangle(f.green_brush, static_cast<float>(f.x(c - 32)), static_cast<float>(top),
                      static_cast<float>(f.x(64)), static_cast<float>(height));
}

void hyd_system(Frame& f, const HydSystem& s) {
    filled_box(f, f.white1, to_px(f, DesignBox{s.c - 35, 40, 70, 60}));

    const double q = f.in[s.quantity_var];
    quantity_bar(f, s.c, q);
    filled_box(f, f.white1, to_px(f, DesignBox{s.c - 20, 78, 40, 20}));
    text_colour(f, TEXT_GREEN);
    put_text(f, module::format("%.0f%%", q * 100), f.x(s.c), Across::Centre, f.y(96),
             Along::Bottom);

    for (const Polyline& p : s.lines) polyline(f, f.white1, p.points());

    filled_box(f, f.white1, to_px(f, DesignBox{s.pressure_box.x, s.pressure_box.y, 50, 34}));
    const double psi = f.in[s.pressure_var] * 0.00694;
    put_text(f, module::format("%.0f", psi), f.x(s.pressure_x), Across::Centre, f.y(234));
    text_colour(f, TEXT_WHITE);
    put_text(f, "PSI", f.x(s.pressure_x), Across::Centre, f.y(248));

    s.pumps(f);
}

// Brake pressures: one centred column each.
void brake_column(Frame& f, int32_t x, const char* side, const char* psi) {
    text_colour(f, TEXT_WHITE);
    put_text(f, side, x, Across::Centre, f.y(155));
    put_text(f, "BRAKES", x, Across::Centre, f.y(168));
    text_colour(f, TEXT_GREEN);
    put_text(f, psi, x, Across::Centre, f.y(181));
    text_colour(f, TEXT_WHITE);
    put_text(f, "PSI", x, Across::Centre, f.y(194));
}

struct UsersLine {
    const char* text;
    double top;
};

// The runs of spaces put the three columns under systems 1, 3 and 2.
constexpr UsersLine kUsers[] = {
    {"RUDDER            RUDDER            RUDDER", 270},
    {"ELEVATOR         ELEVATOR         ELEVATOR", 284},
    {"L AIL                   L AIL R                   AIL R", 298},
    {"L SPLRON        L SPLRON R        SPLRON R", 312},
    {"FLT SPLR        LNDG GEAR        FLT SPLR", 326},
    {"OB GND SPLR     N/W STEER     IB GND SPLR", 340},
    {"                           NOSE DOOR     MLG AUX ACT", 354},
};

}  // namespace

void read_hydraulic_page(Inputs& in) {
    for (const HydSystem& s : kSystems) {
        in.look(s.quantity_var);
        in.look(s.pressure_var);
    }
}

void hydraulic_page(Frame& f) {
    const int32_t cx = f.W / 2;
    page_title(f, "HYDRAULIC", f.large_font);

    text_colour(f, TEXT_GREEN);
    put_text(f, "16\xBA" "C", cx - f.x(70), Across::Right, f.y(20));
    put_text(f, "17\xBA" "C", cx + f.x(70), Across::Left, f.y(20));
    put_text(f, "32\xBA" "C", cx, Across::Centre, f.y(20));

    add_engine_outline(f, f.path[0], kEngine);
    {
        const module::SmoothingOff straight(f.g);
        for (const HydSystem& s : kSystems) hyd_system(f, s);
    }

    use_font(f, f.medium_font);
    brake_column(f, cx, "INBD", "2900");
    brake_column(f, cx + f.x(80), "OUTBD", "3000");

    use_font(f, f.large_font);
    text_colour(f, TEXT_WHITE);
    for (const UsersLine& u : kUsers) put_text(f, u.text, cx, Across::Centre, f.y(u.top));
}

}  // namespace eicas
