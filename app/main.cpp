// cockpit: runs the gauge module in the simulator stand-in.
//   cockpit render [SCENARIO.json] --out DIR [--gauge NAME]... [--scale F] [--frames N] [--ops]
//   cockpit run SCRIPT.json --out DIR [--scale F] [--ops]
//   cockpit serve [SCENARIO.json] [--layout FILE] [--port N] [--host ADDR] [--rate R]
//                 [--flightgear [ADDR:]PORT] [--flightgear-send [ADDR:]PORT] [--flightgear-record FILE]
//                 [--flightgear-keep-scenario]
//   cockpit import-flightgear CAPTURE.csv --out SCENARIO.json
#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#include "app/flightgear_link.h"
#else
#include "app/serve.h"
#include "app/web_layout.h"
#endif
#include "app/start_error.h"
#include "module/gauges.h"
#include "sim/flightgear.h"
#include "sim/flightgear_import.h"
#include "sim/host.h"
#include "sim/limits.h"
#include "sim/output.h"
#include "sim/progress.h"
#include "sim/scenario.h"
#include "sim/text.h"

namespace {

// Turns the command line into one of four jobs and its outcome into an exit status. main binds the
// flags to local variables, refuses a bad first word, parses the rest and hands the values to the
// chosen job. render and run share one path: load the scenario, check its budget, create the
// output folder, start a host, step the frames, then write files and print their paths. serve
// merges its flags with a layout file and hands over to the web server. Errors travel as
// exceptions up to main, which prints one line on standard error and returns 2 for the kinds it
// names, 1 for others.
constexpr int kBadInput = 2;
constexpr const char* kVersion = "1.0.0";  // `cockpit --version`
constexpr double kFrameRate = 18;  // the simulator's panel rate
constexpr double kFrameTime = 1.0 / kFrameRate;

// For an argument that parses but cannot be used. The message names its flag or subcommand itself,
// as main puts nothing but "cockpit: " before it.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A number as the user typed it: 9 rather than 9.000000.
std::string number_text(double v) {
    // The shortest text that reads back as the same double never exceeds 24 characters, so 32
    // always suffice and the error code needs no check. to_chars writes no terminating zero, hence
    // the string built from the end pointer.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// A scenario file, or the built-in cruise; its warnings go to standard error.
sim::Scenario scenario_from(const std::string& file) {
    sim::Scenario s = file.empty() ? sim::default_scenario() : sim::load_scenario(file);
    // Warnings do not stop the job. Standard error keeps them out of the list of written paths
    // that render and run print on standard output.
    for (const std::string& w : s.warnings) std::cerr << "cockpit: warning: " << w << "\n";
    return s;
}

// Keep in step with the add_subcommand calls in main: a name missing here is refused before the
// parser sees it. The list in the message below is spelled out separately.
const char* const kSubcommands[] = {"render", "run", "serve", "import-flightgear"};

// What to say when the first word names no subcommand; empty when it does.
std::string subcommand_problem(int argc, char** argv) {
    const std::string list = "render, run, serve or import-flightgear (cockpit --help tells more)";
    if (argc < 2) return "a subcommand is required: " + list;
    const std::string first = argv[1];
    // Options such as --help and --version may come first; the parser deals with them.
    if (first.rfind("-", 0) == 0) return {};
    std::string best;
    // Strictly less than 3, so one or two edits at most: "rnder" is one edit from "render" and
    // gets the suggestion, "foo" is three from "run" and gets none. On a tie the earlier name in
    // kSubcommands stays.
    size_t best_d = 3;  // suggest only near misses
    for (const char* c : kSubcommands) {
        if (first == c) return {};
        const size_t d = sim::edit_distance(first, c);
        if (d < best_d) {
            best_d = d;
            best = c;
        }
    }
    return "unknown subcommand \"" + first + "\"" + (best.empty() ? "" : " (did you mean \"" + best + "\"?)") +
           "; the subcommands are " + list;
}

// Both forms return 0, or -1 with errno set, which make_dirs relies on. The mode is narrowed by
// the process's umask.
int make_dir(const std::string& path) {
#ifdef _WIN32
    return _mkdir(path.c_str());
#else
    return mkdir(path.c_str(), 0777);
#endif
}

// Creates each leading part of the path in turn: "a/b/c" makes "a", "a/b", then "a/b/c". The
// search starts one past the last slash, so the root of "/tmp/x" is not tried alone: "/tmp" comes
// first. Throws OutputError when a part cannot be made or the end result is no folder.
void make_dirs(const std::string& dir) {
    std::string path;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = dir.find('/', pos + 1);
        path = dir.substr(0, pos);
        // Only an empty `dir` gets here; the stat below then fails and reports it.
        if (path.empty()) continue;
        // A part that exists already is the normal case, not a failure.
        if (make_dir(path) != 0 && errno != EEXIST)
            throw sim::OutputError(path + ": cannot create the output folder: " + std::strerror(errno));
    }
    // EEXIST also comes back when a plain file has that name, so the type is checked once at the
    // end.
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw sim::OutputError(dir + ": not a folder, cannot write the output there");
}

// The first placement of a gauge takes its plain name; a repeat adds its index among all
// placements, not a running count. A gauge placed at 2 and again at 5 gives NAME and NAME-5, so
// two placements of one gauge never share a file.
std::string placement_file(const sim::Host& host, int index, const char* suffix) {
    const sim::Placement& p = host.placements()[index];
    std::string name = module::kGaugeInfo[p.gauge].name;
    if (host.first_placement(p.gauge) != index) name += "-" + std::to_string(index);
    return name + suffix;
}

// Every picture is made before any is written: one that cannot be made
// leaves no file behind.
void write_pictures(sim::Host& host, const std::string& dir, const std::set<int>& gauges, bool ops,
                    std::vector<std::string>& written) {
    host.compose_all();  // the frames left them until now
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    // Made whatever `gauges` selects: the filter below covers the single gauges only.
    files.emplace_back(dir + "/cockpit.png", sim::panel_png(host));
    for (size_t i = 0; i < host.placements().size(); ++i) {
        const sim::Placement& p = host.placements()[i];
        // An empty set means no filter; run passes one to get every gauge.
        if (!gauges.empty() && !gauges.count(p.gauge)) continue;
        files.emplace_back(dir + "/" + placement_file(host, static_cast<int>(i), ".png"), sim::placement_png(p));
        if (ops) {
            const std::string js = sim::ops_json(host, static_cast<int>(i)).dump(1) + "\n";
            files.emplace_back(dir + "/" + placement_file(host, static_cast<int>(i), ".ops.json"),
                               std::vector<uint8_t>(js.begin(), js.end()));
        }
    }
    // The panel last, as before: it lists after the gauges.
    std::rotate(files.begin(), files.begin() + 1, files.end());
    // A path is noted only after its file is written. If a write throws, the files before it stay
    // on disk, and the callers, which print the list afterwards, print nothing.
    for (const auto& [path, bytes] : files) {
        sim::write_file(path, bytes);
        written.push_back(path);
    }
}

// Common to render and run. Both settings are made before the scenario starts, so they already
// hold for whatever starting it draws. Composing on demand spares the frames that work;
// write_pictures must then call compose_all before it reads a picture.
void start(sim::Host& host, const sim::Scenario& s, double scale, bool ops) {
    host.set_recording(ops);
    host.set_compose_on_demand(true);
    sim::start(host, s, scale);
}

void check_scale(double scale) {
    // Written as a negated range so that NaN, which fails every comparison, is refused too. Both
    // ends are allowed.
    if (!(scale >= 0.1 && scale <= 8.0))
        throw UsageError("--scale: expected a factor from 0.1 to 8, got " + number_text(scale));
}

// The order matters: flags, scenario and budget are all checked before make_dirs, so a refused
// request leaves no folder behind.
int render(const std::string& file, const std::string& out, const std::vector<std::string>& names,
           double scale, int frames, bool ops) {
    check_scale(scale);
    if (frames < 1 || frames > sim::limits::kMaxStepFrames)
        throw UsageError("--frames: expected 1 to " + std::to_string(sim::limits::kMaxStepFrames) + " frames, got " +
                         std::to_string(frames));
    // A set, so a gauge named twice is written once.
    std::set<int> gauges;
    for (const auto& n : names) {
        const int g = sim::gauge_by_name(n);
        if (g < 0) throw UsageError("--gauge: unknown gauge \"" + n + "\" (EIC, EIC_SEL, AP, RADIO, MCP, PFD, MFD)");
        gauges.insert(g);
    }
    const sim::Scenario s = scenario_from(file);
    sim::check_budget(s, scale, frames, "--frames");
    make_dirs(out);
    sim::Host host;
    start(host, s, scale, ops);
    {
        // The inner scope ends the progress display before the pictures are made and the paths
        // printed.
        const sim::Progress progress(host, frames, std::cerr);
        // Simulated time moves in fixed steps, however long a frame takes to compute: the default
        // 2 frames advance it by 2/18, about 0.11 s.
        for (int i = 0; i < frames; ++i) host.frame(kFrameTime);
    }
    std::vector<std::string> written;
    write_pictures(host, out, gauges, ops, written);
    for (const auto& w : written) std::cout << w << "\n";
    return 0;
}

// Like render, but the script's steps decide how many frames run, and the events and final state
// are written beside the pictures.
int run(const std::string& file, const std::string& out, double scale, bool ops) {
    check_scale(scale);
    const sim::Scenario s = scenario_from(file);
    // Counted with the same frame time that run_step gets below, so the budget and the progress
    // display refer to the frames really run.
    const int64_t total = sim::run_frames(s, kFrameTime);
    sim::check_budget(s, scale, total);
    make_dirs(out);
    sim::Host host;
    start(host, s, scale, ops);
    {
        const sim::Progress progress(host, total, std::cerr);
        for (const sim::Step& step : s.steps) sim::run_step(host, step, kFrameTime);
    }
    std::vector<std::string> written;
    const std::string events = out + "/events.json";
    // The two JSON files go out before any picture is composed, so they remain even if a picture
    // then fails.
    sim::write_file(events, sim::events_json(host).dump(1) + "\n");
    written.push_back(events);
    const std::string state = out + "/state.json";
    sim::write_file(state, sim::state_json(host).dump(1) + "\n");
    written.push_back(state);
    write_pictures(host, out, {}, ops, written);
    for (const auto& w : written) std::cout << w << "\n";
    return 0;
}

// The FlightGear link's flags; none given: no link.
struct FlightgearFlags {
    // Owned by the CLI::App, so valid only while it lives. Their count() tells a flag that was
    // given from one left at its default.
    CLI::Option* listen = nullptr;
    CLI::Option* send = nullptr;
    CLI::Option* record = nullptr;
    CLI::Option* keep = nullptr;
    // The parser writes into these by reference: the struct must stay in place until app.parse has
    // run.
    std::string listen_text, send_text, record_file;
    bool keep_scenario = false;
};

std::optional<web::FlightgearOptions> flightgear_options(const FlightgearFlags& f) {
    if (!f.listen->count() && !f.send->count() && !f.record->count() && !f.keep->count()) return std::nullopt;
#ifdef _WIN32
    throw UsageError("--flightgear: the live link runs on Linux only");
#else
    web::FlightgearOptions o;
    try {
        o.listen = web::parse_endpoint(f.listen_text, o.listen);
    } catch (const std::invalid_argument& e) {
        // The parser of endpoints does not know which flag it reads for, so the name is added
        // here.
        throw UsageError(std::string("--flightgear: ") + e.what());
    }
    try {
        o.send = web::parse_endpoint(f.send_text, o.send);
    } catch (const std::invalid_argument& e) {
        throw UsageError(std::string("--flightgear-send: ") + e.what());
    }
    // An empty name means "no record" further on, so one typed explicitly would silently record
    // nothing.
    if (f.record->count() && f.record_file.empty()) throw UsageError("--flightgear-record: expected a file name");
    o.record = f.record_file;
    o.keep_scenario = f.keep_scenario;
    return o;
#endif
}

// The whole scenario is built in memory first; a capture that fails to convert leaves `out`
// untouched.
int import_flightgear(const std::string& capture, const std::string& out) {
    const std::string scenario = sim::flightgear::import_capture_file(
        capture, [](const std::string& note) { std::cerr << "cockpit: " << note << "\n"; });
    sim::write_file(out, scenario);
    std::cout << out << "\n";
    return 0;
}

// --port and --host, when given, win over the layout file's.
int serve(const std::string& file, std::string address, int port, double rate,
          std::optional<web::FlightgearOptions> flightgear, const std::string& layout_file, bool port_given,
          bool host_given) {
    // Negated for NaN, as in check_scale.
    if (!(rate >= 1 && rate <= 60))
        throw UsageError("--rate: expected 1 to 60 frames per second, got " + number_text(rate));
    if (port < 0 || port > 65535) throw UsageError("--port: expected 0 to 65535, got " + std::to_string(port));
    if (address.empty() || address.size() > 255) throw UsageError("--host: expected an address to listen on");
#ifdef _WIN32
    (void)file;
    (void)flightgear;
    (void)layout_file;
    (void)port_given;
    (void)host_given;
    throw UsageError("serve: the live cockpit runs on Linux only");
#else
    web::Layout layout;
    if (!layout_file.empty()) layout = web::load_layout(layout_file);
    // Flag, then layout file, then built-in default. With port 9000 in the layout, no flag gives
    // 9000 and --port 8100 gives 8100. The value alone cannot decide this, since a user may type
    // the default 8018 on purpose.
    if (layout.port && !port_given) port = *layout.port;
    if (layout.host && !host_given) address = *layout.host;
    const sim::Scenario s = scenario_from(file);
    web::ServeOptions o;
    o.address = address;
    o.port = port;
    o.rate = rate;
    o.flightgear = flightgear;
    o.pages = layout.pages;
    return web::serve(s, o);
#endif
}

}  // namespace

