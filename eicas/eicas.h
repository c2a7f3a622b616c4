// EIC: what every page of the engine indication and crew alerting display
// shares — the frame's drawing objects, the palette, the text placement and
// box helpers, the round dial, the unit conversions and the page functions
// the dispatch calls.
#pragma once

#include <cstdint>
#include <string>

#include "draw/draw.h"
#include "host/num.h"
#include "module/frame.h"

namespace eicas {

// Sim variables this display reads (host/ids.h), besides DISPLAY_POWER,
// which its blanking cover element names:
//   AILERON AILERON_TRIM_RAD ANTI_ICE APU_FIRE APU_FUEL_VALVE APU_SPEED BEACON_LIGHTS BLEED_MODE
//   BRAKE_ACCUMULATOR_PSF BRAKE_LEFT BRAKE_RIGHT CABIN_ALTITUDE_FT CABIN_CLIMB_FPS
//   CABIN_DIFFERENTIAL_PSI ELEVATOR ELEVATOR_TRIM_RAD ENG1_EGT_R ENG1_FIRE ENG1_FUEL_FLOW_PPH
//   ENG1_ITT_R ENG1_N1 ENG1_N2 ENG1_OIL_PRESS_PSF ENG1_OIL_TEMP_R ENG1_THRUST_COMMAND ENG1_VIBRATION
//   ENG2_EGT_R ENG2_FIRE ENG2_FUEL_FLOW_PPH ENG2_ITT_R ENG2_N1 ENG2_N2 ENG2_OIL_PRESS_PSF
//   ENG2_OIL_TEMP_R ENG2_THRUST_COMMAND ENG2_VIBRATION ENTRY_DOOR_OPEN FLAP_ANGLE_DEG FLAP_HANDLE
//   FUEL_CENTRE_GAL FUEL_CROSSFLOW FUEL_LB_PER_GAL FUEL_LEFT_GAL FUEL_PRESS_LEFT_PSF
//   FUEL_PRESS_RIGHT_PSF FUEL_RIGHT_GAL FUEL_TOTAL_LB GEAR_CENTRE GEAR_LEFT GEAR_RIGHT GEN1_ON
//   GEN2_ON HEIGHT_AGL_M HYD1_PRESS_PSF HYD1_QUANTITY HYD2_PRESS_PSF HYD2_QUANTITY HYD3_PRESS_PSF
//   HYD3_QUANTITY LANDING_LIGHTS LOGO_LIGHTS NAV_LIGHTS NO_SMOKING_SIGN ON_GROUND PANEL_LIGHTS
//   PARKING_BRAKE RECOGNITION_LIGHTS RUDDER RUDDER_TRIM_RAD SEAT_BELT_SIGN SPOILERS_ARMED
//   SPOILER_LEFT SPOILER_RIGHT STANDBY_HYD_PUMP_LEFT STANDBY_HYD_PUMP_RIGHT STROBE_LIGHTS
//   STRUCTURAL_ICE TAXI_LIGHTS VERTICAL_SPEED_FPS WING_LIGHTS

// Text colours (device-context encoding): the shared palette, and the EIC's
// own alert and page-title colours.
using module::TEXT_BOX;
using module::TEXT_GREEN;
using module::TEXT_WHITE;
using module::TEXT_YELLOW;
inline constexpr draw::COLORREF TEXT_RED = draw::RGB(255, 64, 64);
inline constexpr draw::COLORREF TEXT_AMBER = draw::RGB(228, 167, 47);
inline constexpr draw::COLORREF TEXT_BLUE = draw::RGB(67, 167, 200);

// Shape colours: the shared palette, and the EIC's blue.
inline constexpr draw::ARGB BACKGROUND = module::NEAR_BLACK;
using module::CYAN;
using module::GREEN;
using module::RED;
using module::WHITE;
using module::YELLOW;
inline constexpr draw::ARGB BLUE = 0xFF43A7C8;

inline constexpr int PATH_COUNT = 18;

// A device-context font, deleted when the frame ends.
using TextFont = module::GdiFont;

// Everything one drawn frame uses, created when the frame starts and deleted
// when it ends. Members are declared so that they are deleted in the order
// paths, brushes, pens, vector font, font family, graphics, text fonts.
struct Frame : module::DesignFrame {
    explicit Frame(const module::DesignFrame& canvas);
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // Created last (in the constructor body), deleted last.
    TextFont large_font, medium_font, small_font;

