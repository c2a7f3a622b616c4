// The FlightGear link and import-flightgear under packed, endless and
// hostile input: the lines the link reads between two frames, the record's
// size, and captures the import must turn into scenarios the loader reads.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/flightgear_link.h"
#include "fixture.h"
#include "host/ids.h"
#include "sim/flightgear.h"
#include "sim/flightgear_import.h"
#include "sim/scenario.h"
#include "sim/timeline.h"
#include "sim/limits.h"
#include "tests/socket_io.h"

namespace {

namespace fg = sim::flightgear;
namespace fs = std::filesystem;

size_t column(const std::string& node) {
    const auto& c = fg::columns();
    return static_cast<size_t>(std::find(c.begin(), c.end(), node) - c.begin());
}

// A line of the protocol at time `t` giving only the indicated altitude.
std::string line(double t, double altitude) {
    std::vector<std::string> f(fg::columns().size());
    f[0] = std::to_string(t);
    f[column("/instrumentation/altimeter/indicated-altitude-ft")] = std::to_string(altitude);
    std::string out;
    for (size_t i = 0; i < f.size(); ++i) out += (i ? "," : "") + f[i];
    return out;
}

class LinkLimits : public testing::Test {
protected:
    void SetUp() override {
        back_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a = test::loopback(0);
        ASSERT_EQ(bind(back_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t len = sizeof a;
        getsockname(back_, reinterpret_cast<sockaddr*>(&a), &len);
        options_.listen = {"127.0.0.1", 0};
        options_.send = {"127.0.0.1", ntohs(a.sin_port)};
    }
    void TearDown() override {
        link_.reset();
        close(back_);
    }

    void start() {
        link_ = std::make_unique<web::FlightgearLink>(cockpit_.host, options_);
        const std::string listen = link_->status()["listen"];
        port_ = std::stoi(listen.substr(listen.rfind(':') + 1));
    }

    void send_all(const std::vector<std::string>& datagrams) const {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        const sockaddr_in a = test::loopback(port_);
        for (const auto& d : datagrams)
            ASSERT_EQ(sendto(fd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a),
                      static_cast<ssize_t>(d.size()));
        close(fd);
    }

    // Sends each datagram, then lets the link read what is waiting.
    void receive(const std::vector<std::string>& datagrams) {
        send_all(datagrams);
        ASSERT_GE(link_->fd(), 0);
        pollfd p{link_->fd(), POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 2000), 1);
        link_->receive();
    }

    nlohmann::json status() const { return link_->status(); }

    test::Cockpit cockpit_;
    web::FlightgearOptions options_;
    std::unique_ptr<web::FlightgearLink> link_;
    int back_ = -1, port_ = 0;
};

// Packed datagrams stalled the frame loop: every line of each was read on
// the loop's thread, 100 to 10,900 of them a datagram. Now the lines of a
// datagram past the frame's budget are dropped and counted.
TEST_F(LinkLimits, PackedDatagramsAreCutToTheFrameBudget) {
    start();
    constexpr size_t kLines = sim::limits::kFlightgearLinesPerFrame;
    std::string packed;
    for (int i = 1; i <= 100; ++i) packed += line(i, i) + "\n";
    receive({packed});
    EXPECT_EQ(status()["packets"], kLines);
    EXPECT_EQ(status()["over_budget"], 100 - kLines);
    EXPECT_EQ(cockpit_.host.real(host::ALTITUDE_FT), static_cast<double>(kLines));  // the first ones count

    // A new frame, a new budget: short bad lines cost a line each.
    cockpit_.host.frame(1.0 / 18);
    std::string bad;
    for (int i = 0; i < 10900; ++i) bad += "1,2,3\n";
    receive({bad});
    EXPECT_EQ(status()["dropped"], kLines);
    EXPECT_EQ(status()["over_budget"], 100 - kLines + 10900 - kLines);

    // Long lines spend the bytes first: 8 of 9000 bytes pass 64 KiB.
    cockpit_.host.frame(1.0 / 18);
    std::string longer;
    for (int i = 0; i < 7; ++i) longer += std::string(9000, 'x') + "\n";
    receive({longer, longer});
    EXPECT_EQ(status()["dropped"], kLines + 8);
    EXPECT_EQ(status()["over_budget"], 100 - kLines + 10900 - kLines + 6);

    cockpit_.host.frame(1.0 / 18);
    receive({line(200, 4321)});
    EXPECT_EQ(status()["packets"], kLines + 1);
    EXPECT_EQ(cockpit_.host.real(host::ALTITUDE_FT), 4321);
}

// A burst of single lines is not lost: once the frame's budget is spent the
// link is not polled, and what waits is read at the next frames.
TEST_F(LinkLimits, ABurstOfLinesWaitsForTheNextFrames) {
    start();
    constexpr size_t kLines = sim::limits::kFlightgearLinesPerFrame;
    std::vector<std::string> burst;
    for (int i = 1; i <= 100; ++i) burst.push_back(line(i, i) + "\n");
    receive(burst);
    EXPECT_EQ(status()["packets"], kLines);
    EXPECT_EQ(link_->fd(), -1);
    link_->receive();  // a turn that reads anyway takes nothing more
    EXPECT_EQ(status()["packets"], kLines);
    for (size_t frame = 2; frame <= 4; ++frame) {
        cockpit_.host.frame(1.0 / 18);
        ASSERT_GE(link_->fd(), 0);
        link_->receive();
        EXPECT_EQ(status()["packets"], std::min<size_t>(100, frame * kLines));
    }
    EXPECT_EQ(status()["over_budget"], 0);
    EXPECT_EQ(status()["overflow"], 0);
    EXPECT_EQ(cockpit_.host.real(host::ALTITUDE_FT), 100);
}

// The record had no bound (108 MB in 10 s of a flood).
TEST_F(LinkLimits, RecordStopsAtItsLimitAndSaysSo) {
    const fs::path file = fs::path(testing::TempDir()) / ("record_" + std::to_string(getpid()) + ".csv");
    const std::string one = line(1, 100);
    options_.record = file.string();
    options_.record_limit = 3 * (one.size() + 1) + 10;
    start();
    std::vector<std::string> lines;
    testing::internal::CaptureStderr();
    for (int i = 1; i <= 5; ++i) {
        lines.push_back(line(i, 100 * i));
        receive({lines.back() + "\n"});
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("--flightgear-record " + file.string() + ": reached its limit of " +
                       std::to_string(options_.record_limit) + " bytes; recording stopped after 3 lines"),
              std::string::npos)
        << err;
    EXPECT_EQ(status()["packets"], 5);  // the link goes on
    EXPECT_EQ(status()["record"]["lines"], 3);
    EXPECT_EQ(status()["record"]["stopped"], "reached its limit of " + std::to_string(options_.record_limit) + " bytes");
    std::ifstream in(file);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n");
    fs::remove(file);
}

// --- import-flightgear

std::string join(const std::vector<std::string>& f) {
    std::string out;
    for (size_t i = 0; i < f.size(); ++i) out += (i ? "," : "") + f[i];
    return out;
}

// A line at time `t` with every number and flag of the table: reals along
// slow curves within their ranges (or, `wild`, at one end of the range then
// the other), flags turning every 50th line.
std::string flight_line(double t, int n, bool wild = false) {
    std::vector<std::string> f(fg::columns().size());
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", t);
    f[0] = buf;
    size_t count = 0;
    const fg::Row* rows = fg::table(&count);
    for (size_t i = 0; i < count; ++i) {
        const fg::Row& r = rows[i];
        const size_t c = column(r.node);
        if (!f[c].empty()) continue;
        if (r.conv == fg::Conv::Linear) {
            const double x = wild ? (n % 2 ? r.hi : r.lo)
                                  : r.lo + (r.hi - r.lo) * (0.5 + 0.4 * std::sin(t / 30 + static_cast<double>(c)));
            std::snprintf(buf, sizeof buf, "%.9g", x);
            f[c] = buf;
        } else if (r.conv == fg::Conv::Flag || r.conv == fg::Conv::ToFrom || r.conv == fg::Conv::MarkerIs) {
            f[c] = (wild ? n % 2 : (n / 50 + static_cast<int>(c)) % 2) ? "true" : "false";
        }
    }
    return join(f);
}

struct Command {
    int status = -1;
    std::string err;
};

// `cockpit import-flightgear CAPTURE --out OUT`, its standard error kept.
Command import_command(const std::string& capture, const std::string& out) {
    const std::string err = out + ".err";
    const std::string cmd = std::string(COCKPIT_BINARY) + " import-flightgear '" + capture + "' --out '" + out +
                            "' 2>'" + err + "' >/dev/null";
    Command r;
    const int st = std::system(cmd.c_str());
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream in(err);
    std::stringstream s;
    s << in.rdbuf();
    r.err = s.str();
    fs::remove(err);
    return r;
}

class Imports : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) /
               ("cockpit_import_" + std::to_string(getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return (dir_ / name).string();
    }
    fs::path dir_;
};

// A 10 MB capture imported into a 34 MB scenario that render and serve
// refuse, in 2 GB of memory. Now the scenario keeps each real to a step far
// below what a display shows and leaves out the keys the lines around them
// give.
TEST_F(Imports, ATenMegabyteCaptureImportsIntoAScenarioTheLoaderReads) {
    std::string text;
    std::vector<std::string> lines;
    for (int n = 0; text.size() < 10'000'000; ++n) {
        lines.push_back(flight_line(100 + n * 0.05, n));
        text += lines.back() + "\n";
    }
    const std::string scenario = fg::import_capture(text, "big.csv");
    EXPECT_LE(scenario.size(), sim::limits::kMaxScenarioBytes);
    const sim::Scenario s = sim::parse_scenario(scenario, "big.json");
    const double t0 = fg::read_line(lines[0]).time;
    for (size_t i = 0; i < lines.size(); i += 13) {
        const fg::Reading r = fg::read_line(lines[i]);
        const auto at = s.timeline.values_at(r.time - t0);
        for (const auto& [var, v] : r.values) {
            if (v.is_text) continue;
            ASSERT_NEAR(at.at(var), v.number, fg::Import::resolution(var) + 1e-9) << "line " << i + 1 << ", " << var;
        }
    }

}

// One that would still pass the loader's limits is refused, writing nothing.
TEST_F(Imports, ACaptureBeyondTheLoadersLimitsIsRefused) {
    // Every value at one end of its range, then the other: nothing to leave
    // out, and more than 32 MiB of keys.
    std::string wild;
    for (int n = 0; wild.size() < 22'000'000; ++n) wild += flight_line(n * 0.05, n, true) + "\n";
    const std::string out = (dir_ / "wild.json").string();
    const Command r = import_command(write("wild.csv", wild), out);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("wild.csv: line "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(": the scenario would have more than 32 MiB, more than render and serve read"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(out));
}

// Lines under a millisecond apart were keyed at the same rounded time, and
// render refused the timeline.
TEST_F(Imports, LinesUnderAMillisecondApartKeepIncreasingKeyTimes) {
    std::string text;
    std::vector<std::string> lines;
    const char* const times[] = {"10", "10.0004", "10.0008", "10.00080001", "10.000800011", "10.001", "11"};
    for (int n = 0; n < 7; ++n) {
        std::vector<std::string> f(fg::columns().size());
        f[0] = times[n];
        f[column("/instrumentation/altimeter/indicated-altitude-ft")] = std::to_string(1000 + n * n * 10);
        f[column("/instrumentation/transponder/id-code")] = n % 2 ? "7700" : "1200";
        lines.push_back(join(f));
        text += lines.back() + "\n";
    }
    const sim::Scenario s = sim::parse_scenario(fg::import_capture(text, "close.csv"), "close.json");
    for (const auto& l : lines) {
        const fg::Reading r = fg::read_line(l);
        for (const auto& [var, v] : r.values) {
            if (v.is_text) continue;
            EXPECT_NEAR(s.timeline.values_at(r.time - 10).at(var), v.number, fg::Import::resolution(var) + 1e-9)
                << l.substr(0, 20) << ", " << var;
        }
    }
}

// A capture named in no UTF-8 gave the JSON library's exception (exit 1)
// and no scenario.
TEST_F(Imports, ACaptureNameInAnyEncodingIsCarriedNotAnException) {
    const std::string name = "fl\xff\xfe" "ight.csv";
    const std::string capture = write(name, flight_line(1, 0) + "\n" + flight_line(2, 1) + "\n");
    const std::string out = (dir_ / "out.json").string();
    const Command r = import_command(capture, out);
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(out);
    const nlohmann::json j = nlohmann::json::parse(in);
    EXPECT_NE(j["description"].get<std::string>().find("fl\xEF\xBF\xBD\xEF\xBF\xBDight.csv, 2 lines"),
              std::string::npos)
        << j["description"];
    EXPECT_NO_THROW(sim::load_scenario(out));
    // Its messages name it as it is.
    const Command bad = import_command(write(name, "1,2,3\n"), out);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find(name + ": line 1: expected"), std::string::npos) << bad.err;
}

// A session recorded from the live link, which takes a line without its
// one bad value, could not be imported: the import refused the whole file.
TEST_F(Imports, ARecordedSessionWithABadValueImportsWithoutIt) {
    const size_t alt = column("/instrumentation/altimeter/indicated-altitude-ft");
    std::vector<std::string> lines;
    for (int n = 0; n < 30; ++n) {
        std::vector<std::string> f(fg::columns().size());
        f[0] = std::to_string(1 + n);
        f[alt] = std::to_string(1000 + 10 * n);
        f[column("/orientation/pitch-deg")] = std::to_string(n);
        if (n >= 5) f[alt] = n % 2 ? "1e9" : "abc";  // 25 bad values
        if (n == 29) f[alt] = "1290";
        lines.push_back(join(f));
    }
    std::vector<std::string> f(fg::columns().size());
    f[0] = "soon";
    lines.insert(lines.begin() + 2, join(f));  // line 3: no time, so not keyable
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    const std::string capture = write("session.csv", text);
    const std::string out = (dir_ / "session.json").string();
    const Command r = import_command(capture, out);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(capture +
                         ": line 3: field 1 (/sim/time/elapsed-sec): not a time in seconds \"soon\"; the line is left out"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(capture + ": line 7: field 4 (/instrumentation/altimeter/indicated-altitude-ft): out of range "
                                   "\"1e9\"; the line is taken without it"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(capture + ": line 8: field 4 (/instrumentation/altimeter/indicated-altitude-ft): not a number "
                                   "\"abc\"; the line is taken without it"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(capture + ": 5 more like these"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(capture + ": 24 values and 1 lines left out"), std::string::npos) << r.err;
    const sim::Scenario s = sim::load_scenario(out);
    // The altitude runs straight from its last good value to the next; the
    // rest of each line is there.
    EXPECT_NEAR(s.timeline.values_at(3).at(host::ALTITUDE_FT), 1030, 1e-9);
    EXPECT_NEAR(s.timeline.values_at(16).at(host::ALTITUDE_FT), 1040 + (1290 - 1040) * 12.0 / 25, 1e-9);
    EXPECT_NEAR(s.timeline.values_at(16).at(host::PITCH_DEG), -16, 1e-9);
}

}  // namespace
