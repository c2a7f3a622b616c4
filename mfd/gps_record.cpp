// MFD: the host's GPS data record — bound by name once, read field by field
// out of memory the display does not own, and the projection that turns a
// waypoint's fixed-point position into a pixel offset from the aircraft.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "host/gps_layout.h"
#include "host/num.h"
#include "host/services.h"
#include "mfd/mfd.h"

namespace mfd {
namespace {

// The block and the waypoint records are the host's little-endian layout;
// fields are copied out as they lie, so the build must be little-endian too.
static_assert(std::endian::native == std::endian::little);

using namespace gps_layout;

constexpr size_t kIdentBytes = WAYPOINT_BYTES - kIdent;

// The display's own constants, as 64-bit reals; the arithmetic on them is
// extended precision.
constexpr double kLatitudeRadians = 3.656655283481889e-17;  // per latitude unit
constexpr double kLongitudeDegrees = 1.951563910473908e-17;  // per longitude unit
constexpr double kMetresPerDegree = 111319.44444444444;      // of longitude at the equator

ModuleVar gps_var = {};
const void* gps_address = nullptr;

// Bytes of foreign memory that may be read.
struct Bytes {
    const unsigned char* p = nullptr;
    size_t n = 0;
};

// Copies the field at `off` when the whole of it lies within `b`.
template <typename T>
bool get(Bytes b, size_t off, T& out) {
    if (!b.p || off > b.n || b.n - off < sizeof(T)) return false;
    std::memcpy(&out, b.p + off, sizeof(T));
    return true;
}

// Positions are compared with the low 16 bits dropped, as the display has
// always done.
int64_t coarse(int64_t v) { return v & ~int64_t{0xFFFF}; }

// 64-bit difference that wraps instead of overflowing: across the
// antimeridian the longitude difference wraps to the short way round, just
// as 2^64 being a full turn implies.
int64_t minus(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

// Truncated while still extended, so that a value just below a whole pixel
// cannot round up to it on the way to a double; then the one saturating
// conversion.
int32_t to_pixels(long double v) {
    long double t = std::trunc(v);
    if (t > 4e9L) t = 4e9L;
    else if (t < -4e9L) t = -4e9L;
    return host::trunc_i32(static_cast<double>(t));
}

}  // namespace

GpsRecord read_gps(const GpsMemory& m) {
    GpsRecord r;
    const auto* base = static_cast<const unsigned char*>(m.block);
    uint32_t stated = 0;
    if (!get(Bytes{base, m.block_bytes}, kBlockSize, stated)) return r;
    const Bytes block{base, std::min<size_t>(stated, m.block_bytes)};
    if (block.n < GPS_MIN_BYTES) return r;
    // Every field up to the count lies below 176, so these reads all succeed.
    get(block, kLatitude, r.aircraft.lat);
    get(block, kLongitude, r.aircraft.lon);
    get(block, kHeading, r.heading);
    get(block, kFlightPlan, r.flight_plan);
    get(block, kActive, r.active);
    get(block, kActiveDistance, r.active_distance);
    get(block, kCount, r.count);
    r.usable = true;
    const unsigned char* array = nullptr;
    if (get(block, kArray, array) && array) {
        // Nothing states the array's length but the count; it is trusted no
        // further than the cap, and no further than what the memory's maker
        // says is there.
        r.array = array;
        const size_t listed = size_t{std::min(r.count, GPS_MAX_WAYPOINTS)} * WAYPOINT_BYTES;
        r.array_bytes = std::min(listed, m.array_bytes);
    }
    return r;
}

bool read_waypoint(const GpsRecord& r, uint32_t i, Waypoint& out) {
    const size_t off = size_t{i} * WAYPOINT_BYTES;
    if (!r.array || off > r.array_bytes || r.array_bytes - off < WAYPOINT_BYTES) return false;
    const Bytes w{r.array + off, WAYPOINT_BYTES};
    get(w, kWaypointSize, out.size);
    get(w, kWaypointLatitude, out.pos.lat);
    get(w, kWaypointLongitude, out.pos.lon);
    // The identifier ends at its zero byte, or else at the record's end.
    const auto* id = reinterpret_cast<const char*>(w.p + kIdent);
    const auto* end = static_cast<const char*>(std::memchr(id, 0, kIdentBytes));
    out.ident.assign(id, end ? static_cast<size_t>(end - id) : kIdentBytes);
    return true;
}

PixelOffset project(GeoPoint a, GeoPoint b, double rotation, float scale, double sx, double sy) {
    const long double d_lat = coarse(minus(a.lat, b.lat));
    const long double d_lon = coarse(minus(a.lon, b.lon));
    const long double ref_lat = static_cast<long double>(coarse(b.lat)) * kLatitudeRadians;
    const long double east = d_lon * kLongitudeDegrees * std::cos(ref_lat) * kMetresPerDegree;
    const long double north = std::ldexp(d_lat, -32);
    const long double t = rotation;
    const long double s = scale;
    const long double x = (east * std::cos(t) - north * std::sin(t)) * s * sx;
    const long double y = (-(east * std::sin(t)) - north * std::cos(t)) * s * sy;
    return {to_pixels(x), to_pixels(y)};
}

GpsMemory gps_memory() {
    // Until the host has the record, every use asks again; once it is
    // found, its address is kept for the life of the module.
    if (!gps_address) {
        host::bind(gps_var, "FS2002 GPS DATA");
        gps_address = gps_var.ptr;
    }
    GpsMemory m;
    m.block = gps_address;
    return m;
}

double gps_heading() {
    const GpsRecord r = read_gps(gps_memory());
    return r.usable ? r.heading : 0.0;
}

}  // namespace mfd
