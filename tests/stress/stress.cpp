// Stress: `cockpit serve` on loopback with every kind of bad client at once
// beside a real page: clients that trickle their request heads, clients that
// pipeline requests, clients that pipeline and never read, and a page that
// reads its pictures and presses buttons. The frame loop must hold its
// pace, /state must answer quickly, memory must stay within a bound, and
// everything stops by itself. Then the same loop with the FlightGear link
// under 10 s of a flood of packed datagrams.
//   cockpit_stress [SECONDS]   (default 20)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/capture.h"
#include "tests/serve_process.h"
#include "tests/socket_io.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double kMinFps = 17;          // of the 18 the server runs
constexpr auto kMaxStateLatency = 1s;   // a fresh /state request to its whole answer
constexpr long kMaxRssKb = 160 * 1024;  // the server's resident memory throughout
constexpr int kSlowClients = 48;        // with the others, more than the server holds
constexpr int kPipeliners = 10;
constexpr int kNonReaders = 10;

std::atomic<bool> g_stop{false};
int g_port = 0;

using test::recv_some;
using test::send_all;

std::string request(const std::string& path) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(g_port) + "\r\n\r\n";
}

long rss_kb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// --- the clients

// One header byte a second on each connection; a new one when dropped.
void slow_clients(std::atomic<long>& dropped) {
    std::vector<int> fds(kSlowClients, -1);
    const std::string head = request("/state");
    size_t sent = 0;
    while (!g_stop) {
        for (int& fd : fds) {
            if (fd < 0) fd = test::connect_loopback(g_port);
            if (fd < 0) continue;
            char b;
            const ssize_t n = recv(fd, &b, 1, MSG_DONTWAIT);
            if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK) ||
                send(fd, &head[sent % (head.size() - 4)], 1, MSG_NOSIGNAL) != 1) {
                close(fd);
                fd = -1;
                ++dropped;
            }
        }
        ++sent;
        for (int i = 0; i < 10 && !g_stop; ++i) std::this_thread::sleep_for(100ms);
    }
    for (int fd : fds)
        if (fd >= 0) close(fd);
}

// Fifty requests at a time on one connection, then all fifty answers.
void pipeliner(std::atomic<long>& answered) {
    std::string batch;
    for (int i = 0; i < 50; ++i) batch += request("/state");
    int fd = -1;
    while (!g_stop) {
        if (fd < 0) fd = test::connect_loopback(g_port);
        if (fd < 0 || !send_all(fd, batch)) {
            if (fd >= 0) close(fd);
            fd = -1;
            continue;
        }
        std::string in;
        int got = 0;
        size_t pos = 0;
        while (got < 50 && !g_stop) {
            const size_t head_end = in.find("\r\n\r\n", pos);
            if (head_end != std::string::npos) {
                const size_t cl = in.find("Content-Length: ", pos);
                const size_t len = std::stoul(in.substr(cl + 16));
                if (in.size() >= head_end + 4 + len) {
                    pos = head_end + 4 + len;
                    ++got;
                    ++answered;
                    continue;
                }
            }
            if (!recv_some(fd, in, 2000)) break;
        }
        if (got < 50) {
            close(fd);
            fd = -1;
        }
    }
    if (fd >= 0) close(fd);
}

