// Every bound the cockpit puts on what it is given, in one place. Each is
// far beyond what a user meets; input beyond one is refused with a message
// (exit status 2) before anything is allocated for it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace sim::limits {

// --- scenario and script files
inline constexpr size_t kMaxScenarioBytes = 32u << 20;  // a file larger than this is refused
inline constexpr int kMaxJsonDepth = 64;                // arrays and objects nested inside each other
inline constexpr size_t kMaxPlacements = 64;            // placements of one scenario
// Pixels a run may compose: each placement counts twice (its picture and its
// canvases), plus the panel picture of every gauge laid out together. The
// built-in cruise at --scale 8 needs about 110 million.
inline constexpr int64_t kMaxRunPixels = 160'000'000;
inline constexpr int kMaxStepFrames = 100000;  // one frames step, or --frames
inline constexpr int64_t kMaxRunFrames = 500000;  // all steps of a run together, holds included
// A run this long reports its progress on standard error.
inline constexpr int64_t kProgressFrames = 20000;

// --- the live server
inline constexpr size_t kMaxConnections = 64;  // full: the slowest plain connection makes room
inline constexpr std::chrono::seconds kRequestHeadTime{5};  // to send a whole request head
inline constexpr std::chrono::seconds kIdle{30};            // a kept-alive connection between requests
inline constexpr int kRequestsPerTurn = 4;                  // answered per connection per loop turn
inline constexpr size_t kMaxUnsent = 128u << 10;  // answers queued for one connection before it is no longer read

}  // namespace sim::limits
