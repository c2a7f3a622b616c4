// The navigation display's flight plan: the host's GPS record as the stand-in
// builds it, the reader on damaged records, the projection, the plot in the
// map and plan formats, and the progress table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "draw/canvas.h"
#include "fixture.h"
#include "mfd/mfd.h"
#include "sim/gps.h"

namespace {

using namespace test::common;
using json = nlohmann::json;
using module::G_MFD;
using Ops = std::vector<draw::Op>;

// The first and last waypoints get cyan symbols and a paler cyan label. The two values differ, so
// a check on one cannot pass with the colour of the other.
constexpr uint32_t kCyanPen = 0x00FFFF;
constexpr uint32_t kCyanText = 0x80FFFF;

// Degrees per metre: north everywhere, east on the equator.
constexpr double kNorth = 90.0 / 10001750;
// Multiplying metres by these factors gives degrees. Ten nautical miles is 18520 x kNorth =
// 0.16665 degrees of latitude, but 18520 x kEastAtEquator = 0.16637 degrees of longitude. The east
// factor holds only at latitude 0, which is why the plot scenes that use it keep the aircraft
// there.
constexpr double kEastAtEquator = 1 / 111319.44444444444;
constexpr double kTenNm = 18520;

json wpt(const char* ident, double lat, double lon) {
    return {{"ident", ident}, {"latitude", lat}, {"longitude", lon}};
}

// Heading is in degrees. The flight plan flag is set and no distance is stated, so a test that
// needs something else assigns g["flight_plan"] or g["distance"] afterwards. An empty vector still
// becomes an empty JSON array, not a missing field.
json gps(double lat, double lon, const std::vector<json>& waypoints, int active = 0, double heading = 0) {
    return {{"latitude", lat}, {"longitude", lon}, {"heading", heading}, {"active", active},
            {"flight_plan", true}, {"waypoints", json(waypoints)}};
}

// Every selection the display reads is stated: published values outlive a test.
std::string scene(int mode, const json& gps_section, const json& named = json::object()) {
    // The scale 0.0041 is pixels per metre, and the expected positions below rest on it: 18520 m
    // gives 75.9, cut to 75, in mode 2. Mode 3 applies a further 0.725, giving 55. Changing it
    // here moves the expected pixels in the plot tests.
    json s = {{"time", 3600},
              {"published",
               {{"mcp_screen_mode", mode}, {"mcp_map_escala", 20}, {"mcp_escala_mapa", 0.0041},
                {"mcp_show_vor1_needle", 3}, {"mcp_show_vor2_needle", 3}, {"ap_show_hdg", 0}}},
              {"named", named}};
    // A null section leaves the key out altogether, which is a different case from a section with
    // an empty waypoint list.
    if (!gps_section.is_null()) s["gps"] = gps_section;
    return s.dump();
}

// Waypoint symbols: the small circles, 10 design pixels across.
std::vector<const draw::Op*> symbols(const Ops& ops, double scale) {
    // The result points into `ops`, so that list must outlive it and stay unchanged. Drawing order
    // is kept, and callers rely on it to match symbol i with the i-th plotted waypoint.
    std::vector<const draw::Op*> out;
    // Only the exact width is accepted, which leaves out circles of other sizes. p[0] is the top
    // left corner, p[1] lies to its right and p[2] below.
    for (const auto& op : ops)
        if (op.op == draw::OpKind::Ellipse && op.p.size() == 4 && op.p[1].X - op.p[0].X == std::trunc(10 * scale))
            out.push_back(&op);
    return out;
}

// Lines of pen width 1 between two symbols' centres (1x).
std::vector<const draw::Op*> legs(const Ops& ops, const std::vector<const draw::Op*>& syms) {
    // A corner plus 5 is the centre of a 10 pixel circle, so this holds at 1x only; at 2x the half
    // width would be 10 and no leg would match.
    auto centre = [&](const draw::PointF& p) {
        for (const auto* s : syms)
            if (s->p[0].X + 5 == p.X && s->p[0].Y + 5 == p.Y) return true;
        return false;
    };
    std::vector<const draw::Op*> out;
    // Both ends must fall on symbol centres, which separates legs from the format's other thin
    // lines. Waypoints in a test should therefore land on distinct pixels, or a leg could not be
    // told from its neighbour.
    for (const auto& op : ops)
        if (op.op == draw::OpKind::Line && op.width == 1 && op.p.size() == 2 && centre(op.p[0]) && centre(op.p[1]))
            out.push_back(&op);
    return out;
}

// The same identifier can be drawn twice, as a plot label and in the table, so the row's y picks
// the one meant. Null is returned if nothing matches.
const draw::Op* find_at(const Ops& ops, const std::string& text, float y) {
    for (const auto* t : test::texts(ops))
        if (t->text == text && t->y == y) return t;
    return nullptr;
}

// The texts drawn on one row of the table, left to right as drawn.
std::vector<std::string> row_texts(const Ops& ops, float y) {
    // The match on y is exact. A text drawn one pixel off its row is missing here, and an
    // unexpected extra text is included, so comparing the whole row catches both.
    std::vector<std::string> out;
    for (const auto* t : test::texts(ops))
        if (t->y == y && t->kind == "gdi") out.push_back(t->text);
    return out;
}

// Copies bytes because the offsets need not suit T's alignment: a pointer at 172 is not on an
// eight-byte boundary. T decides how many bytes are written, so callers spell out uint32_t, and
// off + sizeof(T) must stay inside the vector.
template <typename T>
void put(std::vector<unsigned char>& b, size_t off, T v) {
    std::memcpy(b.data() + off, &v, sizeof v);
}
// The reading counterpart of put, copying for the same reason of alignment. It gets a bare pointer
// and checks no length, so the caller must know the bytes are there.
template <typename T>
T get(const unsigned char* p, size_t off) {
    T v;
    std::memcpy(&v, p + off, sizeof v);
    return v;
}

// A hand-made block of exactly `bytes` bytes stating `stated`.
std::vector<unsigned char> block(size_t bytes, uint32_t stated, uint32_t count = 0, const void* array = nullptr) {
    // `bytes` is the real length and `stated` only what the size word claims, so a test can make
    // them disagree. A field is written only if the buffer has room for it.
    std::vector<unsigned char> b(bytes, 0);
    if (bytes >= 4) put(b, 0, stated);
    if (bytes >= 172) put(b, 168, count);
    // With eight-byte pointers the array address needs 180 bytes, so a 176 byte block holds the
    // count but no address.
    if (bytes >= 172 + sizeof(void*)) put(b, 172, array);
    return b;
}

// Each record is 64 bytes: its own size first, the identifier at 56, zeros between, so the
// position is 0, 0. The names run WPT0 to WPT9 and then repeat, and the zero bytes after the digit
// end them.
std::vector<unsigned char> waypoint_records(size_t n) {
    std::vector<unsigned char> a(n * 64, 0);
    for (size_t i = 0; i < n; ++i) {
        put(a, i * 64, uint32_t{64});
        std::memcpy(a.data() + i * 64 + 56, "WPT", 3);
        a[i * 64 + 59] = static_cast<unsigned char>('0' + i % 10);
    }
    return a;
}

// ---- the stand-in's record -----------------------------------------------------------

TEST(MfdGps, StandInBuildsTheHostsLayoutAndTheReaderReadsIt) {
    // Latitude is fixed point with whole metres in the upper 32 bits: 90 degrees is 10001750 m,
    // and 45 degrees half of that, 5000875.
    EXPECT_EQ(sim::gps_latitude(90), int64_t{10001750} << 32);
    EXPECT_EQ(sim::gps_latitude(-45), -(int64_t{5000875} << 32));
    // Longitude spreads the full circle over 2^64, so a quarter turn is 2^62. Differences across
    // the antimeridian then wrap by plain integer arithmetic.
    EXPECT_EQ(sim::gps_longitude(90), int64_t{1} << 62);
    EXPECT_EQ(sim::gps_longitude(-90), -(int64_t{1} << 62));
    EXPECT_EQ(sim::gps_longitude(180), std::numeric_limits<int64_t>::min());  // 2^63 wraps
    // East and west 180 are the same meridian and must give the same bits.
    EXPECT_EQ(sim::gps_longitude(-180), std::numeric_limits<int64_t>::min());

    json g = gps(40, -3.5, {wpt("ALPHA", 40.1, -3.4), wpt("BRAVOXY", 40.2, -3.3)}, 1, 90);
    // The half metre shows that the distance keeps its fraction on the way into the record; 1852.5
    // is exact in a double, so it can be compared without tolerance.
    g["distance"] = 1852.5;
    test::Cockpit cp(scene(2, g));
    EXPECT_TRUE(cp.host.published_exists(sim::GPS_RECORD_NAME));

    // Raw bytes at the host's offsets.
    const unsigned char* b = sim::gps_block();
    const unsigned char* a = sim::gps_waypoints();
    ASSERT_NE(a, nullptr);
    // The offsets are written as numbers on purpose: going through the display's own reader would
    // hide a layout mistake shared by writer and reader.
    EXPECT_EQ(get<uint32_t>(b, 0), 184u);
    EXPECT_EQ(get<int64_t>(b, 8), sim::gps_latitude(40));
    EXPECT_EQ(get<int64_t>(b, 16), sim::gps_longitude(-3.5));
    // The scenario's 90 degrees are held in the record as radians.
    EXPECT_DOUBLE_EQ(get<double>(b, 48), M_PI / 2);
    EXPECT_EQ(get<uint32_t>(b, 64), 1u);
    EXPECT_EQ(get<int32_t>(b, 76), 1);
    EXPECT_EQ(get<double>(b, 128), 1852.5);
    EXPECT_EQ(get<uint32_t>(b, 168), 2u);
    EXPECT_EQ(get<const unsigned char*>(b, 172), a);
    // Record 1 starts at byte 64, so 64 + n below is field n of the second waypoint.
    EXPECT_EQ(get<uint32_t>(a, 64), 64u);
    EXPECT_EQ(get<int64_t>(a, 64 + 8), sim::gps_latitude(40.2));
    EXPECT_EQ(get<int64_t>(a, 64 + 16), sim::gps_longitude(-3.3));
    // The explicit length of 8 brings the closing zero byte into the comparison; a string built
    // from the pointer alone would stop before it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a + 64 + 56), 8), std::string("BRAVOXY\0", 8));

    // The display's reader on the same memory, told its true extent.
    const mfd::GpsRecord r = mfd::read_gps({b, sim::GPS_BLOCK_BYTES, 2 * 64});
    ASSERT_TRUE(r.usable);
    EXPECT_EQ(r.count, 2u);
    EXPECT_EQ(r.active, 1);
    EXPECT_EQ(r.flight_plan, 1u);
    mfd::Waypoint w;
    ASSERT_TRUE(mfd::read_waypoint(r, 0, w));
    EXPECT_EQ(w.ident, "ALPHA");
    EXPECT_EQ(w.size, 64u);
    EXPECT_EQ(w.pos.lat, sim::gps_latitude(40.1));
    // Index 2 is the first past a count of two.
    EXPECT_FALSE(mfd::read_waypoint(r, 2, w));
}

TEST(MfdGps, WithoutAGpsSectionNoRecordEvenWhereTheDisplayKeptTheAddress) {
    {
        test::Cockpit cp(scene(2, gps(0, 0, {wpt("ONE", 0.01, 0), wpt("TWO", 0.02, 0)})));
        // One frame has to be drawn before this cockpit goes away, or the display would not have
        // picked up the address that the second half depends on.
        cp.frames(1);
        // Shows that the plot did appear with the record present, so that its absence below means
        // something.
        EXPECT_EQ(symbols(cp.ops(G_MFD, 1), 1).size(), 2u);
    }
    // Where one module serves the process (the Windows stand-in), the
    // display still holds the block's address from the run above; the block
    // now states nothing and has no array.
    test::Cockpit cp(scene(2, json()));
    EXPECT_FALSE(cp.host.published_exists(sim::GPS_RECORD_NAME));
    const Ops& ops = cp.frame_ops(G_MFD, 1);
    EXPECT_TRUE(symbols(ops, 1).empty());
    // The row of the previous waypoint gives its distance as "----NM" even when that waypoint
    // exists, which makes this text a marker for the table as a whole.
    EXPECT_EQ(test::find_text(ops, "----NM"), nullptr);
    EXPECT_NE(test::find_text(ops, "RADAR OFF"), nullptr);  // the rest of the format is there
}

TEST(MfdGps, BadSectionsNameFileFieldAndValue) {
    // The accepted counterpart. Each case below departs from a readable section in one respect, so
    // the message has one field to name.
    const json ok = gps(40, -3, {wpt("AAA", 40, -3)});
    struct Case {
        json gps;
        const char* field;
        const char* value;
    } cases[] = {
        {json(5), "gps:", "5"},
        {json{{"longitude", 0}}, "gps.latitude:", "missing"},
        {json{{"latitude", 95}, {"longitude", 0}}, "gps.latitude:", "95"},
        {json{{"latitude", 0}, {"longitude", -181}}, "gps.longitude:", "-181"},
        {json{{"latitude", 0}, {"longitude", 0}, {"heading", 400}}, "gps.heading:", "400"},
        {json{{"latitude", 0}, {"longitude", 0}, {"flight_plan", "yes"}}, "gps.flight_plan:", "\"yes\""},
        {json{{"latitude", 0}, {"longitude", 0}, {"active", 1.5}}, "gps.active:", "1.5"},
        {json{{"latitude", 0}, {"longitude", 0}, {"distance", -3}}, "gps.distance:", "-3"},
        {json{{"latitude", 0}, {"longitude", 0}, {"altitude", 3}}, "gps.altitude:", "unknown field"},
        {json{{"latitude", 0}, {"longitude", 0}, {"waypoints", json::array({wpt("TOOLONGID", 0, 0)})}},
         "gps.waypoints[0].ident:", "\"TOOLONGID\""},
        {json{{"latitude", 0}, {"longitude", 0}, {"waypoints", json::array({wpt("A", 0, 0), {{"ident", "B"}, {"latitude", "x"}}})}},
         "gps.waypoints[1].latitude:", "\"x\""},
        {json{{"latitude", 0}, {"longitude", 0}, {"waypoints", json::array({{{"ident", "B"}, {"latitude", 1}}})}},
         "gps.waypoints[0].longitude:", "missing"},
    };
    // If this threw, the rejections below could come from something all the sections share and
    // would prove nothing.
    EXPECT_NO_THROW(sim::parse_scenario(json{{"gps", ok}}.dump(), "fp.json"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gps.dump());
        try {
            sim::parse_scenario(json{{"gps", c.gps}}.dump(), "fp.json");
            // Reached only if the parser returned without throwing; any other exception type
            // leaves the handler and fails the test.
            ADD_FAILURE() << "accepted";
        } catch (const sim::ScenarioError& e) {
            const std::string m = e.what();
            // rfind with start 0 can match only at the beginning, so this is a prefix test on the
            // file name.
            EXPECT_EQ(m.rfind("fp.json: ", 0), 0u) << m;
            EXPECT_NE(m.find(c.field), std::string::npos) << m;
            // The value is looked for as JSON text, so strings are expected with their quotes:
            // "yes" and not yes.
            EXPECT_NE(m.find(c.value), std::string::npos) << m;
        }
    }
}

// ---- reading damaged records ---------------------------------------------------------
// Each buffer is exactly as long as the memory it stands for, so the
// sanitizer build catches any read past it.

TEST(MfdGps, ShortOrMisstatedBlocksAreNotUsed) {
    // A block is usable from 176 bytes on, and both the stated and the real size have to reach
    // that: 175 fails, and so does 400 stated with 120 there. At 176 the count can be read but the
    // array address cannot, so the block is usable yet yields no waypoint.
    struct Case {
        const char* what;
        size_t bytes;      // really there
        uint32_t stated;
        bool usable;
    } cases[] = {
        {"states 100 of 100", 100, 100, false},
        {"states 175", 175, 175, false},
        {"only the size word, stating 4000", 4, 4000, false},
        {"states 400, 120 there", 120, 400, false},
        {"states 176: no room for the array pointer", 176, 176, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> waypoints = waypoint_records(3);
        std::vector<unsigned char> b = block(c.bytes, c.stated);
        // A count of three is stated wherever it fits. Otherwise the refusal below could be due to
        // a zero count instead of the size.
        if (c.bytes >= 172) put(b, 168, uint32_t{3});
        const mfd::GpsRecord r = mfd::read_gps({b.data(), b.size(), waypoints.size()});
        EXPECT_EQ(r.usable, c.usable);
        mfd::Waypoint w;
        // Holds for unusable records as well: the reader has to refuse them itself, without
        // relying on the caller to look at `usable` first.
        EXPECT_FALSE(mfd::read_waypoint(r, 0, w));
    }
    EXPECT_FALSE(mfd::read_gps({}).usable);  // no block at all
}

TEST(MfdGps, WaypointArrayNullShortOrOutnumbered) {
    // Two real records of 64 bytes, 128 in all. Index 2 would begin exactly at the end of the
    // vector.
    const std::vector<unsigned char> two = waypoint_records(2);
    struct Case {
        const char* what;
        uint32_t count;
        const void* array;
        size_t array_bytes;  // really there
        int readable;        // waypoints the reader hands out
    } cases[] = {
        {"null array", 5, nullptr, 0, 0},
        {"count as the array", 2, two.data(), two.size(), 2},
        {"count far larger than the array", 4000000000u, two.data(), two.size(), 2},
        {"array shorter than a record", 2, two.data(), 40, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> b = block(184, 184, c.count, c.array);
        const mfd::GpsRecord r = mfd::read_gps({b.data(), b.size(), c.array_bytes});
        ASSERT_TRUE(r.usable);
        // The stated count is passed on as it stands, even 4000000000. The limit is applied per
        // waypoint in read_waypoint, by the array's extent.
        EXPECT_EQ(r.count, c.count);
        int readable = 0;
        mfd::Waypoint w;
        // The indices cover the two real records, the first ones past them, and far ones.
        // 3999999999 is still below the largest stated count, so only the array's length can turn
        // it down. With 40 bytes not even record 0 fits.
        for (uint32_t i : {0u, 1u, 2u, 3u, 1000u, 3999999999u}) readable += mfd::read_waypoint(r, i, w) ? 1 : 0;
        EXPECT_EQ(readable, c.readable);
    }
    // The display knows no array length: it trusts the count only as far as the cap.
    const std::vector<unsigned char> b = block(184, 184, 4000000000u, two.data());
    // Passing only the block's address leaves both lengths at their defaults, and the array is
    // then taken to be at most the cap times 64 bytes.
    EXPECT_EQ(mfd::read_gps({b.data()}).array_bytes, size_t{mfd::GPS_MAX_WAYPOINTS} * 64);
}

TEST(MfdGps, IdentifierEndsAtItsZeroByteOrTheRecordsEnd) {
    // Each literal supplies eight bytes, zeros included. An identifier may fill all eight with no
    // zero after it, and one that starts with a zero is empty whatever follows.
    struct Case {
        const char* bytes;  // the eight identifier bytes
        const char* ident;
    } cases[] = {{"ABC\0\0\0\0\0", "ABC"}, {"SEVENCH\0", "SEVENCH"}, {"EIGHTCHR", "EIGHTCHR"}, {"\0BCDEFGH", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ident);
        std::vector<unsigned char> rec = waypoint_records(1);
        // Exactly eight bytes are copied, so the literal's own closing zero is left out. The
        // identifier ends where the vector ends, and a reader looking for a zero after EIGHTCHR
        // would run off the buffer.
        std::memcpy(rec.data() + 56, c.bytes, 8);
        const std::vector<unsigned char> b = block(184, 184, 1, rec.data());
        const mfd::GpsRecord r = mfd::read_gps({b.data(), b.size(), rec.size()});
        mfd::Waypoint w;
        ASSERT_TRUE(mfd::read_waypoint(r, 0, w));
        EXPECT_EQ(w.ident, c.ident);
    }
}

// ---- projection ----------------------------------------------------------------------

TEST(MfdPlan, ProjectionUsesTheCosineOfTheAircraftsLatitude) {
    // Offsets of one degree east (and some north) at scale 0.001, sx = sy = 1.
    struct Case {
        // At 60 degrees the cosine is 0.5, so one degree east shrinks from 111319 m to 55660 m.
        // The waypoints at 70 and 50 expect the same east distance, which fails if the waypoint's
        // latitude or a mean of the two is used.
        double ac_lat, ac_lon, wp_lat, wp_lon;
        double east_m, north_m;  // expected
    } cases[] = {
        {0, 10, 0, 11, 111319.444, 0},
        {60, 10, 60, 11, 111319.444 * 0.5, 0},
        {-60, 10, -60, 11, 111319.444 * 0.5, 0},
        // The waypoint's own latitude does not enter the east distance.
        {60, 10, 70, 11, 111319.444 * 0.5, 10 / kNorth},
        {60, 10, 50, 11, 111319.444 * 0.5, -10 / kNorth},
        // Across the antimeridian the difference wraps to the short way.
        {0, 179.5, 0, -179.5, 111319.444, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ac_lat << "," << c.ac_lon << " -> " << c.wp_lat << "," << c.wp_lon);
        // The waypoint comes first and the aircraft second; swapping them would turn both signs
        // round.
        const mfd::GeoPoint a{sim::gps_latitude(c.wp_lat), sim::gps_longitude(c.wp_lon)};
        const mfd::GeoPoint b{sim::gps_latitude(c.ac_lat), sim::gps_longitude(c.ac_lon)};
        const mfd::PixelOffset d = mfd::project(a, b, 0, 0.001f, 1, 1);
        // The scale is a float, so the expected value widens 0.001f and not 0.001. Results are cut
        // toward zero: 111.3 becomes 111, and 55.66 becomes 55.
        EXPECT_EQ(d.x, std::trunc(c.east_m * double(0.001f)));
        // Screen y grows downward, hence the minus: ten degrees north is 1111305 m and gives
        // -1111.
        EXPECT_EQ(d.y, std::trunc(-c.north_m * double(0.001f)));
    }
    // The differences lose their low 16 bits first: 10 metres south less one
    // unit counts as the full 10 metres.
    const mfd::PixelOffset d = mfd::project({-(int64_t{10} << 32) + 1, 0}, {0, 0}, 0, 1.0f, 1, 1);
    // Kept in full, the difference would be just under 10 metres and truncate to 9. Dropping the
    // low bits rounds the negative value down to -10 first.
    EXPECT_EQ(d.y, 10);
}

// ---- plot ----------------------------------------------------------------------------

TEST(MfdPlan, WaypointTenMilesNorthAtRange20WithItsLabelOffset) {
    // At 1x the waypoint lands on (137, 125), with the symbol from (132, 120) and the label at
    // (144, 120). At 2x it lands on (274, 250), with the symbol from (264, 240) but the label at
    // (281, 245), because that offset does not scale.
    for (double s : {1.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << s << "x");
        test::Cockpit cp(scene(3, gps(0, 0, {wpt("NORTH", kTenNm * kNorth, 0)})), s);
        const Ops& ops = cp.frame_ops(G_MFD, 1);
        // trunc(18520 x 0.0041 x 0.725 x sy): 55 at 1x, 110 at 2x.
        const float px = 137 * s, py = 180 * s - (s == 1 ? 55 : 110);
        auto sym = symbols(ops, s);
        ASSERT_EQ(sym.size(), 1u);
        EXPECT_EQ(sym[0]->p[0].X, px - 5 * s);
        EXPECT_EQ(sym[0]->p[0].Y, py - 5 * s);
        EXPECT_EQ(sym[0]->p[2].Y - sym[0]->p[0].Y, 10 * s);
        EXPECT_EQ(sym[0]->color, kCyanPen);  // first and last
        const draw::Op* label = test::find_text(ops, "NORTH");
        ASSERT_NE(label, nullptr);
        // 7 right and 5 up in bitmap pixels, whatever the size.
        EXPECT_EQ(label->x, px + 7);
        EXPECT_EQ(label->y, py - 5);
        EXPECT_EQ(label->color, kCyanText);
        EXPECT_EQ(label->bg, 0x030303u);
        EXPECT_EQ(label->font_height, 14 * s);
    }
}

TEST(MfdPlan, MapFormatTurnsWithTheRecordsHeading) {
    // Heading east in the record (the compass heading says north): a
    // waypoint due east is straight above the centre, one due north to the left.
    const json g = gps(0, 0, {wpt("EAST", 0, kTenNm * kEastAtEquator), wpt("NRTH", kTenNm * kNorth, 0)}, 0, 90);
    // Mode 2 puts the aircraft at (137, 280), lower than the (137, 180) of mode 3.
    test::Cockpit cp(scene(2, g));
    const Ops& ops = cp.frame_ops(G_MFD, 1);
    const draw::Op* east = test::find_text(ops, "EAST");
    const draw::Op* north = test::find_text(ops, "NRTH");
    ASSERT_NE(east, nullptr);
    ASSERT_NE(north, nullptr);
    // trunc(18520 x 0.0041) = 75 from the centre (137, 280).
    EXPECT_EQ(east->x - 7, 137);
    EXPECT_EQ(east->y + 5, 280 - 75);
    EXPECT_EQ(north->x - 7, 137 - 75);
    EXPECT_EQ(north->y + 5, 280);
    // The format's own texts after the plot are in the display font again.
    const draw::Op* range = test::find_text(ops, "20");
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->font_height, 15);
}

TEST(MfdPlan, ColoursOfEndsActiveWaypointAndActiveLeg) {
    // The ends stay cyan even when active: with two waypoints and active 1, only the leg turns
    // magenta. With active 0 no leg leads into the active waypoint, so the single leg is white.
    struct Case {
        int count, active;
        std::vector<uint32_t> symbol;  // pen colour by waypoint
        std::vector<uint32_t> label;   // text colour by waypoint
        std::vector<uint32_t> leg;     // leg into waypoint 1, 2, ...
    } cases[] = {
        {2, 1, {kCyanPen, kCyanPen}, {kCyanText, kCyanText}, {kMagenta}},
        {2, 0, {kCyanPen, kCyanPen}, {kCyanText, kCyanText}, {kWhite}},
        {4, 1, {kCyanPen, kMagenta, kWhite, kCyanPen}, {kCyanText, kMagenta, kWhite, kCyanText},
         {kMagenta, kWhite, kWhite}},
        {4, 2, {kCyanPen, kWhite, kMagenta, kCyanPen}, {kCyanText, kWhite, kMagenta, kCyanText},
         {kWhite, kMagenta, kWhite}},
    };
    const char* const names[] = {"W0", "W1", "W2", "W3"};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " waypoints, active " << c.active);
        std::vector<json> wps;
        // Steps of 3000 m north and 2000 m east put each waypoint on its own pixel: at 0.0041 x
        // 0.725, W0 is 8 up and W1 is 17 up and 5 right. That lets legs() tell the ends apart.
        for (int i = 0; i < c.count; ++i) wps.push_back(wpt(names[i], (i + 1) * 3000 * kNorth, i * 2000 * kEastAtEquator));
        test::Cockpit cp(scene(3, gps(0, 0, wps, c.active)));
        const Ops& ops = cp.frame_ops(G_MFD, 1);
        auto sym = symbols(ops, 1);
        ASSERT_EQ(sym.size(), size_t(c.count));
        auto lg = legs(ops, sym);
        // One leg fewer than waypoints. Stopping here on a mismatch protects the indexing in the
        // loop below.
        ASSERT_EQ(lg.size(), size_t(c.count - 1));
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(sym[i]->color, c.symbol[i]) << i;
            const draw::Op* label = test::find_text(ops, names[i]);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->color, c.label[i]) << i;
            // The first waypoint has no leg into it; from then on leg i - 1 ends at waypoint i.
            if (i == 0) continue;
            // From the previous symbol's centre to this one's.
            EXPECT_EQ(lg[i - 1]->color, c.leg[i - 1]) << i;
            EXPECT_EQ(lg[i - 1]->p[0].X, sym[i - 1]->p[0].X + 5);
            EXPECT_EQ(lg[i - 1]->p[0].Y, sym[i - 1]->p[0].Y + 5);
            EXPECT_EQ(lg[i - 1]->p[1].X, sym[i]->p[0].X + 5);
            EXPECT_EQ(lg[i - 1]->p[1].Y, sym[i]->p[0].Y + 5);
        }
    }
}