// Every variable bound to an option below must outlive app.parse, which fills it; what it holds
// before is the default.
int main(int argc, char** argv) {
    CLI::App app{"Runs the cockpit gauge module in the simulator stand-in."};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("cockpit ") + kVersion);

    std::string render_file, render_out;
    std::vector<std::string> render_gauges;
    double render_scale = 1.0;
    int render_frames = 2;
    bool render_ops = false;
    CLI::App* r = app.add_subcommand("render", "Render a scenario (the built-in cruise when none is given) to PNG.");
    r->add_option("scenario", render_file, "scenario JSON file");
    r->add_option("--out", render_out, "output directory")->required();
    r->add_option("--gauge", render_gauges, "gauge to write (repeatable; default all)");
    r->add_option("--scale", render_scale, "draw every canvas at this multiple of its design size");
    r->add_option("--frames", render_frames, "frames to run before writing (default 2)");
    r->add_flag("--ops", render_ops, "also write each gauge's drawing operations as JSON");

    std::string run_file, run_out;
    double run_scale = 1.0;
    bool run_ops = false;
    CLI::App* u = app.add_subcommand("run", "Run a script: a scenario with steps of frames, clicks and settings.");
    u->add_option("script", run_file, "script JSON file")->required();
    u->add_option("--out", run_out, "output directory")->required();
    u->add_option("--scale", run_scale, "draw every canvas at this multiple of its design size");
    u->add_flag("--ops", run_ops, "also write the drawing operations of the last frame");

    std::string serve_file, serve_host = "127.0.0.1";
    int serve_port = 8018;
    double serve_rate = kFrameRate;
    CLI::App* v = app.add_subcommand(
        "serve", "Run the cockpit live and serve it as a web page (the built-in cruise when no scenario is given).");
    v->add_option("scenario", serve_file, "scenario JSON file");
    // Kept, unlike the other options of serve, to ask later whether the user gave it.
    CLI::Option* port_opt = v->add_option("--port", serve_port, "TCP port (default 8018; 0 picks a free one)");
    CLI::Option* host_opt = v->add_option(
        "--host", serve_host,
        "address to listen on (default 127.0.0.1, this machine only; 0.0.0.0 lets anyone on the network fly it)");
    std::string serve_layout;
    v->add_option("--layout", serve_layout, "layout file (JSON): the pages wanted, port and host");
    v->add_option("--rate", serve_rate, "frames per second (default 18)");
    FlightgearFlags fg;
    // expected(0, 1) lets the flag stand without a value; the text then stays empty and the
    // default endpoint applies.
    fg.listen = v->add_option("--flightgear", fg.listen_text,
                              "receive FlightGear's lines on UDP [ADDR:]PORT (default 127.0.0.1:5500)")
                    ->expected(0, 1);
    fg.send = v->add_option("--flightgear-send", fg.send_text,
                            "set the panels' changes through FlightGear's property server (its --telnet) at "
                            "[ADDR:]PORT over TCP (default 127.0.0.1:5501)");
    fg.record = v->add_option("--flightgear-record", fg.record_file, "save every line received from FlightGear");
    fg.keep = v->add_flag("--flightgear-keep-scenario", fg.keep_scenario,
                          "show the scenario's values where FlightGear gives none, instead of absent");

    std::string import_file, import_out;
    CLI::App* im = app.add_subcommand("import-flightgear", "Turn a capture of FlightGear lines into a scenario.");
    im->add_option("capture", import_file, "capture file (lines of the cockpit protocol)")->required();
    im->add_option("--out", import_out, "scenario JSON file to write")->required();

    // Ahead of app.parse, so that a mistyped subcommand gets the suggestion instead of the
    // library's own message.
    if (const std::string problem = subcommand_problem(argc, argv); !problem.empty()) {
        std::cerr << "cockpit: " << problem << "\n";
        return kBadInput;
    }
    // CLI11 reports help and version requests as exceptions derived from ParseError. They must be
    // caught before it, or asking for help would end as bad input; app.exit prints the text and
    // returns 0.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "cockpit: " << e.what() << "\n";
        return kBadInput;
    }
    try {
        // A subcommand converts to true when it was the one parsed; require_subcommand(1) lets
        // exactly one through.
        if (*r) return render(render_file, render_out, render_gauges, render_scale, render_frames, render_ops);
        if (*u) return run(run_file, run_out, run_scale, run_ops);
        // flightgear_options is called inside this try, so its UsageError is reported like the
        // others.
        if (*v)
            return serve(serve_file, serve_host, serve_port, serve_rate, flightgear_options(fg), serve_layout,
                         port_opt->count() > 0, host_opt->count() > 0);
        if (*im) return import_flightgear(import_file, import_out);
    } catch (const sim::ScenarioError& e) {
        std::cerr << "cockpit: " << e.what() << "\n";
        return kBadInput;
    } catch (const UsageError& e) {
        std::cerr << "cockpit: " << e.what() << "\n";
        return kBadInput;
    } catch (const sim::OutputError& e) {
        std::cerr << "cockpit: " << e.what() << "\n";
        return kBadInput;
    } catch (const web::StartError& e) {
        std::cerr << "cockpit: " << e.what() << "\n";
        return kBadInput;
    } catch (const std::exception& e) {
        // Must stay last, as the kinds above would otherwise be swallowed here. Status 1 sets an
        // unexpected failure apart from input the user can correct.
        std::cerr << "cockpit: " << e.what() << "\n";
        return 1;
    }
    // Reached only if a subcommand is added above without a branch in the chain.
    return 0;
}
