// PFD: what the display's sources share — its chain indexes and canvases,
// its declared inputs and the struct a frame fills from them, the frame
// context of one canvas (geometry, pens, brushes, fonts), text helpers, and
// the item groups of both canvases, which take the inputs as they were read.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

#include "draw/draw.h"
#include "host/inputs.h"
#include "host/num.h"
#include "host/panel.h"
#include "module/display.h"
#include "module/elements.h"
#include "module/frame.h"

namespace pfd {

// ---- the gauge's elements --------------------------------------------------------

// The element chain, by index.
enum ChainIndex { BACKGROUND_IMAGE, UPPER, LOWER, COVER, CHAIN_LENGTH };

inline constexpr uint32_t BACKGROUND_PICTURE = 37;  // also the blanking cover's first image
inline constexpr module::CanvasRow kUpperCanvas = module::canvas_row(UPPER, 0, 0, 274, 197, 21);
inline constexpr module::CanvasRow kLowerCanvas = module::canvas_row(LOWER, 0, 197, 274, 127, 32);
static_assert(kUpperCanvas.inv_height * 197 == 0.9999999999999999);

// ---- inputs ----------------------------------------------------------------------

using host::Form;
using host::Phase;

// Every sim variable the display looks up (besides DISPLAY_POWER, which its
// blanking cover element names), in the order of a frame's first lookups
// (the vertical speed comes last when no VNAV block shows). Those marked true
// only serve other gauges, which read them without refreshing; UNREAD_ ones
// nobody reads.
inline constexpr host::SimInput kSimInputs[] = {
    {host::PANEL_LIGHTS, Form::Flag, Phase::Always, true},
    {host::PANEL_POWER_OFF, Form::Integer, Phase::Always, true},
    {host::NAV1_FLAGS, Form::Integer, Phase::Update},
    {host::GPS_DRIVES_NAV, Form::Flag, Phase::Update},
    {host::BANK_DEG, Form::Real, Phase::Update},
    {host::FD_ON, Form::Flag, Phase::Update},
    {host::PITCH_DEG, Form::Real, Phase::Update},
    {host::GLIDE_SLOPE_FLAG, Form::Flag, Phase::Update},
    {host::UNREAD_858, Form::Real, Phase::Update, true},
    {host::HEIGHT_AGL_M, Form::Real, Phase::Update},
    {host::NAV1_BEARING_DEG, Form::Real, Phase::Update, true},
    {host::NAV1_SIGNAL, Form::Real, Phase::Update},
    {host::UNREAD_1, Form::Real, Phase::Update, true},
    {host::ON_GROUND, Form::Flag, Phase::Update},
    {host::GROUND_SPEED_MS, Form::Real, Phase::Update, true},
    {host::UNREAD_615, Form::Real, Phase::Update, true},
    {host::BARO_INHG, Form::Real, Phase::Update},
    {host::BARO_HPA, Form::Real, Phase::Update},
    {host::MARKER_BEACON, Form::Real, Phase::Update},
    {host::SIM_CLOCK_S, Form::Real, Phase::Update},
    {host::IAS_KT, Form::Real, Phase::Update},
    {host::GPS_CROSS_TRACK_M, Form::Real, Phase::Update},
    // Upper canvas.
    {host::PITCH_DEG, Form::Real, Phase::Draw},
    {host::BANK_DEG, Form::Real, Phase::Draw},
    {host::FD_ON, Form::Flag, Phase::Draw},
    {host::FD_PITCH_DEG, Form::Real, Phase::Draw},
    {host::FD_BANK_DEG, Form::Real, Phase::Draw},
    {host::SLIP_SKID, Form::Real, Phase::Draw},
    {host::IAS_KT, Form::Real, Phase::Draw},
    {host::VMO_KT_X128, Form::Real, Phase::Draw},
    {host::ON_GROUND, Form::Flag, Phase::Draw},
    {host::ALTITUDE_FT, Form::Real, Phase::Draw},
    {host::FLAP_ANGLE_DEG, Form::Real, Phase::Draw},
    {host::AP_SPEED_KT, Form::Real, Phase::Draw},
    {host::HEIGHT_AGL_M, Form::Real, Phase::Draw},
    {host::AP_ALTITUDE_FT, Form::Real, Phase::Draw},
    {host::AP_ENGAGED, Form::Flag, Phase::Draw},
    {host::GPS_DRIVES_NAV, Form::Flag, Phase::Draw},
    {host::VERTICAL_SPEED_FPS, Form::Real, Phase::Draw},
    {host::AP_SPEED_HOLD, Form::Flag, Phase::Draw},
    {host::AP_MACH_HOLD, Form::Flag, Phase::Draw},
    {host::AP_HDG_HOLD, Form::Flag, Phase::Draw},
    {host::AP_NAV_HOLD, Form::Flag, Phase::Draw},
    {host::YAW_DAMPER, Form::Flag, Phase::Draw},
    {host::AP_ALT_HOLD, Form::Flag, Phase::Draw},
    {host::AP_BC_HOLD, Form::Flag, Phase::Draw},
    {host::AP_APPR_HOLD, Form::Flag, Phase::Draw},
    {host::NAV1_COURSE_DEVIATION, Form::Real, Phase::Draw},
    {host::NAV1_SIGNAL, Form::Real, Phase::Draw},
    {host::GLIDE_SLOPE_FLAG, Form::Flag, Phase::Draw},
    {host::NAV1_GLIDE_SLOPE_DEVIATION, Form::Real, Phase::Draw},
    {host::AP_MACH, Form::Real, Phase::Draw},
    {host::BARO_HPA, Form::Real, Phase::Draw},
    {host::BARO_INHG, Form::Real, Phase::Draw},
    {host::MACH_X20480, Form::Real, Phase::Draw},
    {host::HEADING_READOUT_DEG, Form::Real, Phase::Draw},
    // Lower canvas.
    {host::HEADING_DEG, Form::Real, Phase::Draw},
    {host::AP_HEADING_DEG, Form::Real, Phase::Draw},
    {host::GPS_DESIRED_TRACK_RAD, Form::Real, Phase::Draw},
    {host::NAV1_COURSE_DEG, Form::Real, Phase::Draw},
    {host::NAV1_FLAGS, Form::Integer, Phase::Draw},
    {host::NAV1_TO_FROM, Form::Real, Phase::Draw},
    {host::MARKER_BEACON, Form::Real, Phase::Draw},
    {host::NAV1_DME_NM, Form::Real, Phase::Draw},
    {host::NAV1_IDENT, Form::Text, Phase::Draw},
    {host::GPS_WP_DISTANCE_M, Form::Real, Phase::Draw},
    {host::GPS_WP_IDENT, Form::Text, Phase::Draw},
    {host::NAV2_SIGNAL, Form::Real, Phase::Draw},
    {host::NAV2_DME_NM, Form::Real, Phase::Draw},
    {host::NAV2_IDENT, Form::Text, Phase::Draw},
    {host::AP_VS_FPM, Form::Real, Phase::Draw},
};

// Named variables: the take-off weights, read on the ground.
inline constexpr const char* kNamedInputs[] = {"serv_ac_peso_total", "serv_ac_peso_max"};

// The whole declaration, with the published variables it binds (pfd.cpp).
const host::InputDecl& input_decl();

// What one frame's item groups read, filled by read_inputs (inputs.cpp).
// The update part and the take-off speeds are kept between frames; a
// variable looked up only on some branch keeps its last value on the others,
// where nothing reads it.
struct Inputs {
    // Pre-update.
    float cross_track_nm = 0;   // GPS_CROSS_TRACK_M in nautical miles (the rose limits it)
    float decision_height = 0;  // `pfd_dh`
    int32_t baro_units = 0;     // `pfd_baro_press`: 0 inches of mercury, else hectopascals
    float speed_trend = 0;      // knots over the next 10 s (speed_tape.cpp samples it)

