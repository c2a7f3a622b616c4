// Scenario and script files as a hostile or careless user writes them: every
// mistake is a ScenarioError naming the file, the field or the position, and
// nothing a file says can exhaust the stack, the memory or the time of a run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/ids.h"
#include "sim/limits.h"
#include "sim/output.h"
#include "sim/progress.h"
#include "sim/scenario.h"
#include "sim/text.h"
#include "tests/fixture.h"

namespace {

namespace fs = std::filesystem;

// The message of the error `text` raises, or "" when it loads.
std::string error_of(const std::string& text) {
    // Only ScenarioError is caught; any other exception escapes and fails the test, so this also
    // checks the type of the error.
    try {
        sim::parse_scenario(text, "bad.json");
    } catch (const sim::ScenarioError& e) {
        return e.what();
    }
    return "";
}

TEST(Loader, DeepNestingIsRefusedNotOverflowed) {
    // Deep enough to overflow the stack of a recursive reader or message.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The same nesting as the whole file, as a field's value and inside a step, so the depth limit
    // must hold wherever the brackets start. Failures print 200 characters at most, since a
    // message might otherwise carry the whole input.
    for (const std::string& text : {deep, "{\"simvars\": " + deep + "}", "{\"steps\": [{\"frames\": " + deep + "}]}"}) {
        const std::string e = error_of(text);
        EXPECT_NE(e.find("bad.json: malformed JSON at line 1, column"), std::string::npos) << e.substr(0, 200);
        EXPECT_NE(e.find("nested deeper than 64 levels"), std::string::npos) << e.substr(0, 200);
    }
    // Brackets inside strings are text, not nesting.
    EXPECT_EQ(error_of("{\"description\": \"" + std::string(1000, '[') + "\"}"), "");
    // A bad value shows as a short excerpt however large it is.
    std::string wide = "{\"time\": [";
    // Each turn adds a small nested value, so the array is very long but stays far below the depth
    // limit. It must fail on its type, not on its nesting.
    for (int i = 0; i < 100000; ++i) wide += "[[1, 2], {\"a\": [3]}],";
    wide += "0]}";
    const std::string e = error_of(wide);
    EXPECT_NE(e.find("bad.json: time: expected a number, got [[[1, 2], {\"a\": [3]}]"), std::string::npos) << e;
    EXPECT_LT(e.size(), 200u);
}

TEST(Loader, NumberBeyondDoubleRangeNamesFileLineAndColumn) {
    for (const char* number : {"1e400", "-1e400"}) {
        const std::string e = error_of(std::string("{\n  \"simvars\": {\"74\": ") + number + "}\n}");
        EXPECT_NE(e.find(std::string("bad.json: simvars.\"74\": ") + number + " is beyond"), std::string::npos) << e;
        EXPECT_NE(e.find("at line 2, column"), std::string::npos) << e;
    }
}

TEST(Loader, RunBudgetRefusesGigabytePlacementsBeforeAllocating) {
    const sim::Scenario cruise = sim::default_scenario();
    EXPECT_LT(sim::run_pixels(cruise, 8.0), sim::limits::kMaxRunPixels);  // every documented scale runs
    // 7000 frames at the largest scale used here must still pass, so the limits leave room for
    // real runs.
    EXPECT_NO_THROW(sim::check_budget(cruise, 8.0, 7000));
    struct Case {
        const char* what;
        std::string text;
        double scale;
        const char* message;
    } cases[] = {
        {"one huge display", R"({"placements": [{"gauge": "PFD", "width": 8192, "height": 8192}]})", 1,
         "bad.json: placements: the run would compose"},
        {"a large one scaled", R"({"placements": [{"gauge": "PFD", "width": 4096}]})", 8, "million pixels"},
        {"every gauge wide", R"({"placements": [{"gauge": "PFD", "width": 8192}, {"gauge": "MFD", "width": 8192},
            {"gauge": "EIC", "width": 8192}, {"gauge": "AP", "width": 8192}, {"gauge": "RADIO", "width": 8192},
            {"gauge": "MCP", "width": 8192}, {"gauge": "EIC_SEL", "width": 8192}]})", 1, "million pixels"},
    };
    for (const Case& c : cases) {
        // Parsing is outside the try block on purpose: each of these files is valid by itself, and
        // only the budget may refuse it.
        const sim::Scenario s = sim::parse_scenario(c.text, "bad.json");
        try {
            // With a single frame the frame budget cannot be the reason, so the refusal must come
            // from the size of the pictures.
            sim::check_budget(s, c.scale, 1);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const sim::ScenarioError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
    std::string many = R"({"placements": [)";
    // The count of placements is checked while parsing, so no budget call is needed to refuse this
    // one.
    for (int i = 0; i < 1000; ++i) many += std::string(i ? "," : "") + R"({"gauge": "AP"})";
    EXPECT_NE(error_of(many + "]}").find("placements: at most 64 placements, got 1000"), std::string::npos);
}

// Frames and pixels were capped apart: 500,000 frames at --scale 8 passed
// both and would have run for hours.
TEST(Loader, FrameAndPixelCapsAreOneWorkBudget) {
    // Passing "--frames" makes the message blame the option; without it, as further down, the
    // message blames the script's steps.
    auto error_of_budget = [](const sim::Scenario& s, double scale, int64_t frames) -> std::string {
        try {
            sim::check_budget(s, scale, frames, "--frames");
            return "";
        } catch (const sim::ScenarioError& e) {
            return e.what();
        }
    };
    const sim::Scenario cruise = sim::default_scenario();
    // The figure the sums below rest on. Scale applies to both width and height, so scale 8 means
    // 64 times as many pixels, 31,628,672.
    EXPECT_EQ(sim::frame_pixels(cruise, 1.0), 494198);
    // 500,000 times 494,198 is about 247 billion, just under the budget of 250 billion.
    EXPECT_EQ(error_of_budget(cruise, 1.0, 500000), "");
    // 500,000 times 31,628,672 is about 15.8 trillion, and that divided by 250 billion gives the
    // 63.3 in the message.
    const std::string scaled = error_of_budget(cruise, 8.0, 500000);
    EXPECT_NE(scaled.find("<built-in cruise>: --frames: the run would draw 500000 frames of 31.6 million pixels, "
                          "15.8 trillion pixel-frames, 63.3 times the budget of 250 billion a run may"),
              std::string::npos)
        << scaled;
    // These two lines enclose the limit: 7900 frames come to about 249.9 billion and pass, 8000
    // come to about 253 billion and do not.
    EXPECT_EQ(error_of_budget(cruise, 8.0, 7900), "");
    EXPECT_NE(error_of_budget(cruise, 8.0, 8000), "");
    // However small the pictures, a frame costs something.
    EXPECT_NE(error_of_budget(cruise, 0.1, 600000).find("1.2 times the budget"), std::string::npos);

    // A script's steps and holds add up.
    std::string steps = R"({"steps": [)";
    // 100000 is the most one step may ask for, so each step is valid and only their sum of
    // 3,000,000 is too much.
    for (int i = 0; i < 30; ++i) steps += std::string(i ? "," : "") + R"({"frames": 100000})";
    const sim::Scenario s = sim::parse_scenario(steps + "]}", "long.json");
    EXPECT_EQ(sim::run_frames(s), 3000000);
    try {
        sim::check_budget(s, 1.0, sim::run_frames(s));
        ADD_FAILURE() << "accepted";
    } catch (const sim::ScenarioError& e) {
        EXPECT_NE(std::string(e.what()).find("long.json: steps: the run would draw 3000000 frames"), std::string::npos)
            << e.what();
    }
    const sim::Scenario held =
        sim::parse_scenario(R"({"steps": [{"click": {"gauge": "AP", "x": 10, "y": 10, "hold": 3600}}]})", "h.json");
    // A hold is given in seconds and counted at 18 frames a second, 64,800 frames in all.
    EXPECT_EQ(sim::run_frames(held), 3600 * 18);
    EXPECT_EQ(sim::hold_frames(0, 1.0 / 18), 0);
    // 0.1 s is 1.8 frames, which counts as 2 whole ones; a hold of 0 adds none.
    EXPECT_EQ(sim::hold_frames(0.1, 1.0 / 18), 2);
    EXPECT_NE(error_of_budget(held, 8.0, sim::run_frames(held)), "");
}

TEST(Loader, StepsKeysAndFrameCountsAreChecked) {
    struct Case {
        const char* what;
        const char* text;
        const char* message;
    } cases[] = {
        {"click and frames", R"({"steps": [{"click": {"gauge": "AP", "x": 1, "y": 1}, "frames": 5}]})",
         "steps[0].click: a step is one of frames, click or set, and this one is already frames"},
        {"unknown step field", R"({"steps": [{"frames": 5, "dtt": 0.1}]})", "steps[0].dtt: unknown field"},
        {"unknown click field", R"({"steps": [{"click": {"gauge": "AP", "x": 1, "y": 1, "holdd": 1}}]})",
         "steps[0].click.holdd: unknown field"},
        {"extra beside set", R"({"steps": [{"set": {}, "note": 1}]})", "steps[0].note: unknown field"},
        {"zero frames", R"({"steps": [{"frames": 0}]})",
         "steps[0].frames: expected a frame count from 1 to 100000, got 0"},
        {"duplicate top key", R"({"time": 1, "time": 2})", "bad.json: duplicate key \"time\""},
        {"duplicate nested key", R"({"simvars": {"ALTITUDE_FT": 1, "ALTITUDE_FT": 2}})",
         "duplicate key \"ALTITUDE_FT\""},
    };
    for (const Case& c : cases) {
        // A step must be of one kind, misspelt fields are errors instead of being ignored, and a
        // key given twice is refused because one of its values would be lost.
        const std::string e = error_of(c.text);
        EXPECT_NE(e.find(c.message), std::string::npos) << c.what << ": " << e;
    }
    // The same key in different objects is fine.
    EXPECT_EQ(
        error_of(
            R"({"steps": [{"frames": 1}, {"frames": 2}], "simvars": {"ALTITUDE_FT": 1}, "named": {"ALTITUDE_FT": 1}})"),
        "");
}

// Sim variables go by catalogue name or by id, the same variable either way,
// in the scenario and in script steps; a name that is none is answered with
// the name meant.
TEST(Loader, SimVariablesByNameOrId) {
    const sim::Scenario s = sim::parse_scenario(
        R"({"simvars": {"PANEL_LIGHTS": 1, "74": 5000, "NAV1_IDENT": "SNV"},
            "steps": [{"set": {"simvars": {"COM1_STANDBY": 6224, "23": 6226}}}]})",
        "n.json");
    // 74 and ALTITUDE_FT are one variable, as are 23 and COM1_ACTIVE, so entries written by id are
    // found here under the named constant. Numbers and text are kept in separate members.
    EXPECT_EQ(s.simvars.at(host::PANEL_LIGHTS).number, 1);
    EXPECT_EQ(s.simvars.at(host::ALTITUDE_FT).number, 5000);
    EXPECT_EQ(s.simvars.at(host::NAV1_IDENT).text, "SNV");
    EXPECT_EQ(s.steps.at(0).set.simvars.at(host::COM1_STANDBY).number, 6224);
    EXPECT_EQ(s.steps.at(0).set.simvars.at(host::COM1_ACTIVE).number, 6226);

    // Suggestions are wanted for a missing unit suffix, for wrong case and for swapped letters. A
    // name close to nothing gets a general hint instead, and a key made of digits is reported as
    // an unknown id.
    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {R"({"simvars": {"HEADING": 1}})",
         "n.json: simvars.\"HEADING\": unknown sim variable \"HEADING\"; did you mean HEADING_DEG?"},
        {R"({"simvars": {"panel_lights": 1}})", "unknown sim variable \"panel_lights\"; did you mean PANEL_LIGHTS?"},
        {R"({"steps": [{"set": {"simvars": {"ALTITUDE_TF": 1}}}]})",
         "n.json: steps[0].set.simvars.\"ALTITUDE_TF\": unknown sim variable \"ALTITUDE_TF\"; did you mean "
         "ALTITUDE_FT?"},
        {R"({"simvars": {"QQQQQQQQQQ": 1}})",
         "unknown sim variable \"QQQQQQQQQQ\" (expected a name such as PANEL_LIGHTS, or an id)"},
        {R"({"simvars": {"": 1}})", "n.json: simvars.\"\": unknown sim variable \"\" (expected"},
        {R"({"simvars": {"1234567890": 1}})", "unknown sim variable id 1234567890"},
        // Both would land in one variable and one value be lost.
        {R"({"simvars": {"ALTITUDE_FT": 1, "74": 2}})",
         "simvars.\"ALTITUDE_FT\": sim variable 74 is already set here as \"74\""},
    };
    for (const auto& c : bad) {
        try {
            sim::parse_scenario(c.text, "n.json");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const sim::ScenarioError& e) {
            // The text is searched for, so a row may give just the part of the message that
            // matters to it.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.text << "\n  gave: " << e.what();
        }
    }
}

