// EIC gear, slats/flaps and fuel summaries on the primary page, drawn after
// the engine instruments and before the crew alerting list.
#include <cstdint>
#include <string>

#include "eicas/eicas.h"
#include "module/text.h"

namespace eicas {

namespace {

// A white label centred on design x `cx` with its green value after it,
// 5 design pixels past the label's right edge.
void label_and_value(Frame& f, const char* label, double cx, const std::string& value, double y) {
    text_colour(f, TEXT_WHITE);
    const TextBox t = put_text(f, label, f.x(cx), Across::Centre, f.y(y));
    text_colour(f, TEXT_GREEN);
    put_text(f, value, f.x(cx + 5) + t.w / 2, Across::Left, f.y(y));
}

// ---- gear -------------------------------------------------------------------

struct GearLeg {
    uint32_t var;
    double x;  // legend centre
};

// Centre, left, right.
constexpr GearLeg kLegs[] = {
    {host::GEAR_CENTRE, 243}, {host::GEAR_LEFT, 213}, {host::GEAR_RIGHT, 273}};

struct Legend {
    const char* text;
    draw::COLORREF colour;
    draw::Pen Frame::*box_pen;
};

constexpr Legend kDown = {"DN", TEXT_GREEN, &Frame::green1};
constexpr Legend kTransit = {"TR", TEXT_YELLOW, &Frame::yellow1};
constexpr Legend kUp = {"UP", TEXT_WHITE, &Frame::white1};

void gear_leg(Frame& f, const GearLeg& leg) {
    const double p = f.in[leg.var];
    // A position that is not a number matches none and draws nothing.
    const Legend* legend = p >= 16380 ? &kDown : p > 10 ? &kTransit : p <= 10 ? &kUp : nullptr;
    if (!legend) return;
    text_colour(f, legend->colour);
    const TextBox t =
        put_text(f, legend->text, f.x(leg.x), Across::Centre, f.y(245), Along::Bottom);
    box_around(f, f.*(legend->box_pen), t);
}

void gear(Frame& f) {
    const double centre = f.in[host::GEAR_CENTRE];
    const double left = f.in[host::GEAR_LEFT];
    const double right = f.in[host::GEAR_RIGHT];
    if (centre == 0.0 && left == 0.0 && right == 0.0) return;
    text_colour(f, TEXT_WHITE);
    put_text(f, "GEAR", f.x(243), Across::Centre, f.y(228), Along::Bottom);
    for (const GearLeg& leg : kLegs) gear_leg(f, leg);
}

// ---- slats and flaps --------------------------------------------------------

// The handle's first step is 3277; only beyond it does the readout give the
// flap angle.
std::string flap_readout(double handle, double angle) {
    if (handle > 3277) return module::format("%.0f", angle);
    if (handle > 0 && handle < 3277) return "1";
    return "0";
}

struct Mark {
    double x, y;
};
constexpr Mark kMarks[] = {{195, 280}, {210, 270}, {226, 270}, {250, 270}, {270, 270}, {300, 270}};

void slats_flaps(Frame& f) {
    const double handle = f.in[host::FLAP_HANDLE];
    const double angle = f.in[host::FLAP_ANGLE_DEG];
    const double on_ground = f.in[host::ON_GROUND];
    // Stays on the ground; in flight it goes once slats and flaps are in.
    if (handle == 0.0 && angle == 0.0 && on_ground == 0.0) return;

    label_and_value(f, "SLATS/FLAPS", 243, flap_readout(handle, angle), 250);

    for (const Mark& m : kMarks) box(f, f.white1, m.x, m.y, 4, 6);
    if (handle > 0)
        f.g.DrawLine(f.green2, to_f32(199 * f.sx), to_f32(283 * f.sy), to_f32(210 * f.sx),
                     to_f32(273 * f.sy));
    // Two design pixels per degree; not limited, so negative angles go left.
    f.g.DrawLine(f.green2, to_f32(214 * f.sx), to_f32(273 * f.sy),
                 to_f32((214 + 2 * angle) * f.sx), to_f32(273 * f.sy));
}

// ---- fuel -------------------------------------------------------------------

std::string pounds(const Inputs& in, uint32_t tank) {
    return module::format("%0.0f", in[tank] * in[host::FUEL_LB_PER_GAL]);
}

void fuel(Frame& f) {
    text_colour(f, TEXT_WHITE);
    put_text(f, "FUEL QTY (LBS)", f.x(243), Across::Centre, f.y(300));
    text_colour(f, TEXT_GREEN);
    put_text(f, pounds(f.in, host::FUEL_LEFT_GAL), f.x(210), Across::Right, f.y(315));
    put_text(f, pounds(f.in, host::FUEL_CENTRE_GAL), f.x(243), Across::Centre, f.y(315));
    put_text(f, pounds(f.in, host::FUEL_RIGHT_GAL), f.x(276), Across::Left, f.y(315));

    label_and_value(f, "TOTAL FUEL", 220, module::format("%0.0f", f.in[host::FUEL_TOTAL_LB]), 340);
}

}  // namespace

void read_gear_flaps_fuel(Inputs& in) {
    for (uint32_t id : {host::GEAR_CENTRE, host::GEAR_LEFT, host::GEAR_RIGHT, host::FLAP_HANDLE,
                        host::FLAP_ANGLE_DEG, host::ON_GROUND, host::FUEL_LEFT_GAL,
                        host::FUEL_LB_PER_GAL, host::FUEL_CENTRE_GAL, host::FUEL_RIGHT_GAL,
                        host::FUEL_TOTAL_LB})
        in.look(id);
}

void gear_flaps_fuel(Frame& f) {
    use_font(f, f.large_font);
    gear(f);
    slats_flaps(f);
    fuel(f);
}

}  // namespace eicas