    // Upper canvas.
    double pitch = 0, bank = 0;
    bool fd_on = false;
    double fd_pitch = 0, fd_bank = 0;
    double slip = 0;
    double ias = 0, vmo_raw = 0;
    double on_ground = 0;  // the list shows when it is not 0, the ground marker settles at 1
    bool takeoff_list = false;  // on the ground with both weights above 40000
    double flap_angle = 0;      // read only for the list
    float v1 = 0, vr = 0, v2 = 0;  // kept until recomputed
    double altitude = 0, ap_speed = 0, height_agl_m = 0, ap_altitude = 0;
    bool ap_engaged = false, gps_nav = false, vnav = false;
    double vertical_speed_fps = 0;
    bool speed_hold = false, mach_hold = false, heading_hold = false, nav_hold = false;
    bool yaw_damper = false, altitude_hold = false, back_course = false, approach = false;
    double nav1_deviation = 0, nav1_signal = 0;
    bool glide_slope = false;
    double glide_slope_deviation = 0;
    double ap_mach = 0, baro_hpa = 0, baro_inhg = 0, mach_raw = 0, heading_readout = 0;

    // Lower canvas.
    double heading = 0, ap_heading = 0;
    double desired_track_rad = 0, nav1_course = 0;
    int32_t nav1_flags = 0;
    double to_from = 0, marker = 0;
    double nav1_dme = 0;
    const char* nav1_ident = "";
    double wp_distance_m = 0;
    const char* wp_ident = "";
    double nav2_signal = 0, nav2_dme = 0;
    const char* nav2_ident = "";
    double ap_vs_fpm = 0;
};

// The pre-update part: after the refresh, from what it left.
void read_update_inputs(Inputs& in, const host::PubUInt& dh, const host::PubInt& baro);
// The pre-draw part, in the order of the layers that use it.
void read_inputs(Inputs& in, const host::PubInt& vnav);

// Single precision for the drawing calls, saturating to infinities.
using host::to_f32;
inline draw::PointF pt(double x, double y) { return draw::PointF{to_f32(x), to_f32(y)}; }

// GDI text colours: the shared palette.
using module::TEXT_BOX;
using module::TEXT_CYAN;
using module::TEXT_GREEN;
using module::TEXT_MAGENTA;
using module::TEXT_WHITE;

// One canvas's frame: the toolkit's frame and the drawing objects, all
// created when the frame starts and deleted when it ends. `yc_design` is the
// canvas's centre line in design units (110 on the upper canvas); xc and yc
// are the truncated centre values.
struct Frame : module::DisplayFrame {
    Frame(const module::DesignFrame& canvas, double yc_design);

