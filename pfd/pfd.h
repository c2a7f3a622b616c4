// PFD: what the display's sources share — the frame context of one canvas
// (geometry, pens, brushes, fonts), text helpers, the values kept from the
// update phase, and the item groups of both canvases.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

#include "draw/draw.h"
#include "host/num.h"
#include "host/panel.h"
#include "module/display.h"
#include "module/frame.h"

namespace pfd {

// Sim variables this display reads (host/ids.h), besides DISPLAY_POWER,
// which its blanking cover element names:
//   ALTITUDE_FT AP_ALTITUDE_FT AP_ALT_HOLD AP_APPR_HOLD AP_BC_HOLD AP_ENGAGED AP_HDG_HOLD
//   AP_HEADING_DEG AP_MACH AP_MACH_HOLD AP_NAV_HOLD AP_SPEED_HOLD AP_SPEED_KT AP_VS_FPM BANK_DEG
//   BARO_HPA BARO_INHG FD_BANK_DEG FD_ON FD_PITCH_DEG FLAP_ANGLE_DEG GLIDE_SLOPE_FLAG
//   GPS_CROSS_TRACK_M GPS_DESIRED_TRACK_RAD GPS_DRIVES_NAV GPS_WP_DISTANCE_M GPS_WP_IDENT
//   GROUND_SPEED_MS HEADING_DEG HEADING_READOUT_DEG HEIGHT_AGL_M IAS_KT MACH_X20480 MARKER_BEACON
//   NAV1_BEARING_DEG NAV1_COURSE_DEG NAV1_COURSE_DEVIATION NAV1_DME_NM NAV1_FLAGS
//   NAV1_GLIDE_SLOPE_DEVIATION NAV1_IDENT NAV1_SIGNAL NAV1_TO_FROM NAV2_DME_NM NAV2_IDENT
//   NAV2_SIGNAL ON_GROUND PANEL_LIGHTS PANEL_POWER_OFF PITCH_DEG SIM_CLOCK_S SLIP_SKID
//   VERTICAL_SPEED_FPS VMO_KT_X128 YAW_DAMPER

// Single precision for the drawing calls, saturating to infinities.
using host::to_f32;
inline draw::PointF pt(double x, double y) { return draw::PointF{to_f32(x), to_f32(y)}; }

// GDI text colours: the shared palette.
using module::TEXT_BOX;
using module::TEXT_CYAN;
using module::TEXT_GREEN;
using module::TEXT_MAGENTA;
using module::TEXT_WHITE;

// One canvas's frame: its graphics context, device context and scale, and
// the drawing objects, all created when the frame starts and deleted when it
// ends. `yc_design` is the canvas's centre line in design units (110 on the
// upper canvas); xc and yc are the truncated centre values.
struct Frame : module::DesignFrame {
    Frame(const module::CanvasFrame& canvas, draw::Graphics& graphics, double yc_design);
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    draw::Graphics& g;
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
    const module::GdiFont text_font;

private:
    draw::HFONT previous_font_;
};

// The lower canvas's frame: the shared objects of Frame (its xc and yc are
// the rose centre) plus the lower canvas's own pens, the marker font and the
// rose radius. The NAV text font is Frame's text font, which has the same
// definition on this canvas.
struct LowerFrame : Frame {
    LowerFrame(const module::CanvasFrame& canvas, draw::Graphics& graphics);

    const draw::Pen green3{module::GREEN, 3};
    const draw::Pen cyan1{module::CYAN, 1};
    const int R;  // rose radius, trunc(70 sy)
    // Marker letter: height trunc(17 sy), width trunc(7 sx), weight 400.
    // Selected only while the letter is measured and drawn; the marker puts
    // the text font back before the frame ends.
    const module::GdiFont marker_font;
};

using module::SmoothingOff;

// GDI text in the frame's text font on the (2, 2, 2) box; `length` below 0
// outputs the whole string, otherwise at most that many characters.
draw::SIZE text_extent(const Frame& f, const std::string& text, int length = -1);
void text_out(const Frame& f, int x, int y, const std::string& text, draw::COLORREF color,
              int length = -1);

// Vector text: measured in the 100 sx by 100 sy layout box at the origin,
// drawn by its top-left.
draw::RectF measure(const Frame& f, const std::wstring& text, const draw::Font& font);
void draw_text(const Frame& f, const std::wstring& text, const draw::Font& font, double x,
               double y, const draw::SolidBrush& brush);

// Values of the update phase, kept between frames.
extern float g_cross_track_nm;   // sim variable 837 in nautical miles; the lower canvas limits it
extern float g_decision_height;  // `pfd_dh`
extern int32_t g_baro_units;     // `pfd_baro_press`: 0 inches of mercury, else hectopascals
int32_t vnav_selected();         // `ap_activ_vnav`, read through its binding when drawn

// Update phase (speed_tape.cpp).
void sample_speed_trend();

// Upper canvas item groups, in their sources.
void draw_sphere(Frame& f);             // attitude.cpp
void draw_attitude_symbol(Frame& f);
void draw_flight_director(Frame& f);
void draw_bank_pointer(Frame& f);
void draw_bank_scale(Frame& f);
void draw_deviation_scales(Frame& f);
void draw_speed_tape(Frame& f);         // speed_tape.cpp: scale, barber pole, trend, take-off speeds
void draw_speed_index(Frame& f);        //   index pointer and selected-speed bug
void draw_altitude_scale(Frame& f);     // altitude_tape.cpp
void draw_altitude_readout(Frame& f);   //   drum, ground marker, bug, outline
void draw_annunciations(Frame& f);      // annunciations.cpp
void draw_readouts(Frame& f);           // readouts.cpp

// Lower canvas (lower.cpp): its whole canvas cycle on chain index 2.
void draw_lower_canvas(Element* root);

// Lower canvas item groups, in their sources.
void draw_fixed_marks(LowerFrame& f);      // rose.cpp: 90-degree marks, lubber, 45-degree marks
void draw_rose(LowerFrame& f);             //   ticks and labels turning with the heading
void draw_heading_bug(LowerFrame& f);
void draw_aircraft_symbol(LowerFrame& f);
void draw_course_pointer(LowerFrame& f);   //   pointer, dots, TO/FROM, deviation bar
void draw_marker(LowerFrame& f);           //   marker-beacon letter and box
void draw_source_block(LowerFrame& f);     // nav_blocks.cpp: VOR 1 or FMS1
void draw_receiver2_block(LowerFrame& f);  //   VOR 2
void draw_vertical_speed(LowerFrame& f);   //   scale, bug, readout, needle

}  // namespace pfd
