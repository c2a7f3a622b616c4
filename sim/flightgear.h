// The FlightGear link without its sockets: the table of FlightGear
// properties and the sim variables they feed, the reading of one line of
// the generic protocol's CSV output into sim variable values, and the line
// that carries the panels' changes back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sim/scenario.h"

namespace sim {

class Host;

namespace flightgear {

// How a property's value becomes the sim variable's raw form.
enum class Conv {
    Linear,    // raw = value * factor + offset
    Flag,      // 0 or 1 (a bool, or any number tested against 0)
    Bcd,       // frequency in MHz: four BCD digits after the leading 1 (118.25 -> 0x1825)
    AdfLow,    // ADF kHz: hundreds, tens, units digits in bits 8-11, 4-7, 0-3
    AdfHigh,   // ADF kHz: thousands digit in bits 8-11, tenths in bits 0-3
    Squawk,    // transponder code 0000..7777: four BCD digits
    Text,      // station identifier, printable, up to 8 characters
    ToFrom,    // to-flag: 1 TO, else 0 (the from-flag input makes it -1 FROM)
    LockIs,    // autopilot lock string: 1 when it is `text`, else 0
    LockAny,   // autopilot lock string: 1 when not empty
    MarkerIs,  // marker beacon bool: `factor` when on; several rows share the variable
    Input,     // a number (or bool) kept as input `text` for a value that needs more than one
               // property or the aircraft profile; `var` is the variable it feeds
};

struct Row {
    const char* node;   // FlightGear property path
    uint32_t var;       // catalogue sim variable
    Conv conv;
    double factor = 1, offset = 0;
    double lo = 0, hi = 0;  // accepted range of the property's value (Linear, Input)
    const char* text = "";  // LockIs: the lock's value; Input: the input's name
};

// Every row, in the table's order. Rows of one property follow each other;
// the properties in order of first appearance are the CSV columns of
// flightgear/Protocol/cockpit.xml, after the first column, the simulation
// time in seconds (/sim/time/elapsed-sec).
const Row* table(size_t* count);
inline constexpr const char* kTimeNode = "/sim/time/elapsed-sec";
// The properties in column order, the time first.
const std::vector<std::string>& columns();
// The properties the panels may set in FlightGear.
const std::vector<std::string>& sent_properties();

// One sim variable value from a line, as a scenario gives it.
using Value = SimvarSetting;

// The aircraft profile: constants of the type that the conversions need.
struct Profile {
    double fuel_lb_per_gal = 6.7;
    // Flap position (0 up to 1 fully down) to flap angle in degrees, by
    // increasing position; linear between the points.
    std::vector<std::pair<double, double>> flaps = {{0, 0}, {0.2, 9}, {0.4, 18}, {0.6, 22}, {1, 45}};
};
// The built-in profile with the fuel weight of the scenario in `host`
// (sim variable 306) where it is a usable one.
Profile profile_of(const Host& host);

// A field that could not be used, by column.
struct Problem {
    size_t column = 0;
    std::string what;  // "not a number \"x\"", "out of range 1e9", ...
};

// A line, read.
struct Reading {
    bool parsed = false;  // false: the line is not a line of our protocol, nothing in it is used
    std::string error;    // why not
    double time = 0;      // the time column (seconds); NaN when it was unusable
    std::map<uint32_t, Value> values;
    std::vector<std::string> fields;  // the fields as received, by column
    std::vector<Problem> problems;    // malformed fields, left out of `values`
    // Empty fields: properties FlightGear does not have (the c172p's N1),
    // or has not set yet. No fault: their variables have no value.
    std::vector<size_t> absent;
};

// Reads one line (without or with its line end).
Reading read_line(std::string_view line, const Profile& profile = Profile{});

// --- what the displays read, by kind

enum class Kind {
    FlightState,  // what the aircraft and its radios do now: FlightGear's, or absent
    Constant,     // a limit or property of the type, from the scenario as the aircraft profile
    Cockpit,      // the stand-in's own: the clock, display power, switches only the panels set
};
struct VarClass {
    uint32_t var;
    Kind kind;
    double absent;       // FlightState: the raw value shown while it is absent
    const char* why;     // what the absent value shows
};
const VarClass* classes(size_t* count);
const VarClass* class_of(uint32_t var);

// The flight-state variables that the line gives no value for, leaving out
// those fed by a malformed field (they keep their last value).
std::vector<uint32_t> absent_vars(const Reading& r);
// A flight-state variable's absent form in `host` (text variables empty).
Value absent_value(uint32_t var, const Host& host);
// The same from the NAV 1 course and the heading it depends on.
Value absent_value(uint32_t var, double nav1_course_deg, double heading_deg);

// Writes the values into the host in their forms, except the variables in
// `skip`.
void apply(Host& host, const std::map<uint32_t, Value>& values, const std::set<uint32_t>& skip = {});

// --- back to FlightGear: one property at a time

// The generic autopilot's locks.
struct Locks {
    std::string heading, altitude, speed;
    bool operator==(const Locks&) const = default;
};
inline constexpr const char* kHeadingLock = "/autopilot/locks/heading";
inline constexpr const char* kAltitudeLock = "/autopilot/locks/altitude";
inline constexpr const char* kSpeedLock = "/autopilot/locks/speed";
// The locks a line gives (a malformed lock field keeps `before`'s).
Locks locks_of(const Reading& r, const Locks& before);
// The AP panel's mode keys (AP ENG, AP DISC, HDG, NAV, APPR, ALT, SPEED).
bool is_mode_key(uint32_t key);
// The locks after a mode key: one consistent set for each transition.
Locks next_locks(uint32_t key, const Locks& now);
// The annunciator variables the locks light.
std::map<uint32_t, Value> lock_values(const Locks& locks);

// The sim variables a key event changes in the stand-in that one of the
// sent properties carries (empty for the others).
std::vector<uint32_t> sent_vars_of_key(uint32_t key);
// What a key other than a mode key sets in FlightGear: each property it
// changes, with the host's value in FlightGear's form.
std::vector<std::pair<std::string, std::string>> sets_for_key(const Host& host, uint32_t key);
// The property server's command line that sets one property.
std::string set_command(const std::string& node, const std::string& value);

// The import of a capture of lines as a scenario: sim/flightgear_import.h.

}  // namespace flightgear
}  // namespace sim