    int xc, yc;

    const draw::Pen white1{module::WHITE, 1}, white2{module::WHITE, 2}, white3{module::WHITE, 3};
    const draw::Pen magenta1{module::MAGENTA, 1}, magenta2{module::MAGENTA, 2};
    const draw::Pen red4{module::RED, 4};
    const draw::Pen green1{module::GREEN, 1};
    const draw::Pen tan1{0xFFCA8F4A, 1};

    const draw::SolidBrush near_black{module::NEAR_BLACK};
    const draw::SolidBrush sky{0xFF4073C8}, ground{0xFF98692C};
    const draw::SolidBrush white{module::WHITE}, green{module::GREEN};

    const draw::FontFamily arial{L"Arial"};
    const draw::Font large;  // bold 18 sx: altitude drum digits
    const draw::Font tape;   // 15 sx: tape numbers
    const draw::Font small;  // 13 sx: pitch labels, "AP", "FD1"
    // GDI text font: height trunc(15 sy), width trunc(6 sx), weight 100. It
    // stays selected into the device context for the whole frame.
    const module::GdiFont& text_font;
};

// The upper canvas's tapes in whole pixels, per canvas size.
struct Tapes {
    Tapes() = default;
    explicit Tapes(const module::DesignFrame& f);
    // Speed tape: tick starts, the scale line, the tape's right edge.
    int speed_tick = 0, speed_half_tick = 0, speed_line = 0, speed_edge = 0;
    // Altitude tape: the ticks' left and right ends.
    int altitude_tick_left = 0, altitude_tick_right = 0;
    // Backgrounds: the speed tape's width, the altitude tape's left edge and
    // width, both tapes' top and height.
    int speed_width = 0, altitude_left = 0, altitude_width = 0, top = 0, height = 0;
    // The drum's window: left edge, width, the masks above and below it.
    int drum_left = 0, drum_width = 0, drum_top = 0, drum_bottom = 0, drum_bottom_height = 0;
};

// The lower canvas's frame: the shared objects of Frame (its xc and yc are
// the rose centre) plus the lower canvas's own pens, the marker font and the
// rose radius. The NAV text font is Frame's text font, which has the same
// definition on this canvas.
struct LowerFrame : Frame {
    explicit LowerFrame(const module::DesignFrame& canvas);

