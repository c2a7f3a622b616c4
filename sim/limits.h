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
inline constexpr size_t kMaxTimelineKeys = 100000;      // keys of a timeline
inline constexpr double kMaxTimelineSeconds = 1e6;      // a key's time: longer than any recorded flight
// Pixels a run may compose: each placement counts twice (its picture and its
// canvases), plus the panel picture of every gauge laid out together. The
// built-in cruise at --scale 8 needs about 110 million.
inline constexpr int64_t kMaxRunPixels = 160'000'000;
inline constexpr int kMaxStepFrames = 100000;  // one frames step, or --frames
// The work of a whole run: every frame it draws (steps and holds) times the
// pixels of its placements, a frame counting at least kMinFramePixels (a
// frame costs something however small its pictures). 250 billion is 500,000
// frames of the seven gauges at design size (494,198 pixels), about a
// quarter of an hour; at --scale 8 it is some 7,900 frames.
inline constexpr int64_t kMaxRunWork = 250'000'000'000;
inline constexpr int64_t kMinFramePixels = 500'000;
// How often a run or render says how far it is, on standard error.
inline constexpr std::chrono::seconds kProgressEvery{5};

// --- the live server
inline constexpr size_t kMaxConnections = 64;  // full: the slowest plain connection makes room
inline constexpr std::chrono::seconds kRequestHeadTime{5};  // to send a whole request head
inline constexpr std::chrono::seconds kIdle{30};            // a kept-alive connection between requests
inline constexpr int kRequestsPerTurn = 4;                  // answered per connection per loop turn
inline constexpr size_t kMaxUnsent = 128u << 10;  // answers queued for one connection before it is no longer read

// --- the FlightGear link
// Lines (newline-separated pieces of its datagrams, empty ones too) and
// their bytes the link reads between two frames; the rest are dropped and
// counted (flightgear.over_budget in /state). FlightGear sends about one
// line a frame.
inline constexpr size_t kFlightgearLinesPerFrame = 32;
inline constexpr size_t kFlightgearBytesPerFrame = 64u << 10;
// A --flightgear-record file stops growing here, and says so: what
// import-flightgear reads, some 50 minutes of FlightGear's 20 lines a second.
inline constexpr size_t kMaxFlightgearRecord = kMaxScenarioBytes;

}  // namespace sim::limits
