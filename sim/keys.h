// What the stand-in does with the key events the module sends: each id the
// panels use changes the sim variables it stands for, so the cockpit answers
// a click the way a pilot expects (a hold flag lights its annunciator, a
// tuning key moves the standby frequency, a transfer key swaps it in).
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

class Host;

inline constexpr uint32_t KEY_TOGGLE_POPUP = 66506;

// How a key event changes the simulation.
enum class KeyEffect {
    Toggle,        // flag `var` 0 <-> 1
    Clear,         // flag `var` to 0
    SetAngle,      // `var` = value as a signed integer, brought into 0..359
    SetSigned,     // `var` = value as a signed integer
    StepAngle,     // `var` + step, wrapping within 0..360
    StepClamp,     // `var` + step, held within lo..hi
    Swap,          // exchange the integers of `var` and `other`
    ComWhole,      // BCD COM frequency in `var`: megahertz + step, 118..136 wrapping
    ComFract,      // BCD COM frequency: step 25 kHz channels, wrapping within the megahertz
    NavWhole,      // BCD NAV frequency: megahertz + step, 108..117 wrapping
    NavFract,      // BCD NAV frequency: step 50 kHz channels, wrapping within the megahertz
    XpdrHigh,      // transponder 38: first two octal digits + step, 00..77 wrapping
    XpdrLow,       // transponder 38: last two octal digits + step, 00..77 wrapping
    AdfBase,       // active ADF (16, 18) to the tuning base 1100.0
    AdfHundreds,   // active ADF hundreds (with thousands) + 1, 0..17 wrapping
    AdfTens,       // active ADF tens + 1, 0..9 wrapping
    AdfUnits,      // active ADF units + 1, 0..9 wrapping
    AdfTenths,     // active ADF tenths + 1, 0..9 wrapping
    ComSelect,     // COM selection: `var` on, `other` and "both" (876) off
    ComSwapSelect, // COM selection moves from COM 1 (874) to COM 2 (875) or back
    Baro,          // altimeter setting (75 hPa, 76 inHg) by one step of the unit shown
    BaroStandard,  // altimeter setting to standard, 1013.25 hPa / 29.92 inHg
    Popup,         // toggle the visibility of the window whose id is the value
    None,          // known, no further effect in the stand-in
};

struct KeyRow {
    uint32_t id;
    KeyEffect effect;
    uint32_t var = 0;    // the sim variable it changes
    uint32_t other = 0;  // second variable (swaps, COM selection)
    double step = 0;     // signed step
    double lo = 0, hi = 0;  // StepClamp limits
    const char* control = "";  // the control that sends it
};

// The effect row of a key id, or null for ids the stand-in does not know.
const KeyRow* find_key(uint32_t id);
const KeyRow* key_table(size_t* count);

// Applies a key event's effect on the simulation. Unknown ids change nothing
// (the host has recorded them already) and give false.
bool apply_key_event(Host& host, uint32_t id, uint32_t value);

}  // namespace sim
