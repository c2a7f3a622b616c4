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
    ToFrom,    // to-flag: 1 TO, 0 FROM (-1)
    LockIs,    // autopilot lock string: 1 when it is `text`, else 0
    LockAny,   // autopilot lock string: 1 when not empty
    MarkerIs,  // marker beacon bool: `factor` when on; several rows share the variable
};

struct Row {
    const char* node;   // FlightGear property path
    uint32_t var;       // catalogue sim variable
    Conv conv;
    double factor = 1, offset = 0;
    double lo = 0, hi = 0;  // accepted range of the property's value (Linear)
    const char* text = "";  // LockIs: the lock's value
};

// Every row, in the table's order. Rows of one property follow each other;
// the properties in order of first appearance are the CSV columns of
// flightgear/Protocol/cockpit.xml, after the first column, the simulation
// time in seconds (/sim/time/elapsed-sec).
const Row* table(size_t* count);
inline constexpr const char* kTimeNode = "/sim/time/elapsed-sec";
// The properties in column order, the time first.
const std::vector<std::string>& columns();
// The properties the panels change, in the column order of
// flightgear/Protocol/cockpit-in.xml.
const std::vector<std::string>& sent_columns();

// One sim variable value from a line, as a scenario gives it.
using Value = SimvarSetting;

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
Reading read_line(std::string_view line);

// Writes the values into the host in their forms, except the variables in
// `skip`.
void apply(Host& host, const std::map<uint32_t, Value>& values, const std::set<uint32_t>& skip = {});

// The sim variables a key event changes in the stand-in that one of the
// sent properties carries (empty for the others).
std::vector<uint32_t> sent_vars_of_key(uint32_t key);

// The line for flightgear/Protocol/cockpit-in.xml: each sent property from
// the host's values where one of its variables is in `changed`, else the
// field as FlightGear last sent it (`last`, by column of columns(); the
// host's value where there is none). Ends with a newline.
std::string send_line(const Host& host, const std::set<uint32_t>& changed, const std::vector<std::string>& last);

// The import of a capture of lines as a scenario: sim/flightgear_import.h.

}  // namespace flightgear
}  // namespace sim
