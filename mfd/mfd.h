// MFD: what the navigation display's item groups share for one frame — its
// chain indexes and canvas, its declared inputs and what a frame reads of them, the drawing objects, the
// format's compass geometry — and the item groups' entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "draw/draw.h"
#include "host/inputs.h"
#include "host/num.h"
#include "module/elements.h"
#include "module/frame.h"

namespace mfd {

// ---- the gauge's elements --------------------------------------------------------

// The element chain is a covered canvas's (module::CoveredCanvas).
// The near-black background is also the canvas's picture and the blanking
// cover's first image.
inline constexpr uint32_t BACKGROUND_PICTURE = 80;
inline constexpr module::CanvasRow kCanvas =
    module::canvas_row(module::COVERED_CANVAS, 0, 0, 274, 324, BACKGROUND_PICTURE);

enum Format : int32_t { ROSE = 0, ARC = 1, MAP = 2, PLAN = 3 };

// ---- inputs ----------------------------------------------------------------------

using host::Form;
using host::Phase;

// Every sim variable the display reads (besides DISPLAY_POWER, which its
// blanking cover element names), refreshed in this order in pre-update; the
// frame takes what the refresh left.
inline constexpr host::SimInput kSimInputs[] = {
    // compass
    {host::HEADING_DEG, Form::Real, Phase::Update},
    {host::AP_HEADING_DEG, Form::Real, Phase::Update},
    // VOR 1 and 2
    {host::NAV1_COURSE_DEG, Form::Real, Phase::Update},
    {host::NAV1_SIGNAL, Form::Real, Phase::Update},
    {host::NAV1_IDENT, Form::Text, Phase::Update},
    {host::NAV1_DME_NM, Form::Real, Phase::Update},
    {host::NAV1_COURSE_DEVIATION, Form::Real, Phase::Update},
    {host::NAV1_FLAGS, Form::Integer, Phase::Update},
    {host::GPS_DRIVES_NAV, Form::Flag, Phase::Update},
    {host::NAV1_TO_FROM, Form::Real, Phase::Update},
    {host::NAV2_SIGNAL, Form::Real, Phase::Update},
    {host::NAV2_IDENT, Form::Text, Phase::Update},
    {host::NAV2_DME_NM, Form::Real, Phase::Update},
    {host::NAV2_BEARING_DEG, Form::Real, Phase::Update},
    // ADF and GPS
    {host::ADF_SIGNAL, Form::Real, Phase::Update},
    {host::ADF_IDENT, Form::Text, Phase::Update},
    {host::ADF_BEARING_DEG, Form::Real, Phase::Update},
    {host::GPS_WP_DISTANCE_M, Form::Real, Phase::Update},
    {host::GPS_CROSS_TRACK_M, Form::Real, Phase::Update},
    {host::GPS_DESIRED_TRACK_RAD, Form::Real, Phase::Update},
    {host::GPS_WP_IDENT, Form::Text, Phase::Update},
    // air data and wind
    {host::UTC_HOURS, Form::Real, Phase::Update},
    {host::UTC_MINUTES, Form::Real, Phase::Update},
    {host::GROUND_SPEED_MS, Form::Real, Phase::Update},
    {host::SAT_C, Form::Real, Phase::Update},
    {host::TAT_C_X256, Form::Real, Phase::Update},
    {host::MACH_X20480, Form::Real, Phase::Update},
    {host::ALTITUDE_FT, Form::Real, Phase::Update},
    {host::AP_ALTITUDE_FT, Form::Real, Phase::Update},
    {host::VERTICAL_SPEED_FPS, Form::Real, Phase::Update},
    {host::WIND_SPEED_KT, Form::Real, Phase::Update},
    {host::WIND_FROM_DEG, Form::Real, Phase::Update},
};

// Named variables: the flight-management gauge's times, distances and fuel
// for the progress table, registered at pre-initialize.
inline constexpr const char* kNamedInputs[] = {
    "serv_dist_total",     "serv_dist_next",       "serv_ETA_WPTH",        "serv_ETA_WPTMIN",
    "serv_ETA_WPTAFTERH",  "serv_ETA_WPTAFTERMIN", "serv_ETA_WPTDESTH",    "serv_ETA_WPTDESTMIN",
    "serv_ETE_WPTH",       "serv_ETE_WPTMIN",      "serv_ETE_WPTAFTERH",   "serv_ETE_WPTAFTERMIN",
    "serv_ETE_WPTDESTH",   "serv_ETE_WPTDESTMIN",  "serv_RESTANTE_DESTWPT",
};
inline constexpr size_t NAMED_COUNT = sizeof kNamedInputs / sizeof kNamedInputs[0];

// The whole declaration, with the published variables it binds (mfd.cpp).
const host::InputDecl& input_decl();

// What one frame reads: the sim values the refresh left, the pilot's
// selections, the named values the progress table shows, and the values
// worked out in the update phase (kept between frames as single-precision
// reals, as the display has always held them).
struct Inputs : host::SimValues {
    int32_t format = 0;         // mcp_screen_mode
    int32_t course_source = 0;  // mcp_show_vor1_needle
    int32_t second_source = 0;  // mcp_show_vor2_needle
    uint32_t range = 0;         // mcp_map_escala, nautical miles
    int32_t show_hdg = 0;       // ap_show_hdg
    double named[NAMED_COUNT] = {};  // by kNamedInputs; looked up only where the table shows them

