// The FlightGear link under packed and endless input: the lines it reads
// between two frames, and the record's size.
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

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/flightgear_link.h"
#include "fixture.h"
#include "host/ids.h"
#include "sim/flightgear.h"
#include "sim/limits.h"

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
        sockaddr_in a = loopback(0);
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

    static sockaddr_in loopback(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }

    void start() {
        link_ = std::make_unique<web::FlightgearLink>(cockpit_.host, options_);
        const std::string listen = link_->status()["listen"];
        port_ = std::stoi(listen.substr(listen.rfind(':') + 1));
    }

    void send_all(const std::vector<std::string>& datagrams) const {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        const sockaddr_in a = loopback(port_);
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

}  // namespace
