// The host's records and panel services, laid out as the host reads and
// writes them: exported module records, gauge headers, picture elements by
// kind, mouse areas, the sim-variable record and the services table reached
// through ImportTable. The field order holds on every target; the 32-bit
// build packs to 4 bytes as the host does, and its byte offsets are checked
// at the end. Elsewhere (the Linux stand-in) fields keep their native sizes
// and alignment.
#pragma once

#include <cstdint>

namespace draw {
class Device;
}

// Every routine between host and module, in both directions, is the callee
// popping its arguments on the 32-bit host; elsewhere there is one convention.
#if defined(_WIN32) && !defined(_WIN64)
#define HOST_CALL __stdcall
#else
#define HOST_CALL
#endif

extern "C" {

#if defined(__i386__) || defined(_M_IX86)
#pragma pack(push, 4)
#endif

struct GaugeHeader;
struct Element;

struct Point {
    int32_t x, y;
};

// --- Sim-variable record: one per variable id for the whole module.
struct ModuleVar {
    uint32_t id;       // variable id
    void* ptr;         // pointer word (published variables: the owner's storage)
    uint32_t type;     // host type word
    double value;      // current value; integer and text forms live in its first bytes
    double prev;       // previous value (never read by the module)
};

// --- Picture elements: every kind begins with this header.
enum ElementKind : int32_t {
    ELEMENT_STATIC_IMAGE = 0,   // a bitmap, or with the DIB flag a canvas the module draws
    ELEMENT_ICON = 4,           // one of `image_count` bitmaps: resource_id + value
    ELEMENT_MOVING_IMAGE = 5,   // a bitmap slid by a value
};

constexpr uint32_t IMAGE_HIDDEN = 0x40000000u;      // host does not draw the element
constexpr uint32_t IMAGE_ON_SCREEN = 0x80000000u;   // set by the host, cleared after each new canvas picture
constexpr uint32_t IMAGE_CREATE_DIB = 0x20u;        // the host gives the element a drawing canvas
constexpr uint32_t IMAGE_FLAGS_BITMAP = 0x83;
constexpr uint32_t IMAGE_FLAGS_RADIO_ICON = 0x87;
constexpr uint32_t IMAGE_FLAGS_WHEEL_FRAME = 0x2083;
constexpr uint32_t IMAGE_FLAGS_CANVAS = 0x26;

struct FailureRecord {
    int32_t key;        // 0 ends the list
    int32_t action;
    void* reserved;
};

struct Element {
    int32_t kind;
    uint32_t resource_id;
    Point position;             // gauge pixels
    Point previous_position;
    Point offset;
    GaugeHeader* gauge;         // back pointer to the owning header
    Element* previous;
    Element** next;             // null-terminated list of successors, or null
    const FailureRecord* failures;
    uint32_t image_flags;
    uint32_t special_flags;
    uint32_t reserved;
};

// The host's description of a picture: the canvas's pixel size is here.
struct PictureRecord {
    uint32_t format_flags;  // format in the low 16 bits, flags in the high
    Point size;             // width, height in pixels
    int32_t pitch;
    void* palette;
    uint32_t length;
    uint8_t* pixels;
    void* reserved;
};

struct PictureSet {
    PictureRecord* final_picture;
    PictureRecord* source_picture;
    PictureRecord* reserved[2];
};

// A static image; with IMAGE_CREATE_DIB the host fills the device context
// and DIB for each draw and gives the size in the picture set.
struct StaticImage {
    Element header;
    PictureSet pictures;
    PictureRecord* save_buffer;
    draw::Device* dc;
    void* dib;
    void* reserved_bitmap;
    PictureRecord* reserved_picture;
};

using IconCallback = double(HOST_CALL*)(Element* element);
using MovingCallback = double(HOST_CALL*)(Element* element);
using SourceCallback = double(HOST_CALL*)(ModuleVar* source);
using LagRoutine = void*;

constexpr int32_t ICON_SWITCH_STEP_TO = 3;

struct IconImage {
    Element header;
    ModuleVar source;            // the sim variable that selects the image (id 0: the callback does)
    SourceCallback source_callback;
    int32_t switch_type;
    int32_t switch_count;
    double scale;
    int32_t value_offset;
    int32_t image_count;
    int32_t current_image;
    int32_t target_image;
    PictureSet* picture_sets;
    PictureRecord* save_buffer;
    IconCallback callback;
    uint32_t reserved_id;
};

struct MovingImage {
    Element header;
    ModuleVar x_source;
    SourceCallback x_source_callback;
    double x_min, x_max;
    LagRoutine x_lag;
    ModuleVar y_source;
    SourceCallback y_source_callback;
    double y_min, y_max;
    LagRoutine y_lag;
    double x_scale, y_scale, x_offset, y_offset;
    Point save_position;
    PictureSet pictures;
    PictureSet mask_pictures;
    void* mask;
    PictureRecord* save_buffer;
    MovingCallback x_callback;
    MovingCallback y_callback;
    double previous_x, previous_y;
};

// --- Mouse areas, in the host's table format.
enum MouseKind : int32_t {
    MOUSE_END = 0,
    MOUSE_PARENT = 1,
    MOUSE_CHILD = 2,
    MOUSE_PARENT_END = 3,
};

enum Cursor : int32_t {
    CURSOR_NONE = -1,
    CURSOR_NORMAL = 0,
    CURSOR_UPARROW = 1,
    CURSOR_DOWNARROW = 2,
    CURSOR_HAND = 5,
};

constexpr uint32_t MOUSE_LEFTSINGLE = 0x20000000u;
constexpr uint32_t MOUSE_LEFTSINGLE_HELD = 0x20200000u;
constexpr uint32_t MOUSE_REPEAT_BIT = 0x00200000u;

struct MouseRect;

// What the host hands a mouse-area routine.
struct MouseEvent {
    Point relative;          // the point in the area's gauge
    GaugeHeader* gauge;      // user data: the gauge header
    MouseRect* area;
    Point screen;
    void* reserved;
};
using MouseCallback = int32_t(HOST_CALL*)(MouseEvent* event, uint32_t flags);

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
using GaugeCallback = void(HOST_CALL*)(GaugeHeader* gauge, int32_t service, uint32_t extra);
using ElementVoid = void(HOST_CALL*)();
using ElementInstall = void(HOST_CALL*)(void* resource_handle);
using ElementGenerate = void(HOST_CALL*)(uint32_t phase);

constexpr uint32_t GAUGE_HEADER_VERSION = 800;

struct GaugeHeader {
    uint32_t header_version;
    const char* name;
    Element** elements;          // null-terminated list; the first is the root
    ElementVoid query;
    ElementInstall install;
    ElementVoid initialize;
    ElementVoid update;
    ElementGenerate generate;
    ElementVoid draw;
    ElementVoid kill;
    void* reserved1;
    uint32_t default_size;       // the host's default-size field (millimetres)
    uint32_t size_y;
    float x_adjust, y_adjust;
    void* reserved2;
    void* reserved3;
    Point position;
    void* reserved4;
    MouseRect* mouse_rect;
    GaugeCallback callback;
    uint32_t user_data;
    const char* parameters;      // written by the host: this placement's parameter string
    const char* usage;
    int32_t reserved5;
    void* reserved6;
    Point size;
    double user_area[10];
    uint32_t flags;
    void* reserved7;
    uint8_t guid[16];
    uint32_t key_id;
    void* later_callbacks[5];
    Point original_position;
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

// --- The host's panel-services table: 86 words, the module's services at
// the host's words and the host's own words between them. Nothing past the
// last word is read.
constexpr int SERVICE_WORDS = 86;
using HostWord = const void*;

struct PanelServices {
    HostWord host_words_0[11];
    int32_t(HOST_CALL* is_panel_window_visible_ident)(uint32_t window_id);                 // 11
    HostWord host_words_12[12];
    void(HOST_CALL* element_list_query)(Element* root);                                    // 24
    void(HOST_CALL* element_list_install)(Element* root, void* resource_handle);           // 25
    void(HOST_CALL* element_list_initialize)(Element* root);                               // 26
    void(HOST_CALL* element_list_update)(Element* root);                                   // 27
    void(HOST_CALL* element_list_generate)(Element* root, uint32_t phase);                 // 28
    void(HOST_CALL* element_list_plot)(Element* root);                                     // 29
    void(HOST_CALL* element_list_erase)(Element* root);                                    // 30
    void(HOST_CALL* element_list_kill)(Element* root);                                     // 31
    HostWord host_words_32[4];
    uint32_t(HOST_CALL* trigger_key_event)(uint32_t event_id, uint32_t value);             // 36
    void(HOST_CALL* register_var_by_name)(void* storage, uint32_t type, const char* name); // 37
    HostWord host_word_38;
    void(HOST_CALL* initialize_var_by_name)(ModuleVar* record, const char* name);          // 39
    void(HOST_CALL* lookup_var)(ModuleVar* record);                                        // 40
    void(HOST_CALL* unregister_var_by_name)(const char* name);                             // 41
    HostWord host_words_42[9];
    int32_t(HOST_CALL* check_named_variable)(const char* name);                            // 51
    int32_t(HOST_CALL* register_named_variable)(const char* name);                         // 52
    double(HOST_CALL* get_named_variable_value)(int32_t id);                               // 53
    HostWord host_word_54;
    void(HOST_CALL* set_named_variable_value)(int32_t id, double value);                   // 55
    HostWord host_words_56[SERVICE_WORDS - 56];
};

// --- Exported module records.
struct ModuleLinkage {
    uint32_t module_id;
    void(HOST_CALL* module_init)();
    void(HOST_CALL* module_deinit)();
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

#if defined(__i386__) || defined(_M_IX86)
#pragma pack(pop)
#endif

constexpr uint32_t MODULE_ID = 0x13;
constexpr uint32_t MODULE_VERSION = 0x900;
constexpr uint32_t IMPORT_PANELS = 0x0F;

extern ModuleLinkage Linkage;
extern ModuleImports ImportTable;

}  // extern "C"

// A host that records drawing operations (the stand-in) publishes one of
// these under DRAW_RECORDER_NAME; the module binds it by name like any
// published variable. A host without it leaves the binding null.
struct DrawRecorder {
    void(HOST_CALL* record)(draw::Device* dc, const char* op_json);
};
inline constexpr const char* DRAW_RECORDER_NAME = "standin_draw_recorder";

#if defined(__i386__) || defined(_M_IX86)
#include <cstddef>
// The 32-bit host's offsets and sizes.
#define HOST_AT(T, f, o) static_assert(offsetof(T, f) == (o), #T "." #f)
static_assert(sizeof(ModuleVar) == 28);
HOST_AT(ModuleVar, ptr, 4);
HOST_AT(ModuleVar, type, 8);
HOST_AT(ModuleVar, value, 12);
HOST_AT(ModuleVar, prev, 20);
static_assert(sizeof(FailureRecord) == 12);
static_assert(sizeof(Element) == 60);
HOST_AT(Element, resource_id, 4);
HOST_AT(Element, position, 8);
HOST_AT(Element, previous_position, 16);
HOST_AT(Element, offset, 24);
HOST_AT(Element, gauge, 32);
HOST_AT(Element, previous, 36);
HOST_AT(Element, next, 40);
HOST_AT(Element, failures, 44);
HOST_AT(Element, image_flags, 48);
HOST_AT(Element, special_flags, 52);
HOST_AT(Element, reserved, 56);
static_assert(sizeof(PictureRecord) == 32);
HOST_AT(PictureRecord, size, 4);
HOST_AT(PictureRecord, pitch, 12);
HOST_AT(PictureRecord, palette, 16);
HOST_AT(PictureRecord, length, 20);
HOST_AT(PictureRecord, pixels, 24);
HOST_AT(PictureRecord, reserved, 28);
static_assert(sizeof(StaticImage) == 96);
HOST_AT(StaticImage, pictures, 60);
HOST_AT(StaticImage, save_buffer, 76);
HOST_AT(StaticImage, dc, 80);
HOST_AT(StaticImage, dib, 84);
HOST_AT(StaticImage, reserved_bitmap, 88);
HOST_AT(StaticImage, reserved_picture, 92);
static_assert(sizeof(IconImage) == 140);
HOST_AT(IconImage, source, 60);
HOST_AT(IconImage, source_callback, 88);
HOST_AT(IconImage, switch_type, 92);
HOST_AT(IconImage, switch_count, 96);
HOST_AT(IconImage, scale, 100);
HOST_AT(IconImage, value_offset, 108);
HOST_AT(IconImage, image_count, 112);
HOST_AT(IconImage, current_image, 116);
HOST_AT(IconImage, target_image, 120);
HOST_AT(IconImage, picture_sets, 124);
HOST_AT(IconImage, save_buffer, 128);
HOST_AT(IconImage, callback, 132);
HOST_AT(IconImage, reserved_id, 136);
static_assert(sizeof(MovingImage) == 268);
HOST_AT(MovingImage, x_source, 60);
HOST_AT(MovingImage, x_source_callback, 88);
HOST_AT(MovingImage, x_min, 92);
HOST_AT(MovingImage, x_max, 100);
HOST_AT(MovingImage, x_lag, 108);
HOST_AT(MovingImage, y_source, 112);
HOST_AT(MovingImage, y_source_callback, 140);
HOST_AT(MovingImage, y_min, 144);
HOST_AT(MovingImage, y_max, 152);
HOST_AT(MovingImage, y_lag, 160);
HOST_AT(MovingImage, x_scale, 164);
HOST_AT(MovingImage, y_offset, 188);
HOST_AT(MovingImage, save_position, 196);
HOST_AT(MovingImage, pictures, 204);
HOST_AT(MovingImage, mask_pictures, 220);
HOST_AT(MovingImage, mask, 236);
HOST_AT(MovingImage, save_buffer, 240);
HOST_AT(MovingImage, x_callback, 244);
HOST_AT(MovingImage, y_callback, 248);
HOST_AT(MovingImage, previous_x, 252);
HOST_AT(MovingImage, previous_y, 260);
static_assert(sizeof(MouseEvent) == 28);
HOST_AT(MouseEvent, gauge, 8);
HOST_AT(MouseEvent, area, 12);
HOST_AT(MouseEvent, screen, 16);
HOST_AT(MouseEvent, reserved, 24);
static_assert(sizeof(MouseRect) == 44);
HOST_AT(MouseRect, x, 4);
HOST_AT(MouseRect, cursor, 20);
HOST_AT(MouseRect, help_id, 24);
HOST_AT(MouseRect, mouse_flags, 28);
HOST_AT(MouseRect, event_id, 32);
HOST_AT(MouseRect, callback, 36);
HOST_AT(MouseRect, data, 40);
static_assert(sizeof(GaugeHeader) == 252);
HOST_AT(GaugeHeader, name, 4);
HOST_AT(GaugeHeader, elements, 8);
HOST_AT(GaugeHeader, query, 12);
HOST_AT(GaugeHeader, install, 16);
HOST_AT(GaugeHeader, initialize, 20);
HOST_AT(GaugeHeader, update, 24);
HOST_AT(GaugeHeader, generate, 28);
HOST_AT(GaugeHeader, draw, 32);
HOST_AT(GaugeHeader, kill, 36);
HOST_AT(GaugeHeader, reserved1, 40);
HOST_AT(GaugeHeader, default_size, 44);
HOST_AT(GaugeHeader, size_y, 48);
HOST_AT(GaugeHeader, x_adjust, 52);
HOST_AT(GaugeHeader, y_adjust, 56);
HOST_AT(GaugeHeader, reserved2, 60);
HOST_AT(GaugeHeader, reserved3, 64);
HOST_AT(GaugeHeader, position, 68);
HOST_AT(GaugeHeader, reserved4, 76);
HOST_AT(GaugeHeader, mouse_rect, 80);
HOST_AT(GaugeHeader, callback, 84);
HOST_AT(GaugeHeader, user_data, 88);
HOST_AT(GaugeHeader, parameters, 92);
HOST_AT(GaugeHeader, usage, 96);
HOST_AT(GaugeHeader, reserved5, 100);
HOST_AT(GaugeHeader, reserved6, 104);
HOST_AT(GaugeHeader, size, 108);
HOST_AT(GaugeHeader, user_area, 116);
HOST_AT(GaugeHeader, flags, 196);
HOST_AT(GaugeHeader, reserved7, 200);
HOST_AT(GaugeHeader, guid, 204);
HOST_AT(GaugeHeader, key_id, 220);
HOST_AT(GaugeHeader, later_callbacks, 224);
HOST_AT(GaugeHeader, original_position, 244);
static_assert(sizeof(PanelServices) == 344);
HOST_AT(PanelServices, is_panel_window_visible_ident, 44);
HOST_AT(PanelServices, element_list_query, 96);
HOST_AT(PanelServices, element_list_install, 100);
HOST_AT(PanelServices, element_list_initialize, 104);
HOST_AT(PanelServices, element_list_update, 108);
HOST_AT(PanelServices, element_list_generate, 112);
HOST_AT(PanelServices, element_list_plot, 116);
HOST_AT(PanelServices, element_list_erase, 120);
HOST_AT(PanelServices, element_list_kill, 124);
HOST_AT(PanelServices, trigger_key_event, 144);
HOST_AT(PanelServices, register_var_by_name, 148);
HOST_AT(PanelServices, initialize_var_by_name, 156);
HOST_AT(PanelServices, lookup_var, 160);
HOST_AT(PanelServices, unregister_var_by_name, 164);
HOST_AT(PanelServices, check_named_variable, 204);
HOST_AT(PanelServices, register_named_variable, 208);
HOST_AT(PanelServices, get_named_variable_value, 212);
HOST_AT(PanelServices, set_named_variable_value, 220);
static_assert(sizeof(ModuleLinkage) == 56);
HOST_AT(ModuleLinkage, module_version, 20);
HOST_AT(ModuleLinkage, gauges, 24);
static_assert(sizeof(ModuleImports) == 16);
#undef HOST_AT
#endif
