// RADIO: the radio tuning panel and its small display — its element chain,
// mouse areas, callback and header.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "draw/draw.h"
#include "host/num.h"
#include "host/services.h"
#include "host/simvars.h"
#include "module/common.h"
#include "module/display.h"
#include "module/elements.h"
#include "module/frame.h"
#include "module/gauges.h"
#include "panels/radio_controls.h"
#include "panels/radio_inputs.h"
#include "module/text.h"

namespace {

using module::px;
using namespace radio;  // the chain's indexes and the audio buttons' rows

enum Field { FIELD_COM = 1, FIELD_NAV = 2, FIELD_XPDR = 3, FIELD_ADF = 4 };

int32_t side = 0;            // 0 side-1 radios (COM1, NAV1), 1 side-2
int32_t field = 0;           // standby field the knob tunes (set by the first draw)
int32_t first_draw = 0;

// ADF standby frequency, held by the panel itself.
int32_t adf_hundreds = 0;    // with the thousands: 0..17
int32_t adf_tens = 0;
int32_t adf_units = 0;
float adf_lower = 0;         // tens x 10 + units, what the inner knob steps
int32_t adf_tenths = 0;
float adf_standby = 0;       // recomputed each pre-update

// Active ADF digits as last drawn, and the transponder digits.
int32_t active_hundreds = 0, active_tens = 0, active_units = 0, active_tenths = 0;
int32_t xpdr[4] = {};

// What the display's reads last looked up.
host::SimValues shown;

double HOST_CALL com1_icon(Element*);
double HOST_CALL com2_icon(Element*);
double HOST_CALL side_lamp_icon(Element*);

constexpr uint32_t RI = IMAGE_FLAGS_RADIO_ICON;
constexpr const FailureRecord* F = module::kFailure;

constexpr IconImage audio_lamp(const AudioRow& row) {
    return module::icon_var(AUDIO_LAMP_PICTURE, 2, row.lamp_x, row.lamp_y, row.lamp_var, RI, F);
}

struct Chain {
    StaticImage day, lit, display;
    IconImage icons[CHAIN_LENGTH - COM1_LAMP];  // COM1_LAMP on, in chain order
} chain = {
    module::stat(8288, 0, 0),
    module::stat(8293, 0, 0, IMAGE_FLAGS_BITMAP, F),
    module::canvas_image(kDisplayCanvas),
    {
        module::icon_cb(8309, 2, 76, 214, com1_icon, RI, F),
        module::icon_cb(8309, 2, 104, 214, com2_icon, RI, F),
        module::icon_var(8320, 2, 81, 243, host::COM2_SELECTED, RI, F),  // COM selector knob, day
        module::icon_var(8325, 2, 81, 243, host::COM2_SELECTED, RI, F),  // COM selector knob, lit
        audio_lamp(kAudio[radio::DME]),
        audio_lamp(kAudio[radio::NAV1]),
        audio_lamp(kAudio[radio::NAV2]),
        audio_lamp(kAudio[radio::ADF]),
        module::icon_cb(8453, 3, 153, 244, side_lamp_icon, RI, F),
        audio_lamp(kAudio[radio::MKR]),
    },
};

constinit module::Links<CHAIN_LENGTH> links = module::Links<CHAIN_LENGTH>()
    .add(DAY, chain.day)
    .add(LIT, chain.lit)
    .add(DISPLAY, chain.display)
    .add(COM1_LAMP, chain.icons);

Element* root() { return &chain.day.header; }

// The 4-bit group of an integer sim value, most significant group 3.
int digit(int32_t v, int group) { return static_cast<int>((static_cast<uint32_t>(v) >> (4 * group)) & 15u); }

void switch_pictures() {
    const bool lit = module::switch_appearance(root());
    if (lit) {
        module::element_hide(root(), COM_SELECTOR_DAY);
        module::element_show(root(), COM_SELECTOR_LIT);
    } else {
        module::element_show(root(), COM_SELECTOR_DAY);
        module::element_hide(root(), COM_SELECTOR_LIT);
    }
}

void recompute_adf_standby() {
    adf_standby = static_cast<float>(adf_hundreds * 100 + adf_tens * 10 + adf_units + adf_tenths * 0.1);
}

void split_adf_lower() {
    adf_units = host::trunc_i32(std::fmod(adf_lower, 10.0f));
    adf_tens = host::trunc_i32((adf_lower - adf_units) * 0.1);
}

// The active ADF frequency: the digits of 18 and 16 as text, read back as a
// number (a leading zero digit is allowed).
double active_adf() {
    const int32_t hi = shown.whole(host::ADF_ACTIVE_THOUSANDS_TENTHS),
                  lo = shown.whole(host::ADF_ACTIVE_HUNDREDS_TENS_UNITS);
    const std::string text =
        module::format("%d%d%d%d.%d", digit(hi, 2), digit(lo, 2), digit(lo, 1), digit(lo, 0), digit(hi, 0));
    return std::strtod(text.c_str(), nullptr);
}

// Splits the active frequency into the digits the transfer hands to the
// standby. Counted in whole tenths: taking digits apart with fmod in single
// precision loses a tenth wherever the value lies just below its decimal
// (395.3 is 395.29998 as a float).
void decode_active_adf(double f) {
    const int32_t n = host::trunc_i32(std::floor(f * 10.0 + 0.5));
    active_tenths = n % 10;
    active_units = n / 10 % 10;
    active_tens = n / 100 % 10;
    active_hundreds = n / 1000;
}

void take_active_adf_digits() {
    // The standby holds at most 17 hundreds; only malformed digits exceed it.
    adf_hundreds = std::clamp(active_hundreds, 0, 17);
    adf_tens = active_tens;
    adf_units = active_units;
    adf_tenths = active_tenths;
    adf_lower = static_cast<float>(adf_tens * 10 + adf_units);
}

void pre_update(GaugeHeader* gauge) {
    module::read_time_of_day();
    host::refresh(radio::kSimInputs, host::Phase::Always);
    switch_pictures();
    recompute_adf_standby();
    if (module::view_gated(gauge, module::GATE_RADIO)) return;
    host::refresh(radio::kSimInputs, host::Phase::Update);
    const int32_t code = host::sv_vali(host::TRANSPONDER_CODE);
    for (int i = 0; i < 4; ++i) xpdr[i] = digit(code, 3 - i);
}

// --- the display

// The shared white, and the radio display's own colours.
using module::TEXT_WHITE;
constexpr draw::COLORREF TEXT_SIDE_2 = draw::RGB(255, 64, 255);   // labels while side 2 is selected
constexpr draw::COLORREF TEXT_STANDBY = module::TEXT_BLUE;  // standby frequencies
constexpr draw::COLORREF TEXT_BOX_RADIO = module::TEXT_BOX_NEAR_BLACK;

// A BCD frequency after its leading 1, as the six characters shown.
std::string frequency(uint32_t var) {
    const int32_t v = shown.whole(var);
    return module::format("1%d%d.%d%d", digit(v, 3), digit(v, 2), digit(v, 1), digit(v, 0));
}

// Texts show at most six characters (a frequency).
constexpr int kField = 6;

void box(draw::Graphics& g, const draw::Pen& pen, int x, int y, int w, int h) {
    g.DrawRectangle(pen, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
}

using module::line;

// The display's frame: no anti-aliasing (the frame lines sit on whole
// pixels), texts on (3, 3, 3) boxes.
struct Frame : module::DisplayFrame {
    explicit Frame(const module::DesignFrame& canvas)
        : module::DisplayFrame(canvas, draw::SmoothingModeNone, TEXT_BOX_RADIO),
          value_font(gdi_font(17, 7, 400)),
          label_font(gdi_font(14, 6, 100)) {}

    const draw::Pen green{module::GREEN, 1.0f}, yellow{module::YELLOW, 1.0f};
    const module::GdiFont& value_font;
    const module::GdiFont& label_font;
};

void draw_picture(Frame& f) {
    draw::Graphics& g = f.g;
    const draw::Pen &green = f.green, &yellow = f.yellow;
    const double sx = f.sx, sy = f.sy;
    const int W = f.W, H = f.H;

    // Frame: outline, centre divider, two row dividers.
    const int x0 = f.x(2), x1 = px(W - 2 * sx), y0 = f.y(5), y1 = px(H - 5 * sy);
    box(g, green, x0, y0, x1 - x0, y1 - y0);
    line(g, green, px(W / 2.0), y0, px(W / 2.0), y1);
    line(g, green, x0, px(7 * sy + H / 3), x1, px(7 * sy + H / 3));
    line(g, green, x0, px(6 * sy + (2 * H) / 3), x1, px(6 * sy + (2 * H) / 3));

    const int L = f.x(8), R = px(W / 2.0 + 6 * sx);

    // Upper row: the selected side's COM and NAV, active and standby.
    f.use_font(f.label_font);
    const draw::COLORREF label = side == 0 ? TEXT_WHITE : TEXT_SIDE_2;
    module::text(f, label, L, 0, side == 0 ? "COM1" : "COM2", kField);
    module::text(f, label, R, 0, side == 0 ? "NAV1" : "NAV2", kField);
    f.use_font(f.value_font);
    const std::string com = frequency(side == 0 ? host::COM1_ACTIVE : host::COM2_ACTIVE),
                      nav = frequency(side == 0 ? host::NAV1_ACTIVE : host::NAV2_ACTIVE);
    const std::string com_sb = frequency(side == 0 ? host::COM1_STANDBY : host::COM2_STANDBY),
                      nav_sb = frequency(side == 0 ? host::NAV1_STANDBY : host::NAV2_STANDBY);
    module::text(f, TEXT_WHITE, L, f.y(13), com, kField);
    module::text(f, TEXT_WHITE, R, f.y(13), nav, kField);
    const int y_s = px(f.y(30) + sx);
    module::text(f, TEXT_STANDBY, L, y_s, com_sb, kField);
    module::text(f, TEXT_STANDBY, R, y_s, nav_sb, kField);
    if (field == FIELD_COM || field == FIELD_NAV) {
        const draw::SIZE e = module::text_size(f, field == FIELD_COM ? com_sb : nav_sb, kField);
        const double extra = side == 0 ? 2 * sx : 3 * sx;
        box(g, yellow, field == FIELD_COM ? f.x(7) : px(W / 2.0 + 5 * sx), f.y(30),
            px(e.cx + extra), px(e.cy + sy));
    }

    // Middle row: transponder code and active ADF, then the ADF standby.
    const int y_m = px(2 * sy + H / 3);
    f.use_font(f.label_font);
    module::text(f, TEXT_WHITE, L, y_m, "ATC", kField);
    module::text(f, TEXT_WHITE, R, y_m, "ADF1", kField);
    f.use_font(f.value_font);
    const int y_d = px(16 * sy + H / 3);
    const int N = px(module::text_size(f, "M", kField).cx + sx);
    for (int i = 0; i < 4; ++i)
        module::text(f, TEXT_WHITE, L + i * N, y_d, module::format("%1.0f", static_cast<double>(xpdr[i])), 1);
    if (field == FIELD_XPDR) box(g, yellow, f.x(7), y_d, px(L + 3 * N + 5 * sx), f.y(17));
    const double active = active_adf();
    module::text(f, TEXT_WHITE, R, px(y_d + sx), module::format("%06.1f", active), kField);
    decode_active_adf(active);
    const int y_a = px(19 * sy + y_d);
    const std::string standby = module::format("%06.1f", static_cast<double>(adf_standby));
    module::text(f, TEXT_STANDBY, R, y_a, standby, kField);
    if (field == FIELD_ADF) {
        const draw::SIZE e = module::text_size(f, standby, kField);
        box(g, yellow, px(W / 2.0 + 5 * sx), y_a, px(e.cx + 3 * sx), px(e.cy + sy));
    }

    // Lower row.
    f.use_font(f.label_font);
    module::text(f, TEXT_WHITE, L, px((2 * H) / 3 + sy), "TCAS", kField);
}

void draw_display() {
    module::CanvasFrame c;
    if (!module::canvas_begin(root(), kDisplayCanvas, c)) return;
    {
        Frame f(c);
        f.g.Clear(module::NEAR_BLACK);
        // Powered off (279 not 0): the display stays blank; the controls work on.
        radio::read_display_inputs(shown, side);
        if (shown.whole(host::PANEL_POWER_OFF) == 0) draw_picture(f);
        module::canvas_end(c);
    }
}

void pre_draw(GaugeHeader* gauge) {
    if (module::first_time(first_draw)) {
        side = 0;
        field = FIELD_COM;
        radio::read_active_adf(shown);
        decode_active_adf(active_adf());
        take_active_adf_digits();
    }
    if (module::view_gated(gauge, module::GATE_RADIO)) return;
    draw_display();
}

// --- the knob, by selected field

struct KnobKeys {
    uint32_t outer_up, outer_down, inner_up, inner_down;
};
constexpr KnobKeys kComKeys[2] = {{65637, 65636, 65639, 65638}, {66437, 66436, 66440, 66438}};
constexpr KnobKeys kNavKeys[2] = {{65641, 65640, 65643, 65642}, {65645, 65644, 65647, 65646}};
constexpr KnobKeys kXpdrKeys = {65654, 65651, 65653, 65652};

const KnobKeys* knob_keys() {
    const int s = side == 0 ? 0 : 1;
    switch (field) {
        case FIELD_COM: return &kComKeys[s];
        case FIELD_NAV: return &kNavKeys[s];
        case FIELD_XPDR: return &kXpdrKeys;
        default: return nullptr;
    }
}

void knob_outer(int delta) {
    if (const KnobKeys* k = knob_keys()) {
        host::key_event(delta > 0 ? k->outer_up : k->outer_down);
    } else if (field == FIELD_ADF) {
        adf_hundreds += delta;
        if (adf_hundreds > 17) adf_hundreds = 0;
        if (adf_hundreds < 0) adf_hundreds = 17;
    }
}

void knob_inner(int delta) {
    if (const KnobKeys* k = knob_keys()) {
        host::key_event(delta > 0 ? k->inner_up : k->inner_down);
    } else if (field == FIELD_ADF) {
        adf_lower += static_cast<float>(delta);
        if (adf_lower > 99) adf_lower = 0;
        if (adf_lower < 0) adf_lower = 99;
        split_adf_lower();
    }
}

void knob_tenths(int delta) {
    if (field != FIELD_ADF) return;
    adf_tenths += delta;
    if (adf_tenths > 9) adf_tenths = 0;
    if (adf_tenths < 0) adf_tenths = 9;
}

void send_times(uint32_t key, int32_t count) {
    for (int32_t i = 0; i < count; ++i) host::key_event(key);
}

// The host's ADF has no standby: the panel walks it to the standby digits,
// then keeps the old active frequency as the new standby.
void adf_transfer() {
    host::key_event(host::KEY_ADF_OPEN);
    host::key_event(host::KEY_ADF_OPEN);
    host::key_event(host::KEY_ADF_OPEN_2);
    host::key_event(host::KEY_ADF_OPEN_3);
    send_times(host::KEY_ADF_HUNDREDS_UP, adf_hundreds + 7);
    send_times(host::KEY_ADF_TENS_UP, adf_tens);
    send_times(host::KEY_ADF_UNITS_UP, adf_units);
    send_times(host::KEY_ADF_TENTHS_UP, adf_tenths);
    take_active_adf_digits();
}

// --- mouse areas, in table order; every one but the display clicks first

template <void (*Action)()>
int32_t HOST_CALL clicked(MouseEvent*, uint32_t) {
    host::play_sound(host::SOUND_MUFFLED);
    Action();
    return 0;
}

void toggle_side() { side = side == 0 ? 1 : 0; }
template <int F>
void select_field() {
    field = F;
}
void com_transfer() { host::key_event(side == 0 ? 66372 : 66444); }
void nav_transfer() { host::key_event(side == 0 ? 66448 : 66452); }
void outer_up() { knob_outer(+1); }
void outer_down() { knob_outer(-1); }
void inner_up() { knob_inner(+1); }
void inner_down() { knob_inner(-1); }
void tenths_up() { knob_tenths(+1); }
void tenths_down() { knob_tenths(-1); }
// COM 1 and COM 2 buttons swap the selection only when the other is selected.
void com1_button() {
    if (host::sv_get(host::COM2_SELECTED) != 0.0) host::key_event(host::KEY_COM_OTHER);
}
void com2_button() {
    if (host::sv_get(host::COM1_SELECTED) != 0.0) host::key_event(host::KEY_COM_OTHER);
}
void com_selector() {
    const bool com1 = host::sv_get(host::COM1_SELECTED) != 0.0;
    host::sv_refresh(host::COM2_SELECTED);
    host::key_event(com1 ? 66464 : 66463);
}
template <uint32_t Key>
void send_key() {
    host::key_event(Key);
}

// An audio button: its click, then its key.
template <radio::Audio A>
constexpr MouseRect audio_area() {
    const radio::AudioRow& row = radio::kAudio[A];
    return module::mouse_area(row.area_x, row.area_y, 18, 18, CURSOR_HAND,
                              clicked<send_key<radio::kAudio[A].key>>);
}

// Each indicator refreshes both of its variables, also when the first alone
// decides (no short-circuit), so other readers never see a stale "both".
double com_indicator(uint32_t own) {
    const bool selected = host::sv_get(own) != 0.0;
    const bool both = host::sv_get(host::COM_BOTH_SELECTED) != 0.0;
    return (selected || both) ? 1.0 : 0.0;
}

void HOST_CALL radio_callback(GaugeHeader* gauge, int32_t service, uint32_t) {
    switch (service) {
        case PANEL_SERVICE_PRE_INITIALIZE:
            module::initialize_inputs(radio::input_decl());
            break;
        case PANEL_SERVICE_PRE_UPDATE:
            pre_update(gauge);
            break;
        case PANEL_SERVICE_PRE_DRAW:
            pre_draw(gauge);
            break;
        default:
            module::panel_service(service);
            break;
    }
}

double HOST_CALL com1_icon(Element*) { return com_indicator(host::COM1_SELECTED); }

double HOST_CALL com2_icon(Element*) { return com_indicator(host::COM2_SELECTED); }

double HOST_CALL side_lamp_icon(Element*) {
    if (host::sv_vali(host::PANEL_POWER_OFF) == 1) return 0.0;
    return side + 1.0;
}

MouseRect mouse[] = {
    module::mouse_parent(),
    module::mouse_area(155, 255, 16, 16, CURSOR_HAND, clicked<toggle_side>),  // 1/2 side key
    module::mouse_area(5, 57, 20, 11, CURSOR_HAND, clicked<select_field<FIELD_COM>>),  // left lower line key
    module::mouse_area(162, 57, 20, 11, CURSOR_HAND, clicked<select_field<FIELD_NAV>>),  // right lower line key
    module::mouse_area(5, 98, 20, 11, CURSOR_HAND, clicked<select_field<FIELD_XPDR>>),  // beside the transponder
    module::mouse_area(162, 98, 20, 11, CURSOR_HAND, clicked<select_field<FIELD_ADF>>),  // beside the ADF
    module::mouse_area(5, 41, 20, 11, CURSOR_HAND, clicked<com_transfer>),  // COM transfer
    module::mouse_area(162, 41, 20, 11, CURSOR_HAND, clicked<nav_transfer>),  // NAV transfer
    module::mouse_area(162, 84, 20, 11, CURSOR_HAND, clicked<adf_transfer>),  // ADF transfer
    module::mouse_area(164, 169, 7, 15, CURSOR_UPARROW, clicked<outer_up>, true),  // knob, outer, increase
    module::mouse_area(143, 169, 7, 15, CURSOR_DOWNARROW, clicked<outer_down>, true),  // knob, outer, decrease
    module::mouse_area(157, 169, 7, 15, CURSOR_UPARROW, clicked<inner_up>, true),  // knob, inner, increase
    module::mouse_area(150, 169, 7, 15, CURSOR_DOWNARROW, clicked<inner_down>, true),  // knob, inner, decrease
    module::mouse_area(151, 162, 14, 7, CURSOR_UPARROW, clicked<tenths_up>, true),  // knob, top
    module::mouse_area(151, 184, 14, 7, CURSOR_DOWNARROW, clicked<tenths_down>, true),  // knob, bottom
    module::mouse_area(72, 211, 18, 18, CURSOR_HAND, clicked<com1_button>),  // COM 1 button
    module::mouse_area(100, 211, 18, 18, CURSOR_HAND, clicked<com2_button>),  // COM 2 button
    module::mouse_area(81, 245, 27, 27, CURSOR_HAND, clicked<com_selector>),  // COM selector knob
    audio_area<radio::NAV1>(),  // NAV 1 button
    audio_area<radio::NAV2>(),  // NAV 2 button
    audio_area<radio::ADF>(),  // ADF 1 button
    audio_area<radio::MKR>(),  // MKR button
    audio_area<radio::DME>(),  // DME 1 button
    module::mouse_area(kDisplayCanvas.x, kDisplayCanvas.y, kDisplayCanvas.width, kDisplayCanvas.height,
                       CURSOR_HAND, module::toggle_popup<module::GATE_RADIO>),  // display area: pop-up
    module::mouse_parent_end(),
    module::mouse_end(),
};

}  // namespace

GaugeHeader radio_header = links.header(module::G_RADIO, mouse, radio_callback);
