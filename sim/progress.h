// A long run or render says how far it is on standard error, every few
// seconds. Every frame the host runs counts, so a click's hold reports
// while it lasts, not once it is over.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>

#include "sim/limits.h"

namespace sim {

class Host;

class Progress {
public:
    // Counts the frames of `host` from now on, of `total`; gives the host's
    // frame hook back when it ends.
    Progress(Host& host, int64_t total, std::ostream& out,
             std::chrono::steady_clock::duration every = limits::kProgressEvery);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    int64_t done() const { return done_; }

private:
    void advance();

    Host& host_;
    std::function<void(Host&, double)> before_;
    int64_t total_, done_ = 0;
    std::ostream& out_;
    std::chrono::steady_clock::duration every_;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace sim
