// The catalogue of every sim variable the module reads: data only, so that
// a host can share it without the module's records.
#include <cstddef>

#include "host/simvars.h"

namespace host {
namespace {

const SimVarInfo kCatalogue[] = {
    {6, Form::Real, "UTC hours", "real, hours", "MFD"},
    {7, Form::Real, "UTC minutes", "real, minutes", "MFD"},
    {10, Form::Flag, "panel lights switch", "flag", "all panels (day or lit pictures), EIC (\"PANEL LIGHTS ON\")"},
    {11, Form::Flag, "strobe lights switch", "flag", "EIC"},
    {14, Form::Flag, "landing lights switch", "flag", "EIC"},
    {16, Form::Integer, "ADF active frequency, hundreds, tens and units digits", "integer, BCD digits in bits 8-11, 4-7, 0-3", "RADIO"},
    {18, Form::Integer, "ADF active frequency, thousands digit (bits 8-11) and tenths digit (bits 0-3)", "integer, BCD", "RADIO"},
    {19, Form::Text, "ADF station identifier", "text", "MFD"},
    {20, Form::Real, "ADF signal", "real, above 0 when a station is received", "MFD"},
    {23, Form::Integer, "COM 1 active frequency", "integer, four BCD digits after a leading 1", "RADIO"},
    {24, Form::Integer, "NAV 1 active frequency", "integer, four BCD digits after a leading 1", "RADIO"},
    {27, Form::Integer, "NAV 2 active frequency", "integer, four BCD digits after a leading 1", "RADIO"},
    {31, Form::Real, "NAV 1 DME distance", "real, nautical miles", "PFD, MFD"},
    {35, Form::Real, "NAV 2 DME distance", "real, nautical miles", "PFD, MFD"},
    {38, Form::Integer, "transponder code", "integer, four BCD (octal) digits", "RADIO"},
    {39, Form::Real, "ADF relative bearing to the station", "real, degrees", "MFD"},
    {40, Form::Real, "NAV 1 course deviation", "real, needle units, about -127 to 127", "PFD, MFD"},
    {41, Form::Real, "NAV 1 glide-slope deviation", "real, needle units", "PFD"},
    {44, Form::Flag, "glide-slope flag (with 49 non-zero, the glide-slope pointer is shown)", "flag", "PFD"},
    {45, Form::Real, "NAV 1 selected course", "real, degrees", "AP, PFD, MFD"},
    {46, Form::Integer, "NAV 1 flag word (bit 7 of its lowest byte set hides the TO/FROM mark)", "integer", "PFD, MFD"},
    {47, Form::Text, "NAV 1 station identifier", "text", "PFD, MFD"},
    {49, Form::Real, "NAV 1 signal", "real, above 0 when received", "PFD, MFD"},
    {56, Form::Text, "NAV 2 station identifier", "text", "PFD, MFD"},
    {58, Form::Real, "NAV 2 signal", "real, above 0 when received", "PFD, MFD"},
    {59, Form::Real, "NAV 2 relative bearing to the station", "real, degrees", "MFD"},
    {60, Form::Flag, "on the ground", "flag", "PFD, EIC"},
    {61, Form::Real, "indicated airspeed", "real, knots", "PFD"},
    {63, Form::Real, "maximum operating speed", "real, knots x 128", "PFD"},
    {64, Form::Real, "Mach number", "real, Mach x 20480", "PFD, MFD"},
    {69, Form::Real, "slip and skid", "real, about -127 to 127", "PFD"},
    {74, Form::Real, "indicated altitude", "real, feet", "PFD, MFD"},
    {75, Form::Real, "altimeter setting", "real, hectopascals", "PFD"},
    {76, Form::Real, "altimeter setting", "real, inches of mercury", "PFD"},
    {78, Form::Real, "pitch attitude", "real, degrees, positive nose down", "PFD"},
    {80, Form::Real, "bank angle", "real, degrees, the attitude picture turns clockwise by it", "PFD"},
    {81, Form::Real, "heading", "real, degrees", "AP, PFD, MFD"},
    {84, Form::Real, "heading shown in the `PFD` heading readout", "real, degrees", "PFD"},
    {103, Form::Flag, "autopilot engaged", "flag", "AP, PFD"},
    {105, Form::Flag, "navigation hold", "flag", "AP, PFD"},
    {106, Form::Flag, "heading hold", "flag", "AP, PFD"},
    {107, Form::Real, "selected heading", "real, degrees", "AP, PFD, MFD"},
    {108, Form::Flag, "altitude hold", "flag", "AP, PFD"},
    {109, Form::Real, "selected altitude", "real, feet", "AP, PFD, MFD"},
    {112, Form::Flag, "approach hold", "flag", "AP, PFD"},
    {113, Form::Flag, "back-course hold", "flag", "AP, PFD"},
    {114, Form::Flag, "yaw damper", "flag", "AP, PFD"},
    {115, Form::Flag, "airspeed hold", "flag", "AP, PFD"},
    {116, Form::Real, "selected airspeed", "real, knots", "AP, PFD"},
    {117, Form::Flag, "Mach hold", "flag", "AP, PFD"},
    {118, Form::Real, "selected Mach number", "real", "PFD"},
    {120, Form::Real, "selected vertical speed", "real, feet per minute", "AP, PFD"},
    {279, Form::Integer, "panel power-off state", "integer: 1 keeps the panels in their day pictures and darkens the `RADIO` side lamp; any value other than 0 blanks the `RADIO` display", "all panels"},
    {303, Form::Real, "right tank fuel quantity", "real, gallons", "EIC"},
    {304, Form::Real, "left tank fuel quantity", "real, gallons", "EIC"},
    {305, Form::Real, "centre tank fuel quantity", "real, gallons", "EIC"},
    {306, Form::Real, "fuel weight", "real, pounds per gallon", "EIC"},
    {308, Form::Integer, "fuel crossflow", "integer, non-zero when open", "EIC"},
    {320, Form::Real, "left brake position", "real, 0 to 32767", "EIC"},
    {321, Form::Real, "right brake position", "real, 0 to 32767", "EIC"},
    {323, Form::Real, "parking brake", "real, above 0 when set", "EIC"},
    {324, Form::Flag, "spoilers armed", "flag", "EIC"},
    {326, Form::Real, "left spoiler position", "real, above 0 when extended", "EIC"},
    {327, Form::Real, "right spoiler position", "real, above 0 when extended", "EIC"},
    {328, Form::Real, "flap handle position", "real, 0 to 16383; 3277 is the first handle step", "EIC"},
    {332, Form::Real, "gear position shown in the centre", "real, 0 retracted to 16383 extended", "EIC"},
    {333, Form::Real, "left gear position", "real, 0 to 16383", "EIC"},
    {334, Form::Real, "right gear position", "real, 0 to 16383", "EIC"},
    {341, Form::Real, "static air temperature", "real, degrees Celsius", "MFD"},
    {343, Form::Real, "wind speed", "real, knots", "MFD"},
    {344, Form::Real, "wind direction (from)", "real, degrees", "MFD"},
    {350, Form::Real, "total air temperature", "real, degrees Celsius / 256", "MFD"},
    {354, Form::Real, "marker beacon", "real: 1 outer, 2 middle, 3 inner, else none", "PFD"},
    {368, Form::Flag, "beacon lights switch", "flag", "EIC"},
    {369, Form::Flag, "taxi lights switch", "flag", "EIC"},
    {416, Form::Real, "left engine oil temperature", "real, degrees Rankine", "EIC"},
    {418, Form::Real, "left engine oil pressure", "real, pounds per square foot", "EIC"},
    {421, Form::Real, "left engine fuel flow", "real, pounds per hour", "EIC"},
    {455, Form::Real, "right engine oil temperature", "real, degrees Rankine", "EIC"},
    {457, Form::Real, "right engine oil pressure", "real, pounds per square foot", "EIC"},
    {460, Form::Real, "right engine fuel flow", "real, pounds per hour", "EIC"},
    {550, Form::Real, "relative bearing to the NAV 1 station", "real, degrees", "AP"},
    {556, Form::Real, "vertical speed", "real, feet per second", "PFD, EIC, MFD"},
    {558, Form::Real, "left engine thrust command (N1 dial chevron)", "real, fraction of full scale", "EIC"},
    {566, Form::Flag, "left generator on", "flag", "EIC"},
    {567, Form::Real, "left engine exhaust gas temperature", "real, degrees Rankine", "EIC"},
    {568, Form::Real, "right engine thrust command", "real, fraction of full scale", "EIC"},
    {576, Form::Flag, "right generator on", "flag", "EIC"},
    {577, Form::Real, "right engine exhaust gas temperature", "real, degrees Rankine", "EIC"},
    {604, Form::Real, "simulation clock", "real, seconds", "AP, MCP, PFD"},
    {614, Form::Real, "height above ground", "real, metres", "PFD, EIC"},
    {617, Form::Integer, "COM 1 standby frequency", "integer, four BCD digits after a leading 1", "RADIO"},
    {619, Form::Flag, "navigation lights switch", "flag", "EIC"},
    {620, Form::Flag, "logo lights switch", "flag", "EIC"},
    {621, Form::Flag, "wing lights switch", "flag", "EIC"},
    {622, Form::Flag, "recognition lights switch", "flag", "EIC"},
    {624, Form::Real, "left engine N1", "real, percent", "EIC"},
    {625, Form::Real, "left engine N2", "real, percent", "EIC"},
    {631, Form::Real, "left engine interstage turbine temperature", "real, degrees Rankine", "EIC"},
    {642, Form::Real, "left engine vibration", "real, 0 to 5 units", "EIC"},
    {643, Form::Real, "right engine N1", "real, percent", "EIC"},
    {644, Form::Real, "right engine N2", "real, percent", "EIC"},
    {650, Form::Real, "right engine interstage turbine temperature", "real, degrees Rankine", "EIC"},
    {661, Form::Real, "right engine vibration", "real, 0 to 5 units", "EIC"},
    {732, Form::Real, "hydraulic system 1 pressure", "real, pounds per square foot", "EIC"},
    {733, Form::Real, "hydraulic system 1 quantity", "real, fraction 0 to 1", "EIC"},
    {734, Form::Real, "hydraulic system 2 pressure", "real, pounds per square foot", "EIC"},
    {735, Form::Real, "hydraulic system 2 quantity", "real, fraction 0 to 1", "EIC"},
    {736, Form::Real, "hydraulic system 3 pressure", "real, pounds per square foot", "EIC"},
    {737, Form::Real, "hydraulic system 3 quantity", "real, fraction 0 to 1", "EIC"},
    {773, Form::Real, "display power (selects the image of each display's blanking cover)", "real, 0 or 1", "PFD, EIC, MFD (element)"},
    {782, Form::Real, "elevator position", "real, surface units", "EIC"},
    {783, Form::Real, "elevator (stabiliser) trim", "real, radians", "EIC"},
    {784, Form::Real, "aileron position", "real, surface units", "EIC"},
    {785, Form::Real, "aileron trim", "real, radians", "EIC"},
    {786, Form::Real, "rudder position", "real, surface units", "EIC"},
    {787, Form::Real, "rudder trim", "real, radians", "EIC"},
    {791, Form::Real, "total fuel quantity", "real, pounds", "EIC"},
    {792, Form::Flag, "flight director on", "flag", "AP, PFD"},
    {793, Form::Real, "flight director pitch command", "real, degrees, same sense as 78", "PFD"},
    {794, Form::Real, "flight director bank command", "real, degrees", "PFD"},
    {832, Form::Real, "ground speed", "real, metres per second", "MFD"},
    {835, Form::Real, "GPS distance to the active waypoint", "real, metres; above 0 when GPS data is valid", "PFD, MFD"},
    {837, Form::Real, "GPS cross-track error", "real, metres", "PFD, MFD"},
    {838, Form::Real, "GPS desired track", "real, radians", "PFD, MFD"},
    {839, Form::Text, "GPS active waypoint identifier", "text", "PFD, MFD"},
    {848, Form::Flag, "navigation source: GPS drives navigation", "flag (0 radio, non-zero GPS)", "MCP, PFD, MFD"},
    {853, Form::Real, "NAV 1 TO/FROM", "real: 1 TO, -1 FROM", "PFD, MFD"},
    {868, Form::Flag, "entry door open", "flag", "EIC"},
    {870, Form::Integer, "COM 2 active frequency", "integer, four BCD digits after a leading 1", "RADIO"},
    {871, Form::Integer, "COM 2 standby frequency", "integer, four BCD digits after a leading 1", "RADIO"},
    {872, Form::Integer, "NAV 1 standby frequency", "integer, four BCD digits after a leading 1", "RADIO"},
    {873, Form::Integer, "NAV 2 standby frequency", "integer, four BCD digits after a leading 1", "RADIO"},
    {874, Form::Flag, "COM 1 selected", "flag", "RADIO (COM indicators and buttons)"},
    {875, Form::Flag, "COM 2 selected", "flag", "RADIO (COM indicators and buttons; also an element)"},
    {876, Form::Flag, "both COM selected", "flag", "RADIO (COM indicators)"},
    {877, Form::Real, "NAV 1 audio selected", "real, 0 or 1", "RADIO (element)"},
    {878, Form::Real, "NAV 2 audio selected", "real, 0 or 1", "RADIO (element)"},
    {879, Form::Real, "DME audio selected", "real, 0 or 1", "RADIO (element)"},
    {880, Form::Real, "ADF audio selected", "real, 0 or 1", "RADIO (element)"},
    {881, Form::Real, "marker audio selected", "real, 0 or 1", "RADIO (element)"},
    {887, Form::Flag, "left engine fire", "flag", "EIC"},
    {888, Form::Flag, "right engine fire", "flag", "EIC"},
    {891, Form::Flag, "left standby hydraulic pump on", "flag", "EIC"},
    {892, Form::Flag, "right standby hydraulic pump on", "flag", "EIC"},
    {899, Form::Real, "left fuel pressure", "real, pounds per square foot", "EIC"},
    {900, Form::Real, "right fuel pressure", "real, pounds per square foot", "EIC"},
    {905, Form::Flag, "anti-ice switch", "flag", "EIC"},
    {907, Form::Real, "flap angle", "real, degrees", "PFD, EIC"},
    {939, Form::Real, "brake accumulator pressure", "real, pounds per square foot", "EIC"},
    {961, Form::Integer, "bleed valve mode", "integer: 0 AUTO, 1 CLSD, 2 APU, 3 ENGS", "EIC"},
    {962, Form::Real, "structural ice", "real, above 0 when ice is present", "EIC"},
    {975, Form::Real, "APU speed", "real, fraction 0 to 1", "EIC"},
    {978, Form::Flag, "APU fuel valve open", "flag", "EIC"},
    {980, Form::Flag, "APU fire", "flag", "EIC"},
    {981, Form::Real, "cabin altitude", "real, feet", "EIC"},
    {983, Form::Real, "cabin rate of climb", "real, feet per second", "EIC"},
    {984, Form::Real, "cabin pressure differential", "real, psi", "EIC"},
    {988, Form::Real, "no-smoking sign", "real, the memo shows while it is 0", "EIC"},
    {989, Form::Real, "seat-belt sign", "real, the memo shows while it is 0", "EIC"},
};

}  // namespace

// Finds a row by using the id as an array index, so the cost does not grow with the catalogue. The
// result points into kCatalogue, stays valid for the whole run and must not be freed. Null means
// that no row is indexed under the id, so callers must test for it: 75 and 76 both have rows (the
// altimeter setting in hectopascals and in inches), but 77 has none and gives null.
const SimVarInfo* simvar_info(uint32_t id) {
    // Asked on every refresh the host answers: index the catalogue once.
    struct Index {
        // One pointer for each id below MAX_VAR_ID, trading some memory for a lookup without a
        // search. The ids have wide gaps, for instance between 120 and 279, so many slots have no
        // row. The empty initialiser makes each slot null before the constructor body runs, and a
        // slot that stays null is what tells simvar_info's caller that the id is not in the
        // catalogue.
        const SimVarInfo* by_id[MAX_VAR_ID] = {};
        // Fills the slots from the table in one pass. The order of the rows does not matter to the
        // index, but their ids must differ: if two rows had the same id, the later one would
        // replace the earlier one here, while simvar_catalogue would still list both.
        Index() {
            // The slot stores the address of the row, so the loop variable must stay a reference;
            // a copy would leave pointers to an object that is gone after each turn. The id test
            // keeps the write inside the array. A row at or above MAX_VAR_ID is skipped without a
            // message: it would still appear in simvar_catalogue, yet simvar_info would return
            // null for it. The highest id in the table is 989, so MAX_VAR_ID has to be at least
            // 990 for every row to be found.
            for (const auto& info : kCatalogue)
                if (info.id < MAX_VAR_ID) by_id[info.id] = &info;
        }
    };
    // A static local is built when control first reaches it, so the first lookup pays for the pass
    // over the table and later ones only for the check that it is done. The language makes a
    // second thread wait while the first builds it, and the index is const from then on, so
    // lookups need no lock of their own.
    static const Index index;
    // The range test must come before the array access, because the id comes from the caller and
    // can be any 32-bit value. Being unsigned, it needs no test for negatives: a -1 converted to
    // uint32_t becomes 4294967295, which fails the comparison and gives null, the same answer as
    // for an id in range that has no row.
    return id < MAX_VAR_ID ? index.by_id[id] : nullptr;
}

// Gives the whole table for callers that want to walk through it, without building the index that
// simvar_info uses. The count is written through the pointer with no test, so it must not be null.
// It is worked out from the array's own size, so a row added to or removed from kCatalogue changes
// it with no other edit.
const SimVarInfo* simvar_catalogue(size_t* count) {
    *count = sizeof kCatalogue / sizeof kCatalogue[0];
    // The array decays to a pointer to its first row, the one for id 6, and carries no end mark,
    // so a caller has to stop after the number of rows written to count. A position in this array
    // is not a variable id: position 0 holds id 6 and position 1 holds id 7.
    return kCatalogue;
}

// Gives the lower-case word for a form, the same word that opens the unit text of the rows with
// that form. The form does not follow from the range of values: display power (773) and the audio
// selections (877 to 881) take just 0 or 1 but are listed as Real, so they are named "real" and
// not "flag". The result is a string literal, so it is never null and must not be freed.
const char* form_name(Form form) {
    // There is no default case, which lets compilers that check switches over enums warn when a
    // new form is added without a name here.
    switch (form) {
        case Form::Real: return "real";
        case Form::Integer: return "integer";
        case Form::Text: return "text";
        case Form::Flag: return "flag";
    }
    // Reached when the argument matches none of the cases, for instance a number cast to Form.
    // Returning a printable mark instead of null lets callers put the result straight into text.
    return "?";
}

}  // namespace host