    float tat = 0;         // total air temperature, degrees Celsius
    float mach = 0;
    float tas = 0;         // true airspeed, knots
    float brg2 = 0;        // second-pointer bearing, degrees
    float xtk = 0;         // cross-track error, nautical miles
    float map_scale = 0;   // design pixels per metre, map format
    float plan_scale = 0;  // design pixels per metre, plan format

    // A named value as read this frame.
    double serv(const char* name) const;
};

// The progress table's lookups of named values, in its drawing order
// (progress_table.cpp).
void read_progress_table(Inputs& in);

// The eleven paths of a frame, one per shape that is built as a figure.
enum PathId : int {
    PATH_MARK_45,       // full-rose 45-degree marks
    PATH_HDG_BOX,       // heading readout box
    PATH_SEL_HDG,       // selected-heading marker
    PATH_MASK,          // map format: the area above the compass arc
    PATH_CRS_HEAD,      // course pointer arrowhead
    PATH_ADF1_HEAD,     // ADF 1 needle arrowhead
    PATH_TO_FROM,       // VOR 1 TO/FROM mark
    PATH_BRG_HEAD,      // VOR 2 hollow pointer arrowhead
    PATH_ADF2_HEAD,     // ADF 2 hollow needle arrowhead
    PATH_FMS2_HEAD,     // hollow FMS pointer arrowhead
    PATH_WIND,          // wind arrow barbs
    PATH_COUNT
};
static_assert(PATH_COUNT == 11);

// GDI text colours: the shared palette; waypoint labels sit on near-black boxes.
using module::TEXT_BEARING2;
using module::TEXT_BOX;
using module::TEXT_CYAN;
using module::TEXT_GREEN;
using module::TEXT_MAGENTA;
using module::TEXT_WHITE;
inline constexpr draw::COLORREF TEXT_BOX_WAYPOINT = module::TEXT_BOX_NEAR_BLACK;

// One drawn frame. Everything here is created when the frame starts and
// destroyed when it ends; the inputs it reads are the display's.
struct Frame : module::DisplayFrame {
    Frame(const module::DesignFrame& canvas, const Inputs& inputs);

    // Compass of the format.
    int R = 0, cx = 0, cy = 0;
    double heading = 0;  // sim variable 81, degrees

    const Inputs& in;

    draw::Pen white1{module::WHITE, 1};
    draw::Pen white2{module::WHITE, 2};
    draw::Pen white3{module::WHITE, 3};
    draw::Pen magenta1{module::MAGENTA, 1};
    draw::Pen magenta2{module::MAGENTA, 2};
    draw::Pen green1{module::GREEN, 1};
    draw::Pen cyan1{module::CYAN, 1};
    draw::Pen bearing2{module::BEARING2, 1};
    draw::SolidBrush near_black{module::NEAR_BLACK};
    draw::SolidBrush white{module::WHITE};

    draw::FontFamily family{L"Arial"};
    draw::Font label_font_vector;  // compass labels, 13 sx pixels
    draw::GraphicsPath paths[PATH_COUNT];

    const module::GdiFont& display_font;  // 15 sy high
    const module::GdiFont& label_font;    // 14 sy high, waypoint labels

