// EIC: what every page of the engine indication and crew alerting display
// shares — its chain indexes and canvas, its declared inputs, the frame's drawing objects, the palette, the
// text placement and box helpers, the round dial, the unit conversions and
// the page functions the dispatch calls.
#pragma once

#include <cstdint>
#include <string>

#include "draw/draw.h"
#include "host/inputs.h"
#include "host/num.h"
#include "module/elements.h"
#include "module/frame.h"

namespace eicas {

// ---- the gauge's elements --------------------------------------------------------

// The element chain is a covered canvas's (module::CoveredCanvas).
// The near-black background is also the canvas's picture.
inline constexpr uint32_t BACKGROUND_PICTURE = 5392;
inline constexpr module::CanvasRow kCanvas =
    module::canvas_row(module::COVERED_CANVAS, 0, 0, 318, 379, BACKGROUND_PICTURE);

// ---- inputs ----------------------------------------------------------------------

using host::Form;
using host::Phase;

// Every sim variable the display reads (besides DISPLAY_POWER, which its
// blanking cover element names), in id order; a frame looks up only those of
// its page, in the page's drawing order (each page's read_ function).
inline constexpr host::SimInput kSimInputs[] = {
    {host::PANEL_LIGHTS, Form::Flag, Phase::Draw},
    {host::STROBE_LIGHTS, Form::Flag, Phase::Draw},
    {host::LANDING_LIGHTS, Form::Flag, Phase::Draw},
    {host::ON_GROUND, Form::Flag, Phase::Draw},
    {host::FUEL_RIGHT_GAL, Form::Real, Phase::Draw},
    {host::FUEL_LEFT_GAL, Form::Real, Phase::Draw},
    {host::FUEL_CENTRE_GAL, Form::Real, Phase::Draw},
    {host::FUEL_LB_PER_GAL, Form::Real, Phase::Draw},
    {host::FUEL_CROSSFLOW, Form::Integer, Phase::Draw},
    {host::BRAKE_LEFT, Form::Real, Phase::Draw},
    {host::BRAKE_RIGHT, Form::Real, Phase::Draw},
    {host::PARKING_BRAKE, Form::Real, Phase::Draw},
    {host::SPOILERS_ARMED, Form::Flag, Phase::Draw},
    {host::SPOILER_LEFT, Form::Real, Phase::Draw},
    {host::SPOILER_RIGHT, Form::Real, Phase::Draw},
    {host::FLAP_HANDLE, Form::Real, Phase::Draw},
    {host::GEAR_CENTRE, Form::Real, Phase::Draw},
    {host::GEAR_LEFT, Form::Real, Phase::Draw},
    {host::GEAR_RIGHT, Form::Real, Phase::Draw},
    {host::BEACON_LIGHTS, Form::Flag, Phase::Draw},
    {host::TAXI_LIGHTS, Form::Flag, Phase::Draw},
    {host::ENG1_OIL_TEMP_R, Form::Real, Phase::Draw},
    {host::ENG1_OIL_PRESS_PSF, Form::Real, Phase::Draw},
    {host::ENG1_FUEL_FLOW_PPH, Form::Real, Phase::Draw},
    {host::ENG2_OIL_TEMP_R, Form::Real, Phase::Draw},
    {host::ENG2_OIL_PRESS_PSF, Form::Real, Phase::Draw},
    {host::ENG2_FUEL_FLOW_PPH, Form::Real, Phase::Draw},
    {host::VERTICAL_SPEED_FPS, Form::Real, Phase::Draw},
    {host::ENG1_THRUST_COMMAND, Form::Real, Phase::Draw},
    {host::GEN1_ON, Form::Flag, Phase::Draw},
    {host::ENG1_EGT_R, Form::Real, Phase::Draw},
    {host::ENG2_THRUST_COMMAND, Form::Real, Phase::Draw},
    {host::GEN2_ON, Form::Flag, Phase::Draw},
    {host::ENG2_EGT_R, Form::Real, Phase::Draw},
    {host::HEIGHT_AGL_M, Form::Real, Phase::Draw},
    {host::NAV_LIGHTS, Form::Flag, Phase::Draw},
    {host::LOGO_LIGHTS, Form::Flag, Phase::Draw},
    {host::WING_LIGHTS, Form::Flag, Phase::Draw},
    {host::RECOGNITION_LIGHTS, Form::Flag, Phase::Draw},
    {host::ENG1_N1, Form::Real, Phase::Draw},
    {host::ENG1_N2, Form::Real, Phase::Draw},
    {host::ENG1_ITT_R, Form::Real, Phase::Draw},
    {host::ENG1_VIBRATION, Form::Real, Phase::Draw},
    {host::ENG2_N1, Form::Real, Phase::Draw},
    {host::ENG2_N2, Form::Real, Phase::Draw},
    {host::ENG2_ITT_R, Form::Real, Phase::Draw},
    {host::ENG2_VIBRATION, Form::Real, Phase::Draw},
    {host::HYD1_PRESS_PSF, Form::Real, Phase::Draw},
    {host::HYD1_QUANTITY, Form::Real, Phase::Draw},
    {host::HYD2_PRESS_PSF, Form::Real, Phase::Draw},
    {host::HYD2_QUANTITY, Form::Real, Phase::Draw},
    {host::HYD3_PRESS_PSF, Form::Real, Phase::Draw},
    {host::HYD3_QUANTITY, Form::Real, Phase::Draw},
    {host::ELEVATOR, Form::Real, Phase::Draw},
    {host::ELEVATOR_TRIM_RAD, Form::Real, Phase::Draw},
    {host::AILERON, Form::Real, Phase::Draw},
    {host::AILERON_TRIM_RAD, Form::Real, Phase::Draw},
    {host::RUDDER, Form::Real, Phase::Draw},
    {host::RUDDER_TRIM_RAD, Form::Real, Phase::Draw},
    {host::FUEL_TOTAL_LB, Form::Real, Phase::Draw},
    {host::ENTRY_DOOR_OPEN, Form::Flag, Phase::Draw},
    {host::ENG1_FIRE, Form::Flag, Phase::Draw},
    {host::ENG2_FIRE, Form::Flag, Phase::Draw},
    {host::STANDBY_HYD_PUMP_LEFT, Form::Flag, Phase::Draw},
    {host::STANDBY_HYD_PUMP_RIGHT, Form::Flag, Phase::Draw},
    {host::FUEL_PRESS_LEFT_PSF, Form::Real, Phase::Draw},
    {host::FUEL_PRESS_RIGHT_PSF, Form::Real, Phase::Draw},
    {host::ANTI_ICE, Form::Flag, Phase::Draw},
    {host::FLAP_ANGLE_DEG, Form::Real, Phase::Draw},
    {host::BRAKE_ACCUMULATOR_PSF, Form::Real, Phase::Draw},
    {host::BLEED_MODE, Form::Integer, Phase::Draw},
    {host::STRUCTURAL_ICE, Form::Real, Phase::Draw},
    {host::APU_SPEED, Form::Real, Phase::Draw},
    {host::APU_FUEL_VALVE, Form::Flag, Phase::Draw},
    {host::APU_FIRE, Form::Flag, Phase::Draw},
    {host::CABIN_ALTITUDE_FT, Form::Real, Phase::Draw},
    {host::CABIN_CLIMB_FPS, Form::Real, Phase::Draw},
    {host::CABIN_DIFFERENTIAL_PSI, Form::Real, Phase::Draw},
    {host::NO_SMOKING_SIGN, Form::Real, Phase::Draw},
    {host::SEAT_BELT_SIGN, Form::Real, Phase::Draw},
};

// The whole declaration, with the published variable it binds (eicas.cpp).
const host::InputDecl& input_decl();

inline constexpr int ALERT_COUNT = 28;  // warnings, cautions, advisories (alerts.cpp)

// What one frame's page reads: the sim values it looked up, and which crew
// alerts hold.
struct Inputs : host::SimValues {
    bool alert_shown[ALERT_COUNT] = {};
};

// Text colours (device-context encoding): the shared palette, and the EIC's
// own alert colours.
using module::TEXT_BLUE;
using module::TEXT_BOX;
using module::TEXT_GREEN;
using module::TEXT_WHITE;
using module::TEXT_YELLOW;
inline constexpr draw::COLORREF TEXT_RED = draw::RGB(255, 64, 64);
inline constexpr draw::COLORREF TEXT_AMBER = draw::RGB(228, 167, 47);

// Shape colours: the shared palette.
inline constexpr draw::ARGB BACKGROUND = module::NEAR_BLACK;
using module::BLUE;
using module::CYAN;
using module::GREEN;
using module::RED;
using module::WHITE;
using module::YELLOW;

inline constexpr int PATH_COUNT = 18;

// A device-context font, deleted when the frame ends.
using TextFont = module::GdiFont;

// Everything one drawn frame uses, created when the frame starts and deleted
// when it ends, in the order paths, brushes, pens, vector font, font family,
// graphics (the toolkit's frame), text fonts.
struct Frame : module::DisplayFrame {
    Frame(const module::DesignFrame& canvas, const Inputs& inputs);

