// The cockpit command end to end: render and run outputs, and clear errors
// with exit status 2 for bad input.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// `status` stays -1 when the command could not be started or did not exit normally, for example
// after a signal, so it cannot pass for an expected 0 or 2.
struct Result {
    int status = -1;
    std::string output;  // stdout and stderr
};

// `prefix` runs it under another command (timeout, for a server).
Result run(const std::string& args, const std::string& prefix = "") {
    Result r;
    // The line goes through the shell, which splits `args` at spaces and would interpret special
    // characters, so paths are passed unquoted on the understanding that they contain neither.
    // Sending stderr into stdout lets one string hold errors and normal output alike.
    const std::string cmd = prefix + std::string(COCKPIT_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    // The output is read to its end first; a child blocked on a full pipe could otherwise keep
    // pclose waiting.
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Gives each test its own folder, made before it and removed after it. Process id and test name
// are both part of the folder's name, so tests running side by side do not touch each other's
// files.
class Cli : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("cockpit_cli_" + std::to_string(getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / name;
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the command reads it. The returned full path can go straight into an argument
        // string.
        std::ofstream(p) << text;
        return p.string();
    }
    json read_json(const std::string& name) {
        // A missing or malformed file makes json::parse throw, which GoogleTest reports as a
        // failure of the test.
        std::ifstream in(dir_ / name);
        return json::parse(in);
    }
    fs::path dir_;
};

TEST_F(Cli, RenderWritesEveryGaugeThePanelAndParsableOps) {
    const Result r = run("render --out " + (dir_ / "out").string() + " --ops");
    // Stops the test here, with the command's output as the explanation, since the file checks
    // below mean nothing after a failed run.
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* g : {"EIC", "EIC_SEL", "AP", "RADIO", "MCP", "PFD", "MFD"}) {
        EXPECT_TRUE(fs::exists(dir_ / "out" / (std::string(g) + ".png"))) << g;
        // Each picture must be named in the output as well as exist on disk.
        EXPECT_NE(r.output.find(std::string(g) + ".png"), std::string::npos) << g;
    }
    EXPECT_TRUE(fs::exists(dir_ / "out" / "cockpit.png"));
    const json pfd = read_json("out/PFD.ops.json");
    EXPECT_EQ(pfd["gauge"], "PFD");
    // Must be an ASSERT: the lines below index both canvases, and a const json does not check its
    // bounds.
    ASSERT_EQ(pfd["canvases"].size(), 2u);
    EXPECT_EQ(pfd["canvases"][0]["index"], 1);
    EXPECT_EQ(pfd["canvases"][0]["width"], 274);
    EXPECT_EQ(pfd["canvases"][0]["height"], 197);
    EXPECT_EQ(pfd["canvases"][1]["height"], 127);
    const json& first = pfd["canvases"][0]["ops"][0];
    EXPECT_EQ(first["op"], "clear");
    EXPECT_EQ(first["color"], "#030303");
    // Nothing is left behind but the outputs.
    for (const auto& e : fs::directory_iterator(dir_ / "out"))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(Cli, ScaleAndGaugeSelection) {
    const Result r = run("render --out " + (dir_ / "o").string() + " --gauge EIC --scale 2 --ops");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(dir_ / "o" / "EIC.png"));
    // The missing PFD picture shows that --gauge restricts what is written, not just what is
    // added.
    EXPECT_FALSE(fs::exists(dir_ / "o" / "PFD.png"));
    const json eic = read_json("o/EIC.ops.json");
    EXPECT_EQ(eic["canvases"][0]["width"], 636);
    EXPECT_EQ(eic["canvases"][0]["height"], 758);
}

TEST_F(Cli, RunRecordsEventsAndState) {
    // The steps run in order, so each check below can be traced to one of them: the frames set the
    // clock, the click raises the event, and the set step changes the state.
    const std::string script = write("s.json", R"({
      "simvars": {"DISPLAY_POWER": 1},
      "published": {"eic_modo": 2},
      "steps": [
        {"frames": 3, "dt": 0.5},
        {"click": {"gauge": "MFD", "x": 5, "y": 5}},
        {"set": {"simvars": {"ALTITUDE_FT": 1234}, "named": {"custom": 7}}},
        {"frames": 1}
      ]})");
    const Result r = run("run " + script + " --out " + (dir_ / "run").string());
    ASSERT_EQ(r.status, 0) << r.output;
    const json events = read_json("run/events.json");
    // The single click must leave exactly one event; the ASSERT also protects the indexing that
    // follows.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["key"], 66506);
    EXPECT_EQ(events[0]["value"], 310);
    // Three frames of 0.5 seconds come before the click, so the event carries t = 1.5.
    EXPECT_DOUBLE_EQ(events[0]["t"].get<double>(), 1.5);
    const json state = read_json("run/state.json");
    EXPECT_EQ(state["published"]["eic_modo"], 2);
    // The script sets ALTITUDE_FT by name, while the state file lists sim variables by id, here
    // 74.
    EXPECT_EQ(state["simvars"]["74"], 1234);
    EXPECT_EQ(state["named"]["custom"], 7);
    // The window number is the same 310 that the click's event carried as its value.
    EXPECT_EQ(state["windows"]["310"], true);
    EXPECT_TRUE(fs::exists(dir_ / "run" / "MFD.png"));
}