    const draw::Pen green3{module::GREEN, 3};
    const draw::Pen cyan1{module::CYAN, 1};
    const int R;  // rose radius, trunc(70 sy)
    // Marker letter: height trunc(17 sy), width trunc(7 sx), weight 400.
    // Selected only while the letter is measured and drawn; the marker puts
    // the text font back before the frame ends.
    const module::GdiFont& marker_font;
};

using module::SmoothingOff;

// Vector text: measured in the 100 sx by 100 sy layout box at the origin,
// drawn by its top-left.
draw::RectF measure(Frame& f, const std::wstring& text, const draw::Font& font);
void draw_text(Frame& f, const std::wstring& text, const draw::Font& font, double x,
               double y, const draw::SolidBrush& brush);

// Update phase (speed_tape.cpp).
void sample_speed_trend(Inputs& in);
// Take-off speeds from the weights above 40000, the altitude and the flap
// angle (speed_tape.cpp); flap angles between the two tables keep the last.
void compute_takeoff_speeds(Inputs& in, uint32_t dw, uint32_t dr);

// Upper canvas item groups, in their sources.
void draw_sphere(Frame& f, const Inputs& in);             // attitude.cpp
void draw_attitude_symbol(Frame& f);
void draw_flight_director(Frame& f, const Inputs& in);
void draw_bank_pointer(Frame& f, const Inputs& in);
void draw_bank_scale(Frame& f);
void draw_deviation_scales(Frame& f, const Inputs& in);
void draw_speed_tape(Frame& f, const Inputs& in);         // speed_tape.cpp: scale, barber pole, trend, take-off speeds
void draw_speed_index(Frame& f, const Inputs& in);        //   index pointer and selected-speed bug
void draw_altitude_scale(Frame& f, const Inputs& in);     // altitude_tape.cpp
void draw_altitude_readout(Frame& f, const Inputs& in);   //   drum, ground marker, bug, outline
void draw_annunciations(Frame& f, const Inputs& in);      // annunciations.cpp
void draw_readouts(Frame& f, const Inputs& in);           // readouts.cpp

// Lower canvas (lower.cpp): its whole canvas cycle on chain index 2.
void draw_lower_canvas(Element* root, const Inputs& in);

// Lower canvas item groups, in their sources.
void draw_fixed_marks(LowerFrame& f);      // rose.cpp: 90-degree marks, lubber, 45-degree marks
void draw_rose(LowerFrame& f, const Inputs& in);             //   ticks and labels turning with the heading
void draw_heading_bug(LowerFrame& f, const Inputs& in);
void draw_aircraft_symbol(LowerFrame& f);
void draw_course_pointer(LowerFrame& f, const Inputs& in);   //   pointer, dots, TO/FROM, deviation bar
void draw_marker(LowerFrame& f, const Inputs& in);           //   marker-beacon letter and box
void draw_source_block(LowerFrame& f, const Inputs& in);     // nav_blocks.cpp: VOR 1 or FMS1
void draw_receiver2_block(LowerFrame& f, const Inputs& in);  //   VOR 2
void draw_vertical_speed(LowerFrame& f, const Inputs& in);   //   scale, bug, readout, needle

}  // namespace pfd