TEST(Loader, FilesThatAreNoScenarioAreNamed) {
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // folder.
    const fs::path dir = fs::temp_directory_path() / ("cockpit_loader_" + std::to_string(getpid()));
    fs::create_directories(dir);
    auto error_loading = [](const std::string& path) -> std::string {
        try {
            sim::load_scenario(path);
        } catch (const sim::ScenarioError& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_EQ(error_loading(dir.string()), dir.string() + ": is a folder, not a file");
    // This device never reaches an end of file, so the size limit has to stop the reading itself.
    EXPECT_EQ(error_loading("/dev/zero"), "/dev/zero: larger than 32 MiB, too large for an input file");
    EXPECT_NE(error_loading((dir / "none.json").string()).find("none.json: cannot open the file"), std::string::npos);
    fs::remove_all(dir);
}

TEST(Text, Utf8TextVariablesReachTheModuleAsWindows1252) {
    // The plane takes three bytes in UTF-8 but becomes a single question mark, one for each
    // character that cannot be shown.
    EXPECT_EQ(sim::to_cp1252("CAF\xC3\x89 \xE2\x82\xAC\xE2\x9C\x88"), "CAF\xC9 \x80?");  // É, €, and a plane it lacks
    // The literal is split because a hex escape takes every hex digit that follows, and the b
    // would become part of it.
    EXPECT_EQ(sim::to_cp1252("a\xFF" "b"), "a?b");                                   // malformed UTF-8
    EXPECT_EQ(sim::from_cp1252("CAF\xC9 \x80"), "CAF\xC3\x89 \xE2\x82\xAC");
    test::Cockpit cp(R"({"simvars": {"NAV1_IDENT": "M\u00dcN\u20ac\u2708"}})");
    EXPECT_EQ(cp.host.text(47), "M\xDCN\x80?");
    // The dump is UTF-8 again, so the umlaut and the euro sign come back, but the plane stays a
    // question mark: the host keeps only the converted text.
    EXPECT_EQ(sim::state_json(cp.host)["simvars"]["47"], "M\xC3\x9CN\xE2\x82\xAC?");
}

TEST(Output, TemporaryFileNeverFollowsAPlantedSymlink) {
    const fs::path dir = fs::temp_directory_path() / ("cockpit_output_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path victim = dir / "victim.txt";
    std::ofstream(victim) << "keep";
    // Where a temporary name was predictable, and the output itself.
    fs::create_symlink(victim, dir / ("PFD.png.tmp." + std::to_string(getpid())));
    fs::create_symlink(victim, dir / "cockpit.png");
    // Both writes must leave the victim alone, the first with a link waiting under a likely
    // temporary name, the second with a link in place of the output.
    sim::write_file((dir / "PFD.png").string(), std::string("png"));
    sim::write_file((dir / "cockpit.png").string(), std::string("panel"));
    std::ifstream in(victim);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "keep");
    EXPECT_FALSE(fs::is_symlink(dir / "cockpit.png"));  // replaced, not followed
    size_t files = 0;
    // A hidden file counts as 100, so it cannot make up for a missing visible one. The 4 are the
    // victim, the planted temporary link, PFD.png and cockpit.png.
    for (const auto& e : fs::directory_iterator(dir)) files += e.path().filename().string()[0] == '.' ? 100 : 1;
    EXPECT_EQ(files, 4u);  // no temporary file left behind
    struct stat st {};
    ASSERT_EQ(stat((dir / "PFD.png").c_str(), &st), 0);
    // The mask can be read only by setting a new one, so it is cleared and put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    // The finished file must have the permissions of any newly created file, 0644 under a mask of
    // 022, even though it was written under a temporary name.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    // The folder "no" does not exist and is not created; the failure must come as an OutputError.
    EXPECT_THROW(sim::write_file((dir / "no" / "x.png").string(), std::string("x")), sim::OutputError);
    fs::remove_all(dir);
}

}  // namespace

namespace {

// A 3600 s hold ran for minutes without a word: progress counted only
// whole steps.
TEST(Loader, LongHoldReportsProgressWhileItLasts) {
    // A hold of 1 s at 18 frames a second makes a single step of 18 frames, so progress counted by
    // steps would have nothing to say before the end.
    const sim::Scenario s =
        sim::parse_scenario(R"({"steps": [{"click": {"gauge": "AP", "x": 10, "y": 10, "hold": 1}}]})", "h.json");
    sim::Host host;
    sim::start(host, s, 1.0);
    std::ostringstream out;
    {
        // An interval of zero lets every frame report, which makes the output exact. The inner
        // block ends the object's life before the check after it.
        const sim::Progress progress(host, sim::run_frames(s), out, std::chrono::seconds(0));
        sim::run_step(host, s.steps[0], 1.0 / 18);
        EXPECT_EQ(progress.done(), 18);
    }
    std::string want;
    for (int i = 1; i <= 18; ++i) want += "cockpit: frame " + std::to_string(i) + " of 18\n";
    EXPECT_EQ(out.str(), want);
    // The host's frame hook (the timeline's) is given back.
    host.frame(1.0 / 18);
    // The extra frame must add no line, or the destroyed progress object would still be called
    // from the host's hook.
    EXPECT_EQ(out.str(), want);
}

}  // namespace
