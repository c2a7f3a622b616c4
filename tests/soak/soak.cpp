// Soak: the recorded approach for many frames with a steady stream of
// clicks on every mouse area of every gauge; resident memory after a
// warm-up and at the end must stay within 1 MB.
//   cockpit_soak [FRAMES] [SCENARIO]   (default 100000 frames of scenarios/approach.json)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "module/gauges.h"
#include "sim/host.h"
#include "sim/scenario.h"

namespace {

constexpr int kWarmup = 3000;        // frames before the first measure: caches and pools settle
constexpr int kClickEvery = 5;       // frames between clicks
constexpr long kAllowedGrowth = 1 << 20;

long rss_bytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

struct Target {
    int placement, x, y;
};

// The centre of every mouse area of every placement.
std::vector<Target> click_targets(const sim::Host& host) {
    std::vector<Target> out;
    const auto& ps = host.placements();
    for (size_t i = 0; i < ps.size(); ++i)
        if (const MouseRect* m = ps[i].header.mouse_rect)
            for (int k = 0; m[k].kind != MOUSE_END; ++k)
                if (m[k].kind == MOUSE_CHILD)
                    out.push_back({static_cast<int>(i), m[k].x + m[k].w / 2, m[k].y + m[k].h / 2});
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::atol(argv[1]) : 100000;
    const std::string file = argc > 2 ? argv[2] : std::string(COCKPIT_SOURCE_DIR) + "/scenarios/approach.json";
    if (frames < 1) {
        std::cerr << "cockpit_soak: FRAMES must be at least 1\n";
        return 2;
    }
    sim::Host host;
    sim::start(host, sim::load_scenario(file), 1.0);
    const std::vector<Target> targets = click_targets(host);
    size_t next = 0;
    auto run = [&](long n) {
        for (long i = 0; i < n; ++i) {
            if (i % kClickEvery == 0) {
                const Target& t = targets[next++ % targets.size()];
                host.click(t.placement, t.x, t.y);
            }
            host.frame(1.0 / 18);
            // A live host hands its events on and forgets them, as the server does.
            if (i % 1000 == 0) host.clear_events();
        }
    };
    run(kWarmup);
    const long start = rss_bytes();
    run(frames);
    const long end = rss_bytes();
    std::printf("soak: %ld frames, %zu click targets, RSS start %.2f MB, end %.2f MB, growth %+.3f MB\n", frames,
                targets.size(), start / 1048576.0, end / 1048576.0, (end - start) / 1048576.0);
    if (end - start > kAllowedGrowth) {
        std::printf("soak: FAILED: resident memory grew by more than 1 MB\n");
        return 1;
    }
    std::printf("1 passed, 0 failed\n");
    return 0;
}
