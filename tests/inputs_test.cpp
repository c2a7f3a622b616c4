// Each display's declared inputs against what its frames really ask the
// host for: every sim variable looked up in pre-update or pre-draw, every
// named variable asked for and every published variable bound must be in
// the declaration, in that phase; every declared one must be asked for in
// some case; and the forms, formats and the catalogue's readers agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/inputs.h"
#include "host/published.h"
#include "eicas/eicas.h"
#include "mfd/mfd.h"
#include "panels/radio_inputs.h"
#include "pfd/pfd.h"
#include "tests/fixture.h"

namespace {

// ---- recording what the module asks the host -------------------------------------------

struct Asked {
    std::vector<uint32_t> sim;
    std::vector<std::string> named, bound;
};

Asked* g_asked = nullptr;
const PanelServices* g_real = nullptr;

void HOST_CALL asked_lookup(ModuleVar* r) {
    if (g_asked && r) g_asked->sim.push_back(r->id);
    g_real->lookup_var(r);
}
int32_t HOST_CALL asked_check(const char* name) {
    if (g_asked) g_asked->named.push_back(name ? name : "");
    return g_real->check_named_variable(name);
}
void HOST_CALL asked_bind(ModuleVar* r, const char* name) {
    if (g_asked) g_asked->bound.push_back(name ? name : "");
    g_real->initialize_var_by_name(r, name);
}

// What `fn` asks the host, through a copy of its services table given to
// the loaded module.
Asked record(const std::function<void()>& fn) {
    ImportEntry& entry = sim::module_imports().entries[0];
    g_real = static_cast<const PanelServices*>(entry.ptr);
    PanelServices copy = *g_real;
    copy.lookup_var = asked_lookup;
    copy.check_named_variable = asked_check;
    copy.initialize_var_by_name = asked_bind;
    Asked out;
    g_asked = &out;
    entry.ptr = &copy;
    fn();
    entry.ptr = const_cast<PanelServices*>(g_real);
    g_asked = nullptr;
    return out;
}

// ---- the cases: every scenario, and variants that reach the branches ---------------------

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Case {
    std::string name;
    std::string scenario;  // text
    std::function<void(test::Cockpit&)> setup;
};

void set_every_number(test::Cockpit& cp, double v) {
    size_t n = 0;
    const host::SimVarInfo* cat = host::simvar_catalogue(&n);
    for (size_t i = 0; i < n; ++i)
        if (cat[i].form != host::Form::Text && cat[i].id != host::DISPLAY_POWER) cp.set(cat[i].id, v);
}

void select(test::Cockpit& cp, int page, int format, int pointer1, int pointer2) {
    cp.host.set_published("eic_modo", page);
    cp.host.set_published("mcp_screen_mode", format);
    cp.host.set_published("mcp_show_vor1_needle", pointer1);
    cp.host.set_published("mcp_show_vor2_needle", pointer2);
}

std::vector<Case> cases() {
    std::vector<Case> out;
    std::vector<std::filesystem::path> files;
    for (const auto& f : std::filesystem::directory_iterator(COCKPIT_SOURCE_DIR "/scenarios"))
        files.push_back(f.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) out.push_back({f.filename().string(), read_file(f.string()), nullptr});
    // The radio display shows the second side's radios after its 1/2 key.
    out.push_back({"RADIO side 2", read_file(COCKPIT_SOURCE_DIR "/scenarios/panel_radio.json"),
                   [](test::Cockpit& cp) { cp.host.click(cp.host.first_placement(module::G_RADIO), 163, 263, 0, 1.0 / 18); }});
    const std::string status = read_file(COCKPIT_SOURCE_DIR "/scenarios/eic_status.json");
    const std::string plan = read_file(COCKPIT_SOURCE_DIR "/scenarios/mfd_flightplan.json");
    for (int page = 0; page <= 9; ++page)
        out.push_back({"EIC page " + std::to_string(page), status,
                       [page](test::Cockpit& cp) { select(cp, page, 0, 0, 0); }});
    for (int format = 0; format <= 4; ++format)
        for (int p1 = 0; p1 <= 3; ++p1)
            for (int p2 = 0; p2 <= 3; ++p2)
                out.push_back({"MFD format " + std::to_string(format) + " pointers " + std::to_string(p1) +
                                   std::to_string(p2),
                               plan, [=](test::Cockpit& cp) { select(cp, 0, format, p1, p2); }});
    // Every number one value: flags on or off, signals, on the ground with
    // usable weights, each page, format and pointer choice.
    for (double v : {0.0, 1.0, -1.0, 25.0, 40000.0})
        for (int k = 0; k <= 8; ++k)
            out.push_back({"every number " + std::to_string(v) + " selection " + std::to_string(k), "{}",
                           [=](test::Cockpit& cp) {
                               set_every_number(cp, v);
                               cp.host.set_named("serv_ac_peso_total", 61000);
                               cp.host.set_named("serv_ac_peso_max", 70000);
                               select(cp, k, k % 4, k % 4, (k / 2) % 4);
                               cp.host.set_published("ap_activ_vnav", 1);
                               cp.host.set_published("pfd_baro_press", k % 2);
                           }});
    return out;
}

// ---- the displays ----------------------------------------------------------------------

struct Display {
    const host::InputDecl& decl;
    module::GaugeId gauge;
    // A panel's: the catalogue's "all panels" rows are its too, and a row
    // naming it with a note ("RADIO (element)") is read outside its frames,
    // by its elements or controls.
    bool panel = false;
};

std::vector<Display> displays() {
    return {{pfd::input_decl(), module::G_PFD},
            {eicas::input_decl(), module::G_EIC},
            {mfd::input_decl(), module::G_MFD},
            {radio::input_decl(), module::G_RADIO, true}};
}

// Whether the catalogue's readers column says the display's frames read it.
bool listed(const Display& d, const char* readers) {
    const char* at = std::strstr(readers, d.decl.display);
    if (!d.panel) return at != nullptr;
    if (std::strncmp(readers, "all panels", 10) == 0) return true;
    return at && std::strncmp(at + std::strlen(d.decl.display), " (", 2) != 0;
}

bool declared(const host::InputDecl& d, uint32_t id, std::initializer_list<host::Phase> phases,
              bool own_reads_only = false) {
    for (size_t i = 0; i < d.sim_count; ++i)
        if (d.sim[i].id == id && std::find(phases.begin(), phases.end(), d.sim[i].phase) != phases.end() &&
            !(own_reads_only && d.sim[i].for_others))
            return true;
    return false;
}

bool named_declared(const host::InputDecl& d, const std::string& name) {
    for (size_t i = 0; i < d.named_count; ++i)
        if (name == d.named[i]) return true;
    return false;
}

bool bound_declared(const host::InputDecl& d, const std::string& name) {
    for (size_t i = 0; i < d.published_count; ++i)
        if (name == d.published[i]->name) return true;
    return false;
}

TEST(DisplayInputs, FramesAskOnlyForWhatIsDeclaredAndEveryDeclaredInputIsAskedFor) {
    for (const Display& d : displays()) {
        std::set<std::pair<uint32_t, host::Phase>> seen;
        std::set<std::string> named_seen, bound_seen;
        for (const Case& c : cases()) {
            test::Cockpit cp(c.scenario);
            cp.frames(2);
            if (c.setup) c.setup(cp);
            GaugeHeader* h = &cp.placement(d.gauge).header;
            const Asked init = record([&] { h->callback(h, PANEL_SERVICE_PRE_INITIALIZE, 0); });
            const Asked update = record([&] { h->callback(h, PANEL_SERVICE_PRE_UPDATE, 0); });
            const Asked draw = record([&] { h->callback(h, PANEL_SERVICE_PRE_DRAW, 0); });
            const std::string what = std::string(d.decl.display) + ", " + c.name;
            for (const std::string& name : init.bound) {
                if (name == DRAW_RECORDER_NAME) continue;  // the host's, not an input
                EXPECT_TRUE(bound_declared(d.decl, name)) << what << ": binds " << name;
                bound_seen.insert(name);
            }
            for (uint32_t id : update.sim) {
                EXPECT_TRUE(declared(d.decl, id, {host::Phase::Always, host::Phase::Update}))
                    << what << ": pre-update looks up " << id;
                seen.insert({id, declared(d.decl, id, {host::Phase::Always}) ? host::Phase::Always
                                                                              : host::Phase::Update});
            }
            for (uint32_t id : draw.sim) {
                EXPECT_TRUE(declared(d.decl, id, {host::Phase::Draw})) << what << ": pre-draw looks up " << id;
                seen.insert({id, host::Phase::Draw});
            }
            for (const Asked* a : {&update, &draw})
                for (const std::string& name : a->named) {
                    EXPECT_TRUE(named_declared(d.decl, name)) << what << ": asks for " << name;
                    named_seen.insert(name);
                }
        }
        for (size_t i = 0; i < d.decl.sim_count; ++i)
            EXPECT_TRUE(seen.count({d.decl.sim[i].id, d.decl.sim[i].phase}))
                << d.decl.display << " declares " << d.decl.sim[i].id << " but no case looks it up then";
        for (size_t i = 0; i < d.decl.named_count; ++i)
            EXPECT_TRUE(named_seen.count(d.decl.named[i])) << d.decl.display << " never asks for " << d.decl.named[i];
        for (size_t i = 0; i < d.decl.published_count; ++i)
            EXPECT_TRUE(bound_seen.count(d.decl.published[i]->name))
                << d.decl.display << " never binds " << d.decl.published[i]->name;
    }
}

// The forms and formats are the catalogues'; the catalogue's readers column
// names a display exactly where its declaration reads the variable.
TEST(DisplayInputs, DeclarationsAgreeWithTheCatalogues) {
    for (const Display& d : displays()) {
        for (size_t i = 0; i < d.decl.sim_count; ++i) {
            const host::SimInput& in = d.decl.sim[i];
            const host::SimVarInfo* info = host::simvar_info(in.id);
            if (!info) continue;  // refreshed for no reader at all
            EXPECT_EQ(in.form, info->form) << d.decl.display << " reads " << in.id;
        }
        size_t n = 0;
        const host::SimVarInfo* cat = host::simvar_catalogue(&n);
        for (size_t i = 0; i < n; ++i) {
            if (cat[i].id == host::DISPLAY_POWER) continue;  // its cover element reads it
            EXPECT_EQ(listed(d, cat[i].readers), declared(d.decl, cat[i].id,
                                       {host::Phase::Always, host::Phase::Update, host::Phase::Draw}, true))
                << cat[i].id << " " << cat[i].meaning << ": readers \"" << cat[i].readers << "\"";
        }
        for (size_t i = 0; i < d.decl.published_count; ++i) {
            const host::PublishedInfo* info = host::published_info(d.decl.published[i]->name);
            ASSERT_NE(info, nullptr) << d.decl.published[i]->name;
            EXPECT_EQ(d.decl.published[i]->format, info->format) << d.decl.published[i]->name;
        }
    }
}

}  // namespace
