// The host's records and panel services, as the module sees them: exported
// module records, gauge headers, picture elements, mouse areas, the
// sim-variable record and the services table reached through ImportTable.
// Plain C-compatible structs so the same module builds as the simulator DLL.
#pragma once

#include <cstdint>

namespace draw {
class Device;
}

extern "C" {

struct GaugeHeader;
struct Element;

// --- Sim-variable record: one per variable id for the whole module.
struct ModuleVar {
    uint32_t id;       // variable id
    void* ptr;         // pointer word (published variables: the owner's storage)
    uint32_t type;     // host type word
    double value;      // current value; integer and text forms live in its first bytes
    double prev;       // previous value (never read by the module)
};

// --- Picture elements.
enum ElementKind : int32_t {
    ELEMENT_STATIC = 1,   // shows its bitmap (or, with a device context, a drawn canvas)
    ELEMENT_ICON = 2,     // one of `icon_count` bitmaps: resource_id + value
    ELEMENT_MOVING = 3,   // a bitmap slid vertically by a value
};

constexpr uint32_t IMAGE_HIDDEN = 0x40000000u;      // host does not draw the element
constexpr uint32_t IMAGE_ON_SCREEN = 0x80000000u;   // cleared after each new canvas picture
constexpr uint32_t IMAGE_FLAGS_BITMAP = 0x83;
constexpr uint32_t IMAGE_FLAGS_RADIO_ICON = 0x87;
constexpr uint32_t IMAGE_FLAGS_WHEEL_FRAME = 0x2083;
constexpr uint32_t IMAGE_FLAGS_CANVAS = 0x26;

struct FailureRecord {
    int32_t key;
    int32_t action;
};

using IconCallback = double (*)(Element* element);
using MovingCallback = double (*)(Element* element);

struct Element {
    int32_t kind;
    uint32_t resource_id;
    int32_t x, y;               // position in gauge pixels
    GaugeHeader* gauge;         // back pointer to the owning header
    Element** next;             // null-terminated list of one successor, or null
    const FailureRecord* failures;
    uint32_t image_flags;
    // icons
    int32_t icon_count;
    uint32_t source_var;        // sim variable that selects the image (0: callback)
    IconCallback icon_callback;
    int32_t switch_type;        // host icon switch type (3)
    // moving image
    double move_min, move_max;
    MovingCallback move_callback;
    // filled by the host for canvas elements (flags IMAGE_FLAGS_CANVAS)
    draw::Device* dc;
    int32_t canvas_width, canvas_height;
};

// --- Mouse areas, in the host's table format.
enum MouseKind : int32_t {
    MOUSE_END = 0,
    MOUSE_PARENT = 1,
    MOUSE_CHILD = 2,
    MOUSE_PARENT_END = 3,
};

enum Cursor : int32_t { CURSOR_NONE = 0, CURSOR_UPARROW = 1, CURSOR_DOWNARROW = 2, CURSOR_HAND = 5 };

constexpr uint32_t MOUSE_LEFTSINGLE = 0x20000000u;
constexpr uint32_t MOUSE_LEFTSINGLE_HELD = 0x20200000u;
constexpr uint32_t MOUSE_REPEAT_BIT = 0x00200000u;

struct MousePoint {
    int32_t x, y;
};
using MouseCallback = int32_t (*)(MousePoint* relative, uint32_t flags);

struct MouseRect {
    int32_t kind;
    int32_t x, y, w, h;  // gauge pixels
    int32_t cursor;
    int32_t help_id;
    uint32_t mouse_flags;
    uint32_t event_id;
    MouseCallback callback;
    void* data;
};

// --- Gauge header (host header version 800).
using GaugeCallback = void (*)(GaugeHeader* gauge, int32_t service, uint32_t extra);
using ElementQuery = Element* (*)();
using ElementInstall = void (*)(void* resource_handle);
using ElementVoid = void (*)();
using ElementGenerate = void (*)(uint32_t phase);

constexpr uint32_t GAUGE_HEADER_VERSION = 800;

struct GaugeHeader {
    uint32_t header_version;
    const char* name;
    Element** elements;          // one-entry, null-terminated list holding the root
    ElementQuery query;
    ElementInstall install;
    ElementVoid initialize;
    ElementVoid update;
    ElementGenerate generate;
    ElementVoid draw;
    ElementVoid kill;
    uint32_t reserved1;
    uint32_t default_size;       // the host's default-size field
    MouseRect* mouse_rect;
    GaugeCallback callback;
    uint32_t reserved2;
    const char* parameters;      // filled by the host: this placement's parameter string
};

// --- Service codes.
enum Service : int32_t {
    PANEL_SERVICE_PRE_INSTALL = 2,
    PANEL_SERVICE_PRE_INITIALIZE = 4,
    PANEL_SERVICE_PRE_UPDATE = 6,
    PANEL_SERVICE_PRE_DRAW = 10,
    PANEL_SERVICE_PRE_KILL = 12,
    PANEL_SERVICE_CONNECT_TO_WINDOW = 14,
    PANEL_SERVICE_DISCONNECT = 15,
};

constexpr uint32_t HOST_VAR_TYPE_PUBLISHED = 19;
constexpr uint32_t SOUND_ASYNC_FILENAME = 0x20001;

// --- The host's panel-services table.
struct PanelServices {
    int32_t (*is_panel_window_visible_ident)(uint32_t window_id);
    void (*trigger_key_event)(uint32_t event_id, uint32_t value);
    void (*register_var_by_name)(void* storage, uint32_t type, const char* name);
    void (*initialize_var_by_name)(ModuleVar* record, const char* name);
    void (*unregister_var_by_name)(const char* name);
    void (*lookup_var)(ModuleVar* record);
    int32_t (*check_named_variable)(const char* name);
    int32_t (*register_named_variable)(const char* name);
    double (*get_named_variable_value)(int32_t id);
    void (*set_named_variable_value)(int32_t id, double value);
    // element-list services
    Element* (*element_list_query)(Element* root);
    void (*element_list_install)(Element* root, void* resource_handle);
    void (*element_list_initialize)(Element* root);
    void (*element_list_update)(Element* root);
    void (*element_list_generate)(Element* root, uint32_t phase);
    void (*element_list_plot)(Element* root);
    void (*element_list_kill)(Element* root);
    // sound: file name, flags (asynchronous, from a file)
    int32_t (*play_sound)(const char* file, uint32_t flags);
    // Optional, null on a host that does not record: each drawing operation
    // on a canvas device context, as one JSON object of the --ops format.
    void (*record_draw)(draw::Device* dc, const char* op_json);
};

// --- Exported module records.
struct ModuleLinkage {
    uint32_t module_id;
    void (*module_init)();
    void (*module_deinit)();
    uint32_t flags;
    uint32_t module_priority;
    uint32_t module_version;
    GaugeHeader* gauges[8];   // seven gauges, then null
};

struct ImportEntry {
    uint32_t id;
    void* ptr;
};

struct ModuleImports {
    ImportEntry entries[2];   // (0x0F, services), then (0, null)
};

constexpr uint32_t MODULE_ID = 0x13;
constexpr uint32_t MODULE_VERSION = 0x900;
constexpr uint32_t IMPORT_PANELS = 0x0F;

extern ModuleLinkage Linkage;
extern ModuleImports ImportTable;

}  // extern "C"