TEST_F(Cli, BadInputNamesFileFieldAndValue) {
    struct Case {
        const char* what;
        std::string file_text;  // empty: no scenario file
        std::string args;
        std::vector<std::string> message;
    } cases[] = {
        {"malformed JSON", "{\n  \"simvars\": {\"ALTITUDE_FT\": 1,}\n}", "", {"bad.json", "line 2", "column"}},
        {"unknown id", R"({"simvars": {"9999": 1}})", "", {"bad.json", "simvars.\"9999\"", "unknown sim variable id 9999"}},
        {"string for number", R"({"simvars": {"ALTITUDE_FT": "high"}})", "",
         {"bad.json", "simvars.\"ALTITUDE_FT\"", "\"high\""}},
        {"number for text", R"({"simvars": {"NAV1_IDENT": 5}})", "", {"simvars.\"NAV1_IDENT\"", "takes a string"}},
        {"fraction for integer", R"({"simvars": {"COM1_ACTIVE": 1.5}})", "", {"simvars.\"COM1_ACTIVE\"", "32-bit integer"}},
        {"unknown published", R"({"published": {"nope": 1}})", "", {"published.\"nope\""}},
        {"unknown section", R"({"simvar": {}})", "", {"bad.json", "simvar", "unknown section"}},
        {"unknown placement gauge", R"({"placements": [{"gauge": "HUD"}]})", "", {"placements[0].gauge", "HUD"}},
        {"NaN", R"({"simvars": {"ALTITUDE_FT": NaN}})", "",
         {"bad.json: simvars.\"ALTITUDE_FT\": NaN is not a number", "line 1, column 29"}},
        {"infinity", R"({"steps": [{"frames": 1}, {"set": {"simvars": {"ALTITUDE_FT": -Infinity}}}]})", "",
         {"steps[1].set.simvars.\"ALTITUDE_FT\": -Infinity is infinite"}},
        {"overflow", R"({"named": {"hora_del_dia": 1e400}})", "",
         {"named.\"hora_del_dia\": 1e400 is beyond the largest number a double holds"}},
        {"negative scale", "", "--scale -1", {"--scale", "-1"}},
        {"scale as typed", "", "--scale 9", {"--scale: expected a factor from 0.1 to 8, got 9\n"}},
        {"absurd scale", "", "--scale 1000", {"--scale"}},
        {"zero frames", "", "--frames 0", {"--frames", "0"}},
        {"unknown gauge", "", "--gauge HUD", {"--gauge", "HUD"}},
    };
    for (const auto& c : cases) {
        // The option cases run without a scenario. A case with text replaces the whole argument
        // string on the next line, so its `args` field is not used.
        std::string args = "render --out " + (dir_ / "x").string() + " " + c.args;
        if (!c.file_text.empty()) args = "render " + write("bad.json", c.file_text) + " --out " + (dir_ / "x").string();
        const Result r = run(args);
        // Status 2 separates refused input from other failures, and the case's label tells which
        // entry of the table went wrong.
        EXPECT_EQ(r.status, 2) << c.what << ": " << r.output;
        for (const auto& m : c.message) EXPECT_NE(r.output.find(m), std::string::npos) << c.what << ": " << r.output;
    }
    // The JSON is well formed and the gauge exists; only the point is wrong, so the refusal has to
    // name the step as well as the gauge.
    const std::string outside = write("click.json", R"({"steps": [{"click": {"gauge": "AP", "x": 542, "y": 10}}]})");
    const Result r = run("run " + outside + " --out " + (dir_ / "y").string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("steps[0].click"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("outside AP"), std::string::npos) << r.output;
    // This scenario was never written, so the error must name the path that was asked for.
    const Result missing = run("render " + (dir_ / "none.json").string() + " --out " + (dir_ / "z").string());
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("none.json"), std::string::npos);
}