// Pipelines 60 kB of requests and never reads; a new one when dropped.
void non_reader() {
    std::string flood;
    while (flood.size() < 60000) flood += request("/state");
    int fd = -1;
    while (!g_stop) {
        if (fd < 0) {
            fd = test::connect_loopback(g_port);
            if (fd >= 0) {
                const int small = 4096;
                setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
                send(fd, flood.data(), flood.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            }
        }
        char b;
        if (fd >= 0 && recv(fd, &b, 0, MSG_DONTWAIT) == 0) {  // peek for a close without reading
            pollfd p{fd, POLLRDHUP, 0};
            if (poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
                close(fd);
                fd = -1;
            }
        }
        std::this_thread::sleep_for(200ms);
    }
    if (fd >= 0) close(fd);
}

std::string masked_text(const std::string& payload) {
    std::string f(1, '\x81');
    f += static_cast<char>(0x80 | payload.size());  // page messages are short
    const char key[4] = {0x11, 0x22, 0x33, 0x44};
    f.append(key, 4);
    for (size_t i = 0; i < payload.size(); ++i) f += static_cast<char>(payload[i] ^ key[i & 3]);
    return f;
}

// The page: handshake, pictures read as they come, a button pressed and
// released every second.
void page(std::atomic<long>& pictures, std::atomic<bool>& ok) {
    const int fd = test::connect_loopback(g_port);
    if (fd < 0) return;
    send_all(fd, "GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(g_port) +
                     "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                     "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
    std::string buf;
    while (buf.find("\r\n\r\n") == std::string::npos && recv_some(fd, buf, 5000)) {
    }
    if (buf.rfind("HTTP/1.1 101", 0) != 0) {
        close(fd);
        return;
    }
    ok = true;
    buf.erase(0, buf.find("\r\n\r\n") + 4);
    int mcp = -1;
    auto last_press = Clock::now();
    while (!g_stop) {
        int opcode;
        size_t pos;
        uint64_t len;
        while (test::next_frame(buf, opcode, pos, len)) {
            if (opcode == 2) ++pictures;
            if (opcode == 1 && mcp < 0) {
                const auto j = nlohmann::json::parse(buf.substr(pos, len), nullptr, false);
                if (j.is_object() && j.value("type", "") == "hello")
                    for (const auto& p : j["placements"]) {
                        if (p["gauge"] == "MCP") mcp = p["index"].get<int>();
                        // Shown at design size, as the panel page shows them at scale 1.
                        send_all(fd, masked_text(nlohmann::json{{"type", "size"},
                                                                {"p", p["index"]},
                                                                {"w", p["design"][0]},
                                                                {"h", p["design"][1]}}
                                                     .dump()));
                    }
            }
            buf.erase(0, pos + len);
        }
        if (mcp >= 0 && Clock::now() - last_press > 1s) {
            last_press = Clock::now();
            send_all(fd, masked_text(R"({"type":"down","p":)" + std::to_string(mcp) + R"(,"x":40,"y":180})"));
            send_all(fd, masked_text(R"({"type":"up"})"));
        }
        // A quiet 50 ms is no close: under load the next picture can come just after.
        if (test::recv_for(fd, buf, 50) == test::Got::closed) {
            std::printf("stress: the server closed the page's connection early\n");
            break;
        }
    }
    close(fd);
}

struct Probe {
    double t = 0;
    long frame = -1;
    double latency = 0;
};

// A fresh connection asking /state; frame -1 when no whole answer came.
Probe probe(Clock::time_point t0, nlohmann::json* state = nullptr) {
    Probe p;
    const auto start = Clock::now();
    p.t = std::chrono::duration<double>(start - t0).count();
    const int fd = test::connect_loopback(g_port);
    if (fd < 0) return p;
    send_all(fd, "GET /state HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(g_port) + "\r\nConnection: close\r\n\r\n");
    std::string in;
    while (recv_some(fd, in, 3000)) {
    }
    close(fd);
    p.latency = std::chrono::duration<double>(Clock::now() - start).count();
    const size_t body = in.find("\r\n\r\n");
    if (in.rfind("HTTP/1.1 200", 0) != 0 || body == std::string::npos) return p;
    const auto j = nlohmann::json::parse(in.substr(body + 4), nullptr, false);
    if (j.is_object() && j.contains("frame")) p.frame = j["frame"].get<long>();
    if (state && j.is_object()) *state = j;
    return p;
}

// SIGTERM, then SIGKILL if it does not stop within 5 s; whether it exited 0.
bool stop_server(pid_t pid) {
    kill(pid, SIGTERM);
    int status = -1;
    bool exited = false;
    for (int i = 0; i < 100 && !exited; ++i) {
        exited = waitpid(pid, &status, WNOHANG) == pid;
        if (!exited) std::this_thread::sleep_for(50ms);
    }
    if (!exited) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    return exited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Starts `cockpit serve ARGS --port 0`; its HTTP port into g_port and,
// with the FlightGear link, its UDP port into `udp`.
pid_t start_server(const std::vector<std::string>& args, int* udp = nullptr) {
    std::vector<std::string> all = {"--port", "0"};
    all.insert(all.end(), args.begin(), args.end());
    const std::regex url(udp ? R"(http://127\.0\.0\.1:(\d+)/[\s\S]*receiving on 127\.0\.0\.1 port (\d+))"
                             : R"(http://127\.0\.0\.1:(\d+)/)");
    test::ServeProcess server;
    std::smatch m;
    std::string text;
    if (!server.start(all, url, m, text)) {
        if (server.pid > 0) stop_server(server.pid);
        return -1;
    }
    g_port = std::stoi(m[1]);
    if (udp) *udp = std::stoi(m[2]);
    // The rest of its output is not needed; a closed pipe must not stop it.
    std::thread([fd = server.out] {
        char b[256];
        while (read(fd, b, sizeof b) > 0) {
        }
        close(fd);
    }).detach();
    return server.pid;
}

// The frame rate between the first and the last answered probe.
double frame_rate(const std::vector<Probe>& probes, double* max_latency, int* failed) {
    *max_latency = 0;
    *failed = 0;
    Probe first, last;
    for (const Probe& p : probes) {
        *max_latency = std::max(*max_latency, p.latency);
        if (p.frame < 0) {
            ++*failed;
            continue;
        }
        if (first.frame < 0) first = p;
        last = p;
    }
    return last.t > first.t ? (last.frame - first.frame) / (last.t - first.t) : 0;
}

// The recorded approach's lines, to pack into datagrams.
std::vector<std::string> capture_lines() {
    return test::capture_lines(COCKPIT_SOURCE_DIR "/tests/flightgear/phnl-08l-approach.csv.gz");
}

// The checks of a run: each one passed or failed, and every failure said.
struct Tally {
    int passed = 0, failed = 0;
    void check(bool ok, const char* what) {
        (ok ? passed : failed)++;
        if (!ok) std::printf("stress: FAILED: %s\n", what);
    }
};

// `serve --flightgear` with 1000 datagrams a second for kFloodSeconds:
// the first half 100 recorded lines each, the second half 10,900 short bad
// lines each. The frame loop must hold 15 frames a second, /state answer
// within 1 s, and every sim variable stay a number.
void flood(Tally& t) {
    constexpr double kFloodMinFps = 15;
    constexpr int kFloodSeconds = 10;
    const std::vector<std::string> lines = capture_lines();
    if (lines.size() < 200) {
        t.check(false, "no recorded lines to send");
        return;
    }
    // Where the link sends the panels' changes: a property server that
    // takes the connection and never reads it.
    const int back = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = test::loopback(0);
    bind(back, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(back, 1);
    socklen_t len = sizeof a;
    getsockname(back, reinterpret_cast<sockaddr*>(&a), &len);
    int udp = 0;
    const pid_t pid = start_server({COCKPIT_SOURCE_DIR "/scenarios/approach.json", "--flightgear", "127.0.0.1:0",
                                    "--flightgear-send", "127.0.0.1:" + std::to_string(ntohs(a.sin_port))},
                                   &udp);
    if (pid <= 0) {
        close(back);
        t.check(false, "the FlightGear server did not start");
        return;
    }
    std::string good, bad;
    for (size_t i = 0; i < 100; ++i) good += lines[lines.size() / 2 + i] + "\n";
    for (int i = 0; i < 10900; ++i) bad += "1,2,3\n";

    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    std::thread sender([&] {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const sockaddr_in to = test::loopback(udp);
        const auto t0 = Clock::now();
        auto next = t0;
        while (!stop) {
            const std::string& d = Clock::now() - t0 < std::chrono::seconds(kFloodSeconds) / 2 ? good : bad;
            if (sendto(fd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0) ++sent;
            next += 1ms;
            std::this_thread::sleep_until(next);
        }
        close(fd);
    });
    const auto t0 = Clock::now();
    std::vector<Probe> probes;
    nlohmann::json last_state;
    while (Clock::now() - t0 < std::chrono::seconds(kFloodSeconds)) {
        probes.push_back(probe(t0, &last_state));
        std::this_thread::sleep_for(250ms);
    }
    stop = true;
    sender.join();
    const bool stopped = stop_server(pid);
    close(back);

    double max_latency = 0;
    int failed_probes = 0;
    const double fps = frame_rate(probes, &max_latency, &failed_probes);
    const nlohmann::json fg = last_state.is_object() ? last_state["flightgear"] : nlohmann::json();
    bool finite = last_state.is_object() && last_state["simvars"].is_object();
    if (finite)
        for (const auto& [id, v] : last_state["simvars"].items()) finite = finite && !v.is_null();
    std::printf("stress: FlightGear flood, %ld datagrams in %d s (100 good lines, then 10,900 bad ones each): "
                "frame loop %.2f frames/s; /state slowest %.0f ms; %s lines taken, %s dropped, %s over budget, "
                "%s datagrams overflowed\n",
                sent.load(), kFloodSeconds, fps, max_latency * 1000, fg.value("packets", nlohmann::json()).dump().c_str(),
                fg.value("dropped", nlohmann::json()).dump().c_str(),
                fg.value("over_budget", nlohmann::json()).dump().c_str(),
                fg.value("overflow", nlohmann::json()).dump().c_str());
    t.check(fps >= kFloodMinFps, "the frame loop fell below 15 frames per second under the FlightGear flood");
    t.check(failed_probes == 0 && max_latency < std::chrono::duration<double>(kMaxStateLatency).count(),
          "/state did not answer within 1 s under the FlightGear flood");
    t.check(sent > kFloodSeconds * 900, "the flood sent fewer than 900 datagrams a second");
    auto count = [&](const char* key) { return fg.is_object() ? fg.value(key, 0L) : 0L; };
    t.check(count("packets") > 0 && count("dropped") > 0 && count("over_budget") > 0,
          "the flood's lines were not taken, dropped and cut to the budget");
    t.check(finite, "a sim variable was not a number after the flood");
    t.check(stopped, "the FlightGear server did not stop cleanly");
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 20;
    signal(SIGPIPE, SIG_IGN);
    const pid_t pid = start_server({COCKPIT_SOURCE_DIR "/scenarios/approach.json"});
    if (pid <= 0) {
        std::printf("stress: the server did not start\n0 passed, 1 failed\n");
        return 1;
    }
    std::atomic<long> dropped{0}, answered{0}, pictures{0};
    std::atomic<bool> page_ok{false};
    std::vector<std::thread> clients;
    clients.emplace_back(slow_clients, std::ref(dropped));
    for (int i = 0; i < kPipeliners; ++i) clients.emplace_back(pipeliner, std::ref(answered));
    for (int i = 0; i < kNonReaders; ++i) clients.emplace_back(non_reader);
    clients.emplace_back(page, std::ref(pictures), std::ref(page_ok));

    const auto t0 = Clock::now();
    std::vector<Probe> probes;
    long max_rss = 0;
    std::this_thread::sleep_for(2s);  // every client at work before measuring
    while (Clock::now() - t0 < std::chrono::seconds(seconds)) {
        probes.push_back(probe(t0));
        max_rss = std::max(max_rss, rss_kb(pid));
        std::this_thread::sleep_for(250ms);
    }
    g_stop = true;
    for (auto& t : clients) t.join();
    const bool stopped = stop_server(pid);

    double max_latency = 0;
    int failed_probes = 0;
    const double fps = frame_rate(probes, &max_latency, &failed_probes);
    std::printf("stress: %d s, %d slow + %d pipelining + %d non-reading clients and a page\n", seconds, kSlowClients,
                kPipeliners, kNonReaders);
    std::printf("stress: frame loop %.2f frames/s; /state %zu probes, %d unanswered, slowest %.0f ms\n", fps,
                probes.size(), failed_probes, max_latency * 1000);
    std::printf("stress: server RSS peak %.1f MB; %ld pipelined answers read; %ld slow connections dropped; "
                "%ld pictures to the page\n",
                max_rss / 1024.0, answered.load(), dropped.load(), pictures.load());
    Tally t;
    t.check(fps >= kMinFps, "the frame loop fell below 17 frames per second");
    t.check(failed_probes == 0 && max_latency < std::chrono::duration<double>(kMaxStateLatency).count(),
          "/state did not answer within 1 s");
    t.check(max_rss > 0 && max_rss < kMaxRssKb, "the server's memory passed its bound");
    t.check(page_ok && pictures > seconds * 10, "the page got too few pictures");
    t.check(answered > 0, "pipelined requests went unanswered");
    t.check(dropped > 0, "slow clients were never dropped");
    t.check(stopped, "the server did not stop cleanly");
    flood(t);
    std::printf("%d passed, %d failed\n", t.passed, t.failed);
    return t.failed ? 1 : 0;
}
