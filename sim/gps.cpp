/*
 * Checks a scenario's `gps` section and lays it out as the binary record that the display reads.
 * parse_gps turns JSON into a Gps of plain degrees and metres, failing at the first bad field.
 * publish_gps then has write_block convert that to fixed point in one process-wide Store and
 * registers the block's address with the host. The block holds a raw pointer into the Store's
 * waypoint vector, so the two are rewritten or emptied together. The writing side makes no checks
 * of its own on lengths and relies on the limits applied while parsing.
 */
#include "sim/gps.h"

#include <cmath>
#include <cstring>

#include "host/gps_layout.h"
#include "host/panel.h"
#include "host/units.h"
#include "sim/host.h"
#include "sim/scenario.h"
#include "sim/json_check.h"

namespace sim {
namespace {

using nlohmann::json;

using namespace gps_layout;
// put does no bounds check, so this proves at build time that the array pointer ends inside the
// block.
static_assert(kArray + sizeof(void*) <= GPS_BLOCK_BYTES);

// The block and the memory its array pointer refers to. A change to the vector may move its
// storage, so the pointer in the block has to be written again after it.
struct Store {
    alignas(8) unsigned char block[GPS_BLOCK_BYTES] = {};
    std::vector<unsigned char> waypoints;
};

// A function-local static is built at first use and keeps one address until the process ends,
// which the display's kept pointer relies on.
Store& store() {
    static Store s;
    return s;
}

// The number of bytes written is the size of T, so callers cast to the field's exact width: a bare
// size_t count would put 8 bytes over a 4-byte field on a 64-bit build. Copying bytes also allows
// offsets that are not aligned for T.
template <typename T>
void put(unsigned char* p, size_t off, T v) {
    std::memcpy(p + off, &v, sizeof v);
}

using json_check::fail;
using json_check::show;

// The limit is inclusive and applies to both signs. It is cut to a whole number for the message,
// which suits the 90 and 180 passed here.
double degrees(const json& v, double limit, const std::string& file, const std::string& field) {
    if (!v.is_number() || !std::isfinite(v.get<double>()) || std::fabs(v.get<double>()) > limit)
        fail(file, field,
             "expected degrees from -" + std::to_string(static_cast<int>(limit)) + " to " +
                 std::to_string(static_cast<int>(limit)) + ", got " + show(v));
    return v.get<double>();
}

// The test has to come first, because indexing a const json object with a key it lacks is
// undefined. The reference returned points into `obj` and lives only as long as it does.
const json& required(const json& obj, const char* key, const std::string& file, const std::string& where) {
    if (!obj.contains(key)) fail(file, where + "." + key, "missing");
    return obj[key];
}

GpsWaypoint parse_waypoint(const json& j, const std::string& file, const std::string& where) {
    if (!j.is_object()) fail(file, where, "expected an object with ident, latitude and longitude, got " + show(j));
    GpsWaypoint w;
    // Unknown names are refused before missing ones, so a misspelt "lattitude" is reported as
    // itself and not as a missing latitude.
    for (const auto& [key, v] : j.items())
        if (key != "ident" && key != "latitude" && key != "longitude")
            fail(file, where + "." + key, "unknown field (expected ident, latitude or longitude)");
    const json& id = required(j, "ident", file, where);
    const std::string field = where + ".ident";
    if (!id.is_string()) fail(file, field, "expected a string, got " + show(id));
    w.ident = id.get<std::string>();
    // write_block copies ident.size() bytes without a check, so this bound is what limits that
    // copy.
    if (w.ident.empty() || w.ident.size() > 7) fail(file, field, "expected 1 to 7 characters, got " + show(id));
    // Read as unsigned, a UTF-8 byte such as 0xC3 is 195 and fails the upper bound.
    for (unsigned char c : w.ident)
        if (c < 0x20 || c > 0x7E) fail(file, field, "expected printable ASCII characters, got " + show(id));
    w.latitude = degrees(required(j, "latitude", file, where), 90, file, where + ".latitude");
    w.longitude = degrees(required(j, "longitude", file, where), 180, file, where + ".longitude");
    return w;
}

// The waypoints are laid out before the block, because assign may move the vector and the block
// must receive the final address. Both buffers are zeroed first, so bytes that no field covers
// read as 0.
void write_block(const Gps& g) {
    Store& s = store();
    s.waypoints.assign(g.waypoints.size() * GPS_WAYPOINT_BYTES, 0);
    for (size_t i = 0; i < g.waypoints.size(); ++i) {
        unsigned char* w = s.waypoints.data() + i * GPS_WAYPOINT_BYTES;
        put(w, kWaypointSize, static_cast<uint32_t>(GPS_WAYPOINT_BYTES));
        put(w, kWaypointLatitude, gps_latitude(g.waypoints[i].latitude));
        put(w, kWaypointLongitude, gps_longitude(g.waypoints[i].longitude));
        std::memcpy(w + kIdent, g.waypoints[i].ident.data(), g.waypoints[i].ident.size());  // zero-padded
    }
    unsigned char* b = s.block;
    std::memset(b, 0, GPS_BLOCK_BYTES);
    put(b, kBlockSize, static_cast<uint32_t>(GPS_BLOCK_BYTES));
    put(b, kLatitude, gps_latitude(g.latitude));
    put(b, kLongitude, gps_longitude(g.longitude));
    put(b, kHeading, g.heading * host::RAD_PER_DEG_EXACT);  // radians
    put(b, kFlightPlan, static_cast<uint32_t>(g.flight_plan ? 1 : 0));
    put(b, kActive, g.active);
    put(b, kActiveDistance, g.distance);
    put(b, kCount, static_cast<uint32_t>(g.waypoints.size()));
    // An empty vector's data() need not be null, so the empty case is spelled out.
    const unsigned char* array = s.waypoints.empty() ? nullptr : s.waypoints.data();
    put(b, kArray, array);
}

}  // namespace

// Fields left out keep the defaults of Gps; only latitude and longitude are demanded, and that is
// checked after the loop.
Gps parse_gps(const json& j, const std::string& file) {
    const std::string where = "gps";
    if (!j.is_object()) fail(file, where, "expected an object, got " + show(j));
    Gps g;
    for (const auto& [key, v] : j.items()) {
        const std::string field = where + "." + key;
        if (key == "latitude") {
            g.latitude = degrees(v, 90, file, field);
        } else if (key == "longitude") {
            g.longitude = degrees(v, 180, file, field);
        } else if (key == "heading") {
            // The range test is negated so that NaN, which fails every comparison, is refused too.
            if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= 360))
                fail(file, field, "expected degrees from 0 to 360, got " + show(v));
            g.heading = v.get<double>();
        } else if (key == "flight_plan") {
            if (v.is_boolean())
                g.flight_plan = v.get<bool>();
            else if (v.is_number_integer() && (v.get<int64_t>() == 0 || v.get<int64_t>() == 1))
                g.flight_plan = v.get<int64_t>() == 1;
            else
                fail(file, field, "expected true or false, got " + show(v));
        } else if (key == "active") {
            // The range is tested as a double before narrowing: an unsigned value above the int64
            // range would wrap if it were read as int64 first.
            if (!v.is_number_integer() || v.get<double>() < INT32_MIN || v.get<double>() > INT32_MAX)
                fail(file, field, "expected a whole waypoint index (a 32-bit integer), got " + show(v));
            g.active = static_cast<int32_t>(v.get<int64_t>());
        } else if (key == "distance") {
            if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() < 1e9))
                fail(file, field, "expected metres from 0, got " + show(v));
            g.distance = v.get<double>();
        } else if (key == "waypoints") {
            if (!v.is_array()) fail(file, field, "expected a list, got " + show(v));
            // The count is checked before any entry is parsed, so an oversized list costs no
            // further work.
            if (v.size() > GPS_MAX_SCENARIO_WAYPOINTS)
                fail(file, field,
                     "expected at most " + std::to_string(GPS_MAX_SCENARIO_WAYPOINTS) + " waypoints, got " +
                         std::to_string(v.size()));
            for (size_t i = 0; i < v.size(); ++i)
                g.waypoints.push_back(parse_waypoint(v[i], file, field + "[" + std::to_string(i) + "]"));
        } else {
            fail(file, field,
                 "unknown field (expected latitude, longitude, heading, flight_plan, active, distance or "
                 "waypoints)");
        }
    }
    required(j, "latitude", file, where);
    required(j, "longitude", file, where);
    return g;
}

