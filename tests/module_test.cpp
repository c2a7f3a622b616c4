// The module frame: records, elements, appearance, press lights, view gating,
// scale factors, canvas cycle and published-variable binding.
#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"
#include "host/num.h"
#include "host/services.h"
#include "host/simvars.h"
#include "module/common.h"
#include "eicas/eicas.h"
#include "mfd/mfd.h"
#include "module/display.h"
#include "module/elements.h"
#include "panels/radio_controls.h"
#include "pfd/pfd.h"
#include "resources/resources.h"

namespace {

using module::G_AP;
using module::G_EIC;
using module::G_EIC_SEL;
using module::G_MCP;
using module::G_MFD;
using module::G_PFD;
using module::G_RADIO;

// The loop index doubles as the GaugeId, so the names array, the slots in Linkage and the enum
// must keep one order. Inserting a gauge in one place only would pair a header with another
// gauge's chain root.
TEST(ModuleRecords, LinkageListsTheSevenGaugesInOrder) {
    EXPECT_EQ(Linkage.module_id, 0x13u);
    EXPECT_EQ(Linkage.module_version, 0x900u);
    const char* names[] = {"EIC", "EIC_SEL", "AP", "RADIO", "MCP", "PFD", "MFD"};
    for (int i = 0; i < 7; ++i) {
        ASSERT_NE(Linkage.gauges[i], nullptr);
        EXPECT_STREQ(Linkage.gauges[i]->name, names[i]);
        EXPECT_EQ(Linkage.gauges[i]->header_version, 800u);
        EXPECT_EQ(Linkage.gauges[i]->elements[0], module::chain_root(static_cast<module::GaugeId>(i)));
        // Only the root of a chain is listed in the header. The remaining elements are reached
        // through the root's next pointers, so a null must follow it.
        EXPECT_EQ(Linkage.gauges[i]->elements[1], nullptr);
    }
    // The gauge list ends with a null slot right after the seventh header.
    EXPECT_EQ(Linkage.gauges[7], nullptr);
    EXPECT_EQ(ImportTable.entries[0].id, 0x0Fu);
    EXPECT_EQ(ImportTable.entries[1].id, 0u);
}

// Before the host writes its table, or where it leaves a service null, every
// gauge runs every service, click and icon without reading through a null
// and without drawing (this is the test program's own copy of the module,
// with no host at all).
TEST(ModuleRecords, ServicesNotYetWrittenAreSkipped) {
    // An all-null services table. The outer loop runs once with no table at all and once with this
    // one, so both the missing table and the missing service are covered.
    static PanelServices empty{};
    for (void* table : {static_cast<void*>(nullptr), static_cast<void*>(&empty)}) {
        ImportTable.entries[0].ptr = table;
        for (int g = 0; g < module::GAUGE_COUNT; ++g) {
            // Works on a copy, so clearing the parameters does not change the shared header. The
            // copy still points at the same elements and mouse table as the original.
            GaugeHeader h = *Linkage.gauges[g];
            h.parameters = nullptr;
            h.query();
            h.install(nullptr);
            // Services 6 and 10 go through twice, so the second round meets whatever state the
            // first one left behind. The header passed in is the local copy.
            for (int32_t s : {2, 4, 14, 6, 10, 6, 10, 12, 15}) h.callback(&h, s, 0);
            // The row of kind MOUSE_END stops the walk, and rows may carry no callback, hence the
            // test before the call.
            for (MouseRect* m = h.mouse_rect; m->kind != MOUSE_END; ++m) {
                MouseEvent ev{};
                if (m->callback) {
                    EXPECT_EQ(m->callback(&ev, m->mouse_flags), 0);
                }
            }
            module::for_each_element(h.elements[0], [](Element* e, int) {
                if (e->kind == ELEMENT_ICON) {
                    // The cast relies on the Element being the first member of each concrete
                    // record, and on the kind being checked first.
                    auto* icon = reinterpret_cast<IconImage*>(e);
                    if (icon->callback) icon->callback(e);
                }
                if (e->kind == ELEMENT_MOVING_IMAGE) reinterpret_cast<MovingImage*>(e)->y_callback(e);
                EXPECT_FALSE(e->image_flags & IMAGE_ON_SCREEN);
            });
        }
    }
    // Puts the null pointer back, so later tests in this process find the import table as it was
    // before the loop.
    ImportTable.entries[0].ptr = nullptr;
}

// Each cockpit gets a module just loaded: a radio left on side 2 and a page
// chosen by one are not there for the next.
TEST(ModuleRecords, EachCockpitLoadsTheModuleAfresh) {
    {
        // The inner block destroys the first cockpit before the second is built, so the last check
        // can only pass if nothing survives from the first.
        test::Cockpit cp;
        cp.frames(1);
        EXPECT_NE(&sim::module_linkage(), &Linkage);  // not the test program's copy
        EXPECT_EQ(cp.icon_value(G_RADIO, 11), 1.0);
        // The point (163, 263) lies in the radio's side key. One press turns the side lamp's value
        // from 1 to 2, which is the state the next cockpit must not inherit.
        cp.host.click(cp.host.first_placement(G_RADIO), 163, 263);
        cp.frames(1);
        EXPECT_EQ(cp.icon_value(G_RADIO, 11), 2.0);
    }
    test::Cockpit cp;
    cp.frames(1);
    EXPECT_EQ(cp.icon_value(G_RADIO, 11), 1.0);
}

// Walks each gauge's chain from its root. The canvases list holds chain indexes, and the flag
// comparison works both ways: a listed element must carry the canvas flags and an unlisted one
// must not.
TEST(ModuleRecords, ChainsHaveTheirLengthsAndCanvasFlags) {
    struct Case {
        module::GaugeId g;
        int length;
        std::vector<int> canvases;
    } cases[] = {{G_EIC, 3, {1}},   {G_PFD, 4, {1, 2}}, {G_MFD, 3, {1}}, {G_EIC_SEL, 2, {}},
                 {G_MCP, 6, {}},    {G_RADIO, 13, {2}}, {G_AP, 39, {}}};
    for (const auto& c : cases) {
        int n = 0;
        module::for_each_element(module::chain_root(c.g), [&](Element* e, int i) {
            const bool canvas = std::find(c.canvases.begin(), c.canvases.end(), i) != c.canvases.end();
            EXPECT_EQ(e->image_flags == IMAGE_FLAGS_CANVAS, canvas) << module::kGaugeInfo[c.g].name << " " << i;
            // Each element points back to the header of the gauge that owns it, which the linking
            // step fills in.
            EXPECT_EQ(e->gauge, module::header(c.g));
            // The index counts from 0, so the last visit leaves n at the length of the chain.
            n = i + 1;
        });
        EXPECT_EQ(n, c.length) << module::kGaugeInfo[c.g].name;
    }
    EXPECT_EQ(module::element_at(module::chain_root(G_AP), 38)->image_flags, IMAGE_FLAGS_WHEEL_FRAME);
}

// A chain links only when every element sits at its named index and none is
// missing; otherwise the host sees its root alone.
TEST(ChainLinks, LinkOnlyWhenNamesAndOrderAgree) {
    // The two indexes are the positions claimed for the elements, while added says how many are
    // really handed over. With added at 1 the second element is missing although its index is
    // right.
    struct Case {
        const char* what;
        int indexes[2];
        int added;
        bool linked;
    } cases[] = {{"in order", {0, 1}, 2, true}, {"an index skipped", {0, 2}, 2, false},
                 {"ends short", {0, 1}, 1, false}};
    for (const Case& c : cases) {
        StaticImage a = module::stat(1, 0, 0), b = module::stat(2, 0, 0);
        StaticImage* elements[] = {&a, &b};
        module::Links<2> links;
        for (int i = 0; i < c.added; ++i) links.add(c.indexes[i], *elements[i]);
        // The links are made in this call, not in add. The header gets the root in all three
        // cases, and only the next pointers depend on whether the indexes were accepted.
        const GaugeHeader h = links.header(G_EIC, nullptr, nullptr);
        EXPECT_EQ(h.elements[0], &a.header) << c.what;
        EXPECT_EQ(h.elements[1], nullptr) << c.what;
        EXPECT_EQ(a.header.next != nullptr, c.linked) << c.what;
        if (c.linked) {
            // The next field is a null-ended list holding one successor, and the last element of
            // the chain has no list at all.
            EXPECT_EQ(a.header.next[0], &b.header);
            EXPECT_EQ(a.header.next[1], nullptr);
            EXPECT_EQ(b.header.next, nullptr);
            EXPECT_EQ(b.header.gauge, module::header(G_EIC));
        }
    }
}

// The chain has three elements, at indexes 0 to 2, so 3 is the first index past the end and -1
// lies before the start. Either one must leave the flags of all three untouched.
TEST(Elements, ShowAndHideByChainIndexIgnoreIndexesPastTheEnd) {
    Element* root = module::chain_root(G_MFD);
    const uint32_t before[3] = {root->image_flags, root->next[0]->image_flags, root->next[0]->next[0]->image_flags};
    module::element_hide(root, 3);
    module::element_show(root, 3);
    module::element_hide(root, -1);
    EXPECT_EQ(root->image_flags, before[0]);
    EXPECT_EQ(root->next[0]->image_flags, before[1]);
    EXPECT_EQ(root->next[0]->next[0]->image_flags, before[2]);

    // Hiding sets the one hidden bit and showing clears it. The other flags must survive, which is
    // why the checks use the saved value and not a constant.
    module::element_hide(root, 2);
    EXPECT_EQ(module::element_at(root, 2)->image_flags, before[2] | IMAGE_HIDDEN);
    module::element_show(root, 2);
    EXPECT_EQ(module::element_at(root, 2)->image_flags, before[2] & ~IMAGE_HIDDEN);
}

// Element 0 of these gauges is shown unlit and element 1 lit, and exactly one of the two is
// visible. The lit set needs all three conditions at once: time of day other than 1, panel lights
// on, and power-off other than 1.
TEST(Appearance, LitOnlyWhenNightLightsOnAndPowered) {
    struct Case {
        double hora;
        double lights;
        int power_off;
        bool lit;
    } cases[] = {
        {0, 1, 0, true},   // night, panel lights on, powered
        {1, 1, 0, false},  // daytime
        {0, 0, 0, false},  // panel lights off
        {0, 1, 1, false},  // power-off state 1
        {0, 1, 2, true},   // only exactly 1 keeps the day pictures
        {2, 1, 0, true},   // any time of day other than 1 counts as night
    };
    for (const auto& c : cases) {
        test::Cockpit cp(R"({"named": {"hora_del_dia": )" + std::to_string(c.hora) +
                         R"(}, "simvars": {"PANEL_LIGHTS": )" + std::to_string(c.lights) + R"(, "PANEL_POWER_OFF": )" +
                         std::to_string(c.power_off) + "}}");
        // EIC_SEL updates before the panels that refresh the time-of-day
        // cache, so it follows one frame later.
        cp.frames(2);
        SCOPED_TRACE(testing::Message() << c.hora << " " << c.lights << " " << c.power_off);
        for (module::GaugeId g : {G_AP, G_MCP, G_RADIO, G_EIC_SEL}) {
            EXPECT_EQ(cp.hidden(g, 0), c.lit) << module::kGaugeInfo[g].name;
            EXPECT_EQ(cp.hidden(g, 1), !c.lit) << module::kGaugeInfo[g].name;
        }
        // The same switch covers the buttons. On the AP, 13 is the first of the day pictures and
        // 36 the last of the lit ones, so both ends of the two runs are sampled.
        EXPECT_EQ(cp.hidden(G_AP, 13), c.lit);
        EXPECT_EQ(cp.hidden(G_AP, 36), !c.lit);
        EXPECT_EQ(cp.hidden(G_RADIO, 5), c.lit);
        EXPECT_EQ(cp.hidden(G_RADIO, 6), !c.lit);
        // The cache holds the value read: window connect writes it back.
        cp.host.set_named("hora_del_dia", -1);
        // The named value was just set to -1, so the old number can only come back if the connect
        // service writes the module's cached copy.
        GaugeHeader& ap = cp.placement(G_AP).header;
        ap.callback(&ap, PANEL_SERVICE_CONNECT_TO_WINDOW, 0);
        EXPECT_EQ(cp.host.named("hora_del_dia"), static_cast<int>(c.hora));
    }
}

// The light is on while the clock is below press time plus hold time, and the end itself is
// already off: 10.19 gives 1 and 10.2 gives 0. There is no lower bound, so a clock of 9.0, before
// the press, still gives 1.
TEST(PressLights, OnUntilExactlyPressTimePlusAFifth) {
    const float t = 10.0f;
    struct Case {
        double clock;
        float light;
    } cases[] = {{10.0, 1}, {10.19, 1}, {10.2, 0}, {10.3, 0}, {9.0, 1}};
    for (const auto& c : cases) EXPECT_EQ(module::press_light(t, c.clock), c.light) << c.clock;
    // A stopped clock keeps the light as it was.
    EXPECT_EQ(module::press_light(t, 10.1), module::press_light(t, 10.1));
    // The optional third argument replaces the fifth of a second. With 5.0 the light lasts until
    // 15.0, where it goes off.
    EXPECT_EQ(module::press_light(t, 14.9, 5.0), 1.0f);
    EXPECT_EQ(module::press_light(t, 15.0, 5.0), 0.0f);
}

// A parameter starting with "vc" is gated while either window shows. One with "dp" is gated unless
// the main panel shows and the popup does not. One with "pfd" is gated while the popup is closed.
// Strings matching none of these are not gated.
TEST(ViewGating, PlacementStringsAgainstVisibleWindows) {
    test::Cockpit cp;
    test::ModuleCode code(cp.host);
    // A copy, so that the test can swap the parameter string without touching the gauge's own
    // header.
    GaugeHeader h = *module::header(G_PFD);
    struct Case {
        const char* param;
        bool main, popup;
        bool gated;
    } cases[] = {
        {"vc", true, false, true},    {"vc", false, true, true},     {"vc", false, false, false},
        {"vcxyz", true, false, true}, {"dp", true, false, false},    {"dp", true, true, true},
        {"dp", false, false, true},   {"pfd", false, false, true},   {"pfd", true, true, false},
        {"pfd2", false, true, false}, {"pf", false, false, false},   {"mfd", false, false, false},
        {"", false, false, false},    {"other", true, true, false},
    };
    for (const auto& c : cases) {
        // Window 0 is the main panel and 300 the PFD's popup, the same number its click sends in
        // the popup test below.
        cp.host.set_window(0, c.main);
        cp.host.set_window(300, c.popup);
        h.parameters = c.param;
        EXPECT_EQ(module::view_gated(&h, module::GATE_PFD), c.gated)
            << '"' << c.param << "\" main " << c.main << " popup " << c.popup;
    }
    // The radio's "vc" rule looks at the main panel only.
    h.parameters = "vc";
    // Here the main panel is closed and the radio's own popup, window 50, is open. Under the PFD
    // rule that would gate the placement, but under the radio rule it does not.
    cp.host.set_window(0, false);
    cp.host.set_window(50, true);
    EXPECT_FALSE(module::view_gated(&h, module::GATE_RADIO));
}

// The two placements are complementary: "dp" draws while the popup is closed and "pfd" while it is
// open. Opening window 300 must therefore swap which of them draws.
TEST(ViewGating, GatedPlacementDoesNotDraw) {
    test::Cockpit cp(R"({"placements": [{"gauge": "PFD", "param": "dp"}, {"gauge": "PFD", "param": "pfd"}]})");
    cp.frames(1);
    auto& ps = cp.host.placements();
    // The placements keep the order of the scenario, so the "pfd" one sits directly after the "dp"
    // one.
    const int dp = cp.host.first_placement(G_PFD);
    EXPECT_TRUE(ps[dp].drawn);
    EXPECT_FALSE(ps[dp + 1].drawn);
    cp.host.set_window(300, true);
    cp.frames(1);
    EXPECT_FALSE(ps[dp].drawn);
    EXPECT_TRUE(ps[dp + 1].drawn);
}

// Every canvas row: its element in the chain, the bitmap the host sizes it
// by at the row's design size, and the reciprocals' stated products.
TEST(CanvasRows, MatchTheirElementsBitmapsAndProducts) {
    // Each expected product is compared exactly. The upper PFD canvas has a reciprocal that gives
    // slightly less than 1 when multiplied back, and the scale factors and truncated coordinates
    // depend on that last digit.
    struct Case {
        module::GaugeId g;
        const module::CanvasRow& row;
        double product_w, product_h;
    } cases[] = {{G_PFD, pfd::kUpperCanvas, 1.0, 0.9999999999999999},
                 {G_PFD, pfd::kLowerCanvas, 1.0, 1.0},
                 {G_MFD, mfd::kCanvas, 1.0, 1.0},
                 {G_EIC, eicas::kCanvas, 1.0, 1.0},
                 {G_RADIO, radio::kDisplayCanvas, 1.0, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << module::kGaugeInfo[c.g].name << " canvas " << c.row.index);
        const Element* e = module::element_at(module::chain_root(c.g), c.row.index);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->image_flags, IMAGE_FLAGS_CANVAS);
        EXPECT_EQ(e->resource_id, c.row.resource);
        EXPECT_EQ(e->position.x, c.row.x);
        EXPECT_EQ(e->position.y, c.row.y);
        const resources::Bitmap* bm = resources::find(c.row.resource);
        ASSERT_NE(bm, nullptr);
        EXPECT_EQ(bm->width, c.row.width);
        EXPECT_EQ(bm->height, c.row.height);
        EXPECT_EQ(c.row.width * c.row.inv_width, c.product_w);
        EXPECT_EQ(c.row.height * c.row.inv_height, c.product_h);
    }
    // Because the factor is just under 1, 110 times it is just under 110 and truncates to 109. At
    // twice the height it truncates to 219, not 220. Replacing the reciprocal by a rounder one
    // would shift such pixels.
    EXPECT_EQ(module::px(110 * (197 * pfd::kUpperCanvas.inv_height)), 109);
    EXPECT_EQ(module::px(110 * (394 * pfd::kUpperCanvas.inv_height)), 219);
}

