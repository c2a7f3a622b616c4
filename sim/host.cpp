/*
 * Plays the simulator for the cockpit module: it supplies the services table, holds the variables
 * the module reads and drives its gauges through their lifecycle and frames. The module calls back
 * through plain functions that find the one live Host in g_host and forward to its on_ methods.
 * Placements are added first; load, run by the first frame or click if need be, then links the
 * table and starts the gauges. Each frame advances the clock, updates every placement, draws each
 * with its own canvases attached and records the result as layers. Pictures are composed from
 * those layers, at once or when asked for. Placements of one gauge share the module's element
 * chain, so what a draw leaves there must be read before the next draw.
 */
#include "sim/host.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "host/ids.h"
#include "host/num.h"
#include "host/published.h"
#include "host/simvars.h"
#include "module/common.h"
#include "module/gauges.h"
#include "sim/gps.h"
#include "sim/keys.h"
#include "sim/module_link.h"
#include "sim/surface.h"

namespace sim {
namespace {

// The service functions carry no context argument, so this is their only way to the host. It is
// set by the constructor and cleared at the end of the destructor; while it is null the services
// do nothing or give a neutral answer.
Host* g_host = nullptr;

// --- the services table: entry points in the host's convention, forwarding
// to the live host.
int32_t HOST_CALL svc_window_visible(uint32_t id) { return g_host && g_host->window(id) ? 1 : 0; }
uint32_t HOST_CALL svc_key_event(uint32_t id, uint32_t value) {
    if (g_host) g_host->on_key_event(id, value);
    return 0;
}
void HOST_CALL svc_register(void* storage, uint32_t type, const char* name) {
    if (g_host) g_host->on_register(storage, type, name);
}
void HOST_CALL svc_bind(ModuleVar* record, const char* name) {
    if (g_host) g_host->on_bind(record, name);
}
void HOST_CALL svc_unregister(const char* name) {
    if (g_host) g_host->on_unregister(name);
}
void HOST_CALL svc_lookup(ModuleVar* record) {
    if (g_host) g_host->on_lookup(record);
}
int32_t HOST_CALL svc_check_named(const char* name) { return g_host ? g_host->on_named_check(name) : -1; }
int32_t HOST_CALL svc_register_named(const char* name) {
    // The null test belongs here because named_id takes a std::string, which must not be built
    // from a null pointer.
    return (g_host && name) ? g_host->named_id(name, true) : -1;
}
double HOST_CALL svc_named_get(int32_t id) { return g_host ? g_host->on_named_get(id) : 0.0; }
void HOST_CALL svc_named_set(int32_t id, double value) {
    if (g_host) g_host->on_named_set(id, value);
}
// The element services do nothing: this host walks the element chain itself in read_layers.
void HOST_CALL el_void(Element*) {}
void HOST_CALL el_install(Element*, void*) {}
void HOST_CALL el_generate(Element*, uint32_t) {}

// The recorder the stand-in publishes for a module drawing on its own
// platform (the Windows build): each operation on a canvas, as JSON.
void HOST_CALL record_draw(draw::Device* dc, const char* op) { draw::canvas_record(dc, op); }
// Static because its address is published to the module under DRAW_RECORDER_NAME.
DrawRecorder g_recorder = {record_draw};

int scaled(int design, double f) {
    return std::max(1, host::trunc_i32(std::floor(design * f + 0.5)));
}

// A static image the host gives a drawing canvas.
bool is_canvas(const Element* e) {
    return e->kind == ELEMENT_STATIC_IMAGE && (e->image_flags & IMAGE_CREATE_DIB);
}

// The canvas's picture as the host describes it: 32-bit pixels of its size.
PictureRecord picture_record(const draw::Canvas& c) {
    // Value-initialised, so fields not set below are zero. A 100 by 50 canvas gets a pitch of 400
    // bytes and a length of 20,000.
    PictureRecord r{};
    r.format_flags = 6;  // 32-bit
    r.size = {c.width(), c.height()};
    r.pitch = c.width() * 4;
    r.length = static_cast<uint32_t>(r.pitch) * static_cast<uint32_t>(c.height());
    return r;
}

// Gives a canvas element this frame's device context, bitmap and picture, or
// takes them away (c null); the on-screen bit is set for each new draw.
void attach(Element* e, draw::Canvas* c, PictureRecord* picture) {
    // Only a static image may be treated as a StaticImage below, so this test must stay ahead of
    // the cast.
    if (!is_canvas(e)) return;
    auto* s = reinterpret_cast<StaticImage*>(e);
    s->dc = c ? c->device() : nullptr;
    s->dib = c ? c->bitmap() : nullptr;
    s->pictures.final_picture = c ? picture : nullptr;
    s->pictures.source_picture = c ? picture : nullptr;
    // read_layers looks at this bit after the draw: if the gauge has cleared it, the canvas holds
    // new content.
    if (c) e->image_flags |= IMAGE_ON_SCREEN;
}

// The module's records, read through its exports.
GaugeHeader* gauge_header(int gauge) { return module_linkage().gauges[gauge]; }
Element* chain_root(int gauge) {
    GaugeHeader* h = gauge_header(gauge);
    return h && h->elements ? h->elements[0] : nullptr;
}

}  // namespace

// A second host is refused before anything is touched, so the running one is unharmed. The module
// is reloaded while g_host is still null, so a service called during the reload reaches no
// half-built host.
Host::Host() {
    if (g_host) throw std::logic_error("only one simulator host may run at a time");
    // Each host starts from a module just loaded: nothing left by another.
    reload_module();
    g_host = this;
    // Window 0 is visible from the start; an id with no entry reads as hidden.
    windows_[0] = true;
    // COCKPIT_PLAIN=1 switches the savings off, to compare against.
    if (const char* v = std::getenv("COCKPIT_PLAIN"); v && *v && *v != '0') lean_ = false;
    // The table is filled here, but the module gets its address only in load.
    services_.is_panel_window_visible_ident = svc_window_visible;
    services_.trigger_key_event = svc_key_event;
    services_.register_var_by_name = svc_register;
    services_.initialize_var_by_name = svc_bind;
    services_.unregister_var_by_name = svc_unregister;
    services_.lookup_var = svc_lookup;
    services_.check_named_variable = svc_check_named;
    services_.register_named_variable = svc_register_named;
    services_.get_named_variable_value = svc_named_get;
    services_.set_named_variable_value = svc_named_set;
    services_.element_list_query = el_void;
    services_.element_list_install = el_install;
    services_.element_list_initialize = el_void;
    services_.element_list_update = el_void;
    services_.element_list_generate = el_generate;
    services_.element_list_plot = el_void;
    services_.element_list_erase = el_void;
    services_.element_list_kill = el_void;
    // Published before load, so the module can already bind the recorder while it initialises.
    on_register(&g_recorder, HOST_VAR_TYPE_PUBLISHED, DRAW_RECORDER_NAME);
}

// The order matters: unload still calls into the gauges, which may draw on canvases or use
// services, so it runs while the canvases exist and g_host is set. The elements are then cleared
// of pointers into this host.
Host::~Host() {
    if (loaded_) unload();
    for (auto& p : placements_)
        for (auto& c : p.canvases) c.reset();
    // Where the module outlives its host, canvas elements must not keep
    // device contexts of a host that is gone (with no placement, the module
    // was never reached).
    if (!placements_.empty()) {
        // Goes over every gauge rather than every placement, since the chains belong to the module
        // and are shared.
        for (int g = 0; g < module::GAUGE_COUNT; ++g)
            module::for_each_element(chain_root(g), [](Element* e, int) {
                attach(e, nullptr, nullptr);
                e->image_flags &= ~IMAGE_ON_SCREEN;
            });
        module_imports().entries[0].ptr = nullptr;
    }
    // The display keeps the GPS record's address beyond this host.
    clear_gps_block();
    g_host = nullptr;
}

Host* Host::current() { return g_host; }

// A width or height of zero or less means the design size times scale_: a 400-wide gauge at scale
// 1.5 becomes 600.
void Host::add_placement(const PlacementSetup& want) {
    Placement p;
    p.gauge = want.gauge;
    p.param = want.param;
    const module::GaugeInfo& info = module::kGaugeInfo[want.gauge];
    // The header is copied, so two placements of one gauge can carry different parameters. The
    // copy still points to the module's shared elements.
    p.header = *gauge_header(want.gauge);
    placements_.push_back(std::move(p));
    size_placement(placements_.back(), want.width > 0 ? want.width : scaled(info.design_width, scale_),
                   want.height > 0 ? want.height : scaled(info.design_height, scale_));
}

// The layers are reset because a picture composed at the old size cannot be reused. The version is
// carried over and raised, so that it keeps rising and the change of size shows. An unchanged size
// leaves everything alone.
void Host::resize(int placement, int width, int height) {
    Placement& p = placements_.at(placement);
    if (p.width == width && p.height == height) return;
    const uint64_t version = p.layers.version;
    p.layers = Layers{};
    p.layers.version = version + 1;
    size_placement(p, width, height);
}

// Scales the two axes independently, so a placement may be stretched. It replaces the canvases and
// clears the picture, so earlier drawing is lost.
void Host::size_placement(Placement& p, int width, int height) {
    const module::GaugeInfo& info = module::kGaugeInfo[p.gauge];
    p.width = width;
    p.height = height;
    p.fx = static_cast<double>(p.width) / info.design_width;
    p.fy = static_cast<double>(p.height) / info.design_height;
    p.canvases.clear();
    p.pictures.clear();
    module::for_each_element(chain_root(p.gauge), [&](Element* e, int) {
        // Every element gets a slot, empty or not, so that an element's index in the chain is also
        // its index in `canvases` and `pictures`. Skipping the elements without a canvas would
        // shift all later ones.
        p.canvases.emplace_back();
        p.pictures.emplace_back();
        int w = 0, h = 0;
        // When the bitmap's size is not found the slot stays null, and later code handles the
        // element as one without a canvas.
        if (is_canvas(e) && bitmap_size(e->resource_id, w, h)) {
            auto c = std::make_unique<draw::Canvas>(scaled(w, p.fx), scaled(h, p.fy), recording_);
            p.pictures.back() = picture_record(*c);
            p.canvases.back() = std::move(c);
        }
    });
    // Four bytes per pixel. The cast makes the whole product size_t, so large sizes do not
    // overflow int.
    p.picture.assign(static_cast<size_t>(p.width) * p.height * 4, 0);
}

// The flag is also stored for canvases that size_placement makes later.
void Host::set_recording(bool on) {
    recording_ = on;
    for (auto& p : placements_)
        for (auto& c : p.canvases)
            if (c) c->set_recording(on);
}

// Gives the lowest index for the gauge, or -1 when it is not placed.
int Host::first_placement(int gauge) const {
    for (size_t i = 0; i < placements_.size(); ++i)
        if (placements_[i].gauge == gauge) return static_cast<int>(i);
    return -1;
}

// --- sim variables

void Host::set_real(uint32_t id, double value) {
    // Both forms are kept at every write, so on_lookup can hand out whichever the variable's table
    // entry asks for without converting.
    SimValue& v = vars_[id];
    v.real = value;
    v.integer = host::trunc_i32(value);
}

void Host::set_int(uint32_t id, int32_t value) {
    SimValue& v = vars_[id];
    v.integer = value;
    v.real = value;
}

void Host::set_text(uint32_t id, const std::string& value) {
    // The record points to the string held in strings_, so equal texts share one entry.
    vars_[id].text = &*strings_.insert(value).first;
}

double Host::real(uint32_t id) const {
    auto it = vars_.find(id);
    return it == vars_.end() ? 0.0 : it->second.real;
}

int32_t Host::integer(uint32_t id) const {
    auto it = vars_.find(id);
    return it == vars_.end() ? 0 : it->second.integer;
}

std::string Host::text(uint32_t id) const {
    auto it = vars_.find(id);
    return (it == vars_.end() || !it->second.text) ? std::string() : *it->second.text;
}

// Fills the record in the form the variable table gives. `value` is one 8-byte slot used three
// ways: a double, an int32 in its first four bytes, or a pointer to text. An id missing from the
// table is treated as a real, and a variable never set reads as 0 or empty text.
void Host::on_lookup(ModuleVar* record) {
    if (!record) return;
    const host::SimVarInfo* info = host::simvar_info(record->id);
    auto it = vars_.find(record->id);
    const SimValue v = it == vars_.end() ? SimValue{} : it->second;
    record->prev = record->value;
    // Cleared first because the integer and pointer forms may not cover all eight bytes; without
    // this, part of the old value would remain.
    record->value = 0.0;
    const host::Form form = info ? info->form : host::Form::Real;
    switch (form) {
        case host::Form::Integer:
            std::memcpy(&record->value, &v.integer, sizeof v.integer);
            break;
        case host::Form::Text: {
            // Static, so the pointer given to the module for a text never set outlives this call.
            static const std::string empty;
            const char* p = (v.text ? v.text : &empty)->c_str();
            std::memcpy(&record->value, &p, sizeof p);
            break;
        }
        default:
            record->value = v.real;
            break;
    }
}

// --- windows

bool Host::window(uint32_t id) const {
    auto it = windows_.find(id);
    return it != windows_.end() && it->second;
}

// --- named variables

int32_t Host::named_id(const std::string& name, bool create) {
    // An id is the variable's index in named_: the first name created gets 0, the next 1, and
    // asking again returns the same id. Entries must therefore not be removed or reordered, as the
    // module may hold their ids.
    auto it = named_ids_.find(name);
    if (it != named_ids_.end()) return it->second;
    if (!create) return -1;
    const int32_t id = static_cast<int32_t>(named_.size());
    named_.emplace_back(name, 0.0);
    named_ids_[name] = id;
    return id;
}

// Reading an unknown name gives 0 and does not create it, unlike set_named.
double Host::named(const std::string& name) const {
    auto it = named_ids_.find(name);
    return it == named_ids_.end() ? 0.0 : named_[it->second].second;
}

void Host::set_named(const std::string& name, double value) {
    named_[named_id(name, true)].second = value;
}

const std::vector<std::pair<std::string, double>> Host::named_all() const { return named_; }

int32_t Host::on_named_check(const char* name) const {
    if (!name) return -1;
    auto it = named_ids_.find(name);
    return it == named_ids_.end() ? -1 : it->second;
}

double Host::on_named_get(int32_t id) const {
    // Negative ids are tested before the cast, which would otherwise turn them into huge indexes.
    if (id < 0 || static_cast<size_t>(id) >= named_.size()) return 0.0;
    return named_[id].second;
}

void Host::on_named_set(int32_t id, double value) {
    if (id < 0 || static_cast<size_t>(id) >= named_.size()) return;
    named_[id].second = value;
}

// --- published variables

void Host::on_register(void* storage, uint32_t type, const char* name) {
    // Registering a name again replaces its storage and type. The storage remains the caller's,
    // and only its address is kept.
    if (name) published_[name] = Published{storage, type};
}

// An unknown or null name binds the record to null. Binding copies the address once, so a later
// on_register or on_unregister does not reach records already bound.
void Host::on_bind(ModuleVar* record, const char* name) {
    if (!record) return;
    auto it = name ? published_.find(name) : published_.end();
    record->ptr = it == published_.end() ? nullptr : it->second.storage;
}

void Host::on_unregister(const char* name) {
    if (name) published_.erase(name);
}

bool Host::published_exists(const std::string& name) const { return published_.count(name) > 0; }

// Reads the owner's storage in the format given by the published-variable table, not by the type
// passed at registration. Missing names and names without a known format give 0, so
// published_exists is needed to tell them from a real 0.
double Host::published(const std::string& name) const {
    auto it = published_.find(name);
    const host::PublishedInfo* info = host::published_info(name.c_str());
    if (it == published_.end() || !it->second.storage || !info) return 0.0;
    switch (info->format) {
        case host::PubFormat::Int32: {
            int32_t v;
            std::memcpy(&v, it->second.storage, sizeof v);
            return v;
        }
        case host::PubFormat::UInt32: {
            uint32_t v;
            std::memcpy(&v, it->second.storage, sizeof v);
            return v;
        }
        case host::PubFormat::Double: {
            double v;
            std::memcpy(&v, it->second.storage, sizeof v);
            return v;
        }
    }
    return 0.0;
}

// Writes straight into the owner's storage. The result is false when nothing was written, because
// the name, its storage or its format is missing.
bool Host::set_published(const std::string& name, double value) {
    auto it = published_.find(name);
    const host::PublishedInfo* info = host::published_info(name.c_str());
    if (it == published_.end() || !it->second.storage || !info) return false;
    switch (info->format) {
        case host::PubFormat::Int32: {
            const int32_t v = host::trunc_i32(value);
            std::memcpy(it->second.storage, &v, sizeof v);
            break;
        }
        case host::PubFormat::UInt32: {
            // Negative values wrap as the owner's unsigned storage would.
            const uint32_t v = static_cast<uint32_t>(host::trunc_i64(value));
            std::memcpy(it->second.storage, &v, sizeof v);
            break;
        }
        case host::PubFormat::Double:
            std::memcpy(it->second.storage, &value, sizeof value);
            break;
    }
    return true;
}

std::vector<std::string> Host::published_names() const {
    std::vector<std::string> names;
    for (const auto& [name, p] : published_) names.push_back(name);
    return names;
}

// --- events

void Host::on_key_event(uint32_t id, uint32_t value) {
    // The event is logged first, then applied to the variables, so the hook runs last and sees the
    // state after the key.
    events_.push_back(Event{clock(), false, id, value, {}});
    apply_key_event(*this, id, value);
    if (key_hook_) key_hook_(*this, id, value);
}

// The flag `true` marks the entry as a sound, whose id and value stay 0; a null name is logged as
// empty text.
void Host::on_sound(const char* file) { events_.push_back(Event{clock(), true, 0, 0, file ? file : ""}); }

// --- lifecycle

void Host::call(Placement& p, int32_t service) {
    // Set before every call because moving a Placement can move its text: a short string usually
    // keeps its characters inside the object itself.
    p.header.parameters = p.param.c_str();
    if (p.header.callback) p.header.callback(&p.header, service, 0);
}

// Does nothing when already loaded. The services must be linked before module_init, which may use
// them, and all placements finish one stage before any begins the next. An id mismatch throws
// before the module is touched.
void Host::load() {
    if (loaded_) return;
    ModuleLinkage& link = module_linkage();
    if (link.module_id != MODULE_ID) throw std::runtime_error("module id mismatch");
    // The import table ends at the entry whose id is 0.
    for (ImportEntry* e = module_imports().entries; e->id != 0; ++e)
        if (e->id == IMPORT_PANELS) e->ptr = &services_;
    if (link.module_init) link.module_init();
    for (auto& p : placements_) call(p, PANEL_SERVICE_PRE_INSTALL);
    for (auto& p : placements_) call(p, PANEL_SERVICE_PRE_INITIALIZE);
    for (auto& p : placements_) call(p, PANEL_SERVICE_CONNECT_TO_WINDOW);
    loaded_ = true;
}

// Undoes load in reverse spirit: the gauges are stopped and disconnected before the module itself
// is shut down.
void Host::unload() {
    if (!loaded_) return;
    for (auto& p : placements_) call(p, PANEL_SERVICE_PRE_KILL);
    for (auto& p : placements_) call(p, PANEL_SERVICE_DISCONNECT);
    if (module_linkage().module_deinit) module_linkage().module_deinit();
    loaded_ = false;
}

// With `only` negative, every canvas of the placement is attached; otherwise just the one at that
// index. All other canvas elements are detached, which clears what another placement of the same
// gauge left in the shared chain.
void Host::attach_canvases(Placement& p, int only) {
    module::for_each_element(chain_root(p.gauge), [&](Element* e, int index) {
        const bool ours = static_cast<size_t>(index) < p.canvases.size() && (only < 0 || index == only);
        draw::Canvas* c = ours ? p.canvases[index].get() : nullptr;
        attach(e, c, c ? &p.pictures[index] : nullptr);
    });
}

// The clock moves first, so the hook, the callbacks and any logged events all see the new time.
// All placements are updated before the first one draws.
void Host::frame(double dt) {
    if (!loaded_) load();
    set_real(host::SIM_CLOCK_S, clock() + dt);
    if (frame_hook_) frame_hook_(*this, dt);
    for (auto& p : placements_) call(p, PANEL_SERVICE_PRE_UPDATE);
    // Canvases are the placement's own; they are attached for its draw.
    for (auto& p : placements_) {
        attach_canvases(p);
        // Recorded operations are dropped before the draw, so a canvas's list covers this frame
        // only.
        for (auto& c : p.canvases)
            if (c && c->recording()) c->clear_ops();
        call(p, PANEL_SERVICE_PRE_DRAW);
        read_layers(p);
        // Composition is put off only when both lean_ and on_demand_ hold; the layers just read
        // are then enough to compose later.
        if (!lean_ || !on_demand_) compose(p);
    }
}

// --- composition

double Host::icon_value(Element* e) {
    // A callback takes precedence over the variable. This may run gauge code, so read_layers calls
    // it once per visible icon or moving image in a frame.
    if (e->kind == ELEMENT_MOVING_IMAGE) {
        auto* m = reinterpret_cast<MovingImage*>(e);
        if (m->y_callback) return m->y_callback(e);
        return real(m->y_source.id);
    }
    auto* icon = reinterpret_cast<IconImage*>(e);
    if (icon->callback) return icon->callback(e);
    const uint32_t id = icon->source.id;
    const host::SimVarInfo* info = host::simvar_info(id);
    if (info && info->form == host::Form::Integer) return integer(id);
    return real(id);
}

// The layers as the gauge left them after its draw: icon values are read
// here, so a picture composed later still shows this frame.
void Host::read_layers(Placement& p) {
    // One entry is pushed per element on every path, so the list stays in step with the chain and
    // with `canvases`. The vector is reused from frame to frame.
    std::vector<LayerInput>& shown = p.layers.shown;
    shown.clear();
    p.drawn = false;
    module::for_each_element(chain_root(p.gauge), [&](Element* e, int index) {
        LayerInput l;
        l.hidden = (e->image_flags & IMAGE_HIDDEN) != 0;
        l.x = e->position.x * p.fx;
        l.y = e->position.y * p.fy;
        l.id = e->resource_id;
        const bool canvas = static_cast<size_t>(index) < p.canvases.size() && p.canvases[index];
        if (l.hidden) {
            // A hidden layer still gets its kind, but its value is not read, so its callback does
            // not run.
            l.kind = canvas ? LayerInput::Canvas : e->kind == ELEMENT_MOVING_IMAGE ? LayerInput::Moving : LayerInput::Bitmap;
        } else if (canvas) {
            l.kind = LayerInput::Canvas;
            // `drawn` speaks of this frame alone, while `canvas_new` stays set over frames until a
            // composition takes the new content in.
            if (!(e->image_flags & IMAGE_ON_SCREEN)) p.drawn = p.layers.canvas_new = true;
        } else if (e->kind == ELEMENT_ICON) {
            const int32_t n = std::max(1, reinterpret_cast<IconImage*>(e)->image_count);
            // The value picks an image by offset from the first resource id, held within the set:
            // with 4 images, a value of 7 gives offset 3 and -2 gives 0.
            l.id += static_cast<uint32_t>(std::clamp(host::trunc_i32(icon_value(e)), 0, n - 1));
        } else if (e->kind == ELEMENT_MOVING_IMAGE) {
            // The value's range maps onto the strip's travel.
            l.kind = LayerInput::Moving;
            int sw = 0, sh = 0;
            if (!bitmap_size(l.id, sw, sh)) {
                // Without a known strip size there is no travel to work out, so the layer is kept
                // with its shift unset.
                shown.push_back(l);
                return;
            }
            const auto* m = reinterpret_cast<const MovingImage*>(e);
            const double lo = m->y_min, hi = m->y_max;
            double v = icon_value(e);
            // Only NaN differs from itself. It becomes the low end here because clamp would let it
            // through.
            if (!(v == v)) v = lo;
            // The range may run backwards, so the bounds are sorted for clamp but not for the
            // fraction: from 100 down to -100, a value of 50 gives (50 - 100) / -200 = 0.25. An
            // empty range gives 0 and avoids dividing by zero.
            v = std::clamp(v, std::min(lo, hi), std::max(lo, hi));
            const double frac = hi != lo ? (v - lo) / (hi - lo) : 0.0;
            l.shift = frac * (sh - kMovingWindow);
        } else {
            l.fixed = true;
        }
        shown.push_back(l);
    });
}

// The lean path does work only when needs_compose finds a difference. The plain path always
// rebuilds, and then updates the same bookkeeping: the composed layers, the canvas flag and the
// version.
void Host::compose(Placement& p) {
    const Picture out{p.picture.data(), p.width, p.height, p.fx, p.fy};
    if (lean_) {
        if (needs_compose(p.layers, p.canvases)) compose_lean(out, p.layers, p.canvases);
        return;
    }
    compose_from_scratch(out, p.layers.shown, p.canvases);
    p.layers.composed = p.layers.shown;
    p.layers.canvas_new = false;
    ++p.layers.version;
}

// Without lean composition every picture is composed at its draw.
const std::vector<uint8_t>& Host::picture(int placement) {
    // An index out of range throws. The reference is to the placement's own buffer, whose contents
    // change with later compositions and resizes.
    Placement& p = placements_.at(placement);
    if (lean_) compose(p);
    return p.picture;
}

void Host::compose_all() {
    if (lean_)
        for (auto& p : placements_) compose(p);
}

// --- mouse

MouseHit Host::hit(int placement, int x, int y) const {
    // Coordinates are in the gauge's design units, whatever size it is placed at. `inside` without
    // a child means the background was hit.
    MouseHit h;
    if (placement < 0 || static_cast<size_t>(placement) >= placements_.size()) return h;
    const Placement& p = placements_[placement];
    const module::GaugeInfo& info = module::kGaugeInfo[p.gauge];
    if (x < 0 || y < 0 || x >= info.design_width || y >= info.design_height) return h;
    h.inside = true;
    const MouseRect* table = p.header.mouse_rect;
    if (!table) return h;
    // `i` counts every table entry, including those skipped, so click can use it directly as an
    // index. Where areas overlap, the earlier entry wins.
    for (int i = 0; table[i].kind != MOUSE_END && table[i].kind != MOUSE_PARENT_END; ++i) {
        const MouseRect& m = table[i];
        if (m.kind != MOUSE_CHILD) continue;
        // The right and bottom edges are outside: x = 10 with w = 20 covers 10 to 29.
        if (x >= m.x && y >= m.y && x < m.x + m.w && y < m.y + m.h) {
            h.child = i;
            return h;
        }
    }
    return h;
}

// Presses at a point in design units and runs frames while the button is held. False means the
// point lies outside the gauge, and nothing has run. For a hold, dt must be above zero, or time
// would not advance.
bool Host::click(int placement, int x, int y, double hold, double dt, double repeat) {
    const MouseHit h = hit(placement, x, y);
    if (!h.inside) return false;
    if (!loaded_) load();
    if (h.child < 0) {
        if (hold > 0) {
            // Whole steps are run here: a hold of 0.25 with dt 0.1 takes 3 frames. The small
            // tolerance stops rounding from adding one more, as when eight steps of 0.1 add up to
            // just under 0.8.
            for (double t = 0; t + 1e-9 < hold; t += dt) frame(dt);
        }
        return true;
    }
    Placement& p = placements_[placement];
    MouseRect& m = p.header.mouse_rect[h.child];
    // A fresh event is built for each call, since the callback gets a pointer to it and could
    // alter it.
    auto event = [&] {
        MouseEvent ev{};
        ev.relative = {x - m.x, y - m.y};
        ev.gauge = &p.header;
        ev.area = &m;
        ev.screen = {x, y};
        return ev;
    };
    MouseEvent ev = event();
    // The press is delivered once before any frame, so even a click with no hold reaches the
    // gauge.
    if (m.callback) m.callback(&ev, m.mouse_flags);
    if (hold <= 0) return true;
    const bool repeats = (m.mouse_flags & MOUSE_REPEAT_BIT) != 0;
    double held = 0, next_repeat = repeat;
    while (held + 1e-9 < hold) {
        // Unlike the background case, the last step is shortened to end exactly at the hold: 0.25
        // with dt 0.1 runs 0.1, 0.1 and 0.05.
        const double step = std::min(dt, hold - held);
        frame(step);
        held += step;
        // One frame may cover several repeats: with hold 1, dt 0.5 and repeat 0.25, the first
        // frame is followed by those due at 0.25 and 0.5, the second by 0.75 and 1. `repeat` must
        // be above zero for an area that repeats, as the loop ends only when next_repeat passes
        // the time held.
        while (repeats && held + 1e-9 >= next_repeat && next_repeat <= hold + 1e-9) {
            MouseEvent again = event();
            if (m.callback) m.callback(&again, m.mouse_flags);
            next_repeat += repeat;
        }
    }
    return true;
}

}  // namespace sim

#ifndef _WIN32
// The platform's sound call, in the shape of the Windows one: the stand-in
// logs the file the module plays.
extern "C" int PlaySoundA(const char* sound, void*, unsigned long) {
    // With no live host the sound is not logged, but the call still reports success to the module.
    if (sim::Host* h = sim::Host::current()) h->on_sound(sound);
    return 1;
}
#endif
