/*
 * Counts frames by wrapping the host's frame hook: the earlier hook still runs first, and the
 * destructor puts it back, so nested reporters must end in reverse order.
 */
#include "sim/progress.h"

#include <ostream>

#include "sim/host.h"

namespace sim {

Progress::Progress(Host& host, int64_t total, std::ostream& out, std::chrono::steady_clock::duration every)
    : host_(host), before_(host.frame_hook()), total_(total), out_(out), every_(every),
      last_(std::chrono::steady_clock::now()) {
    host_.set_frame_hook([this](Host& h, double dt) {
        if (before_) before_(h, dt);
        advance();
    });
}

Progress::~Progress() { host_.set_frame_hook(before_); }

void Progress::advance() {
    ++done_;
    const auto now = std::chrono::steady_clock::now();
    // Too soon since the last report: the frame is counted silently.
    if (now - last_ < every_) return;
    last_ = now;
    out_ << "cockpit: frame " << done_ << " of " << total_ << std::endl;
}

}  // namespace sim