// The canvas size is the design size times the placement scale, and the factors come from
// multiplying that size by the row's reciprocal. That leaves the upper canvas's vertical factor a
// hair below the scale, while the lower one is exact.
TEST(CanvasCycle, CanvasSizesFollowThePlacementScale) {
    for (double scale : {1.0, 2.0}) {
        test::Cockpit cp("{}", scale);
        cp.frames(1);
        Element* root = cp.root(G_PFD);
        module::CanvasFrame up, low;
        ASSERT_TRUE(module::canvas_begin(root, pfd::kUpperCanvas, up));
        ASSERT_TRUE(module::canvas_begin(root, pfd::kLowerCanvas, low));
        EXPECT_EQ(up.W, 274 * scale);
        EXPECT_EQ(up.H, 197 * scale);
        EXPECT_EQ(up.sx, scale);
        EXPECT_EQ(up.sy, (197 * scale) * pfd::kUpperCanvas.inv_height);
        EXPECT_LT(up.sy, scale);
        EXPECT_EQ(low.sy, scale);
        // The first operation of every display canvas is its clear.
        const auto& ops = cp.ops(G_PFD, 1);
        ASSERT_FALSE(ops.empty());
        EXPECT_EQ(ops.front().op, draw::OpKind::Clear);
        EXPECT_EQ(ops.front().color, 0x030303u);
        EXPECT_EQ(cp.ops(G_PFD, 2).front().color, 0x020202u);
        EXPECT_EQ(cp.ops(G_MFD, 1).front().color, 0x020202u);
        EXPECT_EQ(cp.ops(G_EIC, 1).front().color, 0x030303u);
    }
}

