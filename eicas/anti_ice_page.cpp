// EIC anti-ice page (eic_modo 7): the wings with the bleed-air ducts to the
// leading edges and engine intakes and their "CMD" valves. It reads no sim
// variable, so the picture never changes. Laid out from the centre line.
#include "eicas/eicas.h"
#include "eicas/symbols.h"

namespace eicas {

namespace {

constexpr Origin C = Origin::Centre;

constexpr Polyline kWings[] = {
    {{163, 60}, {179, 60}, {289, 110}, {289, 140}, {209, 120}, {179, 120}, {163, 120}, {163, 60}},
    {{155, 60}, {139, 60}, {29, 110}, {29, 140}, {109, 120}, {139, 120}, {155, 120}, {155, 60}},
};

constexpr Polyline kLeftDucts[] = {
    {{39, 115}, {144, 72}, {144, 345}, {51, 345}, {16, 325}},
    {{39, 120}, {139, 80}, {139, 340}, {51, 340}, {16, 320}},
    {{89, 340}, {89, 310}, {16, 310}},
    {{84, 340}, {84, 315}, {16, 315}},
};
constexpr auto kRightDucts = mirrored(kLeftDucts);

// A valve, or a "CMD" label by its top-left corner.
struct Item {
    enum Kind { Valve, Label } kind;
    DesignPt at;   // valve: the circle's corner
    DesignPt bar;  // valve only
};

// In drawing order.
constexpr Item kLeftItems[] = {
    {Item::Valve, {51, 304}, {58, 303}},
    {Item::Valve, {61, 334}, {68, 333}},
    {Item::Valve, {105, 334}, {112, 333}},
    {Item::Label, {44, 285}, {}},
    {Item::Label, {98, 315}, {}},
};
constexpr Item kRightItems[] = {
    {Item::Valve, {249, 304}, {256, 303}},
    {Item::Label, {246, 285}, {}},
    {Item::Valve, {196, 334}, {203, 333}},
    {Item::Valve, {240, 334}, {247, 333}},
    {Item::Label, {189, 315}, {}},
};

void item(Frame& f, const Item& it) {
    if (it.kind == Item::Label) {
        text_colour(f, TEXT_BLUE);
        put_text(f, "CMD", page_x(f, it.at.x, C), Across::Left, f.y(it.at.y));
        return;
    }
    valve(f, f.blue1, to_px(f, DesignBox{it.at.x, it.at.y, 18, 18}, C),
          to_px(f, DesignBox{it.bar.x, it.bar.y, 4, 19}, C));
}

}  // namespace

void anti_ice_page(Frame& f) {
    page_title(f, "ANTI-ICE", f.large_font);

    for (const Polyline& p : kWings) polyline(f, f.blue1, p.points(), C);
    for (const Polyline& p : kLeftDucts) polyline(f, f.white1, p.points(), C);
    for (const Item& it : kLeftItems) item(f, it);
    for (const Polyline& p : kRightDucts) polyline(f, f.white1, p.points(), C);
    for (const Item& it : kRightItems) item(f, it);

    add_engine_outline(f, f.path[0], CORNER_ENGINE);
    draw_engine(f, f.path[0], CORNER_ENGINE);
    draw_engine(f, f.path[0], CORNER_ENGINE, CORNER_ENGINE_OFFSET);
}

}  // namespace eicas
