// `import-flightgear`: a capture of FlightGear's lines (a --flightgear-record
// file, or FlightGear's own file output) turned into a scenario whose
// timeline plays the flight back. Read a line at a time and written as it
// goes, so its memory is about the scenario it writes; what it writes is
// within what the loader reads (sim/limits.h), or it is refused.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/flightgear.h"

namespace sim::flightgear {

// A note for the user (a value left out), one line without its end.
using Warn = std::function<void(const std::string&)>;

class Import {
public:
    // `file` names the capture in messages; `warn` gets the values left out.
    explicit Import(std::string file, Warn warn = {});

    // One line of the capture, without its line end. Throws ScenarioError
    // naming the file, the line and the field.
    void add(std::string_view line);
    // The scenario. Throws ScenarioError when there were no lines.
    std::string finish();

    // Each real variable's values are kept to this step (0: exactly), and
    // a key between two others is left out when the line between them gives
    // it within half of it: far below anything a display shows.
    static double resolution(uint32_t var);

private:
    // One numeric variable over the lines that give it.
    struct Track {
        uint32_t var = 0;
        bool stepped = false;  // integers and flags: a key at each change
        double step = 0;       // reals: kept to this step
        int decimals = 0;      // and written with these many
        bool present = false;  // in the line before
        double value = 0;      // stepped: the last key's value
        // Reals: the last key written (ta, va) and the latest point (tb,
        // vb), not yet written while `open`; every point after the key
        // stays within half a step of a line from it whose slope is in
        // [lo, hi].
        double ta = 0, va = 0, tb = 0, vb = 0, lo = 0, hi = 0;
        bool open = false;
    };
    struct Point {
        uint32_t var;
        double value;
        const Track* track;
    };
    void start(const Reading& r);
    void write_key(double t, const std::vector<Point>& points);
    [[noreturn]] void too_large(const std::string& what) const;

    std::string file_;
    Warn warn_;
    std::string out_;
    std::vector<Track> tracks_;
    size_t tail_bound_ = 0;  // the most the end of the scenario takes
    size_t line_no_ = 0, lines_ = 0, keys_ = 0, left_out_ = 0, lines_left_out_ = 0, warned_ = 0;
    double t0_ = 0, last_t_ = -1;
    std::vector<Point> previous_, current_;  // the keys of the line before and of this one
    double previous_t_ = 0;
};

// The whole capture as text.
std::string import_capture(std::string_view text, const std::string& file, const Warn& warn = {});
// The capture file at `path`, read a piece at a time; files beyond the
// input limit are refused.
std::string import_capture_file(const std::string& path, const Warn& warn = {});

}  // namespace sim::flightgear
