// EIC status page (eic_modo 1). It has no title; "FLT NO." heads it instead.
// Right half first: the trim indications, the cabin column and the brake
// temperatures; then the left half: the APU and EGT dials and the memo list.
#include <cstdint>
#include <string>

#include "eicas/eicas.h"
#include "eicas/trim.h"
#include "host/num.h"
#include "host/units.h"
#include "module/display.h"
#include "module/text.h"

namespace eicas {

namespace {

// ---- trim, cabin, brake temperatures -------------------------------------------

// Fixed values stand where the aircraft has no source for them.
struct CabinRow {
    const char* label;
    double top;
    const char* fixed;  // shown as is, or null for a sim value
    uint32_t var;
    double factor;
    int decimals;
    draw::COLORREF colour;
};

constexpr CabinRow kCabin[] = {
    {"OXY", 195, "1790", 0, 0, 0, TEXT_GREEN},
    {"C TEMP", 210,
     "22\xBA"
     "C",
     0, 0, 0, TEXT_WHITE},
    {"C ALT", 225, nullptr, host::CABIN_ALTITUDE_FT, 1, 0, TEXT_GREEN},
    {"RATE", 240, nullptr, host::CABIN_CLIMB_FPS, 60, 0,
     TEXT_GREEN},  // feet per second to per minute
    {"DELTA P", 255, nullptr, host::CABIN_DIFFERENTIAL_PSI, 1, 1, TEXT_GREEN},
    {"LDG ELEV", 270, "1998", 0, 0, 0, TEXT_BLUE},
};

void cabin_row(Frame& f, const CabinRow& row) {
    const int32_t top = f.y(row.top);
    text_colour(f, TEXT_WHITE);
    put_text(f, row.label, f.x(225), Across::Right, top);
    const std::string value =
        row.fixed ? row.fixed : module::format("%.*f", row.decimals, f.in[row.var] * row.factor);
    text_colour(f, row.colour);
    put_text(f, value, f.x(235), Across::Left, top);
}

struct BrakeColour {
    draw::COLORREF text;
    draw::Pen Frame::*box;
};

// A temperature that is not a number falls through to green, as any value
// below the caution band does.
BrakeColour brake_colour(float t) {
    if (t >= 85) return {TEXT_RED, &Frame::red1};
    if (t > 65 && t < 85) return {TEXT_YELLOW, &Frame::yellow1};
    return {TEXT_GREEN, &Frame::green1};
}

// Brake position 0 to 32767 read as a temperature of 0 to 99.
float brake_temperature(const Inputs& in, uint32_t var) {
    return to_f32(in[var] * 0.003021240234375);
}

void brake_value(Frame& f, float t, double x, Across across) {
    const BrakeColour c = brake_colour(t);
    text_colour(f, c.text);
    const TextBox b =
        put_text(f, module::format("%02.0f", t), f.x(x), across, f.y(335), Along::Bottom);
    box_around(f, f.*(c.box), b);
}

void brake_temperatures(Frame& f) {
    text_colour(f, TEXT_WHITE);
    put_text(f, "BRAKE TEMP", f.x(230), Across::Centre, f.y(300));
    // Hidden while the parking brake is set, or reads as anything but 0.
    if (!(f.in[host::PARKING_BRAKE] == 0.0)) return;
    const float left = brake_temperature(f.in, host::BRAKE_LEFT);
    brake_value(f, left, 220, Across::Right);
    brake_value(f, left, 190, Across::Right);
    const float right = brake_temperature(f.in, host::BRAKE_RIGHT);
    brake_value(f, right, 240, Across::Left);
    brake_value(f, right, 270, Across::Left);
}

void trim_cabin_brakes(Frame& f) {
    use_font(f, f.large_font);
    text_colour(f, TEXT_WHITE);
    put_text(f, "FLT NO.", f.x(155), Across::Left, f.y(0));

    const TrimDegrees trim = {f.in[host::AILERON_TRIM_RAD] * host::DEG_PER_RAD_EXACT,
                              f.in[host::ELEVATOR_TRIM_RAD] * host::DEG_PER_RAD_EXACT,
                              f.in[host::RUDDER_TRIM_RAD] * host::DEG_PER_RAD_EXACT};
    trim_indications(f, {175, 80, 230, 160, &f.path[0]}, trim);

    for (const CabinRow& row : kCabin) cabin_row(f, row);
    brake_temperatures(f);
}

// ---- APU and EGT dials, memo list ------------------------------------------------

void dial_readout(Frame& f, double value, double right, double bottom) {
    text_colour(f, TEXT_GREEN);
    put_text(f, module::format("%.0f", value), f.x(right), Across::Right, f.y(bottom),
             Along::Bottom);
}

void dial_label(Frame& f, const char* text, double bottom) {
    text_colour(f, TEXT_WHITE);
    put_text(f, text, f.x(87), Across::Centre, f.y(bottom), Along::Bottom);
}

struct EgtDial {
    uint32_t var;
    double readout_right, cx;
};

constexpr EgtDial kEgt[] = {{host::ENG1_EGT_R, 76, 43}, {host::ENG2_EGT_R, 161, 131}};

void apu_egt_dials(Frame& f) {
    use_font(f, f.large_font);
    dial_label(f, "APU RPM%", 280);
    const double apu = f.in[host::APU_SPEED];
    dial_readout(f, apu * 100, 117, 229);
    round_dial(f, 87, 230, DialScale::Green, 210 * apu, nullptr, DialPointer::Plain);

    dial_label(f, "EGT", 341);
    for (const EgtDial& egt : kEgt) {
        const float celsius = rankine_to_celsius(f.in[egt.var]);
        dial_readout(f, celsius, egt.readout_right, 310);
        round_dial(f, egt.cx, 311, DialScale::Green, 0.3 * celsius, nullptr,
                   DialPointer::Plain);  // 700 C at 210 degrees
    }
}

// Lines stack from the top with the crew alerting list's spacing; a memo
// that does not apply takes no room.
struct MemoList {
    Frame& f;
    float y;