TEST(CanvasCycle, MissingCanvasDeviceContextOrSizeSkipsTheFrame) {
    test::Cockpit cp;
    cp.frames(1);
    Element* root = cp.root(G_EIC);
    module::CanvasFrame f;
    module::CanvasRow past_end = eicas::kCanvas, icon = eicas::kCanvas;
    // The EIC chain has three elements, so index 7 finds none. The second altered row names an
    // element that exists but is not the canvas.
    past_end.index = 7;
    icon.index = module::COVERED_COVER;
    EXPECT_FALSE(module::canvas_begin(root, past_end, f));
    EXPECT_FALSE(module::canvas_begin(root, icon, f));
    auto* canvas = reinterpret_cast<StaticImage*>(module::element_at(root, 1));
    // Keeps the attached state, so the test can break one member at a time and restore the whole
    // record afterwards.
    const StaticImage attached = *canvas;
    PictureRecord empty = *attached.pictures.final_picture;
    // Only the height is zero. A valid width alone must not let the frame go ahead.
    empty.size = {318, 0};
    struct Case {
        const char* what;
        draw::Device* dc;
        PictureRecord* final_picture;
        PictureRecord* source_picture;
    } cases[] = {{"no device context", nullptr, attached.pictures.final_picture, nullptr},
                 {"no picture record", attached.dc, nullptr, nullptr},
                 {"zero height", attached.dc, &empty, attached.pictures.source_picture}};
    for (const Case& c : cases) {
        canvas->dc = c.dc;
        canvas->pictures.final_picture = c.final_picture;
        canvas->pictures.source_picture = c.source_picture;
        EXPECT_FALSE(module::canvas_begin(root, eicas::kCanvas, f)) << c.what;
        // Drawing a new picture clears this flag, so it is set by hand first. If it is still set
        // after the draw service, the frame was skipped.
        canvas->header.image_flags |= IMAGE_ON_SCREEN;
        cp.draw_once(G_EIC, 1);
        EXPECT_TRUE(canvas->header.image_flags & IMAGE_ON_SCREEN) << c.what << ": no new picture";
    }
    // The size may come from the source picture alone.
    *canvas = attached;
    // With no final picture, canvas_begin falls back on the source picture's size, here 318 by
    // 379.
    canvas->pictures.final_picture = nullptr;
    ASSERT_TRUE(module::canvas_begin(root, eicas::kCanvas, f));
    EXPECT_EQ(f.W, 318);
    EXPECT_EQ(f.H, 379);
    // The host attaches its device context again every frame, so drawing resumes.
    *canvas = attached;
    canvas->header.image_flags |= IMAGE_ON_SCREEN;
    cp.draw_once(G_EIC, 1);
    EXPECT_FALSE(canvas->header.image_flags & IMAGE_ON_SCREEN);
}

