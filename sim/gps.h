// The stand-in's GPS data record: the host's own published block "FS2002 GPS
// DATA", built from a scenario's `gps` section in the host's binary layout
// (little-endian fields at their offsets, waypoints as 64-byte records).
//
// The display keeps the block's address for the life of the module, longer
// than any one Host lives, so there is one block at a fixed address for the
// whole process: each scenario rewrites its contents, and a host that goes
// (or a scenario without `gps`) leaves it stating 0 bytes and no array, which
// the display does not use. The waypoint array is re-read from the block at
// every use, so it may move from one scenario to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sim {

class Host;

inline constexpr const char* GPS_RECORD_NAME = "FS2002 GPS DATA";
// 172 + the pointer to the waypoints, rounded up to the block's 8-byte
// alignment; this is also the size the block states.
inline constexpr size_t GPS_BLOCK_BYTES = 184;
inline constexpr size_t GPS_WAYPOINT_BYTES = 64;
inline constexpr size_t GPS_MAX_SCENARIO_WAYPOINTS = 1000;

struct GpsWaypoint {
    std::string ident;  // 1 to 7 characters
    double latitude = 0, longitude = 0;  // degrees
};

// A scenario's `gps` section.
struct Gps {
    double latitude = 0, longitude = 0;  // aircraft, degrees
    double heading = 0;                  // degrees
    bool flight_plan = true;
    int32_t active = 0;                  // any index; outside the plan is the host's odd case
    double distance = 0;                 // metres to the active waypoint
    std::vector<GpsWaypoint> waypoints;
};

// Parses and checks a `gps` section; bad input raises ScenarioError naming
// `file`, the field and the value.
Gps parse_gps(const nlohmann::json& j, const std::string& file);

// Degrees to the record's fixed-point forms: latitude in 2^-32 metre units
// north (10,001,750 metres to 90 degrees), longitude with 2^64 to 360
// degrees as a signed 64-bit value (+180 wraps to -180).
int64_t gps_latitude(double degrees);
int64_t gps_longitude(double degrees);

// Writes the record into the block and registers it with `host` under its
// name; with no section, withdraws it.
void publish_gps(Host& host, const std::optional<Gps>& gps);
// Empties the block (stated size 0, no waypoint array).
void clear_gps_block();

// The block (GPS_BLOCK_BYTES) and the waypoint array (64 bytes per waypoint
// published; null when there are none), for tests that damage the record
// the way a faulty host might.
unsigned char* gps_block();
unsigned char* gps_waypoints();

}  // namespace sim
