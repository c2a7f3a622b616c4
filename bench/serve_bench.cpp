// What serving pages costs: `cockpit serve` on the recorded approach with
// simulated pages reading every picture, for a while; the server's CPU per
// second of wall time and the bytes each page received per second.
//   cockpit_serve_bench [--readme=FILE] [COCKPIT] [SECONDS]
// With --readme the table goes into that file's performance section.
// Two runs: one full-panel page (every gauge at design size), then three
// single-display pages (PFD, MFD, EIC at twice design size).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>
#include <vector>

// Keeps the built-in path in a variable and then points the macro at that variable, so that code
// in the headers included below which uses the macro follows a path given on the command line. The
// redefinition therefore has to stay above those includes.
static const char* g_binary = COCKPIT_BINARY;
#undef COCKPIT_BINARY
#define COCKPIT_BINARY g_binary
#include "bench/readme_table.h"
#include "tests/serve_process.h"
#include "tests/socket_io.h"

namespace {

using Clock = std::chrono::steady_clock;
// Ends the page threads. run() clears it before it starts them and sets it before it joins them.
std::atomic<bool> g_stop{false};

// Builds one final text frame as a WebSocket client must send it, with the mask bit set and the
// payload XORed with a four-byte key. There is no 64-bit length form, so the payload must stay
// below 65536 bytes; the size messages sent here are far shorter.
std::string masked_text(const std::string& payload) {
    std::string f(1, '\x81');
    if (payload.size() < 126) {
        f += static_cast<char>(0x80 | payload.size());
    } else {
        // 126 announces a 16-bit length, high byte first: a payload of 200 bytes gives 0xFE, 0x00,
        // 0xC8.
        f += static_cast<char>(0x80 | 126);
        f += static_cast<char>(payload.size() >> 8);
        f += static_cast<char>(payload.size() & 0xFF);
    }
    const char key[4] = {0x11, 0x22, 0x33, 0x44};
    f.append(key, 4);
    for (size_t i = 0; i < payload.size(); ++i) f += static_cast<char>(payload[i] ^ key[i & 3]);
    return f;
}

// A page: `gauge` empty for the full panel at design size, else that one
// gauge at twice design size. Counts the picture bytes it reads.
void page(int port, std::string gauge, std::atomic<uint64_t>& bytes, std::atomic<uint64_t>& pictures) {
    const int fd = test::connect_loopback(port);
    if (fd < 0) return;
    test::send_all(fd, "GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
    std::string buf;
    while (buf.find("\r\n\r\n") == std::string::npos && test::recv_some(fd, buf, 5000)) {
    }
    if (buf.rfind("HTTP/1.1 101", 0) != 0) {
        close(fd);
        return;
    }
    // Only the response head is removed, because the first frames may already have arrived behind
    // it.
    buf.erase(0, buf.find("\r\n\r\n") + 4);
    bool sized = false;
    // One entry for each value of the placement byte. The wider signed type lets -1 stand for
    // "none yet" without matching any 32-bit frame number.
    std::vector<int64_t> last_frame(256, -1);
    while (!g_stop) {
        int opcode;
        size_t pos;
        uint64_t len;
        while (test::next_frame(buf, opcode, pos, len)) {
            if (opcode == 2) {
                bytes += len;
                // A picture may come in several parts, one message each:
                // counted once per placement and frame.
                if (len >= 6) {
                    const auto* m = reinterpret_cast<const uint8_t*>(buf.data() + pos);
                    // The frame number is little-endian: bytes 0x2C, 0x01, 0, 0 give 44 + 256 =
                    // 300. The top byte is widened to unsigned first, so that the shift cannot run
                    // into an int's sign bit.
                    const uint32_t frame = m[2] | (m[3] << 8) | (m[4] << 16) | (uint32_t(m[5]) << 24);
                    if (last_frame[m[1]] != frame) ++pictures;
                    last_frame[m[1]] = frame;
                }
            }
            if (opcode == 1 && !sized) {
                // Parsing without exceptions gives a discarded value for bad JSON, which then
                // fails the is_object() test.
                const auto j = nlohmann::json::parse(buf.substr(pos, len), nullptr, false);
                if (j.is_object() && j.value("type", "") == "hello") {
                    sized = true;
                    for (const auto& p : j["placements"]) {
                        const bool mine = gauge.empty() || p["gauge"] == gauge;
                        if (!mine) continue;
                        // The sizes asked for set the load: a single gauge at twice its design
                        // width and height has four times the pixels.
                        const int f = gauge.empty() ? 1 : 2;
                        test::send_all(fd, masked_text(nlohmann::json{{"type", "size"},
                                                                      {"p", p["index"]},
                                                                      {"w", p["design"][0].get<int>() * f},
                                                                      {"h", p["design"][1].get<int>() * f}}
                                                           .dump()));
                    }
                }
            }
            // Drops the frame's header and payload together. This has to come last, since `pos`
            // and `len` point into the buffer as it was.
            buf.erase(0, pos + len);
        }
        // The short wait lets the loop look at g_stop again even when no data comes. A quiet
        // socket is not readable in the poll below, so the page carries on.
        if (!test::recv_some(fd, buf, 50)) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 0) > 0) break;  // readable but nothing: closed
        }
    }
    close(fd);
}

