// Scenario files: the whole starting state of a run (sim variables, named
// and published variables, windows, placements, clock) and, for scripts, the
// steps to run. Bad input raises ScenarioError naming file, field and value.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/simvars.h"
#include "sim/gps.h"
#include "sim/host.h"
#include "sim/timeline.h"

namespace sim {

class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SimvarSetting {
    bool is_text = false;
    double number = 0;
    std::string text;
};

// A script step's new values.
struct Settings {
    std::map<uint32_t, SimvarSetting> simvars;
    std::vector<std::pair<std::string, double>> named;
    std::vector<std::pair<std::string, double>> published;
    std::map<uint32_t, bool> windows;
};

struct Step {
    enum Kind { Frames, Click, Set } kind = Frames;
    int frames = 1;
    double dt = 1.0 / 18;
    std::string gauge;
    int x = 0, y = 0;
    double hold = 0;
    Settings set;
};

struct Scenario {
    std::string file;  // as named in messages
    std::map<uint32_t, SimvarSetting> simvars;
    std::vector<std::pair<std::string, double>> named;
    std::vector<std::pair<std::string, double>> published;
    std::map<uint32_t, bool> windows;
    std::vector<PlacementSetup> placements;
    std::optional<double> time;
    std::vector<Step> steps;
    Timeline timeline;     // empty when the scenario has none
    std::optional<Gps> gps;  // the host's GPS record; none published without it
    // Values accepted but likely not meant (a published value outside its
    // range), each a message naming file, field and value.
    std::vector<std::string> warnings;
};

// Parses scenario text; `file` names the source in messages.
Scenario parse_scenario(const std::string& text, const std::string& file);
Scenario load_scenario(const std::string& path);
// JSON as the scenario reader takes it: duplicate keys, NaN, infinities and
// overflow refused with messages naming file, field and position.
nlohmann::json parse_strict_json(const std::string& text, const std::string& file);
// A whole input file, refusing folders and files beyond the size limit.
std::string read_input_file(const std::string& path);
// The same a piece at a time, for a reader that keeps less than the file.
void read_input_file(const std::string& path, const std::function<void(std::string_view)>& piece);
// What a run of `s` at `scale` costs: the pixels it composes (each
// placement twice, picture and canvases, plus the panel picture), the
// pixels each frame draws (its placements) and the frames its steps run,
// holds included. check_budget raises ScenarioError, naming `field` for the
// frames, beyond the limits (sim/limits.h), before anything is allocated.
int64_t run_pixels(const Scenario& s, double scale);
int64_t frame_pixels(const Scenario& s, double scale);
int64_t hold_frames(double hold, double frame_time);
int64_t run_frames(const Scenario& s, double frame_time = 1.0 / 18);
void check_budget(const Scenario& s, double scale, int64_t frames, const std::string& field = "steps");

// The built-in airborne cruise.
Scenario default_scenario();
const std::string& default_scenario_text();

// Gauge id by name ("PFD"), or -1.
int gauge_by_name(const std::string& name);

// The catalogue entry of the sim variable a scenario key names: by its
// name ("PANEL_LIGHTS") or its id ("10"). Any other key raises
// ScenarioError naming `file` and `field`, with the nearest name.
const host::SimVarInfo& sim_variable(const std::string& key, const std::string& file, const std::string& field);
// The same, for a key of one object in which each variable may appear once,
// by name or by id: `seen` holds the keys of that object so far, and a
// second key of one variable raises ScenarioError saying it is already
// `done` ("set", "keyed") there.
const host::SimVarInfo& sim_variable_once(const std::string& key, const std::string& file, const std::string& field,
                                          std::map<uint32_t, std::string>& seen, const char* done);

// Starts a run: fonts, the scenario's placements and state, the module
// loaded, then its published (and again named) values. Recording, when
// wanted, is switched on before.
void start(Host& host, const Scenario& s, double scale);

// Placements and state before the module is loaded (and the timeline, which
// then plays with the frames); published values (and the named values
// again) after.
void apply_setup(Host& host, const Scenario& s, double scale);
void apply_published(Host& host, const Scenario& s);
// A script step's settings, validated when the script was read.
void apply_set(Host& host, const Settings& set);
// Runs one script step; a click's hold runs frames of `frame_time`.
void run_step(Host& host, const Step& step, double frame_time);
// Sim variable values, each in its form.
void set_simvars(Host& host, const std::map<uint32_t, SimvarSetting>& vars);

}  // namespace sim