TEST(MfdPlan, WaypointsOfTheWrongRecordSizeAreSkipped) {
    struct Case {
        int bad;                       // waypoint whose size word is damaged
        std::vector<std::string> shown;
        std::vector<std::pair<int, int>> legs;  // between shown waypoints, by their index in `shown`
    } cases[] = {
        {1, {"W0", "W2"}, {{0, 1}}},  // the leg bridges the gap from the last plotted point
        {0, {"W1", "W2"}, {{0, 1}}},  // no point before W1: it gets no leg
        {2, {"W0", "W1"}, {{0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "bad " << c.bad);
        // The three lie 8, 17 and 26 pixels above the centre, so y alone is enough to tell which
        // symbol a leg starts from and ends at.
        const std::vector<json> wps = {wpt("W0", 3000 * kNorth, 0), wpt("W1", 6000 * kNorth, 2000 * kEastAtEquator),
                    wpt("W2", 9000 * kNorth, 0)};
        test::Cockpit cp(scene(3, gps(0, 0, wps, 1)));
        // The damage goes in after the cockpit has built the record and before the first frame
        // reads it. Done earlier, it would be overwritten or have no record to act on.
        unsigned char* rec = sim::gps_waypoints() + c.bad * 64;
        // One less than a record's 64 bytes. The record's other contents stay valid, so the size
        // word alone decides that it is skipped.
        const uint32_t size = 63;
        std::memcpy(rec, &size, 4);
        const Ops& ops = cp.frame_ops(G_MFD, 1);
        auto sym = symbols(ops, 1);
        ASSERT_EQ(sym.size(), c.shown.size());
        // All three names are checked against the expected list, so a waypoint shown by mistake
        // fails as well as one left out.
        for (const char* n : {"W0", "W1", "W2"})
            EXPECT_EQ(test::find_text(ops, n) != nullptr, std::count(c.shown.begin(), c.shown.end(), n) > 0) << n;
        auto lg = legs(ops, sym);
        ASSERT_EQ(lg.size(), c.legs.size());
        for (size_t i = 0; i < lg.size(); ++i) {
            EXPECT_EQ(lg[i]->p[0].Y, sym[c.legs[i].first]->p[0].Y + 5);
            EXPECT_EQ(lg[i]->p[1].Y, sym[c.legs[i].second]->p[0].Y + 5);
        }
    }
}

TEST(MfdPlan, DamagedRecordInTheStandInDrawsTheRestOfTheFormat) {
    struct Case {
        const char* what;
        int mode;
        void (*damage)();
        bool table;
        int symbols;  // -1: wherever they fall
    } cases[] = {
        {"states 100 bytes", 2, [] { const uint32_t v = 100; std::memcpy(sim::gps_block(), &v, 4); }, false, 0},
        {"null array", 2, [] { const void* p = nullptr; std::memcpy(sim::gps_block() + 172, &p, sizeof p); }, true, 0},
        {"count 0", 3, [] { const uint32_t v = 0; std::memcpy(sim::gps_block() + 168, &v, 4); }, false, 0},
        // No turn to give: every waypoint lands on the centre.
        {"not-a-number heading", 2,
         [] {
             const double nan = std::numeric_limits<double>::quiet_NaN();
             std::memcpy(sim::gps_block() + 48, &nan, 8);
         },
         true, 3},
        {"extreme positions", 3,
         [] {
             // The aircraft's latitude is the lowest 64-bit value and the first waypoint's the
             // highest. Their difference, 2^64 - 1, does not fit a signed 64-bit number, so the
             // plot has to cope with a wrapped result.
             const int64_t lo = std::numeric_limits<int64_t>::min(), hi = std::numeric_limits<int64_t>::max();
             std::memcpy(sim::gps_block() + 8, &lo, 8);
             std::memcpy(sim::gps_waypoints() + 8, &hi, 8);
             std::memcpy(sim::gps_waypoints() + 16, &lo, 8);
         },
         false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<json> wps = {wpt("W0", 0.01, 0), wpt("W1", 0.02, 0), wpt("W2", 0.03, 0)};
        test::Cockpit cp(scene(c.mode, gps(0, 0, wps, 1)));
        c.damage();
        const Ops& ops = cp.frame_ops(G_MFD, 1);
        // The extreme positions have no expected pixels, so for them only the rest of the format
        // and the finite coordinates are checked.
        if (c.symbols >= 0) {
            EXPECT_EQ(symbols(ops, 1).size(), size_t(c.symbols));
        }
        EXPECT_EQ(test::find_text(ops, "----NM") != nullptr, c.table);
        EXPECT_NE(test::find_text(ops, "RADAR OFF"), nullptr);
        // Checks the whole frame and not only the plot, since a not-a-number from the heading
        // could spread into any point computed from it.
        for (const auto& op : ops)
            for (const auto& p : op.p) ASSERT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y)) << op.op;
    }
}

// ---- progress table ------------------------------------------------------------------

TEST(MfdTable, RowsTruncateServValuesAndRoundTheRecordsDistance) {
    // Times and serv distances are cut, not rounded: 7.99 minutes shows 07, 59.9 shows 59, and
    // 1.99 miles shows 1NM. A negative value goes through an unsigned 32-bit conversion, so the
    // hour of -1 reads 4294967295.
    const json named = {{"serv_ETE_WPTH", 1.9},        {"serv_ETE_WPTMIN", 7.99},     {"serv_ETA_WPTH", 14},
                        {"serv_ETA_WPTMIN", 5},        {"serv_dist_next", 1.99},      {"serv_ETE_WPTAFTERH", 0},
                        {"serv_ETE_WPTAFTERMIN", 59.9}, {"serv_ETA_WPTAFTERH", 23.5}, {"serv_ETA_WPTAFTERMIN", 0},
                        {"serv_dist_total", 1234.9},   {"serv_ETE_WPTDESTH", 2},      {"serv_ETE_WPTDESTMIN", 3},
                        {"serv_ETA_WPTDESTH", -1},     {"serv_ETA_WPTDESTMIN", 4},    {"serv_RESTANTE_DESTWPT", 5840.7}};
    // With active 1 of four, the four rows are four different waypoints: the one before the
    // active, the active, the one after, and the last.
    json g = gps(0, 0, {wpt("PREV", 0, 0), wpt("ACTV", 0.01, 0), wpt("NEXT", 0.02, 0), wpt("DEST", 0.03, 0)}, 1);
    g["distance"] = 1852;  // 0.99999999 NM
    for (double s : {1.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << s << "x");
        test::Cockpit cp(scene(2, g, named), s);
        const Ops& ops = cp.frame_ops(G_MFD, 1);
        using Row = std::vector<std::string>;
        EXPECT_EQ(row_texts(ops, 31 * s), (Row{"PREV", "----NM", "--:--", "--:--"}));
        // The active row's distance is the record's, in metres: 1852 comes out a hair under one
        // mile and must round to 1NM, where cutting would give 0NM. Its times still come from the
        // serv values.
        EXPECT_EQ(row_texts(ops, 44 * s), (Row{"ACTV", "1NM", "01:07", "14:05"}));
        EXPECT_EQ(row_texts(ops, 57 * s), (Row{"NEXT", "1NM", "00:59", "23:00"}));
        EXPECT_EQ(row_texts(ops, 70 * s), (Row{"DEST", "1234NM", "02:03", "4294967295:04", "5840LB"}));
        for (const auto* t : test::texts(ops)) {
            // Picks out the active row, the only one of the four expected in magenta throughout.
            if (t->y != 44 * s) continue;
            EXPECT_EQ(t->color, kMagenta) << t->text;
            EXPECT_EQ(t->font_height, 15 * s) << t->text;
        }
        // Identifiers at the left edge, figures right-aligned on their columns.
        const draw::Op* prev = find_at(ops, "PREV", 31 * s);
        ASSERT_NE(prev, nullptr);
        EXPECT_EQ(prev->x, 0);
        EXPECT_EQ(prev->color, kCyanText);
        // These figures occur in the destination row only, so looking them up by text is enough.
        const draw::Op* dist = test::find_text(ops, "1234NM");
        const draw::Op* ete = test::find_text(ops, "02:03");
        const draw::Op* eta = test::find_text(ops, "4294967295:04");
        ASSERT_TRUE(dist && ete && eta);
        // x + w is the right edge. The figures differ in length, so equal columns can be seen only
        // there and not at x.
        EXPECT_EQ(dist->x + dist->w, 107 * s);
        EXPECT_EQ(ete->x + ete->w, 157 * s);
        EXPECT_EQ(eta->x + eta->w, 207 * s);
    }
}

TEST(MfdTable, FuelFigureRightEdgeStaysTenInsideTheBorder) {
    for (double s : {1.0, 2.0}) {
        // The three fuels give texts of very different widths, from 5LB to 4294967295LB, while the
        // right edge must not move. It is 264 in design pixels, ten short of 274, which is twice
        // the centre column 137.
        for (double fuel : {5.0, 123456.0, -1.0}) {
            SCOPED_TRACE(testing::Message() << s << "x fuel " << fuel);
            const json g = gps(0, 0, {wpt("A", 0.01, 0), wpt("B", 0.02, 0)}, 1);
            test::Cockpit cp(scene(2, g, {{"serv_RESTANTE_DESTWPT", fuel}}), s);
            cp.frames(1);
            // Minus one again shows as the largest unsigned 32-bit number; the others are whole,
            // so the cast loses nothing.
            const std::string text = fuel < 0 ? "4294967295LB" : std::to_string(static_cast<int>(fuel)) + "LB";
            const draw::Op* op = test::find_text(cp.ops(G_MFD, 1), text);
            ASSERT_NE(op, nullptr);
            EXPECT_EQ(op->x + op->w, 264 * s);
            EXPECT_EQ(op->y, 70 * s);
        }
    }
}

TEST(MfdTable, RowsWithoutTheirWaypointShowPlaceholders) {
    using Row = std::vector<std::string>;
    const Row dashes{"----NM", "--:--", "--:--"};
    // The scene states no record distance and no times, hence the zeros; 3NM and 9NM are the
    // serv_dist_next and serv_dist_total set below.
    const Row active_row{"0NM", "00:00", "00:00"};
    const Row next_row{"3NM", "00:00", "00:00"};
    const Row dest_row{"9NM", "00:00", "00:00", "0LB"};
    // Takes the row by value, so the shared rows above stay without an identifier. A row lacking
    // its waypoint has no identifier text at all, not an empty one.
    auto with = [](const std::string& id, Row r) {
        r.insert(r.begin(), id);
        return r;
    };
    Row dest_dashes = dashes;
    dest_dashes.push_back("0LB");  // the fuel estimate is not the array's
    // The rows show the waypoints active - 1, active, active + 1 and count - 1, and each index is
    // checked on its own. Active -1 therefore leaves the first two rows empty and still names W0
    // as next, while active 7 of 3 leaves only the destination. A single waypoint is both active
    // and destination.
    struct Case {
        int count, active;
        Row rows[4];
    } cases[] = {
        {3, 0, {dashes, with("W0", active_row), with("W1", next_row), with("W2", dest_row)}},
        {3, 2, {with("W1", dashes), with("W2", active_row), dashes, with("W2", dest_row)}},
        {3, -1, {dashes, dashes, with("W0", next_row), with("W2", dest_row)}},
        {3, 7, {dashes, dashes, dashes, with("W2", dest_row)}},
        {1, 0, {dashes, with("W0", active_row), dashes, with("W0", dest_row)}},
        {0, 0, {dashes, dashes, dashes, dest_dashes}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " waypoints, active " << c.active);
        std::vector<json> wps;
        // The waypoints lie 0.01 degrees apart, about 1111 m or 4 pixels, just above the centre at
        // y 280. Their plot labels stay clear of the rows at y 31 to 70, which row_texts selects
        // by y alone.
        for (int i = 0; i < c.count; ++i) wps.push_back(wpt(("W" + std::to_string(i)).c_str(), 0.01 * (i + 1), 0));
        test::Cockpit cp(scene(2, gps(0, 0, wps, c.active), {{"serv_dist_next", 3}, {"serv_dist_total", 9}}));
        const Ops& ops = cp.frame_ops(G_MFD, 1);
        const float ys[] = {31, 44, 57, 70};
        for (int r = 0; r < 4; ++r) EXPECT_EQ(row_texts(ops, ys[r]), c.rows[r]) << "row " << r + 1;
    }
}

TEST(MfdTable, OnlyWithTheFlightPlanFlag) {
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        json g = gps(0, 0, {wpt("A", 0.01, 0), wpt("B", 0.02, 0)}, 1);
        // Replaces the true that gps() sets.
        g["flight_plan"] = flag;
        test::Cockpit cp(scene(2, g));
        const Ops& ops = cp.frame_ops(G_MFD, 1);
        EXPECT_EQ(test::find_text(ops, "----NM") != nullptr, flag);
        EXPECT_EQ(symbols(ops, 1).size(), 2u);  // the plot does not depend on it
    }
}