    draw::GraphicsPath& path(PathId id) {
        paths[id].Reset();
        return paths[id];
    }
};

// ---- helpers shared by the item groups ------------------------------------

// A sim value as a single-precision real: out-of-range values become
// infinities instead of an undefined conversion.
using host::to_f32;
// Degrees for the rotation calls, reduced so that a huge angle stays a
// finite float (not-a-number stays not-a-number and is not drawn).
float deg(double degrees);

// The width of a GDI text in the selected font.
int text_width(const Frame& f, const std::string& s);

// World transform: origin on the compass centre, turned clockwise by
// `degrees` (reduced to a turn). Called inside a module::ScopedState, which
// takes it back.
void turn(Frame& f, double degrees);

// Screen point at compass angle `degrees` (clockwise from up) and radius r
// about the compass centre, truncated to pixels.
draw::PointF polar(const Frame& f, double degrees, double r);

// Lines between points truncated to whole pixels.
using module::line;
// Closed outline through the points, as one figure of path `id`.
void outline(Frame& f, PathId id, const draw::Pen& pen, const draw::PointF* pts, int n);

// ---- item groups ------------------------------------------------------------

// formats.cpp
void draw_format(Frame& f);

// pointers.cpp: the course pointer and the second pointer (rose and arc).
void draw_course_pointer(Frame& f);
void draw_second_pointer(Frame& f);

// air_data.cpp
void draw_common_items(Frame& f);
void draw_range_to_altitude_arc(Frame& f);

// ---- the host's GPS data record (gps_record.cpp) ----------------------------

// The record is the host's memory, not ours: every field is copied out at its
// little-endian offset, and only from bytes known to be there.
inline constexpr uint32_t GPS_MIN_BYTES = 176;  // smaller blocks are not used
inline constexpr uint32_t WAYPOINT_BYTES = 64;  // a waypoint is plotted only at exactly this size
// No real flight plan comes near this; it keeps an absurd count from
// running the plot for ever.
inline constexpr uint32_t GPS_MAX_WAYPOINTS = 1024;

// Fixed-point position: latitude in 2^-32 metres north of the equator
// (10,001,750 metres to 90 degrees), longitude with 2^64 to a full turn.
struct GeoPoint {
    int64_t lat = 0, lon = 0;
};

// How far the record's memory may be read. The display itself knows only
// what the record states (the defaults: no further limit); whoever made the
// memory can state the bytes that are really there.
struct GpsMemory {
    const void* block = nullptr;
    size_t block_bytes = std::numeric_limits<size_t>::max();
    size_t array_bytes = std::numeric_limits<size_t>::max();
};

// The fields the display uses, as read.
struct GpsRecord {
    bool usable = false;  // present, stating at least 176 bytes that may be read
    GeoPoint aircraft;
    double heading = 0;            // radians
    uint32_t flight_plan = 0;      // the progress table shows when not 0
    int32_t active = 0;            // index of the waypoint being flown to
    double active_distance = 0;    // metres to it
    uint32_t count = 0;            // waypoints, as the record states
    const unsigned char* array = nullptr;  // null when absent or not inside the block
    size_t array_bytes = 0;        // what may be read there
};

struct Waypoint {
    uint32_t size = 0;  // the record's own size word
    GeoPoint pos;
    std::string ident;  // up to its zero byte, never past the record's end
};

GpsRecord read_gps(const GpsMemory& m);
// Waypoint i, when all 64 bytes of it lie in what may be read of the array.
bool read_waypoint(const GpsRecord& r, uint32_t i, Waypoint& out);

// Pixel offset of `a` from the compass centre with the aircraft at `b`, the
// map turned by `rotation` radians, at `scale` design pixels per metre and
// the frame's scale factors a = sx, b = sy.
struct PixelOffset {
    int32_t x = 0, y = 0;
};
PixelOffset project(GeoPoint a, GeoPoint b, double rotation, float scale, double sx, double sy);

// The host's record: bound by name on first use and kept for the life of
// the module; an empty block while the host publishes none.
GpsMemory gps_memory();
double gps_heading();  // radians; north while there is no usable record

// flightplan.cpp: waypoints and legs (map and plan formats).
void plot_flight_plan(Frame& f, int cx, int cy, double rotation, float scale);
// progress_table.cpp: the four rows at the top of the map format.
void draw_progress_table(Frame& f);

}  // namespace mfd