    const Inputs& in;  // as the page's read_ function left them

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

    // Made last, deleted last.
    const TextFont& large_font;
    const TextFont& medium_font;
    const TextFont& small_font;
};

// ---- text placement ---------------------------------------------------------

enum class Across { Left, Centre, Right };  // x is the left edge, centre or right edge
enum class Along { Top, Bottom };           // y is the top or the bottom

// Where a text went: top-left and its measured size.
struct TextBox {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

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
using ReadFn = void (*)(Inputs&);  // the page's lookups, in its drawing order

void primary_page(Frame& f);          // eic_modo 0
void status_page(Frame& f);           // 1
void ecs_page(Frame& f);              // 2
void hydraulic_page(Frame& f);        // 3
void electrical_page(Frame& f);       // 4
void fuel_page(Frame& f);             // 5
void flight_controls_page(Frame& f);  // 6
void anti_ice_page(Frame& f);         // 7
void doors_page(Frame& f);            // 8

void read_primary_page(Inputs& in);
void read_status_page(Inputs& in);
void read_ecs_page(Inputs& in);
void read_hydraulic_page(Inputs& in);
void read_electrical_page(Inputs& in);
void read_fuel_page(Inputs& in);
void read_flight_controls_page(Inputs& in);
void read_doors_page(Inputs& in);

// Item groups of the primary page.
void engine_instruments(Frame& f);
void gear_flaps_fuel(Frame& f);
void crew_alerts(Frame& f);
void read_engine_instruments(Inputs& in);
void read_gear_flaps_fuel(Inputs& in);
void read_crew_alerts(Inputs& in);

}  // namespace eicas