TEST(MfdTable, IdentifierWithoutItsZeroByteShowsOnlyTheRecordsBytes) {
    test::Cockpit cp(scene(2, gps(0, 0, {wpt("A", 0.01, 0), wpt("B", 0.02, 0)}, 1)));
    // Both identifiers fill their eight bytes; the next record's size word
    // follows the first one directly.
    std::memcpy(sim::gps_waypoints() + 56, "ABCDEFGH", 8);
    // Read past its eight bytes, the first identifier would show as ABCDEFGH@ on a little-endian
    // machine, because the size word 64 that follows begins with the code of '@' and then a zero.
    std::memcpy(sim::gps_waypoints() + 64 + 56, "IJKLMNOP", 8);
    const Ops& ops = cp.frame_ops(G_MFD, 1);
    // Waypoint 0 is in the previous row and waypoint 1, the active one, in the row below.
    EXPECT_EQ(row_texts(ops, 31)[0], "ABCDEFGH");
    EXPECT_EQ(row_texts(ops, 44)[0], "IJKLMNOP");
    // The plot's labels too, in their own font.
    int labels = 0;
    // The table draws the same names at height 15, so height 14 counts the plot labels alone: one
    // for each waypoint.
    for (const auto* t : test::texts(ops))
        labels += (t->text == "ABCDEFGH" || t->text == "IJKLMNOP") && t->font_height == 14;
    EXPECT_EQ(labels, 2);
}

}  // namespace