// User and system seconds of the process so far.
double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), {});
    // The process name stands in parentheses and may itself hold spaces or parentheses, so the
    // fields are counted from the last closing one.
    const size_t close_paren = s.rfind(')');
    if (close_paren == std::string::npos) return 0;
    std::vector<std::string> f;
    // Skips the parenthesis and the space, which makes f[0] the third field of the line, the
    // process state.
    size_t i = close_paren + 2;
    while (i < s.size()) {
        const size_t j = s.find(' ', i);
        f.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    if (f.size() < 13) return 0;
    // f[11] and f[12] are fields 14 and 15, user and system time in clock ticks. At 100 ticks per
    // second, 150 and 50 ticks make 2 seconds.
    return (std::stod(f[11]) + std::stod(f[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Both vectors hold one entry per page, in the order the pages were given to run().
struct Result {
    double cpu_per_s = 0;
    std::vector<double> bytes_per_s;
    std::vector<double> pictures_per_s;
};

// Measures one set of pages against a server of its own: starts it, connects a thread per page,
// lets the start-up pass, then compares the counters at both ends of the interval. Returns false,
// with `out` untouched, when the server does not start.
bool run(const std::vector<std::string>& pages, double seconds, Result& out) {
    test::ServeProcess server;
    std::smatch m;
    std::string text;
    // Port 0 lets the system choose a free port, which is then read from the address the server
    // prints.
    if (!server.start({COCKPIT_SOURCE_DIR "/scenarios/approach.json", "--port", "0"},
                      std::regex(R"(http://127\.0\.0\.1:(\d+)/)"), m, text))
        return false;
    const int port = std::stoi(m[1]);
    g_stop = false;
    // The threads hold references to these counters, so the vectors must outlive them; the join
    // below sees to that.
    std::vector<std::atomic<uint64_t>> bytes(pages.size()), pictures(pages.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < pages.size(); ++i)
        threads.emplace_back(page, port, pages[i], std::ref(bytes[i]), std::ref(pictures[i]));
    // Past the first pictures, then measured.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double cpu0 = cpu_seconds(server.pid);
    std::vector<uint64_t> b0(pages.size()), p0(pages.size());
    for (size_t i = 0; i < pages.size(); ++i) b0[i] = bytes[i], p0[i] = pictures[i];
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // The real elapsed time is the divisor, as a sleep can last longer than asked.
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    // A value of 1 is one core kept fully busy: 5 CPU seconds over 20 seconds of wall time give
    // 0.25.
    out.cpu_per_s = (cpu_seconds(server.pid) - cpu0) / wall;
    for (size_t i = 0; i < pages.size(); ++i) {
        out.bytes_per_s.push_back(static_cast<double>(bytes[i] - b0[i]) / wall);
        out.pictures_per_s.push_back(static_cast<double>(pictures[i] - p0[i]) / wall);
    }
    // The pages are stopped and joined before the server, so they do not see it vanish in
    // mid-read.
    g_stop = true;
    for (auto& t : threads) t.join();
    server.stop();
    return true;
}

}  // namespace

// Both markers must already be in the README, in this order, or replace_section() throws. It keeps
// them, so the next run can find the section again.
constexpr const char* kBegin = "<!-- serve table: written by make bench-serve -->";
constexpr const char* kEnd = "<!-- end of serve table -->";

int main(int argc, char** argv) {
    std::string readme;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--readme=", 0) == 0)
            readme = a.substr(9);
        else
            args.push_back(a);
    }
    // The pointer stays good because `args` lives until main() returns and is not changed after
    // this.
    if (!args.empty()) g_binary = args[0].c_str();
    const double seconds = args.size() > 1 ? std::atof(args[1].c_str()) : 20;
    // A send on a connection the server has closed then fails with an error instead of ending the
    // whole bench.
    signal(SIGPIPE, SIG_IGN);
    std::string table = "| Pages | server CPU (s per s) | bytes per second, each page | pictures per second, each page |\n"
                        "|---|---:|---:|---:|\n";
    std::printf("%s", table.c_str());
    const std::vector<std::pair<const char*, std::vector<std::string>>> runs = {
        {"one full panel at design size", {""}},
        {"PFD, MFD and EIC pages at twice design size", {"PFD", "MFD", "EIC"}},
    };
    for (const auto& [what, pages] : runs) {
        Result r;
        // A failed start ends the program before the README is touched, so no half-filled table is
        // written.
        if (!run(pages, seconds, r)) {
            std::fprintf(stderr, "cockpit_serve_bench: the server did not start\n");
            return 1;
        }
        std::string b, p;
        for (size_t i = 0; i < r.bytes_per_s.size(); ++i) {
            char cell[64];
            // Pages share one cell in the order they were listed, so rates of 1200 and 800 appear
            // as "1200 / 800".
            std::snprintf(cell, sizeof cell, "%s%.0f", i ? " / " : "", r.bytes_per_s[i]);
            b += cell;
            std::snprintf(cell, sizeof cell, "%s%.1f", i ? " / " : "", r.pictures_per_s[i]);
            p += cell;
        }
        char line[512];
        std::snprintf(line, sizeof line, "| %s | %.3f | %s | %s |\n", what, r.cpu_per_s, b.c_str(), p.c_str());
        table += line;
        std::printf("%s", line);
        std::fflush(stdout);
    }
    if (!readme.empty()) {
        try {
            char head[256];
            std::snprintf(head, sizeof head, "\n\n`serve` on the approach for %.0f s, on %s:\n\n", seconds,
                          bench::machine_and_date().c_str());
            // Written once, after all runs, with the same rows that were printed as they finished.
            bench::replace_section(readme, kBegin, kEnd, head + table + "\n");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cockpit_serve_bench: %s\n", e.what());
            return 1;
        }
        std::printf("cockpit_serve_bench: table written into %s\n", readme.c_str());
    }
    return 0;
}