// Scales so that 45 degrees gives 5,000,875 * 2^32. The largest result, about 4.3e16 at 90
// degrees, is far inside int64. The negated test also turns NaN into 0.
int64_t gps_latitude(double deg) {
    if (!(std::fabs(deg) <= 90)) return 0;  // the section's check keeps this out
    return static_cast<int64_t>(std::round(static_cast<long double>(deg) / 90 * 10001750.0L * 4294967296.0L));
}

// Whole turns are removed before scaling, so any finite angle fits: 270 degrees is 0.75 turns,
// less 1 is -0.25, giving -2^62.
int64_t gps_longitude(double deg) {
    if (!std::isfinite(deg)) return 0;
    constexpr long double kTurn = 18446744073709551616.0L;  // 2^64
    long double turns = static_cast<long double>(deg) / 360;
    turns -= std::round(turns);  // within half a turn either way
    long double v = std::round(turns * kTurn);
    // -180 degrees comes out of the rounding as +0.5 turns, which is 2^63 and one past the largest
    // int64. Taking off a full turn makes it -2^63, the same value as +180.
    if (v >= kTurn / 2) v -= kTurn;
    return static_cast<int64_t>(v);
}

// Publishing again under the same name replaces the earlier entry with the same address, so only
// the contents change.
void publish_gps(Host& host, const std::optional<Gps>& gps) {
    if (!gps) {
        host.on_unregister(GPS_RECORD_NAME);
        clear_gps_block();
        return;
    }
    write_block(*gps);
    host.on_register(store().block, HOST_VAR_TYPE_PUBLISHED, GPS_RECORD_NAME);
}

// The block is zeroed before the vector gives up its memory, so it holds no pointer to a freed
// array.
void clear_gps_block() {
    Store& s = store();
    std::memset(s.block, 0, GPS_BLOCK_BYTES);
    s.waypoints.clear();
    s.waypoints.shrink_to_fit();
}

unsigned char* gps_block() { return store().block; }

// The pointer holds only until the next publish or clear, either of which may move or free the
// array.
unsigned char* gps_waypoints() {
    Store& s = store();
    return s.waypoints.empty() ? nullptr : s.waypoints.data();
}

}  // namespace sim
