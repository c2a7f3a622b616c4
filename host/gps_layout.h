// The host's GPS data record, as laid out in memory: byte offsets of the
// block's fields and of each waypoint record's. The display reads it and
// the stand-in host writes it, so the layout is written once.
#pragma once

#include <cstddef>

namespace gps_layout {

// Block offsets.
inline constexpr size_t kBlockSize = 0;
inline constexpr size_t kLatitude = 8;
inline constexpr size_t kLongitude = 16;
inline constexpr size_t kHeading = 48;
inline constexpr size_t kFlightPlan = 64;
inline constexpr size_t kActive = 76;
inline constexpr size_t kActiveDistance = 128;
inline constexpr size_t kCount = 168;
// The host's own build holds a 32-bit address here; ours holds a pointer of
// this build's size, so the array is reachable only in blocks of at least
// 172 + sizeof(void*) bytes.
inline constexpr size_t kArray = 172;

// Waypoint record offsets.
inline constexpr size_t kWaypointSize = 0;
inline constexpr size_t kWaypointLatitude = 8;
inline constexpr size_t kWaypointLongitude = 16;
inline constexpr size_t kIdent = 56;

}  // namespace gps_layout