TEST(PublishedVariables, ReaderSeesTheOwnersLaterWrites) {
    test::Cockpit cp;
    test::ModuleCode code(cp.host);
    // Publishing hands over the address, so the variable is static and outlives the binding made
    // below.
    static int32_t storage = 5;
    host::publish(&storage, "test_value");
    ModuleVar rec{};
    // Binding looks the name up once and keeps the address. Each read then goes through it, so 42
    // is seen without binding again.
    host::bind(rec, "test_value");
    EXPECT_EQ(host::published_int(rec), 5);
    storage = 42;
    EXPECT_EQ(host::published_int(rec), 42);
    host::unpublish("test_value");
    ModuleVar late{};
    // A name that is not published binds to null, and reading through such a record gives 0.
    host::bind(late, "test_value");
    EXPECT_EQ(late.ptr, nullptr);
    EXPECT_EQ(host::published_int(late), 0);

    // A scenario value lands in the owner's storage.
    EXPECT_TRUE(cp.host.set_published("eic_modo", 4));
    EXPECT_EQ(cp.host.published("eic_modo"), 4.0);
    EXPECT_EQ(cp.host.published("mcp_escala_mapa"), 0.0041);
}

TEST(NamedVariables, RegisterCheckGetSet) {
    test::Cockpit cp(R"({"named": {"serv_dist_next": 12.5}})");
    test::ModuleCode code(cp.host);
    // An unknown name also reads as 0.0, so the value cannot tell a missing variable from a zero
    // one. Only named_check can, with -1 for an unknown name and 0 or more for a registered one.
    EXPECT_EQ(host::named_get("serv_dist_next"), 12.5);
    EXPECT_EQ(host::named_check("no_such_name"), -1);
    EXPECT_EQ(host::named_get("no_such_name"), 0.0);
    host::named_register("fresh_name");
    EXPECT_GE(host::named_check("fresh_name"), 0);
    host::named_set("fresh_name", 3.25);
    EXPECT_EQ(cp.host.named("fresh_name"), 3.25);
}

