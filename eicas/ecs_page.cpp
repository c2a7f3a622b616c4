// EIC ECS page (eic_modo 2), set wholly in the medium text font. Only the
// cabin altitude and rate are live; everything else is fixed text. Straight
// boxes and ducts are drawn without smoothing, round symbols with it.
#include <array>
#include <string>

#include "eicas/eicas.h"
#include "eicas/symbols.h"
#include "module/text.h"

namespace eicas {

namespace {

// Vertically centred on y: the top is y less half the text's height.
void put_text_vcentred(Frame& f, const std::string& text, int32_t x, Across across,
                       double design_y) {
    const draw::SIZE s = module::text_size(f, text);
    put_text(f, text, x, across, f.y(design_y) - s.cy / 2);
}

void put_centred(Frame& f, const char* text, double design_x, double design_top) {
    put_text(f, text, f.x(design_x), Across::Centre, f.y(design_top));
}

// A left and a right box on whole pixels, each with two lines of text
// centred at its design x: the first line's top at `top1`, the second's at
// `top2`.
void box_pair(Frame& f, const draw::Pen& pen, const std::array<DesignBox, 2>& boxes,
              const std::array<double, 2>& centres,
              const std::array<std::array<const char*, 2>, 2>& lines, double top1, double top2) {
    const module::SmoothingOff straight(f.g);
    for (const DesignBox& b : boxes) filled_box(f, pen, to_px(f, b));
    for (int line = 0; line < 2; ++line)
        for (int side = 0; side < 2; ++side)
            put_centred(f, lines[side][line], centres[side], line == 0 ? top1 : top2);
}

void put_at(Frame& f, const char* text, double design_x, double design_top) {
    put_text(f, text, f.x(design_x), Across::Left, f.y(design_top));
}

void valve_at(Frame& f, DesignPt circle, DesignBox bar) {
    valve(f, f.white1, to_px(f, DesignBox{circle.x, circle.y, 18, 18}), to_px(f, bar));
}

constexpr DesignPt kDucts[][2] = {
    {{97, 73}, {97, 215}},
    {{221, 73}, {221, 215}},
    {{259, 215}, {59, 215}},
    {{159, 265}, {159, 215}},
};

constexpr Polyline kRamAirDucts[] = {
    {{100, 119}, {139, 119}, {139, 80}},
    {{100, 125}, {145, 125}, {145, 80}},
};

// The left engine at the left end of the horizontal duct; the right one is
// the same figure 222 to the right.
constexpr EngineSymbol kEngine = {{36, 194, 26, 38}, {{44, 226}, {47, 239}, {52, 239}, {55, 226}}};
constexpr double kRightEngineOffset = 222;

struct Valve {
    DesignPt circle;
    DesignBox bar;
};

constexpr Valve kBleedValves[] = {
    {{69, 206}, {75, 205, 5, 19}},
    {{231, 206}, {237, 205, 5, 19}},
    {{167, 206}, {173, 205, 5, 19}},
};

void cabin_row(Frame& f, const char* label, const std::string& value, double top) {
    const int32_t cx = f.W / 2;
    text_colour(f, TEXT_WHITE);
    put_at(f, label, 20, top);
    text_colour(f, TEXT_GREEN);
    put_text(f, value, f.x(70), Across::Left, f.y(top));
    text_colour(f, TEXT_WHITE);
    put_text(f, value, cx + f.x(40), Across::Left, f.y(top));
}

}  // namespace

void read_ecs_page(Inputs& in) {
    in.look(host::CABIN_ALTITUDE_FT);
    in.look(host::CABIN_CLIMB_FPS);
}

void ecs_page(Frame& f) {
    const int32_t cx = f.W / 2;
    page_title(f, "ECS", f.medium_font);

    text_colour(f, TEXT_WHITE);
    put_text(f, "CABIN TEMP", cx, Across::Centre, f.y(20));
    text_colour(f, TEXT_GREEN);
    put_text(f, "24\xBA" "C", cx, Across::Centre, f.y(35));

    text_colour(f, TEXT_WHITE);
    put_text(f, "COCKPIT", cx - f.x(50), Across::Right, f.y(55));
    put_text(f, "CABIN", cx + f.x(50), Across::Left, f.y(55));
    put_text(f, "AUTO", cx - f.x(80), Across::Right, f.y(70));
    put_text(f, "AUTO", cx + f.x(80), Across::Left, f.y(70));

    {
        const module::SmoothingOff straight(f.g);
        for (const auto& d : kDucts) line(f, f.green6, to_px(f, d[0]), to_px(f, d[1]));

        // Duct temperatures.
        filled_box(f, f.green1, to_px(f, DesignBox{77, 90, 40, 19}));
        filled_box(f, f.green1, to_px(f, DesignBox{201, 90, 40, 19}));
        text_colour(f, TEXT_GREEN);
        put_text_vcentred(f, "4\xBA" "C", f.x(97), Across::Centre, 99);
        put_text_vcentred(f, "4\xBA" "C", f.x(221), Across::Centre, 99);

        for (const Polyline& p : kRamAirDucts) polyline(f, f.white1, p.points());
    }

    valve_at(f, {109, 113}, {116, 111, 4, 19});
    text_colour(f, TEXT_WHITE);
    put_at(f, "RAM", 151, 106);
    put_at(f, "AIR", 151, 120);

    box_pair(f, f.green1, {{{67, 135, 60, 43}, {191, 135, 60, 43}}}, {97, 221},
             {{{"PACK 1", "30 PSI"}, {"PACK 1", "29 PSI"}}}, 140, 160);

    draw::GraphicsPath& engine = f.path[0];
    add_engine_outline(f, engine, kEngine);
    draw_engine(f, engine, kEngine);
    for (const Valve& v : kBleedValves) valve_at(f, v.circle, v.bar);

    box_pair(f, f.white1, {{{106, 202, 25, 31}, {187, 202, 25, 31}}}, {118, 200},
             {{{"58", "PSI"}, {"58", "PSI"}}}, 204, 216);

    draw_engine(f, engine, kEngine, kRightEngineOffset);

    // The APU bleed valve's bar lies across its duct.
    valve_at(f, {150, 230}, {150, 237, 19, 5});
    filled_box(f, f.white1, to_px(f, DesignBox{139, 265, 40, 18}));
    put_text_vcentred(f, "APU", cx, Across::Centre, 274);

    put_at(f, "CPAM", 70, 300);
    text_colour(f, TEXT_BLUE);
    put_text(f, "PRESS CONT 1", cx + f.x(20), Across::Left, f.y(300));

    cabin_row(f, "C ALT", module::format("%.0f", f.in[host::CABIN_ALTITUDE_FT]), 320);
    cabin_row(f, "RATE", module::format("%.0f", f.in[host::CABIN_CLIMB_FPS] * 60), 335);

    text_colour(f, TEXT_WHITE);
    put_text(f, "FT", f.W, Across::Right, f.y(320));
    put_text(f, "FTM", f.W, Across::Right, f.y(335));
}

}  // namespace eicas
