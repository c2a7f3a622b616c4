/*
 * Turns a panel key event into a change of the simulator's variables. A constant table gives each
 * key id one row holding an effect, the variables it acts on, a step and limits; apply_key_event
 * looks the row up and switches on its effect. Nothing is remembered here between events: each
 * stepping key reads the host's current value, computes the next one through the helpers for
 * packed digits, wrapping or rounding, and writes it back. The ADF digit keys depend on order,
 * since they only count upwards and so need the opening key to set a known base first.
 */
#include "sim/keys.h"

#include <algorithm>
#include <cmath>

#include "host/ids.h"
#include "host/units.h"
#include "sim/host.h"

namespace sim {
namespace {

using E = KeyEffect;
using namespace host;  // the rows name keys and variables as the catalogue does

// One row per key id the panels send, named by the control that sends it.
const KeyRow kKeys[] = {
    // --- AP, flight control panel
    {KEY_FD_TOGGLE, E::Toggle, FD_ON, 0, 0, 0, 0, "FD button"},
    {KEY_COURSE_SET, E::SetAngle, NAV1_COURSE_DEG, 0, 0, 0, 0, "CRS 1 knob sides: new course"},
    {KEY_COURSE_INC, E::StepAngle, NAV1_COURSE_DEG, 0, +1, 0, 0, "CRS 1 knob centre (course direct): one degree up"},
    {KEY_COURSE_DEC, E::StepAngle, NAV1_COURSE_DEG, 0, -1, 0, 0, "CRS 1 knob centre (course direct): one degree down"},
    {KEY_AIRSPEED_HOLD, E::Toggle, AP_SPEED_HOLD, 0, 0, 0, 0, "SPEED button: airspeed hold"},
    {KEY_MACH_HOLD, E::Toggle, AP_MACH_HOLD, 0, 0, 0, 0, "MACH button: Mach hold"},
    {KEY_SPEED_SELECT, E::SetSigned, AP_SPEED_KT, 0, 0, 0, 0, "speed knob sides: selected airspeed"},
    {KEY_MACH_DEC, E::StepClamp, AP_MACH, 0, -0.01, 0, 0.99, "speed knob left under Mach hold: selected Mach"},
    {KEY_MACH_INC, E::StepClamp, AP_MACH, 0, +0.01, 0, 0.99, "speed knob right under Mach hold: selected Mach"},
    {KEY_HDG_HOLD, E::Toggle, AP_HDG_HOLD, 0, 0, 0, 0, "HDG button: heading hold"},
    {KEY_HDG_SELECT, E::SetAngle, AP_HEADING_DEG, 0, 0, 0, 0, "heading knob sides and centre (sync): selected heading"},
    {KEY_BC_HOLD, E::Toggle, AP_BC_HOLD, 0, 0, 0, 0, "B/C button: back-course hold"},
    {KEY_APPR_HOLD, E::Toggle, AP_APPR_HOLD, 0, 0, 0, 0, "APPR button: approach hold"},
    {KEY_ALT_HOLD, E::Toggle, AP_ALT_HOLD, 0, 0, 0, 0, "ALT button: altitude hold"},
    {KEY_ALT_SELECT, E::SetSigned, AP_ALTITUDE_FT, 0, 0, 0, 0, "altitude knob sides: selected altitude"},
    {KEY_YAW_DAMPER, E::Toggle, YAW_DAMPER, 0, 0, 0, 0, "YAW DAMPER button"},
    // The wheel's strip travels -4000 to 4000 feet per minute; the stand-in
    // stops there, where the strip stops.
    {KEY_VS_DOWN, E::StepClamp, AP_VS_FPM, 0, -100, -4000, 4000, "vertical-speed wheel, upper half (DOWN)"},
    {KEY_VS_UP, E::StepClamp, AP_VS_FPM, 0, +100, -4000, 4000, "vertical-speed wheel, lower half (UP)"},
    {KEY_AP_TOGGLE, E::Toggle, AP_ENGAGED, 0, 0, 0, 0, "AP ENG button: autopilot engaged"},
    {KEY_AP_OFF, E::Clear, AP_ENGAGED, 0, 0, 0, 0, "AP DISC bar: autopilot disconnected"},
    {KEY_NAV_HOLD, E::Toggle, AP_NAV_HOLD, 0, 0, 0, 0, "NAV button: navigation hold"},

    // --- RADIO, radio tuning panel
    {KEY_COM1_TRANSFER, E::Swap, COM1_ACTIVE, COM1_STANDBY, 0, 0, 0, "left upper line key, side 1: COM 1 transfer"},
    {KEY_COM2_TRANSFER, E::Swap, COM2_ACTIVE, COM2_STANDBY, 0, 0, 0, "left upper line key, side 2: COM 2 transfer"},
    {KEY_NAV1_TRANSFER, E::Swap, NAV1_ACTIVE, NAV1_STANDBY, 0, 0, 0, "right upper line key, side 1: NAV 1 transfer"},
    {KEY_NAV2_TRANSFER, E::Swap, NAV2_ACTIVE, NAV2_STANDBY, 0, 0, 0, "right upper line key, side 2: NAV 2 transfer"},
    {KEY_COM1_WHOLE_UP, E::ComWhole, COM1_STANDBY, 0, +1, 0, 0, "tuning knob outer up, COM 1 standby"},
    {KEY_COM1_WHOLE_DOWN, E::ComWhole, COM1_STANDBY, 0, -1, 0, 0, "tuning knob outer down, COM 1 standby"},
    {KEY_COM1_FRACT_UP, E::ComFract, COM1_STANDBY, 0, +1, 0, 0, "tuning knob inner up, COM 1 standby"},
    {KEY_COM1_FRACT_DOWN, E::ComFract, COM1_STANDBY, 0, -1, 0, 0, "tuning knob inner down, COM 1 standby"},
    {KEY_COM2_WHOLE_UP, E::ComWhole, COM2_STANDBY, 0, +1, 0, 0, "tuning knob outer up, COM 2 standby"},
    {KEY_COM2_WHOLE_DOWN, E::ComWhole, COM2_STANDBY, 0, -1, 0, 0, "tuning knob outer down, COM 2 standby"},
    {KEY_COM2_FRACT_UP, E::ComFract, COM2_STANDBY, 0, +1, 0, 0, "tuning knob inner up, COM 2 standby"},
    {KEY_COM2_FRACT_DOWN, E::ComFract, COM2_STANDBY, 0, -1, 0, 0, "tuning knob inner down, COM 2 standby"},
    {KEY_NAV1_WHOLE_UP, E::NavWhole, NAV1_STANDBY, 0, +1, 0, 0, "tuning knob outer up, NAV 1 standby"},
    {KEY_NAV1_WHOLE_DOWN, E::NavWhole, NAV1_STANDBY, 0, -1, 0, 0, "tuning knob outer down, NAV 1 standby"},
    {KEY_NAV1_FRACT_UP, E::NavFract, NAV1_STANDBY, 0, +1, 0, 0, "tuning knob inner up, NAV 1 standby"},
    {KEY_NAV1_FRACT_DOWN, E::NavFract, NAV1_STANDBY, 0, -1, 0, 0, "tuning knob inner down, NAV 1 standby"},
    {KEY_NAV2_WHOLE_UP, E::NavWhole, NAV2_STANDBY, 0, +1, 0, 0, "tuning knob outer up, NAV 2 standby"},
    {KEY_NAV2_WHOLE_DOWN, E::NavWhole, NAV2_STANDBY, 0, -1, 0, 0, "tuning knob outer down, NAV 2 standby"},
    {KEY_NAV2_FRACT_UP, E::NavFract, NAV2_STANDBY, 0, +1, 0, 0, "tuning knob inner up, NAV 2 standby"},
    {KEY_NAV2_FRACT_DOWN, E::NavFract, NAV2_STANDBY, 0, -1, 0, 0, "tuning knob inner down, NAV 2 standby"},
    {KEY_XPDR_HIGH_UP, E::XpdrHigh, TRANSPONDER_CODE, 0, +1, 0, 0, "tuning knob outer up, transponder"},
    {KEY_XPDR_HIGH_DOWN, E::XpdrHigh, TRANSPONDER_CODE, 0, -1, 0, 0, "tuning knob outer down, transponder"},
    {KEY_XPDR_LOW_UP, E::XpdrLow, TRANSPONDER_CODE, 0, +1, 0, 0, "tuning knob inner up, transponder"},
    {KEY_XPDR_LOW_DOWN, E::XpdrLow, TRANSPONDER_CODE, 0, -1, 0, 0, "tuning knob inner down, transponder"},
    // ADF transfer key: the opening keys bring the ADF to the base from which
    // the digit keys count (hundreds + 7 steps wrap past 17 to 0), then the
    // digit keys count up to the panel's standby digits.
    {KEY_ADF_OPEN, E::AdfBase, 0, 0, 0, 0, 0, "ADF transfer key, opening: ADF to 1100.0"},
    {KEY_ADF_OPEN_2, E::None, 0, 0, 0, 0, 0, "ADF transfer key, opening: nothing beyond the base"},
    {KEY_ADF_OPEN_3, E::None, 0, 0, 0, 0, 0, "ADF transfer key, opening: nothing beyond the base"},
    {KEY_ADF_HUNDREDS_UP, E::AdfHundreds, 0, 0, 0, 0, 0, "ADF transfer key: hundreds"},
    {KEY_ADF_TENS_UP, E::AdfTens, 0, 0, 0, 0, 0, "ADF transfer key: tens"},
    {KEY_ADF_UNITS_UP, E::AdfUnits, 0, 0, 0, 0, 0, "ADF transfer key: units"},
    {KEY_ADF_TENTHS_UP, E::AdfTenths, 0, 0, 0, 0, 0, "ADF transfer key: tenths"},
    {KEY_COM_OTHER, E::ComSwapSelect, 0, 0, 0, 0, 0, "COM 1 and COM 2 buttons: the other COM"},
    {KEY_COM1_SELECT, E::ComSelect, COM1_SELECTED, COM2_SELECTED, 0, 0, 0, "COM selector knob to 1"},
    {KEY_COM2_SELECT, E::ComSelect, COM2_SELECTED, COM1_SELECTED, 0, 0, 0, "COM selector knob to 2"},
    {KEY_NAV1_AUDIO, E::Toggle, NAV1_AUDIO, 0, 0, 0, 0, "NAV 1 audio button"},
    {KEY_NAV2_AUDIO, E::Toggle, NAV2_AUDIO, 0, 0, 0, 0, "NAV 2 audio button"},
    {KEY_ADF_AUDIO, E::Toggle, ADF_AUDIO, 0, 0, 0, 0, "ADF 1 audio button"},
    {KEY_MARKER_AUDIO, E::Toggle, MARKER_AUDIO, 0, 0, 0, 0, "MKR audio button"},
    {KEY_DME_AUDIO, E::Toggle, DME_AUDIO, 0, 0, 0, 0, "DME 1 audio button"},
    {KEY_TOGGLE_POPUP, E::Popup, 0, 0, 0, 0, 0, "a click on a display: its pop-up window"},

    // --- MCP, display control panel
    {KEY_BARO_DOWN, E::Baro, 0, 0, -1, 0, 0, "BARO knob, left"},
    {KEY_BARO_UP, E::Baro, 0, 0, +1, 0, 0, "BARO knob, right"},
    {KEY_BARO_STANDARD, E::BaroStandard, 0, 0, 0, 0, 0, "BARO knob, centre: standard setting"},
    {KEY_NAV_SOURCE_TOGGLE, E::Toggle, GPS_DRIVES_NAV, 0, 0, 0, 0, "NAV SOURCE knob: radio or GPS"},
};

// --- BCD frequencies: four 4-bit digits after an implied leading 1.

struct Bcd4 {
    // Most significant digit first. As a frequency these are tens and units of megahertz, then
    // hundreds and tens of kilohertz: 0x2345 is 123.45. The transponder code uses the same layout
    // without the implied 1.
    uint32_t d[4];
};

// Only the low 16 bits count; anything above them is dropped. A digit can come out as 10 to 15, so
// callers have to deal with values that are not decimal or octal.
Bcd4 digits(int32_t raw) {
    const uint32_t u = static_cast<uint32_t>(raw);
    return {{(u >> 12) & 15u, (u >> 8) & 15u, (u >> 4) & 15u, u & 15u}};
}

// Does not mask, so a digit above 15 would spill into its neighbour. Both callers pass digits
// already reduced to 0..9 or 0..7.
int32_t pack(const Bcd4& b) {
    return static_cast<int32_t>((b.d[0] << 12) | (b.d[1] << 8) | (b.d[2] << 4) | b.d[3]);
}

// The % operator keeps the sign of v, hence the second round: wrap(-1, 40) goes -1, then 39, then
// 39. n must be positive.
int wrap(int v, int n) { return ((v % n) + n) % n; }

struct Band {
    // Both ends belong to the band.
    int lo, hi;    // whole megahertz
    // Must divide 1000 evenly, because tune() counts whole channels per megahertz.
    int channel;   // kHz between channels
};
// 25 kHz spacing gives 40 channels in each megahertz, against 20 for the 50 kHz spacing of NAV.
constexpr Band COM_BAND = {118, 136, 25};
constexpr Band NAV_BAND = {108, 117, 50};

// The outer knob steps the megahertz and wraps at the band's ends; the inner
// knob steps the channel and wraps within the megahertz, as on the radio.
// A value outside the band or not in decimal digits first comes into the
// band at its lower edge (and its first channel).
int32_t tune(int32_t raw, const Band& band, int whole, int fract) {
    Bcd4 b = digits(raw);
    int mhz = 100 + static_cast<int>(b.d[0] * 10 + b.d[1]);
    // The digits need their own test besides the range: 1 followed by 10 would add up to 120,
    // which lies inside the COM band though it is no decimal number.
    if (b.d[0] > 9 || b.d[1] > 9 || mhz < band.lo || mhz > band.hi) mhz = band.lo;
    int khz = 0;
    // If either fraction digit is above 9, khz stays 0 and the knob counts from the first channel.
    if (b.d[2] <= 9 && b.d[3] <= 9) {
        khz = static_cast<int>(b.d[2] * 100 + b.d[3] * 10);
        // Two digits show 25 kHz channels as .x2 and .x7 for .x25 and .x75.
        if (b.d[3] == 2 || b.d[3] == 7) khz += 5;
    }
    const int channels = 1000 / band.channel;
    // The division rounds down to a channel, so a value between channels is put on the grid even
    // when only the megahertz steps. For NAV, .95 is channel 19; one up makes 20, which wraps to 0
    // and leaves the megahertz alone.
    const int ch = wrap(khz / band.channel + fract, channels);
    mhz += whole;
    // Comparing is enough because whole is -1, 0 or 1. COM 136 up becomes 137 and then 118; 118
    // down becomes 117 and then 136. The fraction is kept.
    if (mhz > band.hi) mhz = band.lo;
    if (mhz < band.lo) mhz = band.hi;
    khz = ch * band.channel;
    b.d[0] = static_cast<uint32_t>((mhz - 100) / 10);
    b.d[1] = static_cast<uint32_t>((mhz - 100) % 10);
    b.d[2] = static_cast<uint32_t>(khz / 100);
    // Drops the final 5 again: 975 kHz is stored as 9 and 7, the form that the reading step above
    // turns back into 975.
    b.d[3] = static_cast<uint32_t>((khz % 100) / 10);
    return pack(b);
}

// Transponder: four octal digits; the outer knob steps the first pair, the
// inner knob the second, each pair wrapping 77 <-> 00 without carrying.
int32_t squawk(int32_t raw, bool high, int step) {
    Bcd4 b = digits(raw);
    // Digits 8 to 15 become 7 in both pairs, including the one the knob does not step, so the
    // result is octal throughout.
    for (auto& d : b.d) d = std::min(d, 7u);
    const int i = high ? 0 : 2;
    // Takes the pair as one number from 0 to 63. With 1277 and the inner knob up, 7 * 8 + 7 + 1 is
    // 64, which wraps to 0 and gives 1200; one step down from there gives 63, that is 77 again.
    const int pair = wrap(static_cast<int>(b.d[i] * 8 + b.d[i + 1]) + step, 64);
    b.d[i] = static_cast<uint32_t>(pair / 8);
    b.d[i + 1] = static_cast<uint32_t>(pair % 8);
    return pack(b);
}

// --- Active ADF: 16 holds hundreds, tens, units in bits 8-11, 4-7, 0-3; 18
// the thousands in bits 8-11 and the tenths in bits 0-3.

struct Adf {
    int hundreds, tens, units, tenths;  // hundreds with the thousands: 0..17
};

// Brings whatever the two variables hold into the ranges write_adf() needs, so that the digit keys
// can start from any value.
Adf read_adf(const Host& host) {
    const uint32_t a = static_cast<uint32_t>(host.integer(host::ADF_ACTIVE_HUNDREDS_TENS_UNITS));
    const uint32_t b = static_cast<uint32_t>(host.integer(host::ADF_ACTIVE_THOUSANDS_TENTHS));
    Adf f;
    // Thousands 1 and hundreds 7 make 17, the highest value; a stored 20 would wrap to 2.
    f.hundreds = wrap(static_cast<int>(((b >> 8) & 15u) * 10 + ((a >> 8) & 15u)), 18);
    f.tens = static_cast<int>((a >> 4) & 15u) % 10;
    f.units = static_cast<int>(a & 15u) % 10;
    f.tenths = static_cast<int>(b & 15u) % 10;
    return f;
}

// Expects hundreds in 0..17 and the other fields in 0..9. 1753.5 is written as 0x753 and 0x105.
// Both variables are replaced whole, so bits outside the digits become zero.
void write_adf(Host& host, const Adf& f) {
    const uint32_t thousands = static_cast<uint32_t>(f.hundreds / 10);
    const uint32_t hundreds = static_cast<uint32_t>(f.hundreds % 10);
    host.set_int(host::ADF_ACTIVE_HUNDREDS_TENS_UNITS, static_cast<int32_t>((hundreds << 8) | (static_cast<uint32_t>(f.tens) << 4) |
                                          static_cast<uint32_t>(f.units)));
    host.set_int(host::ADF_ACTIVE_THOUSANDS_TENTHS, static_cast<int32_t>((thousands << 8) | static_cast<uint32_t>(f.tenths)));
}

// Gives the nearest multiple of unit, halves away from zero. unit must not be zero.
double round_to(double v, double unit) { return std::round(v / unit) * unit; }

// The altimeter knob steps in the unit the PFD shows (pfd_baro_press: 1
// hectopascals, 0 inches); the other setting follows.
void step_baro(Host& host, double step) {
    if (host.published("pfd_baro_press") != 0.0) {
        // Hectopascals step without rounding, so a fraction survives: 1013.25 goes to 1014.25.
        // Only the inches derived from it are rounded to hundredths.
        const double hpa = host.real(host::BARO_HPA) + step;
        host.set_real(host::BARO_HPA, hpa);
        host.set_real(host::BARO_INHG, round_to(hpa / host::HPA_PER_INHG, 0.01));
    } else {
        // Rounding after each step keeps floating-point error from building up over many clicks.
        // The hectopascals below are recomputed from the rounded inches, so the two settings stay
        // matched.
        const double inhg = round_to(host.real(host::BARO_INHG) + 0.01 * step, 0.01);
        host.set_real(host::BARO_INHG, inhg);
        host.set_real(host::BARO_HPA, inhg * host::HPA_PER_INHG);
    }
}

}  // namespace

// Linear search in which the first matching row wins. The pointer leads into the constant table,
// so it stays valid and is not the caller's to free; an unknown id gives null.
const KeyRow* find_key(uint32_t id) {
    for (const KeyRow& k : kKeys)
        if (k.id == id) return &k;
    return nullptr;
}

// Writes the number of rows through count, which must not be null.
const KeyRow* key_table(size_t* count) {
    *count = sizeof kKeys / sizeof kKeys[0];
    return kKeys;
}

// The result tells whether the key has a row, not whether anything changed: keys with the effect
// None return true as well. An unknown id returns false and leaves the host untouched.
bool apply_key_event(Host& host, uint32_t id, uint32_t value) {
    const KeyRow* k = find_key(id);
    if (!k) return false;
    // Direction only, for the tuning and transponder knobs, which count in channels and digits.
    // The angle, clamped and altimeter effects use the row's step itself.
    const int step = k->step < 0 ? -1 : 1;
    switch (k->effect) {
        case E::Toggle:
            // Any nonzero value counts as on, so the result is exactly 0 or 1 whatever was stored.
            host.set_real(k->var, host.real(k->var) != 0.0 ? 0.0 : 1.0);
            break;
        case E::Clear:
            host.set_real(k->var, 0.0);
            break;
        case E::SetAngle:
            // The event's value is read as signed, so -1 becomes 359, and 360 becomes 0.
            host.set_real(k->var, wrap(static_cast<int32_t>(value), 360));
            break;
        case E::SetSigned:
            // Events carry unsigned values; without the cast a selected -100 would be stored as
            // 4294967196. No limits are applied here.
            host.set_real(k->var, static_cast<int32_t>(value));
            break;
        case E::StepAngle: {
            // fmod keeps a fraction of a degree but also the sign, so 0 less 1 gives -1 and needs
            // the correction below to become 359. 359 plus 1 gives 0.
            double v = std::fmod(host.real(k->var) + k->step, 360.0);
            if (v < 0) v += 360.0;
            host.set_real(k->var, v);
            break;
        }
        // A value off the grid moves onto it with the step: a vertical speed of 1850 plus 100 is
        // 1950, which rounds to 2000.
        case E::StepClamp: {
            // Settings step on the knob's own grid.
            const double v = round_to(host.real(k->var) + k->step, std::fabs(k->step));
            // Clamping comes after rounding so that the limits hold in the end: Mach 0.99 plus
            // 0.01 stays at 0.99.
            host.set_real(k->var, std::clamp(v, k->lo, k->hi));
            break;
        }
        case E::Swap: {
            // Saved first, because the next line overwrites it. The raw values change places
            // unchecked; only tuning brings a frequency into its band.
            const int32_t a = host.integer(k->var);
            host.set_int(k->var, host.integer(k->other));
            host.set_int(k->other, a);
            break;
        }
        case E::ComWhole:
            host.set_int(k->var, tune(host.integer(k->var), COM_BAND, step, 0));
            break;
        case E::ComFract:
            host.set_int(k->var, tune(host.integer(k->var), COM_BAND, 0, step));
            break;
        case E::NavWhole:
            host.set_int(k->var, tune(host.integer(k->var), NAV_BAND, step, 0));
            break;
        case E::NavFract:
            host.set_int(k->var, tune(host.integer(k->var), NAV_BAND, 0, step));
            break;
        case E::XpdrHigh:
        case E::XpdrLow:
            host.set_int(k->var, squawk(host.integer(k->var), k->effect == E::XpdrHigh, step));
            break;
        case E::AdfBase:
            // Sets all digits, whatever was there before, so the number of presses depends only on
            // the target. For 350.0 the hundreds key takes 10 presses, from 11 through 17 and 0 to
            // 3, and the tens key takes 5.
            write_adf(host, Adf{11, 0, 0, 0});
            break;
        case E::AdfHundreds:
        case E::AdfTens:
        case E::AdfUnits:
        case E::AdfTenths: {
            // One digit goes up by one and wraps without carrying: units 9 becomes 0 and the tens
            // stay as they were.
            Adf f = read_adf(host);
            if (k->effect == E::AdfHundreds) f.hundreds = wrap(f.hundreds + 1, 18);
            if (k->effect == E::AdfTens) f.tens = wrap(f.tens + 1, 10);
            if (k->effect == E::AdfUnits) f.units = wrap(f.units + 1, 10);
            if (k->effect == E::AdfTenths) f.tenths = wrap(f.tenths + 1, 10);
            write_adf(host, f);
            break;
        }
        // The row names the chosen radio's flag first and the other's second. The flag for both
        // must be cleared too, or it would still be set beside a single choice.
        case E::ComSelect:
            host.set_real(k->var, 1.0);
            host.set_real(k->other, 0.0);
            host.set_real(host::COM_BOTH_SELECTED, 0.0);
            break;
        case E::ComSwapSelect: {
            // Only the COM 1 flag decides, so exactly one radio is selected afterwards: if both
            // were on, COM 2 remains; if neither was, COM 1 comes on.
            const bool com1 = host.real(host::COM1_SELECTED) != 0.0;
            host.set_real(host::COM1_SELECTED, com1 ? 0.0 : 1.0);
            host.set_real(host::COM2_SELECTED, com1 ? 1.0 : 0.0);
            host.set_real(host::COM_BOTH_SELECTED, 0.0);
            break;
        }
        case E::Baro:
            // The row's step of one means 1 hPa or 0.01 inch, depending on the unit in use.
            step_baro(host, k->step);
            break;
        case E::BaroStandard:
            // Both units are written as the usual figures for standard pressure rather than one
            // being converted from the other.
            host.set_real(host::BARO_HPA, 1013.25);
            host.set_real(host::BARO_INHG, 29.92);
            break;
        case E::Popup:
            // The window id comes with the event, not from the row, so one key serves each pop-up.
            host.set_window(value, !host.window(value));
            break;
        case E::None:
            break;
    }
    return true;
}

}  // namespace sim