    void line(const char* text) {
        put_text(f, text, 0, Across::Left, host::trunc_i32(y));
        next();
    }
    void next() { y = to_f32(y + 0.035 * f.H); }
};

const char* const kBleedModes[] = {
    "BLEED VALVES AUTO",  // 0
    "BLEED VALVES CLSD",  // 1
    "BLEED VALVES APU",   // 2
    "BLEED VALVES ENGS",  // 3
};

struct LightMemo {
    uint32_t var;
    const char* text;
};

constexpr LightMemo kLights[] = {
    {host::PANEL_LIGHTS, "PANEL LIGHTS ON"},       {host::STROBE_LIGHTS, "STROBE LIGHTS ON"},
    {host::LANDING_LIGHTS, "LANDING LIGHTS ON"},   {host::BEACON_LIGHTS, "BEACON LIGHTS ON"},
    {host::TAXI_LIGHTS, "TAXI LIGHTS ON"},         {host::NAV_LIGHTS, "NAV LIGHTS ON"},
    {host::LOGO_LIGHTS, "LOGO LIGHTS ON"},         {host::WING_LIGHTS, "WING LIGHTS ON"},
    {host::RECOGNITION_LIGHTS, "RECOG LIGHTS ON"},
};

// "Non-zero" tests count a value that is not a number as set.
bool set(const Inputs& in, uint32_t var) { return in[var] != 0.0; }

void memo_list(Frame& f) {
    use_font(f, f.small_font);
    MemoList memo{f, to_f32(0.01 * f.H)};

    text_colour(f, TEXT_GREEN);
    if (f.in[host::PARKING_BRAKE] > 0) memo.line("PARKING BRAKE ON");

    text_colour(f, TEXT_WHITE);
    if (f.in[host::NO_SMOKING_SIGN] == 0.0) memo.line("NO SMOKING");
    if (f.in[host::SEAT_BELT_SIGN] == 0.0) memo.line("SEAT BELTS");

    // The valve line always shows; the APU door line with it sits at the
    // bottom of the page, outside the list.
    const bool apu_open = set(f.in, host::APU_FUEL_VALVE);
    put_text(f, apu_open ? "APU SOV OPEN" : "APU SOV CLSD", 0, Across::Left,
             host::trunc_i32(memo.y));
    put_text(f, apu_open ? "DOOR OPEN" : "DOOR CLSD", 0, Across::Left,
             host::trunc_i32(f.H - 20 * f.sy));
    memo.next();

    if (f.in[host::APU_SPEED] > 0.1) memo.line("APU START");

    const int32_t bleed = f.in.whole(host::BLEED_MODE);
    if (bleed >= 0 && bleed < 4) memo.line(kBleedModes[bleed]);

    for (const LightMemo& light : kLights)
        if (set(f.in, light.var)) memo.line(light.text);
}

}  // namespace

void read_status_page(Inputs& in) {
    for (uint32_t id : {host::AILERON_TRIM_RAD, host::ELEVATOR_TRIM_RAD, host::RUDDER_TRIM_RAD})
        in.look(id);
    for (const CabinRow& row : kCabin)
        if (!row.fixed) in.look(row.var);
    if (in.look(host::PARKING_BRAKE) == 0.0) {
        in.look(host::BRAKE_LEFT);
        in.look(host::BRAKE_RIGHT);
    }
    in.look(host::APU_SPEED);
    for (const EgtDial& egt : kEgt) in.look(egt.var);
    in.look(host::NO_SMOKING_SIGN);
    in.look(host::SEAT_BELT_SIGN);
    in.look(host::APU_FUEL_VALVE);
    in.look_int(host::BLEED_MODE);
    for (const LightMemo& light : kLights) in.look(light.var);
}

void status_page(Frame& f) {
    trim_cabin_brakes(f);
    apu_egt_dials(f);
    memo_list(f);
}

}  // namespace eicas
