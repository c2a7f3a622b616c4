// The bitmap table and the cache of drawn pictures.
#include "resources/resources.h"

#include <algorithm>
#include <map>
#include <memory>

#include "resources/art.h"

namespace resources {

namespace {

using art::Painter;

// One row ties an id to a painter call. The same painter serves many rows: ids 8240 and 8245 both
// use paint_ap_button with variant 0 and differ only in size, 23 x 16 against 63 x 26.
struct Entry {
    // Width and height become the bitmap size and reach the painter as its w and h. Some painters
    // ignore them and draw at fixed coordinates; paint_radio_face, for instance, lays out 186 x
    // 275, so a size changed here must be changed in the art as well.
    Info info;
    Painter paint;
    // Read by the painter alone, so one number has several meanings: 1 is the lit look for
    // paint_mcp_face, the pressed cap for paint_mcp_button and the right-hand position for
    // paint_mcp_nav_source.
    int variant;
};

// These must equal the values of art::Look, because the face painters compare the plain int with
// Look::Lit.
constexpr int kDay = 0, kLit = 1;
// AP button variants: bit 0 pressed, bit 1 lit.
constexpr int kReleased = 0, kPressed = 1, kLitReleased = 2, kLitPressed = 3;
// COM selector knob variants: bit 0 turned to 2, bit 1 lit.
constexpr int kTo1 = 0, kTo2 = 1, kLitTo1 = 2, kLitTo2 = 3;

// Every bitmap of the module, in id order. Icons with N images take N
// consecutive ids, so each image is its own entry here.
const Entry kEntries[] = {
    {{21, 274, 197, 1, "PFD upper canvas"}, art::paint_near_black, 0},
    {{32, 274, 127, 1, "PFD lower canvas"}, art::paint_near_black, 0},
    {{37, 274, 324, 1, "PFD background; blanking cover, first image"}, art::paint_near_black, 0},
    {{38, 10, 10, 1, "PFD blanking cover, second image"}, art::paint_black, 0},
    {{80, 274, 324, 1, "MFD background and canvas; blanking cover, first image"}, art::paint_near_black, 0},
    {{81, 10, 10, 1, "MFD blanking cover, second image"}, art::paint_black, 0},
    {{5008, 202, 300, 8, "MCP day panel"}, art::paint_mcp_face, kDay},
    {{5184, 202, 300, 8, "MCP lit panel"}, art::paint_mcp_face, kLit},
    {{5205, 12, 12, 24, "MCP NAV SOURCE pointer, turned left"}, art::paint_mcp_nav_source, 0},
    {{5206, 12, 12, 24, "MCP NAV SOURCE pointer, turned right"}, art::paint_mcp_nav_source, 1},
    {{5216, 20, 22, 24, "MCP button, released"}, art::paint_mcp_button, 0},
    {{5217, 20, 22, 24, "MCP button, pressed"}, art::paint_mcp_button, 1},
    {{5392, 318, 379, 24, "EIC background and canvas"}, art::paint_near_black, 0},
    {{5397, 318, 379, 24, "EIC blanking cover, first image"}, art::paint_near_black, 0},
    {{5398, 10, 10, 1, "EIC blanking cover, second image"}, art::paint_black, 0},
    {{5488, 290, 119, 8, "EIC_SEL day panel"}, art::paint_eic_sel_face, kDay},
    {{5504, 290, 119, 8, "EIC_SEL lit panel"}, art::paint_eic_sel_face, kLit},
    {{8192, 542, 92, 8, "AP day panel"}, art::paint_ap_face, kDay},
    {{8197, 38, 6, 24, "AP annunciator, off"}, art::paint_ap_annunciator, 0},
    {{8198, 38, 6, 24, "AP annunciator, on"}, art::paint_ap_annunciator, 1},
    {{8229, 542, 92, 8, "AP lit panel"}, art::paint_ap_face, kLit},
    {{8240, 23, 16, 8, "AP day button, released"}, art::paint_ap_button, kReleased},
    {{8241, 23, 16, 8, "AP day button, pressed"}, art::paint_ap_button, kPressed},
    {{8245, 63, 26, 8, "AP day disconnect bar, released"}, art::paint_ap_button, kReleased},
    {{8246, 63, 26, 8, "AP day disconnect bar, pressed"}, art::paint_ap_button, kPressed},
    {{8256, 15, 235, 8, "AP vertical-speed wheel strip"}, art::paint_ap_wheel_strip, 0},
    {{8257, 15, 58, 8, "AP near-black strip (no element)"}, art::paint_near_black, 0},
    {{8261, 15, 62, 8, "AP frame over the vertical-speed wheel"}, art::paint_ap_wheel_frame, 0},
    {{8272, 23, 16, 24, "AP lit button, released"}, art::paint_ap_button, kLitReleased},
    {{8273, 23, 16, 24, "AP lit button, pressed"}, art::paint_ap_button, kLitPressed},
    {{8277, 63, 26, 24, "AP lit disconnect bar, released"}, art::paint_ap_button, kLitReleased},
    {{8278, 63, 26, 24, "AP lit disconnect bar, pressed"}, art::paint_ap_button, kLitPressed},
    {{8288, 186, 275, 8, "RADIO day panel"}, art::paint_radio_face, kDay},
    {{8293, 186, 275, 8, "RADIO lit panel"}, art::paint_radio_face, kLit},
    {{8304, 119, 146, 24, "RADIO display canvas"}, art::paint_near_black, 0},
    {{8309, 10, 10, 24, "RADIO audio indicator, upright"}, art::paint_radio_audio_arrow, 0},
    {{8310, 10, 10, 24, "RADIO audio indicator, tilted"}, art::paint_radio_audio_arrow, 1},
    {{8320, 28, 28, 24, "RADIO COM selector, day, turned to 1"}, art::paint_radio_com_selector, kTo1},
    {{8321, 28, 28, 24, "RADIO COM selector, day, turned to 2"}, art::paint_radio_com_selector, kTo2},
    {{8325, 28, 28, 24, "RADIO COM selector, lit, turned to 1"}, art::paint_radio_com_selector, kLitTo1},
    {{8326, 28, 28, 24, "RADIO COM selector, lit, turned to 2"}, art::paint_radio_com_selector, kLitTo2},
    {{8453, 19, 10, 24, "RADIO side lamp, 1/2 dark"}, art::paint_radio_side_lamp, 0},
    {{8454, 19, 10, 24, "RADIO side lamp, 1 lit"}, art::paint_radio_side_lamp, 1},
    {{8455, 19, 10, 24, "RADIO side lamp, 2 lit"}, art::paint_radio_side_lamp, 2},
};

// Binary search, so kEntries has to stay in strictly ascending id order. A row out of order could
// be missed, and the second of two rows with one id would never be returned.
const Entry* entry(uint32_t id) {
    const auto it = std::lower_bound(std::begin(kEntries), std::end(kEntries), id,
                                     [](const Entry& e, uint32_t v) { return e.info.id < v; });
    // lower_bound gives the first id not below the wanted one, so a gap lands on a neighbour: 33
    // stops at 37 and yields nullptr. The end test comes first because an id above 8455 leaves no
    // entry to read.
    return it != std::end(kEntries) && it->info.id == id ? it : nullptr;
}

}  // namespace

// Copies just the Info part of each row, which keeps painters and variants private to this file.
// Nothing is drawn here; a caller gets pixels by passing an id on to find().
const std::vector<Info>& table() {
    // Built on the first call and never changed afterwards, so the returned reference stays good
    // for later calls.
    static const std::vector<Info> infos = [] {
        std::vector<Info> v;
        for (const Entry& e : kEntries) v.push_back(e.info);
        return v;
    }();
    return infos;
}

// Looks in the cache, then in the table, and draws only when the id is known but not yet drawn.
// Nothing is ever erased and each bitmap has its own heap allocation, so a returned pointer stays
// valid while other pictures are added.
const Bitmap* find(uint32_t id) {
    // Drawn on first use and kept: the pictures never change.
    static std::map<uint32_t, std::unique_ptr<Bitmap>> cache;
    if (auto it = cache.find(id); it != cache.end()) return it->second.get();
    const Entry* e = entry(id);
    // An unknown id is not remembered; asking again repeats both searches.
    if (!e) return nullptr;
    auto bm = std::make_unique<Bitmap>(
        art::render(id, e->info.width, e->info.height, e->info.depth, e->paint, e->variant));
    // The lookup above found no such key, so this always inserts. Ownership moves into the map and
    // the caller gets a plain pointer it must not delete.
    return cache.emplace(id, std::move(bm)).first->second.get();
}

}  // namespace resources