TEST(SimVariables, FormsAsTheHostDeliversThem) {
    test::Cockpit cp(R"({"simvars": {"COM1_ACTIVE": 9029, "NAV1_IDENT": "ABC", "ALTITUDE_FT": 1234.5}})");
    test::ModuleCode code(cp.host);
    // JSON has no hexadecimal, so the scenario gives 9029, which is 0x2345: four decimal digits,
    // one in each group of four bits.
    EXPECT_EQ(host::sv_geti(host::COM1_ACTIVE), 0x2345);
    EXPECT_STREQ(host::sv_text(host::NAV1_IDENT), "ABC");
    // A text nobody has set reads as an empty string, not null.
    EXPECT_STREQ(host::sv_text(host::NAV2_IDENT), "");
    EXPECT_EQ(host::sv_get(host::ALTITUDE_FT), 1234.5);
    // A later text replaces the address; the old string stays valid.
    const char* before = host::sv_text(host::NAV1_IDENT);
    cp.host.set_text(host::NAV1_IDENT, "XYZW");
    EXPECT_STREQ(host::sv_text(host::NAV1_IDENT), "XYZW");
    EXPECT_STREQ(before, "ABC");
    // Valid ids lie below MAX_VAR_ID, and the bound itself already has no record.
    EXPECT_EQ(host::var_record(host::MAX_VAR_ID), nullptr);
}

