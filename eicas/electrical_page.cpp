// EIC AC electrical page (eic_modo 4): buses, tie lines, the three
// generators with their values and sources, and the engines in the lower
// corners. Laid out from the centre line; only the APU generator's values
// follow the simulation.
#include <span>

#include "eicas/eicas.h"
#include "eicas/symbols.h"

namespace eicas {

namespace {

// Paints the page in one pass from constant tables. With smoothing off, electrical_page draws the
// two vertical green lines, then the bus boxes, tie lines and generator value boxes; the generator
// rings follow outside that scope, then the source boxes and the engines. Filled boxes land on top
// of lines drawn earlier, so the call order is part of the layout. Input matters in one place:
// apu_generating picks between two fixed sets of APU values, from the two inputs that
// read_electrical_page looks up.
constexpr Origin C = Origin::Centre;

using Segment = DesignPt[2];

constexpr Segment kServiceLinks[] = {
    {{XM + 82, 96}, {XM + 82, 108}},
    {{XM + 76, 96}, {XM + 76, 108}},
};
constexpr Segment kBus1Links[] = {
    {{XM - 64, 128}, {XM - 64, 140}},
    {{XM - 35, 140}, {XM - 64, 140}},
    {{XM - 58, 128}, {XM - 58, 134}},
    {{XM - 58, 134}, {XM - 35, 134}},
};
constexpr Segment kBus2Links[] = {
    {{XM + 64, 128}, {XM + 64, 140}},
    {{XM + 35, 140}, {XM + 64, 140}},
    {{XM + 58, 128}, {XM + 58, 134}},
    {{XM + 58, 134}, {XM + 35, 134}},
};

// The label position is stored rather than derived from the box: SERV BUS spans XM + 16 to XM +
// 98, middle XM + 57, yet its text is centred on XM + 58. Moving a box means moving its label and
// links too.
struct Bus {
    DesignBox box;
    const char* label;
    DesignPt label_at;               // centre x, top
    std::span<const Segment> links;  // drawn after the box: the lines leaving it
};

constexpr Bus kBuses[] = {
    {{XM - 150, 48, 84, 20}, "UTIL BUS 1", {XM - 108, 50}, {}},
    {{XM + 66, 48, 84, 20}, "UTIL BUS 2", {XM + 108, 50}, {}},
    {{XM + 16, 76, 82, 20}, "SERV BUS", {XM + 58, 78}, kServiceLinks},
    {{XM - 123, 108, 70, 20}, "BUS 1", {XM - 88, 110}, kBus1Links},
    {{XM + 53, 108, 70, 20}, "BUS 2", {XM + 88, 110}, kBus2Links},
    {{XM - 35, 128, 70, 20}, "ESS BUS", {XM, 130}, {}},
};

// The upper line runs straight across at 200. The lower one, at 206, breaks at the centre and
// turns down as a pair 6 apart, ending at 290, the top of the middle generator ring.
constexpr Segment kTieLines[] = {
    {{XM - 107, 200}, {XM + 107, 200}},
    {{XM - 107, 206}, {XM - 3, 206}},
    {{XM - 3, 206}, {XM - 3, 290}},
    {{XM + 3, 290}, {XM + 3, 206}},
    {{XM + 3, 206}, {XM + 107, 206}},
};

void segment(Frame& f, const draw::Pen& pen, const Segment& s) {
    line(f, pen, to_px(f, s[0], C), to_px(f, s[1], C));
}

void bus(Frame& f, const Bus& b) {
    filled_box(f, f.green1, to_px(f, b.box, C));
    text_colour(f, TEXT_WHITE);
    put_text(f, b.label, page_x(f, b.label_at.x, C), Across::Centre, f.y(b.label_at.y));
    for (const Segment& s : b.links) segment(f, f.white1, s);
}

// Load, voltage and frequency of one generator.
struct GenValues {
    // Left edge of the 70 wide box. In each entry values end at x + 31 and units start at x + 36,
    // leaving a gap of 5 between them.
    double x;
    const char* values[3];
    double values_right, units_left;
};

constexpr GenValues kIdg1 = {XM - 133, {"9", "115", "401"}, XM - 102, XM - 97};
constexpr GenValues kApuRunning = {XM - 35, {"8", "115", "401"}, XM - 4, XM + 1};
constexpr GenValues kApuOff = {XM - 35, {"0", "0", "0"}, XM - 4, XM + 1};
constexpr GenValues kIdg2 = {XM + 63, {"5", "108", "402"}, XM + 94, XM + 99};

constexpr const char* kUnits[3] = {"KVA", "V", "HZ"};
constexpr double kRowTops[3] = {222, 238, 254};

// The colour applies to the numbers only; units are white, and white is still set on return.
void gen_values(Frame& f, const GenValues& g, draw::COLORREF colour) {
    filled_box(f, f.white1, to_px(f, DesignBox{g.x, 220, 70, 55}, C));
    text_colour(f, colour);
    for (int i = 0; i < 3; ++i)
        put_text(f, g.values[i], page_x(f, g.values_right, C), Across::Right, f.y(kRowTops[i]));
    text_colour(f, TEXT_WHITE);
    for (int i = 0; i < 3; ++i)
        put_text(f, kUnits[i], page_x(f, g.units_left, C), Across::Left, f.y(kRowTops[i]));
}

// Its values need the APU above 10 percent with its shut-off valve open.
bool apu_generating(const Inputs& in) {
    // Speed is a fraction: 0.12 becomes 12 and passes, while a speed that is not a number fails
    // the comparison. Any nonzero valve value counts as open.
    const double speed = in[host::APU_SPEED];
    const double valve_open = in[host::APU_FUEL_VALVE];
    return speed * 100 > 10 && valve_open != 0;
}

// Sets no colour or font, so the caller's current ones apply.
void centred_label(Frame& f, const char* text, double x, double top) {
    put_text(f, text, page_x(f, x, C), Across::Centre, f.y(top));
}

struct Source {
    double x;
    // A member pointer lets the table stay constexpr although the pens belong to a Frame; it is
    // resolved against the frame being drawn.
    draw::Pen Frame::*pen;
    const char* label;
};

constexpr Source kSources[] = {
    {XM - 130, &Frame::green1, "IDG1"},
    {XM - 20, &Frame::white1, "APU"},
    {XM + 90, &Frame::green1, "IDG2"},
};

// Bottom corners; the right one is the same figure 290 to the right.
constexpr EngineSymbol kEngine = {{0, 310, 26, 38}, {{8, 342}, {11, 355}, {16, 355}, {19, 342}}};
// Moves the body from 0..26 to 290..316.
constexpr double kRightEngineOffset = 290;

}  // namespace

void read_electrical_page(Inputs& in) {
    // Keep these in step with the inputs apu_generating reads.
    in.look(host::APU_SPEED);
    in.look(host::APU_FUEL_VALVE);
}

void electrical_page(Frame& f) {
    page_title(f, "AC ELECTRICAL", f.large_font);

    {
        const module::SmoothingOff straight(f.g);
        // Drawn before the buses and value boxes, which then cover the stretches that run behind
        // them.
        line(f, f.green6, to_px(f, DesignPt{XM - 110, 70}, C), to_px(f, DesignPt{XM - 110, 290}, C));
        line(f, f.green6, to_px(f, DesignPt{XM + 110, 70}, C), to_px(f, DesignPt{XM + 110, 290}, C));

        for (const Bus& b : kBuses) bus(f, b);
        for (const Segment& s : kTieLines) segment(f, f.white1, s);

        gen_values(f, kIdg1, TEXT_GREEN);
        if (apu_generating(f.in))
            gen_values(f, kApuRunning, TEXT_GREEN);
        else
            gen_values(f, kApuOff, TEXT_WHITE);
        gen_values(f, kIdg2, TEXT_GREEN);
    }

    text_colour(f, TEXT_WHITE);
    centred_label(f, "GEN", XM - 110, 297);
    centred_label(f, "1", XM - 110, 310);
    centred_label(f, "GEN", XM, 302);
    centred_label(f, "GEN", XM + 110, 297);
    centred_label(f, "2", XM + 110, 310);
    ring(f, f.green1, to_px(f, DesignBox{XM - 131, 290, 42, 42}, C));
    ring(f, f.white1, to_px(f, DesignBox{XM - 21, 290, 42, 42}, C));
    ring(f, f.green1, to_px(f, DesignBox{XM + 89, 290, 42, 42}, C));

    {
        const module::SmoothingOff straight(f.g);
        for (const Source& s : kSources) {
            // The box top, 332, is the bottom of the rings above (290 + 42), and s.x + 20 is the
            // middle of its width of 40.
            outline_box(f, f.*(s.pen), to_px(f, DesignBox{s.x, 332, 40, 20}, C));
            centred_label(f, s.label, s.x + 20, 334);
        }
    }

    // The outline is added to the path once, before both draws; the right engine reuses it with an
    // offset.
    add_engine_outline(f, f.path[0], kEngine);
    draw_engine(f, f.path[0], kEngine);
    draw_engine(f, f.path[0], kEngine, kRightEngineOffset);
}

}  // namespace eicas