TEST_F(Cli, SubcommandsVersionAndWarnings) {
    // A near miss gets a suggestion: "rendr" and "serv" are each one insertion away from a real
    // subcommand. "fly" gets the list of subcommands instead. Only --version is expected to
    // succeed.
    struct Case {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"", 2, "cockpit: a subcommand is required: render, run, serve or import-flightgear"},
        {"rendr --out x", 2, "unknown subcommand \"rendr\" (did you mean \"render\"?)"},
        {"serv", 2, "(did you mean \"serve\"?)"},
        {"fly", 2, "unknown subcommand \"fly\"; the subcommands are"},
        {"--version", 0, "cockpit 1."},
        {"serve --rate 0.5", 2, "--rate: expected 1 to 60 frames per second, got 0.5\n"},
    };
    for (const auto& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << ": " << r.output;
    }
    // Accepted, but said: a value the gauges draw nothing sensible for.
    const std::string odd = write("odd.json", R"({"published": {"eic_modo": 99, "pfd_dh": 200}})");
    // One run covers both sides: 99 for eic_modo must be warned about while the exit status stays
    // 0, and 200 for pfd_dh must pass without a word.
    const Result r = run("render " + odd + " --out " + (dir_ / "out").string());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("warning: " + odd + ": published.\"eic_modo\": 99 is outside 0 to 8"), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("pfd_dh"), std::string::npos) << r.output;
    // A layout file is read before anything starts.
    const std::string layout = write("layout.json", R"({"pages": {"left": {"show": "HUD"}}})");
    // Port 0 lets the system choose a free port, so the test cannot clash with another server. If
    // the layout were accepted, timeout would end the server after ten seconds with a status other
    // than 2, and the test would fail instead of hanging.
    const Result l = run("serve --layout " + layout + " --port 0", "timeout 10 ");
    EXPECT_EQ(l.status, 2) << l.output;
    EXPECT_NE(l.output.find("layout.json: pages.left.show: expected \"panel\" or a gauge"), std::string::npos)
        << l.output;
    // The live cockpit places its gauges itself: a scenario's placements are refused.
    const std::string placed = write("placed.json", R"({"placements": [{"gauge": "PFD", "width": 500}]})");
    // `render` takes placements, as other tests here use them, so this refusal belongs to `serve`
    // alone.
    const Result s = run("serve " + placed + " --port 0", "timeout 10 ");
    EXPECT_EQ(s.status, 2) << s.output;
    EXPECT_NE(s.output.find("placed.json: placements: the live cockpit places every gauge"), std::string::npos)
        << s.output;
}

TEST_F(Cli, LoaderAndOutputFailuresExitTwoNamingWhatFailed) {
    const std::string out = (dir_ / "out").string();
    // A hundred thousand nested lists would exhaust the stack of a parser that recurses without a
    // limit, so the command must stop at a set depth and report it.
    const std::string deep = write("deep.json", "{\"simvars\": " + std::string(100000, '[') + std::string(100000, ']') + "}");
    // 1e400 is well formed JSON but lies beyond a double's largest value, about 1.8e308.
    const std::string huge = write("huge.json", "{\"simvars\": {\"74\": 1e400}}");
    // An ordinary file, used below as the output folder itself and as the parent of one.
    const std::string file = write("file.txt", "x");
    // The cases cover both ends of a run, reading the scenario and preparing the output folder.
    // /dev/zero never reaches an end of file, so that case finishes only if reading stops at the
    // size limit.
    struct Case {
        const char* what;
        std::string args;
        std::vector<std::string> message;
    } cases[] = {
        {"deep nesting", "render " + deep + " --out " + out, {"deep.json: malformed JSON at line 1", "nested deeper"}},
        {"number beyond double", "run " + huge + " --out " + out, {"huge.json: simvars.\"74\": 1e400 is beyond", "line 1, column"}},
        {"folder as scenario", "render " + dir_.string() + " --out " + out, {"is a folder, not a file"}},
        {"endless scenario", "run /dev/zero --out " + out, {"/dev/zero: larger than 32 MiB"}},
        {"output is a file", "render --out " + file, {"file.txt: not a folder"}},
        {"output under a file", "render --out " + file + "/sub", {"file.txt/sub: cannot create the output folder"}},
    };
    for (const auto& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.what << ": " << r.output;
        for (const auto& m : c.message) EXPECT_NE(r.output.find(m), std::string::npos) << c.what << ": " << r.output;
    }
    // Four of the cases name this folder as their output, so its absence shows that a scenario
    // refused while loading leaves no empty folder behind.
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(Cli, PictureTooLargeToMakeIsAnErrorAndLeavesNoFile) {
    // Each size within its range, but the panel picture would pass the
    // image library's 32767-pixel side and gigabytes of memory.
    const std::string tall = write("tall.json", R"({"placements": [{"gauge": "EIC_SEL", "height": 8192}]})");
    // Large on both sides at once, where the scenario before it sets only a height.
    const std::string big = write("big.json", R"({"placements": [{"gauge": "PFD", "width": 8192, "height": 8192}]})");
    // Both scenarios must meet the same refusal. The picture's absence is checked after each run,
    // so a file left by the first is not blamed on the second.
    for (const std::string& f : {tall, big}) {
        const Result r = run("render " + f + " --out " + (dir_ / "out").string());
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find("placements: the run would compose"), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(dir_ / "out" / "cockpit.png"));
    }
    // The width is moderate until the scale is applied: 4096 times 8 is 32768, one pixel past the
    // longest side. Here only the exit status is checked.
    const Result scaled = run("render " + write("wide.json", R"({"placements": [{"gauge": "PFD", "width": 4096}]})") +
                              " --out " + (dir_ / "out").string() + " --scale 8");
    EXPECT_EQ(scaled.status, 2) << scaled.output;
}

