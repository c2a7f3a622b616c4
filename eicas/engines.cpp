// EIC engine instruments on the primary page: the round dial shared by every
// dial of the display, the N1, ITT, N2 and fan vibration dials with their
// readouts, and the fuel flow, oil temperature and oil pressure rows.
#include <cstdint>
#include <string>

#include "eicas/eicas.h"
#include "module/display.h"
#include "module/text.h"

namespace eicas {

void round_dial(Frame& f, double design_cx, double design_cy, DialScale scale,
                double pointer_angle, const double* chevron, DialPointer pointer) {
    const float cx = static_cast<float>(f.x(design_cx));
    const float cy = static_cast<float>(f.y(design_cy));
    const float r = to_f32(30 * f.sx);
    const float d = to_f32(60 * f.sx);
    const double inner = r - 6 * f.sy;  // inner end of the limit ticks

    // Scale arcs.
    if (scale == DialScale::Vibration) {
        f.g.DrawArc(f.green1, cx - r, cy - r, d, d, 0, 120);
        f.g.DrawArc(f.yellow1, cx - r, cy - r, d, d, 120, 90);
    } else {
        f.g.DrawArc(f.green1, cx - r, cy - r, d, d, 0, 210);
    }

    // Zero tick at 3 o'clock, on whole pixels.
    f.g.DrawLine(f.green1, static_cast<float>(module::px(cx + static_cast<double>(r))), cy,
                 static_cast<float>(module::px(cx + static_cast<double>(r) - 6 * f.sx)), cy);

    // Limit ticks: the vibration caution at 120 degrees, then 210 degrees.
    if (scale == DialScale::Vibration)
        f.g.DrawLine(f.yellow1, to_f32(cx - 0.5 * r), to_f32(cy + 0.866 * r),
                     to_f32(cx - 0.5 * inner), to_f32(cy + 0.866 * inner));
    f.g.DrawLine(scale == DialScale::Vibration ? f.yellow1 : f.red1, to_f32(cx - 0.866 * r),
                 to_f32(cy - 0.5 * r), to_f32(cx - 0.866 * inner), to_f32(cy - 0.5 * inner));

    // Commanded-thrust chevron, its tip on the scale circle. Only a negative
    // command is limited; a command that is not a number draws no chevron.
    if (chevron) {
        const double fraction = *chevron < 0 ? 0.0 : *chevron;
        const float back = to_f32(r - 5 * f.sx);
        const float half = to_f32(4 * f.sy);
        const module::ScopedState saved(f.g);
        module::turn(f.g, cx, cy, 210 * fraction);
        f.g.DrawLine(f.white1, back, -half, r, 0);
        f.g.DrawLine(f.white1, r, 0, back, half);
    }

    // Pointer: not limited, past full scale it turns on beyond 210 degrees.
    if (pointer == DialPointer::Plain) {
        const module::ScopedState saved(f.g);
        module::turn(f.g, cx, cy, pointer_angle);
        f.g.DrawLine(f.green1, 0, 0, r, 0);
        return;
    }
    const float x22 = to_f32(22 * f.sx), x27 = to_f32(27 * f.sx), x28 = to_f32(28 * f.sx);
    const float y2 = to_f32(2 * f.sy), y5 = to_f32(5 * f.sy);
    const module::ScopedState saved(f.g);
    module::turn(f.g, cx, cy, pointer_angle);
    f.g.DrawLine(f.green1, 0, -y2, x27, -y2);
    f.g.DrawLine(f.green1, 0, y2, x27, y2);
    const draw::PointF head[3] = {{x22, -y5}, {x28, 0}, {x22, y5}};
    f.g.DrawLines(f.green1, head, 3);
}

namespace {

// Left and right engine: dial centre x and readout right edge.
constexpr double kDialX[2] = {43, 131};
constexpr double kReadoutRight[2] = {73, 165};
constexpr double kLabelX = 87;  // the label column between the engines

void label(Frame& f, const char* text, double bottom) {
    text_colour(f, TEXT_WHITE);
    put_text(f, text, f.x(kLabelX), Across::Centre, f.y(bottom), Along::Bottom);
}

// Readouts sit inside the dial's open quarter, right edge and bottom given.
void readout(Frame& f, int side, const std::string& text, draw::COLORREF colour, double bottom) {
    text_colour(f, colour);
    put_text(f, text, f.x(kReadoutRight[side]), Across::Right, f.y(bottom), Along::Bottom);
}

// N1 and N2: red from 100 % on, printed one place wider.
void percent_dial(Frame& f, int side, uint32_t var, double cy, double readout_bottom,
                  const uint32_t* command_var) {
    const double pct = f.in[var];
    if (pct < 100)
        readout(f, side, module::format("%4.1f", pct), TEXT_GREEN, readout_bottom);
    else
        readout(f, side, module::format("%5.1f", pct), TEXT_RED, readout_bottom);
    if (command_var) {
        const double command = f.in[*command_var];
        round_dial(f, kDialX[side], cy, DialScale::Green, 2.1 * pct, &command);
    } else {
        round_dial(f, kDialX[side], cy, DialScale::Green, 2.1 * pct);
    }
}

// ITT: 1000 C at full scale, red from 940 C on.
void itt_dial(Frame& f, int side, uint32_t var) {
    const float itt = rankine_to_celsius(f.in[var]);
    readout(f, side, module::format("%3.0f", itt), itt < 940 ? TEXT_GREEN : TEXT_RED, 113);
    round_dial(f, kDialX[side], 114, DialScale::Green, 0.21 * itt);
}

// Fan vibration: 5 units at full scale, caution band from 120 degrees.
void vibration_dial(Frame& f, int side, uint32_t var) {
    const double vib = f.in[var];
    readout(f, side, module::format("%.1f", vib), TEXT_GREEN, 310);
    round_dial(f, kDialX[side], 311, DialScale::Vibration, 42 * vib);
}

enum class Unit { AsGiven, Celsius, Psi };

struct DigitalRow {
    const char* label;
    double top;
    uint32_t left, right;
    Unit unit;
};

constexpr DigitalRow kRows[] = {
    {"FF PPH", 225, host::ENG1_FUEL_FLOW_PPH, host::ENG2_FUEL_FLOW_PPH, Unit::AsGiven},
    {"OIL TEMP", 243, host::ENG1_OIL_TEMP_R, host::ENG2_OIL_TEMP_R, Unit::Celsius},
    {"OIL PRESS", 261, host::ENG1_OIL_PRESS_PSF, host::ENG2_OIL_PRESS_PSF, Unit::Psi},
};

std::string row_value(const Inputs& in, uint32_t var, Unit unit) {
    const double raw = in[var];
    switch (unit) {
        case Unit::Celsius: return module::format("%0.0f", rankine_to_celsius(raw));
        case Unit::Psi: return module::format("%0.0f", psf_to_psi(raw));
        case Unit::AsGiven: break;
    }
    return module::format("%0.0f", raw);
}

void digital_row(Frame& f, const DigitalRow& row) {
    text_colour(f, TEXT_WHITE);
    put_text(f, row.label, f.x(kLabelX), Across::Centre, f.y(row.top));
    text_colour(f, TEXT_GREEN);
    put_text(f, row_value(f.in, row.left, row.unit), f.x(43), Across::Right, f.y(row.top));
    put_text(f, row_value(f.in, row.right, row.unit), f.x(131), Across::Left, f.y(row.top));
}

constexpr uint32_t kN1[2] = {host::ENG1_N1, host::ENG2_N1};
constexpr uint32_t kCommand[2] = {host::ENG1_THRUST_COMMAND, host::ENG2_THRUST_COMMAND};
constexpr uint32_t kItt[2] = {host::ENG1_ITT_R, host::ENG2_ITT_R};
constexpr uint32_t kN2[2] = {host::ENG1_N2, host::ENG2_N2};
constexpr uint32_t kVibration[2] = {host::ENG1_VIBRATION, host::ENG2_VIBRATION};

}  // namespace

void read_engine_instruments(Inputs& in) {
    for (int side = 0; side < 2; ++side) {
        in.look(kN1[side]);
        in.look(kCommand[side]);
    }
    for (uint32_t id : kItt) in.look(id);
    for (uint32_t id : kN2) in.look(id);
    for (const DigitalRow& row : kRows) {
        in.look(row.left);
        in.look(row.right);
    }
    for (uint32_t id : kVibration) in.look(id);
}

void engine_instruments(Frame& f) {
    use_font(f, f.large_font);
    text_colour(f, TEXT_WHITE);

    label(f, "N1", 81);
    for (int side = 0; side < 2; ++side) percent_dial(f, side, kN1[side], 51, 49, &kCommand[side]);

    label(f, "ITT", 144);
    for (int side = 0; side < 2; ++side) itt_dial(f, side, kItt[side]);

    label(f, "N2", 208);
    for (int side = 0; side < 2; ++side) percent_dial(f, side, kN2[side], 177, 176, nullptr);

    for (const DigitalRow& row : kRows) digital_row(f, row);

    label(f, "F", 308);
    label(f, "A", 319);
    label(f, "N", 330);
    label(f, "VIB", 342);
    for (int side = 0; side < 2; ++side) vibration_dial(f, side, kVibration[side]);
}

}  // namespace eicas
