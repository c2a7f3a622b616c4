// The simulator stand-in: loads the module through Linkage and ImportTable,
// fills the panel-services table, runs the service sequence and the frame
// loop, holds every variable, records key events and sounds, routes clicks
// and composes each placement's picture from its element chain.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "draw/canvas.h"
#include "sim/compose.h"
#include "host/ids.h"
#include "host/panel.h"

namespace sim {

struct Event {
    double t = 0;
    bool is_sound = false;
    uint32_t key = 0;
    uint32_t value = 0;
    std::string sound;
};

struct PlacementSetup {
    int gauge = 0;            // module::GaugeId
    std::string param;        // placement parameter string
    int width = 0, height = 0;  // gauge pixels; 0 = design size times the host scale
};

struct Placement {
    int gauge = 0;
    std::string param;
    int width = 0, height = 0;
    double fx = 1, fy = 1;     // placement size over design size
    GaugeHeader header{};      // this placement's header copy, parameters filled
    // Device contexts by chain index (null where the element is no canvas),
    // and the picture records that give the host's canvas sizes.
    std::vector<std::unique_ptr<draw::Canvas>> canvases;
    std::vector<PictureRecord> pictures;
    std::vector<uint8_t> picture;  // composed ARGB32, width * height * 4, stride width * 4
    bool drawn = false;            // the last pre-draw produced a new canvas picture
    Layers layers;                 // what the picture is composed from
};

struct MouseHit {
    bool inside = false;     // the point lies within the gauge
    int child = -1;          // index in the mouse table, -1 when no area holds the point
};

class Host {
public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The one live host (services are plain C function pointers).
    static Host* current();

    // --- setup, before load()
    void add_placement(const PlacementSetup& want);
    void set_scale(double scale) { scale_ = scale; }
    void set_recording(bool on);
    // Composition that does only what shows (on by default); off composes
    // every placement from scratch after every draw. Both give the same bytes.
    bool lean_composition() const { return lean_; }
    // With lean composition, whether frame() leaves pictures until they are
    // asked for (picture(), compose_all()) rather than composing each
    // placement whose inputs changed.
    void set_compose_on_demand(bool on) { on_demand_ = on; }
    // A new pixel size for a placement between frames (the live page's
    // screens): new canvases, drawn at the next frame.
    void resize(int placement, int width, int height);

    // --- sim variables, in the host's raw forms
    void set_real(uint32_t id, double value);
    void set_int(uint32_t id, int32_t value);
    void set_text(uint32_t id, const std::string& value);
    double real(uint32_t id) const;
    int32_t integer(uint32_t id) const;
    std::string text(uint32_t id) const;
    double clock() const { return real(host::SIM_CLOCK_S); }

    // --- windows
    void set_window(uint32_t id, bool visible) { windows_[id] = visible; }
    bool window(uint32_t id) const;
    const std::map<uint32_t, bool>& windows() const { return windows_; }

    // --- named variables
    int32_t named_id(const std::string& name, bool create);
    double named(const std::string& name) const;
    void set_named(const std::string& name, double value);
    const std::vector<std::pair<std::string, double>> named_all() const;

    // --- published variables (owner's storage)
    bool published_exists(const std::string& name) const;
    double published(const std::string& name) const;
    bool set_published(const std::string& name, double value);
    std::vector<std::string> published_names() const;

    // --- lifecycle
    void load();          // services, install, initialize, window connect
    void frame(double dt);  // clock, pre-update and pre-draw of every placement, compose
    // Runs at the start of every frame, once the clock has advanced by dt and
    // before the gauges update (a scenario timeline writes its values here).
    void set_frame_hook(std::function<void(Host&, double dt)> hook) { frame_hook_ = std::move(hook); }
    const std::function<void(Host&, double dt)>& frame_hook() const { return frame_hook_; }
    // Runs after each key event has taken its effect on the simulation.
    void set_key_hook(std::function<void(Host&, uint32_t id, uint32_t value)> hook) { key_hook_ = std::move(hook); }
    void unload();        // pre-kill and disconnect
    bool loaded() const { return loaded_; }

    // Gives the placement's canvas elements their device contexts, as before
    // each pre-draw; with `only` set, only the canvas at that chain index.
    void attach_canvases(Placement& p, int only = -1);

    // --- mouse
    MouseHit hit(int placement, int x, int y) const;
    // Clicks a gauge point; held areas repeat every `repeat` s of the hold,
    // running frames of `dt` meanwhile. Returns false when outside the gauge.
    bool click(int placement, int x, int y, double hold = 0, double dt = 1.0 / 18, double repeat = 0.1);

    // --- results
    const std::vector<Event>& events() const { return events_; }
    // A long-running caller that has consumed the events keeps the log short.
    void clear_events() { events_.clear(); }
    std::vector<Placement>& placements() { return placements_; }
    const std::vector<Placement>& placements() const { return placements_; }
    int first_placement(int gauge) const;
    // The placement's picture as of the last frame, composed if it is not yet.
    const std::vector<uint8_t>& picture(int placement);
    void compose_all();
    // Changes whenever the placement's picture is recomposed.
    uint64_t picture_version(int placement) const { return placements_.at(placement).layers.version; }

    // The services table the host writes into ImportTable.
    PanelServices* services_table() { return &services_; }

    // Hooks of the services table.
    void on_key_event(uint32_t id, uint32_t value);
    void on_sound(const char* file);
    void on_lookup(ModuleVar* record);
    void on_register(void* storage, uint32_t type, const char* name);
    void on_bind(ModuleVar* record, const char* name);
    void on_unregister(const char* name);
    double on_named_get(int32_t id) const;
    void on_named_set(int32_t id, double value);
    int32_t on_named_check(const char* name) const;

private:
    void call(Placement& p, int32_t service);
    void size_placement(Placement& p, int width, int height);
    void read_layers(Placement& p);
    void compose(Placement& p);
    double icon_value(Element* e);

    struct SimValue {
        double real = 0;
        int32_t integer = 0;
        const std::string* text = nullptr;
    };
    std::map<uint32_t, SimValue> vars_;
    std::set<std::string> strings_;  // every text ever set stays alive: no dangling addresses
    std::map<uint32_t, bool> windows_;
    std::map<std::string, int32_t> named_ids_;
    std::vector<std::pair<std::string, double>> named_;  // by id
    struct Published {
        void* storage = nullptr;
        uint32_t type = 0;
    };
    std::map<std::string, Published> published_;
    std::vector<Placement> placements_;
    std::vector<Event> events_;
    double scale_ = 1.0;
    bool recording_ = false;
    bool loaded_ = false;
    bool lean_ = true;
    bool on_demand_ = false;
    PanelServices services_{};
    std::function<void(Host&, double)> frame_hook_;
    std::function<void(Host&, uint32_t, uint32_t)> key_hook_;
};

}  // namespace sim