// Converting a double that does not fit, or NaN, straight to an integer is undefined in C++. The
// helpers clamp to the nearest end of the range and turn NaN into 0.
TEST(Truncation, SaturatesAndMapsNanToZero) {
    EXPECT_EQ(host::trunc_i32(std::nan("")), 0);
    EXPECT_EQ(host::trunc_i32(1e300), INT32_MAX);
    EXPECT_EQ(host::trunc_i32(-1e300), INT32_MIN);
    EXPECT_EQ(host::trunc_i32(-2.9), -2);
    EXPECT_EQ(host::trunc_i32(INFINITY), INT32_MAX);
    EXPECT_EQ(host::trunc_u32(-5), 0u);
    // This is 2 to the 32nd, one past the largest value, so it tests the first number that no
    // longer fits.
    EXPECT_EQ(host::trunc_u32(4294967296.0), UINT32_MAX);
    EXPECT_EQ(host::trunc_i64(9.3e18), INT64_MAX);
}

TEST(PopupToggle, ClickOnADisplaySendsItsWindow) {
    test::Cockpit cp;
    struct Case {
        module::GaugeId g;
        int x, y;
        uint32_t window;
    } cases[] = {{G_PFD, 10, 300, 300}, {G_MFD, 273, 0, 310}, {G_EIC, 150, 200, 320}};
    for (const auto& c : cases) {
        const size_t before = cp.host.events().size();
        ASSERT_TRUE(cp.host.click(cp.host.first_placement(c.g), c.x, c.y));
        ASSERT_EQ(cp.host.events().size(), before + 1);
        // Each of the three displays sends the same key, and the value alone names the window to
        // toggle.
        EXPECT_EQ(cp.host.events().back().key, 66506u);
        EXPECT_EQ(cp.host.events().back().value, c.window);
        EXPECT_TRUE(cp.host.window(c.window));
    }
    // The MFD's area is 274 wide, so column 273, clicked above, is the last inside and 274 is the
    // first outside.
    EXPECT_FALSE(cp.host.click(cp.host.first_placement(G_MFD), 274, 10));
}

}  // namespace