// Start-up refusals of `serve` exited 1, as if the program had failed:
// what the user gave is refused with 2, whatever the kind.
TEST_F(Cli, ServeStartUpRefusalsExitTwo) {
    // Opens a loopback socket of the given type on a port the system picks and returns the
    // descriptor with the port as text. The port stays taken for as long as the descriptor is
    // open, and closing it is up to the caller.
    auto bound = [](int type) {
        const int fd = socket(AF_INET, type, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // Only a stream socket can listen; a datagram socket occupies its port as soon as it is
        // bound.
        if (type == SOCK_STREAM) listen(fd, 1);
        socklen_t len = sizeof a;
        // Binding to port 0 leaves the choice to the system, so the real number has to be read
        // back from the socket.
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        return std::pair<int, std::string>(fd, std::to_string(ntohs(a.sin_port)));
    };
    // Both sockets must exist before the table below, whose arguments and expected messages
    // contain their port numbers.
    const auto [tcp, tcp_port] = bound(SOCK_STREAM);
    const auto [udp, udp_port] = bound(SOCK_DGRAM);
    // Each case spoils one thing the server needs at start-up: a record file, a port or a host
    // name. The .invalid ending is reserved and does not resolve, so the last case does not depend
    // on the network.
    struct Case {
        const char* what;
        std::string args;
        std::vector<std::string> message;
    } cases[] = {
        {"record under no folder", "--flightgear-record /nonexistent-dir/r.csv",
         {"--flightgear-record /nonexistent-dir/r.csv: cannot write the FlightGear record: No such file"}},
        {"record is a folder", "--flightgear-record " + dir_.string(), {"cannot write the FlightGear record"}},
        {"UDP port in use", "--flightgear 127.0.0.1:" + udp_port,
         {"--flightgear: cannot listen on 127.0.0.1 port " + udp_port + ": Address already in use"}},
        {"TCP port in use", "--port " + tcp_port, {"port " + tcp_port + ": Address already in use"}},
        {"unknown send host", "--flightgear-send no-such-host.invalid:5501", {"--flightgear-send no-such-host.invalid"}},
    };
    for (const auto& c : cases) {
        std::string args = c.args;
        // Every option a case does not test gets a harmless value, so the refusal can come only
        // from the one it does. Searching from position 0 asks whether the arguments begin with
        // --port.
        if (args.rfind("--port", 0) != 0) args += " --port 0";
        // The space after the option name matters: without it, --flightgear-record and
        // --flightgear-send would match too, and those cases would run without a listening address
        // of their own.
        if (args.find("--flightgear ") == std::string::npos) args += " --flightgear 127.0.0.1:0";
        const Result r = run("serve " + args, "timeout 10 ");  // one that starts is stopped
        EXPECT_EQ(r.status, 2) << c.what << ": " << r.output;
        for (const auto& m : c.message) EXPECT_NE(r.output.find(m), std::string::npos) << c.what << ": " << r.output;
    }
    // Closed only after the last case, because the two "in use" cases need the ports occupied
    // while the server starts.
    close(tcp);
    close(udp);
}

}  // namespace