    draw::Graphics g;
    draw::FontFamily family;
    draw::Font vector_font;  // 15 sx pixels

    draw::Pen white1, white2;
    draw::Pen green1, green2, green6;
    draw::Pen red1;
    draw::Pen yellow1;
    draw::Pen blue1, blue2;

    draw::SolidBrush background_brush;  // masking fills on the synoptic pages
    draw::SolidBrush green_brush;
    draw::SolidBrush cyan_brush;  // fuel page fills

    // Never emptied during the frame: drawing a path again draws every
    // figure added to it so far.
    draw::GraphicsPath path[PATH_COUNT];
};

// ---- text placement ---------------------------------------------------------

enum class Across { Left, Centre, Right };  // x is the left edge, centre or right edge
enum class Along { Top, Bottom };           // y is the top or the bottom

// Where a text went: top-left and its measured size.
struct TextBox {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

draw::SIZE text_size(Frame& f, const std::string& text);
// Draws with the current font and text colour on the opaque text box.
TextBox put_text(Frame& f, const std::string& text, int32_t x, Across across, int32_t y,
                 Along along = Along::Top);
void text_colour(Frame& f, draw::COLORREF colour);
void use_font(Frame& f, const TextFont& font);

// A page title, centred on the canvas at the top.
void page_title(Frame& f, const char* title, const TextFont& font);

// ---- boxes ------------------------------------------------------------------

// Outline around a text: 2 sx left of it, as tall as its cell, 4 sx wider.
void box_around(Frame& f, const draw::Pen& pen, const TextBox& text);
// Outline of a design-frame rectangle, scaled and truncated.
void box(Frame& f, const draw::Pen& pen, double x, double y, double w, double h);

// ---- the round dial -----------------------------------------------------------

enum class DialScale {
    Green,      // N1, ITT, N2 and the other dials: green to 210, red limit tick
    Vibration,  // green to 120, yellow to 210, yellow ticks at 120 and 210
};

enum class DialPointer {
    Arrow,  // two parallel lines and an arrow head (engine dials)
    Plain,  // one line from the centre to the scale (APU and EGT dials)
};

// One dial: centre in design coordinates; pointer angle in degrees clockwise
// from 3 o'clock. `chevron` is the commanded-thrust fraction, or null for
// dials without one.
void round_dial(Frame& f, double cx, double cy, DialScale scale, double pointer_angle,
                const double* chevron = nullptr, DialPointer pointer = DialPointer::Arrow);

// ---- units -------------------------------------------------------------------

// Narrows to a 32-bit float; values past the float range become infinities
// instead of an undefined conversion.
using host::to_f32;
// Degrees Rankine to Celsius, held as a 32-bit float.
float rankine_to_celsius(double rankine);
// Pounds per square foot to psi, held as a 32-bit float.
float psf_to_psi(double psf);

// ---- pages ---------------------------------------------------------------------

using PageFn = void (*)(Frame&);

void primary_page(Frame& f);          // eic_modo 0
void status_page(Frame& f);           // 1
void ecs_page(Frame& f);              // 2
void hydraulic_page(Frame& f);        // 3
void electrical_page(Frame& f);       // 4
void fuel_page(Frame& f);             // 5
void flight_controls_page(Frame& f);  // 6
void anti_ice_page(Frame& f);         // 7
void doors_page(Frame& f);            // 8

// Item groups of the primary page.
void engine_instruments(Frame& f);
void gear_flaps_fuel(Frame& f);
void crew_alerts(Frame& f);

}  // namespace eicas
