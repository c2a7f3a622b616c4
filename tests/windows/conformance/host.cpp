// A host of gauges.dll written from the host's published binary interface
// alone: it shares no header or source with the module or with our stand-in.
// It reads the module's records as raw bytes at their i686 offsets, offers its
// services as stdcall routines at their words of an 86-word table (every
// other word is a routine that reports the call; past word 85 lies a page
// that faults), and drives every gauge through its header as the simulator
// does, calling the module only through a thunk that checks the stack.
//
//   conformance.exe GAUGES.DLL VALUES.txt [OUT_DIR] [--scale N] [--frames N]
//   conformance.exe GAUGES.DLL --panel PANEL.cfg
//
// VALUES.txt (tests/windows/conformance/values.py writes it from a
// scenario) holds one value a line:
//   sim ID real|int|text VALUE   named NAME VALUE   published NAME VALUE
//   window ID 0|1
// OUT_DIR receives each display canvas after the last frame as
// GAUGE-INDEX.ppm, and canvases.txt saying where each canvas sits in its
// gauge and which later elements cover it there.
//
// With --panel the gauges are placed as a panel configuration places them,
// and in every view (main panel shown or hidden, pop-ups open or closed)
// each display must draw in exactly one of its placements.
//
// Exit status: 0 every check passed, 1 a check failed, 2 bad arguments or
// input, 3 the module faulted (the report names the call).
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Record offsets and addresses are handled as 32-bit words throughout (at, addr, rd32), so a build
// with wider pointers would cut addresses short; it must fail to compile rather than run.
static_assert(sizeof(void*) == 4, "the host's interface is the i686 one");

// args holds count words in parameter order, and real may be null when no floating-point result is
// wanted. The two globals below describe the last call only, so a caller copies them before it
// makes another one.
extern "C" uint32_t conf_call(const void* fn, const uint32_t* args, uint32_t count, double* real);
// Zero after a callee that popped its own arguments. A callee that left two argument words on the
// stack shows as -8, the figure check_the_check relies on.
extern "C" int32_t conf_esp_delta;
// One bit for each register, as call_module decodes it: 1 EBX, 2 ESI, 4 EDI, 8 EBP. A value of 6
// therefore means that ESI and EDI both came back changed.
extern "C" uint32_t conf_regs_changed;

namespace {

// --- Facts of the interface.
constexpr uint32_t kModuleId = 0x13, kModuleVersion = 0x900, kServicesId = 0x0F, kHeaderVersion = 800;
// 86 words are 344 bytes, with 85 as the last valid index. make_services and the fault report both
// derive the end of the table from this count.
constexpr int kServiceWords = 86;
// Byte sizes used to test that a record is readable before its fields are read. The header size is
// also the length copied into each placement.
constexpr int kHeaderSize = 252, kStaticSize = 96, kIconSize = 140, kMovingSize = 268;
constexpr int kMouseAreaSize = 44, kFailureSize = 12;
// The on-screen bit serves as a handshake: attach sets it before pre-draw, and drew takes a
// cleared bit as the sign of a new picture.
constexpr uint32_t kHidden = 0x40000000u, kOnScreen = 0x80000000u, kCreateDib = 0x20;
constexpr uint32_t kVarTypePublished = 19;

// The values run from 0 to 15 without a gap and index the table in code_name, so the two lists
// must keep the same order.
enum Code : int32_t {
    PRE_QUERY = 0, POST_QUERY, PRE_INSTALL, POST_INSTALL, PRE_INITIALIZE, POST_INITIALIZE,
    PRE_UPDATE, POST_UPDATE, PRE_GENERATE, POST_GENERATE, PRE_DRAW, POST_DRAW, PRE_KILL, POST_KILL,
    CONNECT, DISCONNECT,
};
const char* code_name(int c) {
    // Sixteen entries, one for each Code value; the range test below keeps any other number from
    // indexing past them.
    static const char* names[] = {"pre-query", "post-query", "pre-install", "post-install", "pre-initialize",
                                  "post-initialize", "pre-update", "post-update", "pre-generate",
                                  "post-generate", "pre-draw", "post-draw", "pre-kill", "post-kill",
                                  "window connect", "window disconnect"};
    return c >= 0 && c < 16 ? names[c] : "?";
}

// Gauge header.
constexpr int H_VERSION = 0, H_NAME = 4, H_ELEMENTS = 8, H_QUERY = 12, H_INSTALL = 16, H_INITIALIZE = 20,
              H_UPDATE = 24, H_GENERATE = 28, H_DRAW = 32, H_KILL = 36, H_DEFAULT_WIDTH = 44, H_MOUSE = 80,
              H_CALLBACK = 84, H_PARAMETERS = 92;
// Element header, then the static image (canvas), icon and moving image.
constexpr int E_KIND = 0, E_RESOURCE = 4, E_X = 8, E_Y = 12, E_GAUGE = 32, E_NEXT = 40, E_FAILURES = 44,
              E_FLAGS = 48;
// S_PICTURES is the first of two adjacent pointers, at bytes 60 and 64; attach fills both.
constexpr int S_PICTURES = 60, S_DC = 80, S_DIB = 84;
// The source is a whole 28-byte sim-variable record embedded in the element, which is why its
// callback follows at 60 + 28 = 88.
constexpr int I_SOURCE = 60, I_SOURCE_CALLBACK = 88, I_SWITCH = 92, I_IMAGES = 112, I_CALLBACK = 132;
// Two embedded variable records, each followed by its callback: 60 + 28 = 88 for x and 112 + 28 =
// 140 for y. The y limits are 8-byte doubles at 144 and 152.
constexpr int M_X_SOURCE = 60, M_X_SOURCE_CALLBACK = 88, M_Y_SOURCE = 112, M_Y_SOURCE_CALLBACK = 140,
              M_Y_MIN = 144, M_Y_MAX = 152, M_X_CALLBACK = 244, M_Y_CALLBACK = 248;
// The kind decides how many bytes of the element may be read (element_size), so it has to be
// checked before any field past byte 59.
enum Kind : uint32_t { K_STATIC = 0, K_ICON = 4, K_MOVING = 5 };
// Mouse area.
constexpr int A_KIND = 0, A_BOX = 4, A_CURSOR = 20, A_HELP = 24, A_FLAGS = 28, A_EVENT = 32, A_ROUTINE = 36;
enum AreaKind : uint32_t { A_END = 0, A_PARENT = 1, A_CHILD = 2, A_PARENT_END = 3 };
// Sim-variable record.
constexpr int V_ID = 0, V_POINTER = 4, V_VALUE = 12, V_PREVIOUS = 20;

// Id 0 is also what atoi gives for text that is no number, so read_panel has to tell a written 0
// from a bad ident.
constexpr int kWindowMain = 0;
// Each display's click must send this event with the display's own pop-up window id as the value.
constexpr uint32_t kKeyTogglePopup = 66506;

// --- What the module's gauges are, and one click on each with what it must send.
struct GaugeFacts {
    const char* name;
    uint32_t default_width;
    int chain;        // elements in the chain
    int areas;        // child mouse areas
    int canvas[2];    // chain indexes of the display canvases (-1: none)
    int popup;        // own pop-up window (-1: not a display)
    const char* own;  // own placement string
    int click_x, click_y;
    uint32_t key, value;  // the key event the click sends (0: none)
};
// The index in this table is the gauge's identity everywhere: its place in the Linkage list, in
// g_gauges, in PublishedFacts::owner and in kEicSel. Reordering the rows means changing all of
// those together.
const GaugeFacts kGauges[7] = {
    {"EIC", 131, 3, 1, {1, -1}, 320, "eic", 100, 100, kKeyTogglePopup, 320},
    {"EIC_SEL", 131, 2, 11, {-1, -1}, -1, nullptr, 160, 20, 0, 0},  // HYD: eic_modo 3, no key event
    {"AP", 631, 39, 24, {-1, -1}, -1, nullptr, 340, 24, 65798, 0},  // HDG
    {"RADIO", 127, 13, 23, {2, -1}, 50, "rad", 29, 259, 65842, 0},  // NAV 1
    {"MCP", 41, 6, 12, {-1, -1}, -1, nullptr, 170, 147, 65584, 0},  // BARO knob centre
    {"PFD", 236, 4, 1, {1, 2}, 300, "pfd", 100, 100, kKeyTogglePopup, 300},
    {"MFD", 131, 3, 1, {1, -1}, 310, "mfd", 100, 100, kKeyTogglePopup, 310},
};
// Index of EIC_SEL in kGauges. Its click sends no key event, so check_clicks judges it by the
// value it leaves in eic_modo.
constexpr int kEicSel = 1;
constexpr uint32_t kEicSelClickPage = 3;

// How write_published stores a value in the module's variable: four bytes signed, four bytes
// unsigned, or eight bytes as a double. A wrong entry would write the wrong number of bytes into
// module storage.
enum class Format { I32, U32, F64 };
struct PublishedFacts {
    const char* name;
    int owner;  // index in kGauges
    Format format;
};
// The complete list: check_registered reports a name here that is not registered, and equally a
// registered name that is not here. A new published variable needs a row with its owner's index.
const PublishedFacts kPublished[] = {
    {"ap_activ_vnav", 2, Format::I32},        {"ap_speed_mach", 2, Format::I32},
    {"ap_show_hdg", 2, Format::I32},          {"mcp_show_vor1_needle", 4, Format::U32},
    {"mcp_show_vor2_needle", 4, Format::U32}, {"mcp_map_escala", 4, Format::U32},
    {"mcp_escala_mapa", 4, Format::F64},      {"mcp_screen_mode", 4, Format::U32},
    {"pfd_dh", 4, Format::U32},               {"pfd_baro_press", 4, Format::I32},
    {"eic_modo", 1, Format::U32},
};
// svc_initialize_var still binds this name to null, but does not list it among the unknown names.
const char* const kHostRecordName = "FS2002 GPS DATA";  // the host's own, not offered here
// frame advances this variable before each round of updates through the real member, so a scenario
// has to give it as a real. If the scenario leaves it out, it starts at 0.
constexpr uint32_t kClockVar = 604;

// --- Reporting.
int g_failures = 0;
std::map<std::string, int> g_repeats;  // each distinct failure is printed once, then counted
// The phase or call in progress. call_module replaces it for the length of a call, so a failure
// raised inside a service, or a fault, is reported under the routine that caused it.
std::string g_context = "loading";
// Above zero only while main runs the compared frames; reports leave the frame number out when it
// is 0.
int g_frame = 0;

// Records a failure and carries on, so one run reports as many problems as it can. The text is cut
// at 1023 characters.
void fail(const char* fmt, ...) {
    char msg[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    ++g_failures;
    // The key is the message without context or frame. A failure that repeats in 20 frames prints
    // once, at its first frame, yet adds 20 to g_failures and one entry to g_repeats.
    if (g_repeats[msg]++ == 0) {
        if (g_frame > 0)
            std::printf("FAIL (%s, frame %d): %s\n", g_context.c_str(), g_frame, msg);
        else
            std::printf("FAIL (%s): %s\n", g_context.c_str(), msg);
    }
}

// Prints information that has no effect on the exit status.
void note(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vprintf(fmt, ap);
    va_end(ap);
    std::printf("\n");
}

// Ends the process with status 2, also for resources the host cannot create. Callers rely on it
// not returning and have no recovery code after it.
[[noreturn]] void usage_error(const std::string& what) {
    std::fprintf(stderr, "conformance: %s\n", what.c_str());
    std::exit(2);
}

// --- Raw memory.
uint32_t rd32(const uint8_t* p, int off) {
    // Copying by memcpy works at any alignment and breaks no aliasing rule, though the bytes
    // belong to records of types unknown here.
    uint32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}
int32_t rds32(const uint8_t* p, int off) { return static_cast<int32_t>(rd32(p, off)); }
double rd64(const uint8_t* p, int off) {
    double v;
    std::memcpy(&v, p + off, 8);
    return v;
}
void wr32(uint8_t* p, int off, uint32_t v) { std::memcpy(p + off, &v, 4); }
// at and addr are each other's inverse; both depend on the 4-byte pointers asserted at the top.
uint8_t* at(uint32_t address) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address)); }
uint32_t addr(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// Tests a span without touching it, so a bad pointer in a record becomes a reported failure and
// not a fault. A null pointer is never readable, even for zero bytes.
bool readable(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    if (!b) return false;
    while (n > 0) {
        // VirtualQuery describes one run of pages with equal attributes, and a span may cross
        // several. With 16 bytes left in the first run and 28 asked for, the loop goes on to test
        // the remaining 12 in the next.
        MEMORY_BASIC_INFORMATION mi{};
        if (!VirtualQuery(b, &mi, sizeof mi) || mi.State != MEM_COMMIT) return false;
        // Guard pages count as unreadable, because a first touch would raise an exception.
        if (mi.Protect & (PAGE_NOACCESS | PAGE_GUARD)) return false;
        const size_t left = static_cast<const uint8_t*>(mi.BaseAddress) + mi.RegionSize - b;
        if (left >= n) return true;
        b += left;
        n -= left;
    }
    return true;
}

// Set once by main after loading. g_image and g_image_size give the address range that is_code and
// the fault report compare against.
HMODULE g_module = nullptr;
uint8_t* g_image = nullptr;
uint32_t g_image_size = 0;

// True only for an address inside the module's own image on an executable page. Code in another
// library is refused, as is a pointer to the module's data.
bool is_code(uint32_t p) {
    if (p < addr(g_image) || p >= addr(g_image) + g_image_size) return false;
    MEMORY_BASIC_INFORMATION mi{};
    if (!VirtualQuery(at(p), &mi, sizeof mi)) return false;
    return (mi.Protect & (PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

// Reads a string from an address that may be wrong, for use in messages. Each byte is tested
// before it is read, and the result is marked when the text is null, runs into unreadable memory
// or exceeds 64 characters.
std::string text_at(uint32_t p) {
    if (!p) return "(null)";
    std::string s;
    for (const uint8_t* c = at(p); s.size() < 64; ++c) {
        if (!readable(c, 1)) return s + "(unreadable)";
        if (!*c) return s;
        s += static_cast<char>(*c);
    }
    return s + "...";
}

// --- Calls into the module.
struct CallStats {
    // Counts only calls that were really made; a call refused for a bad address is left out.
    long calls = 0;
} g_calls;

// The single way into the module after start. It refuses an address that is not module code, names
// the call for reports raised meanwhile, and then checks the stack and the saved registers. A
// refused call returns 0 and sets the real result to 0, so callers go on with defined values.
uint32_t call_module(const std::string& what, uint32_t fn, std::vector<uint32_t> args, double* real = nullptr) {
    if (!is_code(fn)) {
        fail("%s: routine 0x%08x is not code of the module; not called", what.c_str(), fn);
        if (real) *real = 0;
        return 0;
    }
    // The outer context is put back after the call, since the checks below name the routine in
    // their own text.
    const std::string outer = g_context;
    g_context = what;
    ++g_calls.calls;
    const uint32_t r = conf_call(at(fn), args.data(), static_cast<uint32_t>(args.size()), real);
    // Copied straight away, before anything else can make another call and replace them.
    const int32_t delta = conf_esp_delta;
    const uint32_t regs = conf_regs_changed;
    g_context = outer;
    // A cdecl routine with three argument words would show -12 here; a stdcall routine that
    // declares one argument too many pops 4 bytes more than it was given, and the delta is off the
    // other way.
    if (delta != 0)
        fail("%s: ESP is %d bytes off after the call (a stdcall routine of %u argument bytes pops them)",
             what.c_str(), delta, static_cast<unsigned>(args.size() * 4));
    if (regs)
        fail("%s: callee-saved registers changed across the call:%s%s%s%s", what.c_str(), regs & 1 ? " EBX" : "",
             regs & 2 ? " ESI" : "", regs & 4 ? " EDI" : "", regs & 8 ? " EBP" : "");
    return r;
}

// --- Values.
enum class Form { Real, Int, Text };
// form says which of the three members counts; the others keep their defaults. A default value is
// the real number 0.
struct SimValue {
    Form form = Form::Real;
    double real = 0;
    int32_t integer = 0;
    std::string text;
};
// svc_lookup_var hands the module pointers to the text stored here. Map nodes stay where they are,
// and after load_values only the clock's number changes, so those pointers remain valid for the
// whole run.
std::map<uint32_t, SimValue> g_sim;
// Kept apart from g_named because the same starting values are applied twice: before the module
// starts and again before the first frame.
std::vector<std::pair<std::string, double>> g_named_start;
std::vector<std::pair<std::string, double>> g_published_start;
// The main panel counts as visible unless the scenario says otherwise; an id not in the map counts
// as closed.
std::map<uint32_t, bool> g_windows = {{kWindowMain, true}};

// Reads the scenario strictly: the first malformed line ends the run with status 2 and its line
// number, because a skipped value would surface later as a misleading difference in the pictures.
void load_values(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) usage_error(path + ": cannot read");
    std::string line;
    int n = 0;
    while (std::getline(f, line)) {
        ++n;
        // The file is opened in binary mode, so a carriage return before the newline has to be
        // removed by hand.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string what;
        in >> what;
        // Does not return, since usage_error exits. The code after each test may therefore assume
        // that the value was read.
        auto bad = [&](const char* why) {
            usage_error(path + ":" + std::to_string(n) + ": " + why + ": \"" + line + "\"");
        };
        if (what == "sim") {
            uint32_t id;
            std::string form;
            if (!(in >> id >> form)) bad("expected: sim ID real|int|text VALUE");
            SimValue v;
            if (form == "real") {
                if (!(in >> v.real)) bad("not a number");
            } else if (form == "int") {
                long long i;
                if (!(in >> i)) bad("not an integer");
                v.form = Form::Int;
                // Goes through unsigned so that 32-bit patterns above the signed range are
                // accepted: 4294967295 is stored as -1.
                v.integer = static_cast<int32_t>(static_cast<uint32_t>(i));
            } else if (form == "text") {
                v.form = Form::Text;
                // Takes the text from the line itself, as stream extraction would stop at the
                // first space. In "sim 12 text A B", " text" is found at 6, start is 11, and the
                // value begins at 12: "A B". A line that ends after the word gives an empty text.
                const size_t start = line.find(" text") + 5;
                v.text = start < line.size() ? line.substr(start + 1) : "";
            } else {
                bad("form must be real, int or text");
            }
            // A later line with the same id replaces an earlier one.
            g_sim[id] = v;
        } else if (what == "named" || what == "published") {
            std::string name;
            double v;
            if (!(in >> name >> v)) bad("expected: NAME VALUE");
            (what == "named" ? g_named_start : g_published_start).emplace_back(name, v);
        } else if (what == "window") {
            uint32_t id;
            int v;
            if (!(in >> id >> v) || (v != 0 && v != 1)) bad("expected: window ID 0|1");
            g_windows[id] = v == 1;
        } else {
            bad("unknown line");
        }
    }
}

// --- The host's state as the services see it.
int g_gauge = -1;  // the gauge whose routine is running
// service sets this around each callback and routine leaves it at -1, which lets the registration
// services report a call made in the wrong phase.
int g_code = -1;   // the service code being handled (-1: another routine)

// storage points into the module's memory: write_published writes through it and variable records
// are bound to it. The owner is an index in kGauges.
struct Registration {
    void* storage = nullptr;
    int owner = -1;
};
// Holds the names registered at this moment, each with its latest storage. Withdrawal erases the
// entry, and it must be empty once the pre-kill phase is over.
std::map<std::string, Registration> g_registered;
std::set<std::string> g_ever_registered, g_withdrawn;
// Events in the order sent. check_clicks empties the list before each click so that it sees that
// click's events alone.
std::vector<std::pair<uint32_t, uint32_t>> g_keys;
// The position in this vector is the id handed to the module, so entries are appended and never
// removed or reordered.
std::vector<std::pair<std::string, double>> g_named;  // by id
std::map<std::string, long> g_service_calls;
// Addresses of the first element of each chain, filled by read_gauge; element_service accepts
// these and no others.
std::set<uint32_t> g_roots;
std::map<int, std::pair<long, std::string>> g_unlisted;  // word: calls, first context
// The handle passed in the install phase, kept so that el_install can check that the module hands
// the same one on.
void* g_install_handle = nullptr;
// A set, so a gauge that is placed several times has each unknown name noted only once.
std::set<std::string> g_bound_unknown;

const char* gauge_name() { return g_gauge >= 0 ? kGauges[g_gauge].name : "the module"; }

void count(const char* service) { ++g_service_calls[service]; }

// Answers from g_windows alone, so the view checks can change what the module sees by replacing
// that map. An id that is not in it reads as not visible.
BOOL __stdcall svc_window_visible(uint32_t id) {
    count("is_panel_window_visible_ident");
    auto it = g_windows.find(id);
    return it != g_windows.end() && it->second ? 1 : 0;
}

// Only records the event. A pop-up toggle does not change g_windows, so one click cannot alter the
// view for the next.
uint32_t __stdcall svc_key_event(uint32_t id, uint32_t value) {
    count("trigger_key_event");
    g_keys.emplace_back(id, value);
    return 0;
}

void __stdcall svc_register_var(void* storage, uint32_t type, const char* name) {
    count("register_var_by_name");
    // Without both a name and a storage address there is nothing to record. A wrong type or phase
    // is only reported, and the registration still takes effect so that later checks can go on.
    if (!name || !storage) {
        fail("%s registered a variable with a null %s", gauge_name(), name ? "storage" : "name");
        return;
    }
    if (type != kVarTypePublished) fail("%s registered \"%s\" with type %u, not %u", gauge_name(), name, type, kVarTypePublished);
    if (g_code != PRE_INSTALL) fail("%s registered \"%s\" outside its pre-install", gauge_name(), name);
    // A repeated registration replaces the earlier one. This is what happens when a gauge has
    // several placements, since each of them receives pre-install.
    g_registered[name] = Registration{storage, g_gauge};
    g_ever_registered.insert(name);
}

void __stdcall svc_unregister_var(const char* name) {
    count("unregister_var_by_name");
    if (!name) {
        fail("%s withdrew a null name", gauge_name());
        return;
    }
    // The first withdrawal erases the entry and a second finds none. g_ever_registered keeps the
    // name, which tells a harmless repeat from a name that never existed.
    auto it = g_registered.find(name);
    if (it == g_registered.end()) {
        // A gauge placed twice withdraws twice.
        if (!g_ever_registered.count(name)) fail("%s withdrew \"%s\", which was never registered", gauge_name(), name);
        return;
    }
    // A wrong owner or phase is reported, but the name is withdrawn all the same, so one mistake
    // does not also show up as a name left registered.
    if (it->second.owner != g_gauge) fail("%s withdrew \"%s\", registered by another gauge", gauge_name(), name);
    if (g_code != PRE_KILL) fail("%s withdrew \"%s\" outside its pre-kill", gauge_name(), name);
    g_registered.erase(it);
    g_withdrawn.insert(name);
}

void __stdcall svc_initialize_var(uint8_t* record, const char* name) {
    count("initialize_var_by_name");
    // 28 bytes is the whole record: the previous value starts at 20 and takes 8.
    if (!record || !readable(record, 28)) {
        fail("%s bound \"%s\" with no readable record", gauge_name(), name ? name : "(null)");
        return;
    }
    auto it = name ? g_registered.find(name) : g_registered.end();
    // A name not registered at this moment gives a null pointer. main notes such names without
    // failing the run, because a gauge has to cope with a publisher that is absent.
    wr32(record, V_POINTER, it == g_registered.end() ? 0 : addr(it->second.storage));
    if (it == g_registered.end() && (!name || std::strcmp(name, kHostRecordName) != 0))
        g_bound_unknown.insert(std::string(gauge_name()) + " \"" + (name ? name : "(null)") + "\"");
}

void __stdcall svc_lookup_var(uint8_t* record) {
    count("lookup_var");
    if (!record || !readable(record, 28)) {
        fail("%s looked up a record that is not readable", gauge_name());
        return;
    }
    // The old value is kept before it is overwritten, so after each lookup the record holds the
    // current value at 12 and the one before it at 20.
    std::memmove(record + V_PREVIOUS, record + V_VALUE, 8);
    // Clearing all eight bytes leaves the upper half zero when only a 4-byte integer or pointer
    // follows, and makes a variable absent from the scenario read as 0.
    std::memset(record + V_VALUE, 0, 8);
    auto it = g_sim.find(rd32(record, V_ID));
    if (it == g_sim.end()) return;
    const SimValue& v = it->second;
    switch (v.form) {
        case Form::Real:
            std::memcpy(record + V_VALUE, &v.real, 8);
            break;
        case Form::Int:
            std::memcpy(record + V_VALUE, &v.integer, 4);
            break;
        case Form::Text:
            // The record receives the address of the host's own string, not a copy.
            wr32(record, V_VALUE, addr(v.text.c_str()));
            break;
    }
}

// Finds an id by linear search. When create is set, an unknown name is appended with the value 0:
// with three names present, the new one gets id 3. Otherwise the answer is -1.
int32_t named_id(const char* name, bool create) {
    for (size_t i = 0; i < g_named.size(); ++i)
        if (g_named[i].first == name) return static_cast<int32_t>(i);
    if (!create) return -1;
    g_named.emplace_back(name, 0.0);
    return static_cast<int32_t>(g_named.size() - 1);
}

int32_t __stdcall svc_check_named(const char* name) {
    count("check_named_variable");
    return name ? named_id(name, false) : -1;
}

// Registering a name that already exists returns its existing id and leaves its value alone, so a
// value set before the module started is kept.
int32_t __stdcall svc_register_named(const char* name) {
    count("register_named_variable");
    return name ? named_id(name, true) : -1;
}

double __stdcall svc_get_named(int32_t id) {
    count("get_named_variable_value");
    // An id out of range, such as the -1 of an unknown name, reads as 0; the setter below ignores
    // such an id.
    return id >= 0 && static_cast<size_t>(id) < g_named.size() ? g_named[id].second : 0.0;
}

void __stdcall svc_set_named(int32_t id, double value) {
    count("set_named_variable_value");
    if (id >= 0 && static_cast<size_t>(id) < g_named.size()) g_named[id].second = value;
}

// Stands in for the host's own work on an element list: it counts the call and checks the
// argument. The values a real host would work out while plotting are handled in plot.
void element_service(const char* service, void* element) {
    count(service);
    if (!g_roots.count(addr(element)))
        fail("%s passed %s an element (0x%08x) that is no gauge's root", gauge_name(), service, addr(element));
}
void __stdcall el_query(void* e) { element_service("element_list_query", e); }
// Compared with the handle main passed to the install phase; a different value would mean that the
// module did not forward its argument.
void __stdcall el_install(void* e, void* handle) {
    element_service("element_list_install", e);
    if (handle != g_install_handle)
        fail("%s passed element_list_install the handle 0x%08x, not the resource handle it was given", gauge_name(),
             addr(handle));
}
void __stdcall el_initialize(void* e) { element_service("element_list_initialize", e); }
void __stdcall el_update(void* e) { element_service("element_list_update", e); }
// The second word is ignored but has to stay in the signature: a stdcall routine pops what it
// declares, 8 bytes here, and the caller's stack would be off by 4 without it.
void __stdcall el_generate(void* e, uint32_t) { element_service("element_list_generate", e); }
void __stdcall el_plot(void* e) { element_service("element_list_plot", e); }
void __stdcall el_erase(void* e) { element_service("element_list_erase", e); }
void __stdcall el_kill(void* e) { element_service("element_list_kill", e); }

// Every word that is not a service: a routine that reports its call. It takes
// no arguments; a caller that passed some also shows as a stack fault.
template <int W>
uint32_t __stdcall unlisted() {
    // Each table word has its own instantiation, so the routine knows its word number without any
    // argument. Calls are only collected here; main turns them into failures at the end.
    auto& u = g_unlisted[W];
    // The count is still 0 on the first call, and only then is the context stored.
    if (u.first++ == 0) u.second = g_context;
    return 0;
}
template <int... W>
void fill_unlisted(uint32_t* table, std::integer_sequence<int, W...>) {
    ((table[W] = addr(reinterpret_cast<void*>(&unlisted<W>))), ...);
}

uint8_t* g_table_page = nullptr;  // two pages: the table ends at the first's end, the second faults
// Kept after the table is made, because on_fault needs the page size to recognise an address in
// the no-access page.
SYSTEM_INFO g_system{};

// Builds the table so that its last word ends exactly at a page boundary. Any read beyond it then
// stops at once, and on_fault can say how far past the end it was.
uint32_t* make_services() {
    GetSystemInfo(&g_system);
    const DWORD page = g_system.dwPageSize;
    g_table_page = static_cast<uint8_t*>(VirtualAlloc(nullptr, page * 2, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!g_table_page) usage_error("cannot allocate the services table");
    DWORD old;
    VirtualProtect(g_table_page + page, page, PAGE_NOACCESS, &old);
    // With 4096-byte pages the table starts at 4096 - 344 = 3752 bytes into the first page, so
    // word 85 fills the last four bytes of that page.
    auto* table = reinterpret_cast<uint32_t*>(g_table_page + page - kServiceWords * 4);
    // This must come before the put calls, which replace single words; run afterwards, it would
    // overwrite the services.
    fill_unlisted(table, std::make_integer_sequence<int, kServiceWords>{});
    // The cast discards the signature, so the compiler cannot notice a service with the wrong
    // parameters or calling convention. Each one must match its word by hand.
    auto put = [&](int word, auto fn) { table[word] = addr(reinterpret_cast<void*>(fn)); };
    put(11, svc_window_visible);
    put(24, el_query);
    put(25, el_install);
    put(26, el_initialize);
    put(27, el_update);
    put(28, el_generate);
    put(29, el_plot);
    put(30, el_erase);
    put(31, el_kill);
    put(36, svc_key_event);
    put(37, svc_register_var);
    put(39, svc_initialize_var);
    put(40, svc_lookup_var);
    put(41, svc_unregister_var);
    put(51, svc_check_named);
    put(52, svc_register_named);
    put(53, svc_get_named);
    put(55, svc_set_named);
    return table;
}

// Receives exceptions nobody handled, in the module or in the host itself. It prints what was
// running and ends the process; execution is never resumed.
LONG WINAPI on_fault(EXCEPTION_POINTERS* e) {
    const EXCEPTION_RECORD* r = e->ExceptionRecord;
    std::printf("FAULT (%s", g_context.c_str());
    if (g_frame > 0) std::printf(", frame %d", g_frame);
    std::printf("): exception 0x%08lx at 0x%08x", r->ExceptionCode, addr(r->ExceptionAddress));
    if (r->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && r->NumberParameters >= 2) {
        // For an access violation the first information word tells the kind of access and the
        // second holds the address touched.
        const uintptr_t a = r->ExceptionInformation[1];
        std::printf(", %s 0x%08x", r->ExceptionInformation[0] ? "writing" : "reading", static_cast<uint32_t>(a));
        // First byte after the table, which is also the start of the no-access page. A read of
        // word 86 touches exactly this address and is reported as byte 344.
        const uintptr_t end = reinterpret_cast<uintptr_t>(g_table_page) + g_system.dwPageSize;
        if (g_table_page && a >= end && a < end + g_system.dwPageSize)
            std::printf(" (past word 85 of the services table: byte %u)",
                        static_cast<unsigned>(a - end + kServiceWords * 4));
        // The offset from the image base stays the same wherever the module was loaded, so it can
        // be compared between runs.
        if (addr(r->ExceptionAddress) >= addr(g_image) && addr(r->ExceptionAddress) < addr(g_image) + g_image_size)
            std::printf(" (in the module, offset 0x%x)", addr(r->ExceptionAddress) - addr(g_image));
    }
    std::printf("\n");
    std::fflush(stdout);
    ExitProcess(3);
}

// --- The module's records.
struct Gauge {
    const GaugeFacts* facts = nullptr;
    uint8_t* header = nullptr;
    // Pointers into the module's live records. All placements of a gauge share these elements
    // although each has its own header copy, so whatever a placement needs in them is written
    // again before it draws.
    std::vector<uint8_t*> chain;
    std::vector<uint8_t*> areas;  // child entries
    int width = 0, height = 0;    // design size: the root's bitmap
    // When this is false, service makes no callback for the gauge, and the bad address is reported
    // once and not in every phase.
    bool drivable = false;        // a callback that is code of the module
};
Gauge g_gauges[7];

struct Bitmap {
    bool found = false;
    int width = 0, height = 0;
};
std::map<uint32_t, Bitmap> g_bitmaps;
// Sizes are cached by resource id, and a missing bitmap is cached too, with found false and size
// 0. The references returned stay valid as the map grows.
const Bitmap& bitmap(uint32_t id) {
    auto it = g_bitmaps.find(id);
    if (it != g_bitmaps.end()) return it->second;
    Bitmap b;
    // Loading with zero sizes gives the bitmap its stored size. Only the dimensions are wanted, so
    // the handle is deleted again below.
    HBITMAP h = static_cast<HBITMAP>(LoadImageA(g_module, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    BITMAP bm{};
    if (h && GetObjectA(h, sizeof bm, &bm)) {
        b.found = true;
        b.width = bm.bmWidth;
        b.height = bm.bmHeight;
    }
    if (h) DeleteObject(h);
    return g_bitmaps[id] = b;
}

// Any other kind falls through to the static size, so the caller must have rejected unknown kinds
// first, as read_gauge does.
int element_size(uint32_t kind) {
    return kind == K_ICON ? kIconSize : kind == K_MOVING ? kMovingSize : kStaticSize;
}

// A static image alone is not enough; the flag marks those the module draws at run time.
bool is_canvas(const uint8_t* e) { return rd32(e, E_KIND) == K_STATIC && (rd32(e, E_FLAGS) & kCreateDib); }

void check_failures(const char* name, int index, const uint8_t* e) {
    const uint32_t f = rd32(e, E_FAILURES);
    // Failure records are optional, so a null pointer passes.
    if (!f) return;
    // Two records of 12 bytes: one entry and the terminator, of which only the key at byte 12 is
    // checked.
    if (!readable(at(f), 2 * kFailureSize)) {
        fail("%s element %d: failure records at 0x%08x are not readable", name, index, f);
        return;
    }
    const uint8_t* r = at(f);
    if (rds32(r, 0) != 20 || rds32(r, 4) != 3 || rd32(r, 8) != 0 || rd32(r, 12) != 0)
        fail("%s element %d: failure records are not (20, 3, null) then the end (key 0 at byte 12): %d %d %u %d",
             name, index, rds32(r, 0), rds32(r, 4), rd32(r, 8), rds32(r, 12));
}

// Checks one gauge's records against kGauges and collects what the later phases need: the chain,
// the mouse areas and the design size. An early return leaves the width at 0, and main then
// refuses to place the gauges.
void read_gauge(int g, const uint8_t* header) {
    Gauge& G = g_gauges[g];
    const GaugeFacts& F = kGauges[g];
    G.facts = &F;
    G.header = const_cast<uint8_t*>(header);
    const char* name = F.name;
    if (!readable(header, kHeaderSize)) {
        fail("%s: the gauge header is not %d readable bytes", name, kHeaderSize);
        return;
    }
    if (rd32(header, H_VERSION) != kHeaderVersion)
        fail("%s: header version %u, not %u", name, rd32(header, H_VERSION), kHeaderVersion);
    const std::string got = text_at(rd32(header, H_NAME));
    if (got != name) fail("gauge %d of Linkage is named \"%s\", not \"%s\"", g, got.c_str(), name);
    if (rd32(header, H_DEFAULT_WIDTH) != F.default_width)
        fail("%s: default width field (44) is %u, not %u", name, rd32(header, H_DEFAULT_WIDTH), F.default_width);
    // Every field the module does not fill is zero, the parameter too (the host writes it).
    std::string nonzero;
    // Looks at all 63 words. The offsets up to 36 and 44, 80 and 84 may hold something; any other
    // word, such as 40 or 92, must be 0.
    for (int off = 0; off < kHeaderSize; off += 4) {
        const bool filled = off <= H_KILL || off == H_DEFAULT_WIDTH || off == H_MOUSE || off == H_CALLBACK;
        if (!filled && rd32(header, off) != 0) nonzero += " " + std::to_string(off);
    }
    if (!nonzero.empty())
        fail("%s: header fields the module does not fill are not zero, at bytes%s", name, nonzero.c_str());
    for (int off : {H_QUERY, H_INSTALL, H_INITIALIZE, H_UPDATE, H_GENERATE, H_DRAW, H_KILL})
        if (!is_code(rd32(header, off))) fail("%s: header routine at %d (0x%08x) is not code of the module", name, off, rd32(header, off));
    G.drivable = is_code(rd32(header, H_CALLBACK));
    if (!G.drivable) fail("%s: the gauge callback at 84 (0x%08x) is not code of the module", name, rd32(header, H_CALLBACK));

    // The element chain: the list at 8 holds the root; each element's successor list at 40 its successor.
    const uint32_t list = rd32(header, H_ELEMENTS);
    // The field points to a list of two words, the root element and a null. More than one entry
    // would mean siblings, which the walk below does not follow.
    if (!readable(at(list), 8) || !rd32(at(list), 0) || rd32(at(list), 4) != 0) {
        fail("%s: the element list at 8 (0x%08x) is not a one-entry, null-terminated list", name, list);
        return;
    }
    uint8_t* e = at(rd32(at(list), 0));
    std::set<uint8_t*> seen;
    // The limit of 64 and the set of visited elements end the walk on a chain that loops back or
    // runs on through garbage.
    while (e && G.chain.size() < 64 && !seen.count(e)) {
        const int index = static_cast<int>(G.chain.size());
        // The first 60 bytes are common to the three kinds. The kind read from them then gives the
        // full size for the second test.
        if (!readable(e, 60)) {
            fail("%s element %d (0x%08x) is not readable", name, index, addr(e));
            break;
        }
        const uint32_t kind = rd32(e, E_KIND);
        if (kind != K_STATIC && kind != K_ICON && kind != K_MOVING) {
            fail("%s element %d: kind %u, not a static image (0), icon (4) or moving image (5)", name, index, kind);
            break;
        }
        if (!readable(e, element_size(kind))) {
            fail("%s element %d: not %d readable bytes for its kind", name, index, element_size(kind));
            break;
        }
        seen.insert(e);
        G.chain.push_back(e);
        // Null is accepted as well as the gauge's own header address.
        const uint32_t back = rd32(e, E_GAUGE);
        if (back && back != addr(header))
            fail("%s element %d: back pointer at 32 (0x%08x) is not its gauge header", name, index, back);
        check_failures(name, index, e);
        const uint32_t id = rd32(e, E_RESOURCE);
        int images = 1;
        if (kind == K_ICON) {
            images = rds32(e, I_IMAGES);
            if (rd32(e, I_SWITCH) != 3) fail("%s element %d: icon switch type %u, not 3", name, index, rd32(e, I_SWITCH));
            if (images < 1 || images > 16) fail("%s element %d: %d images", name, index, images);
            const uint32_t cb = rd32(e, I_CALLBACK);
            if (cb && !is_code(cb)) fail("%s element %d: icon callback 0x%08x is not code", name, index, cb);
            // An icon has to get its value from somewhere, as plot takes it either from this
            // callback or from the variable.
            if (!cb && !rd32(e, I_SOURCE)) fail("%s element %d: an icon with neither callback nor variable", name, index);
        } else if (kind == K_MOVING) {
            if (rd64(e, M_Y_MIN) != -4000 || rd64(e, M_Y_MAX) != 4000)
                fail("%s element %d: y range %g to %g, not -4000 to 4000", name, index, rd64(e, M_Y_MIN), rd64(e, M_Y_MAX));
        }
        // An icon's images have consecutive resource ids: three images from id 200 need 200, 201
        // and 202. The count is clamped to 1..16 so that a bad value, already reported, cannot
        // drive the loop.
        for (int i = 0; i < std::max(1, std::min(images, 16)); ++i)
            if (!bitmap(id + i).found) fail("%s element %d: bitmap resource %u is not in the module", name, index, id + i);
        const uint32_t next = rd32(e, E_NEXT);
        if (!next) break;
        if (!readable(at(next), 8) || rd32(at(next), 4) != 0) {
            fail("%s element %d: successor list at 40 (0x%08x) is not a one-entry, null-terminated list", name, index, next);
            break;
        }
        e = at(rd32(at(next), 0));
    }
    if (static_cast<int>(G.chain.size()) != F.chain)
        fail("%s: %zu elements in the chain, not %d", name, G.chain.size(), F.chain);
    if (!G.chain.empty()) {
        // From here on element_service accepts this address as a root.
        g_roots.insert(addr(G.chain[0]));
        // The design size is that of the root's bitmap. If the bitmap is missing the size stays 0,
        // and make_placement would divide by it; main stops before that.
        const Bitmap& root = bitmap(rd32(G.chain[0], E_RESOURCE));
        G.width = root.width;
        G.height = root.height;
    }
    for (size_t i = 0; i < G.chain.size(); ++i) {
        // Two canvas slots are compared, and an unused one holds -1, which equals no index.
        const bool want = static_cast<int>(i) == F.canvas[0] || static_cast<int>(i) == F.canvas[1];
        if (is_canvas(G.chain[i]) != want)
            fail("%s element %zu: %s", name, i, want ? "should be a canvas (static image with flag 0x20)" : "is a canvas, unexpectedly");
    }

    // The mouse areas: a parent, the children, the end of the parent, the end.
    const uint32_t table = rd32(header, H_MOUSE);
    if (!readable(at(table), kMouseAreaSize)) {
        fail("%s: the mouse-area table at 80 (0x%08x) is not readable", name, table);
        return;
    }
    uint8_t* a = at(table);
    // An unreadable entry gets the kind 99, which matches no expected kind, so the walk ends
    // there.
    auto kind_at = [&](int i) { return readable(a + i * kMouseAreaSize, kMouseAreaSize) ? rd32(a + i * kMouseAreaSize, A_KIND) : 99u; };
    // Reads without a test, so it may be used only for an index that kind_at has found readable.
    auto cursor_at = [&](int i) { return rds32(a + i * kMouseAreaSize, A_CURSOR); };
    if (kind_at(0) != A_PARENT || cursor_at(0) != -1)
        fail("%s: mouse area 0 is kind %u cursor %d, not a parent (1) with cursor -1", name, kind_at(0), cursor_at(0));
    int i = 1;
    // Stops at the first entry that is not a child, so i is then where the end of the parent is
    // expected.
    for (; i < 64 && kind_at(i) == A_CHILD; ++i) {
        uint8_t* c = a + i * kMouseAreaSize;
        const int32_t cursor = cursor_at(i);
        const uint32_t flags = rd32(c, A_FLAGS);
        if (cursor != 1 && cursor != 2 && cursor != 5) fail("%s: mouse area %d has cursor %d", name, i, cursor);
        if (flags != 0x20000000u && flags != 0x20200000u) fail("%s: mouse area %d has flags 0x%08x", name, i, flags);
        if (rd32(c, A_HELP) || rd32(c, A_EVENT)) fail("%s: mouse area %d has a help id or event id", name, i);
        if (!is_code(rd32(c, A_ROUTINE))) fail("%s: mouse area %d routine 0x%08x is not code", name, i, rd32(c, A_ROUTINE));
        G.areas.push_back(c);
    }
    // The order of the tests matters: a wrong or unreadable kind ends the condition before the
    // cursor is read. In the message, the cursor of an unreadable entry is shown as 0 for the same
    // reason.
    if (kind_at(i) != A_PARENT_END || cursor_at(i) != -1 || kind_at(i + 1) != A_END || cursor_at(i + 1) != -1)
        fail("%s: mouse areas end with kinds %u, %u and cursors %d, %d, not 3 and 0 with cursor -1", name, kind_at(i),
             kind_at(i + 1), kind_at(i) != 99u ? cursor_at(i) : 0, kind_at(i + 1) != 99u ? cursor_at(i + 1) : 0);
    if (static_cast<int>(G.areas.size()) != F.areas)
        fail("%s: %zu mouse areas, not %d", name, G.areas.size(), F.areas);
}

// --- Placements: the host's copy of a header, and its canvases.
struct Canvas {
    // Position in the gauge's chain. It names the output file and tells which elements come later
    // and may cover the canvas.
    int index = 0;
    uint8_t* element = nullptr;
    int width = 0, height = 0;
    HDC dc = nullptr;
    HBITMAP dib = nullptr;
    // Pixel memory of the DIB section, owned by dib. Copies of a Canvas share it, so drawing
    // through a copied placement overwrites the same picture.
    uint8_t* bits = nullptr;
    // Two picture records in the host's layout. The module is given their addresses, which belong
    // to this one copy of the Canvas, so attach has to run again after a placement was copied or
    // moved.
    uint8_t pictures[2][32] = {};
};

struct Placement {
    int gauge = 0;
    std::string param;
    bool null_param = false;
    // A private copy of the module's header, so that each placement can carry its own parameter
    // while the module's original stays as it was.
    uint8_t header[kHeaderSize] = {};
    int width = 0, height = 0;
    double fx = 1, fy = 1;  // placement size over design size
    int window = 0;         // the window it is placed in (-1: a virtual-cockpit texture)
    std::vector<Canvas> canvases;
    // plot writes these and write_canvases uses them to pick the icon image that covers a canvas.
    std::map<int, double> icon_values;  // by chain index, as last evaluated
};

// Rounds to the nearest pixel, halves upward: 131 at 1.5 is 196.5 and becomes 197. scaled does the
// same but never goes below 1, as a bitmap cannot have a zero side.
int placed(int design, double f) { return static_cast<int>(std::floor(design * f + 0.5)); }
int scaled(int design, double f) { return std::max(1, placed(design, f)); }

void make_canvases(Placement& p) {
    const Gauge& G = g_gauges[p.gauge];
    for (size_t i = 0; i < G.chain.size(); ++i) {
        if (!is_canvas(G.chain[i])) continue;
        const Bitmap& b = bitmap(rd32(G.chain[i], E_RESOURCE));
        // A missing bitmap was already reported by read_gauge and has no size to make a canvas
        // from.
        if (!b.found) continue;
        Canvas c;
        c.index = static_cast<int>(i);
        c.element = G.chain[i];
        c.width = scaled(b.width, p.fx);
        c.height = scaled(b.height, p.fy);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = c.width;
        // A negative height makes the rows run from the top down, the order in which
        // write_canvases writes them.
        bi.bmiHeader.biHeight = -c.height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        c.dc = CreateCompatibleDC(nullptr);
        c.dib = CreateDIBSection(c.dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!c.dc || !c.dib) usage_error("cannot create a DIB section");
        SelectObject(c.dc, c.dib);
        c.bits = static_cast<uint8_t*>(bits);
        // Both records describe the same pixels. At 197 by 100 the row is 197 * 4 = 788 bytes and
        // the whole picture 78800; 32-bit rows need no padding.
        for (auto& pic : c.pictures) {
            wr32(pic, 0, 6);  // 32-bit
            wr32(pic, 4, static_cast<uint32_t>(c.width));
            wr32(pic, 8, static_cast<uint32_t>(c.height));
            wr32(pic, 12, static_cast<uint32_t>(c.width * 4));
            wr32(pic, 20, static_cast<uint32_t>(c.width * 4 * c.height));
            wr32(pic, 24, addr(c.bits));
        }
        p.canvases.push_back(c);
    }
}

Placement make_placement(int g, const std::string& param, int width, int height) {
    Placement p;
    p.gauge = g;
    p.param = param;
    std::memcpy(p.header, g_gauges[g].header, kHeaderSize);
    p.width = width;
    p.height = height;
    // The factors are taken from the size asked for, so x and y may scale differently, as a panel
    // configuration can demand.
    p.fx = static_cast<double>(width) / g_gauges[g].width;
    p.fy = static_cast<double>(height) / g_gauges[g].height;
    make_canvases(p);
    return p;
}

std::string what(const Placement& p, const char* routine) {
    std::string s = std::string(kGauges[p.gauge].name) + " " + routine;
    if (p.null_param)
        s += " (null parameter)";
    else if (!p.param.empty())
        s += " (\"" + p.param + "\")";
    return s;
}

// Sends one service code to the gauge callback with this placement's header. g_gauge and g_code
// are set only for the length of the call, and the services use them to attribute and check what
// the module does.
void service(Placement& p, int32_t code, uint32_t extra = 0) {
    if (!g_gauges[p.gauge].drivable) return;
    // Written before every call, because copying or moving a placement may leave its string at a
    // new address.
    wr32(p.header, H_PARAMETERS, p.null_param ? 0 : addr(p.param.c_str()));
    g_gauge = p.gauge;
    g_code = code;
    call_module(what(p, code_name(code)), rd32(p.header, H_CALLBACK), {addr(p.header), static_cast<uint32_t>(code), extra});
    g_gauge = -1;
    g_code = -1;
}

// Calls one of the header's own routines. g_code stays -1, so a registration made from here counts
// as out of phase.
void routine(Placement& p, int offset, const char* name, std::vector<uint32_t> args = {}) {
    g_gauge = p.gauge;
    call_module(what(p, name), rd32(p.header, offset), std::move(args));
    g_gauge = -1;
}

// A canvas gets the host's DC, DIB and picture records, and the on-screen bit.
void attach(Placement& p, bool with_dc = true) {
    for (Canvas& c : p.canvases) {
        wr32(c.element, S_PICTURES, addr(c.pictures[0]));
        wr32(c.element, S_PICTURES + 4, addr(c.pictures[1]));
        // Without a device context both handles are null while the picture records stay in place;
        // check_gating uses this to see that nothing is drawn.
        wr32(c.element, S_DC, with_dc ? addr(c.dc) : 0);
        wr32(c.element, S_DIB, with_dc ? addr(c.dib) : 0);
        // Sets the starting point for drew. Without it, a bit cleared in an earlier draw would
        // pass for a new picture.
        wr32(c.element, E_FLAGS, rd32(c.element, E_FLAGS) | kOnScreen);
    }
}

// What a host does when it plots a gauge: icon and moving-image values.
void plot(Placement& p) {
    const Gauge& G = g_gauges[p.gauge];
    for (size_t i = 0; i < G.chain.size(); ++i) {
        uint8_t* e = G.chain[i];
        // Hidden elements are not evaluated, so their callbacks do not run and their last icon
        // value stays.
        if (rd32(e, E_FLAGS) & kHidden) continue;
        const uint32_t kind = rd32(e, E_KIND);
        double v = 0;
        if (kind == K_ICON) {
            // An icon's own callback takes precedence. Otherwise its variable is looked up, and
            // the value comes from the variable's callback if there is one, or straight from the
            // scenario.
            if (rd32(e, I_CALLBACK)) {
                call_module(what(p, "icon callback"), rd32(e, I_CALLBACK), {addr(e)}, &v);
            } else {
                svc_lookup_var(e + I_SOURCE);
                if (rd32(e, I_SOURCE_CALLBACK))
                    call_module(what(p, "icon variable callback"), rd32(e, I_SOURCE_CALLBACK), {addr(e + I_SOURCE)}, &v);
                else {
                    const auto it = g_sim.find(rd32(e, I_SOURCE));
                    // An id missing from the scenario gives 0, and so does a text, whose real
                    // member keeps its default.
                    v = it == g_sim.end() ? 0 : it->second.form == Form::Int ? it->second.integer : it->second.real;
                }
            }
            p.icon_values[static_cast<int>(i)] = v;
        } else if (kind == K_MOVING) {
            // The results for moving images are not used. The calls are made so that call_module
            // can check the callbacks' stack and registers.
            for (int cb : {M_X_CALLBACK, M_Y_CALLBACK})
                if (rd32(e, cb)) call_module(what(p, "moving-image callback"), rd32(e, cb), {addr(e)}, &v);
            for (auto [var, cb] : {std::pair{M_X_SOURCE, M_X_SOURCE_CALLBACK}, std::pair{M_Y_SOURCE, M_Y_SOURCE_CALLBACK}})
                if (rd32(e, cb)) {
                    // The lookup comes first, since the callback receives the variable record and
                    // should find the current value in it.
                    svc_lookup_var(e + var);
                    call_module(what(p, "moving-image variable callback"), rd32(e, cb), {addr(e + var)}, &v);
                }
        }
    }
}

// Meaningful only between an attach and the next one, and for the placement drawn last, because
// the flag lies in an element that all placements of the gauge share.
bool drew(const Canvas& c) { return (rd32(c.element, E_FLAGS) & kOnScreen) == 0; }

void frame(std::vector<Placement>& ps, double dt) {
    // The clock moves once a frame, before any gauge runs, so all gauges see the same time.
    g_sim[kClockVar].real += dt;
    // All updates finish before the first drawing, so a value one gauge publishes in its update
    // reaches the others in the same frame, whatever their order.
    for (auto& p : ps) {
        service(p, PRE_UPDATE);
        routine(p, H_UPDATE, "update routine");
        service(p, POST_UPDATE);
    }
    for (auto& p : ps) {
        attach(p);
        service(p, PRE_DRAW);
        // Checked directly after pre-draw, which is where a canvas has to be drawn. No placement
        // of the compared frames is gated, their parameter being empty.
        for (const Canvas& c : p.canvases)
            if (!drew(c))
                fail("%s canvas %d: no new picture (the on-screen bit is still set after pre-draw)",
                     kGauges[p.gauge].name, c.index);
        routine(p, H_DRAW, "draw routine");
        plot(p);
        service(p, POST_DRAW);
    }
}

void write_canvases(std::vector<Placement>& ps, const std::string& dir) {
    // GDI may hold drawing calls back in a batch; they must reach the bitmap before its bits are
    // read directly.
    GdiFlush();
    CreateDirectoryA(dir.c_str(), nullptr);
    std::ofstream list(dir + "/canvases.txt");
    for (auto& p : ps) {
        const Gauge& G = g_gauges[p.gauge];
        for (const Canvas& c : p.canvases) {
            // The name holds only the gauge and the chain index, so this expects one placement per
            // gauge, as main makes without a panel file.
            const std::string file = std::string(kGauges[p.gauge].name) + "-" + std::to_string(c.index) + ".ppm";
            std::ofstream out(dir + "/" + file, std::ios::binary);
            out << "P6\n" << c.width << " " << c.height << "\n255\n";
            std::vector<char> rgb(static_cast<size_t>(c.width) * c.height * 3);
            for (size_t i = 0; i < rgb.size() / 3; ++i) {
                // The DIB stores blue, green, red and an unused byte, while PPM wants red first:
                // byte 2 goes to 0 and byte 0 to 2.
                rgb[i * 3] = static_cast<char>(c.bits[i * 4 + 2]);
                rgb[i * 3 + 1] = static_cast<char>(c.bits[i * 4 + 1]);
                rgb[i * 3 + 2] = static_cast<char>(c.bits[i * 4]);
            }
            out.write(rgb.data(), static_cast<std::streamsize>(rgb.size()));
            list << "canvas " << kGauges[p.gauge].name << " " << c.index << " " << placed(rds32(c.element, E_X), p.fx)
                 << " " << placed(rds32(c.element, E_Y), p.fy) << " " << c.width << " " << c.height << " " << file << "\n";
            // Later elements that show are drawn over the canvas.
            for (size_t i = c.index + 1; i < G.chain.size(); ++i) {
                const uint8_t* e = G.chain[i];
                // Hidden elements cover nothing, and other canvases are left out because they are
                // compared as pictures themselves.
                if ((rd32(e, E_FLAGS) & kHidden) || is_canvas(e)) continue;
                uint32_t id = rd32(e, E_RESOURCE);
                if (rd32(e, E_KIND) == K_ICON) {
                    const int n = std::max(1, rds32(e, I_IMAGES));
                    // The icon's value is truncated and clamped to its images: with three images,
                    // 5.7 becomes 5 and then 2, and a negative value gives image 0.
                    const int v = static_cast<int>(p.icon_values[static_cast<int>(i)]);
                    id += static_cast<uint32_t>(std::min(std::max(v, 0), n - 1));
                }
                const Bitmap& b = bitmap(id);
                list << "cover " << kGauges[p.gauge].name << " " << c.index << " "
                     << placed(rds32(e, E_X), p.fx) << " " << placed(rds32(e, E_Y), p.fy) << " " << scaled(b.width, p.fx) << " "
                     << scaled(b.height, p.fy) << "\n";
            }
        }
    }
}

// --- The phases after the compared frames.

// Whether a display's placement draws: "vc" not while the main panel or its
// pop-up shows (the radio: the main panel only), "dp" only while the main
// panel shows without the pop-up, its own string only while the pop-up is
// open; any other parameter always.
bool should_draw(const GaugeFacts& F, const std::string& param, bool main, bool popup) {
    // Only the first two letters are compared, so "vcx" is treated as "vc". With the main panel
    // hidden and the pop-up open, a "vc" placement of the EIC must stay blank while the radio's
    // still draws.
    if (param.compare(0, 2, "vc") == 0) return !main && (std::strcmp(F.name, "RADIO") == 0 || !popup);
    if (param.compare(0, 2, "dp") == 0) return main && !popup;
    // own is null for gauges that are not displays, so callers must leave those out before they
    // get here.
    if (param.compare(0, 3, F.own) == 0) return popup;
    return true;
}

// Which placement strings draw in which window states: main panel and own
// pop-up visibility, and whether each parameter draws.
void check_gating(std::vector<Placement>& ps) {
    // The checks below replace the window states; the scenario's own are put back before the
    // device-context tests.
    const auto saved = g_windows;
    for (auto& base : ps) {
        const GaugeFacts& F = kGauges[base.gauge];
        if (!F.own) continue;
        for (const bool main : {true, false})
            for (const bool popup : {false, true}) {
                // Only this gauge's pop-up varies and the others stay closed. Two panel states,
                // two pop-up states and six parameters give 24 cases for each display.
                g_windows = {{kWindowMain, main}, {50, false}, {300, false}, {310, false}, {320, false}};
                g_windows[F.popup] = popup;
                for (const std::string param : {"dp", F.own, "vc", "vcx", "xx", ""}) {
                    // Works on a copy so that the caller's parameter is kept. The copy has its own
                    // header and picture records, and attach points the shared elements at them.
                    Placement p = base;
                    p.param = param;
                    attach(p);
                    service(p, PRE_UPDATE);
                    service(p, PRE_DRAW);
                    const bool want = should_draw(F, param, main, popup);
                    for (const Canvas& c : p.canvases)
                        if (drew(c) != want)
                            fail("%s canvas %d with parameter \"%s\", main panel %s, window %d %s: %s", F.name, c.index,
                                 param.c_str(), main ? "visible" : "hidden", F.popup, popup ? "open" : "closed",
                                 want ? "drew nothing" : "drew, but this placement is gated");
                }
            }
    }
    g_windows = saved;
    // No device context, or no parameter string: nothing is drawn, nothing breaks.
    for (auto& base : ps) {
        if (base.canvases.empty()) continue;
        Placement p = base;
        // The on-screen bit is set but there is nothing to draw on, so it must still be set after
        // pre-draw.
        attach(p, false);
        service(p, PRE_UPDATE);
        service(p, PRE_DRAW);
        for (const Canvas& c : p.canvases)
            if (drew(c)) fail("%s canvas %d: a new picture without a device context", kGauges[p.gauge].name, c.index);
        // With a null parameter there is no verdict on the picture; the calls only have to return
        // with the stack and registers intact.
        p.null_param = true;
        attach(p);
        service(p, PRE_UPDATE);
        service(p, PRE_DRAW);
    }
}

void check_clicks(std::vector<Placement>& ps) {
    for (auto& p : ps) {
        const Gauge& G = g_gauges[p.gauge];
        const GaugeFacts& F = kGauges[p.gauge];
        const uint8_t* area = nullptr;
        for (const uint8_t* a : G.areas) {
            const int x = rds32(a, A_BOX), y = rds32(a, A_BOX + 4), w = rds32(a, A_BOX + 8), h = rds32(a, A_BOX + 12);
            // The box is x, y, width and height in design pixels, with the right and lower edges
            // outside. The first area that holds the point takes the click.
            if (F.click_x >= x && F.click_x < x + w && F.click_y >= y && F.click_y < y + h) {
                area = a;
                break;
            }
        }
        if (!area) {
            fail("%s: no mouse area holds (%d, %d)", F.name, F.click_x, F.click_y);
            continue;
        }
        // Seven words as the mouse routine receives them: the position within the area, the
        // header, the area, then the position within the gauge. A click at (29, 259) in an area
        // that starts at (20, 250) has 9 and 9 in the first two.
        uint8_t event[28] = {};
        wr32(event, 0, static_cast<uint32_t>(F.click_x - rds32(area, A_BOX)));
        wr32(event, 4, static_cast<uint32_t>(F.click_y - rds32(area, A_BOX + 4)));
        wr32(event, 8, addr(p.header));
        wr32(event, 12, addr(area));
        wr32(event, 16, static_cast<uint32_t>(F.click_x));
        wr32(event, 20, static_cast<uint32_t>(F.click_y));
        // Emptied so that events from the frames or from an earlier click are not counted.
        g_keys.clear();
        g_gauge = p.gauge;
        char label[64];
        std::snprintf(label, sizeof label, "%s mouse area at (%d, %d)", F.name, F.click_x, F.click_y);
        call_module(label, rd32(area, A_ROUTINE), {addr(event), rd32(area, A_FLAGS)});
        g_gauge = -1;
        std::string sent;
        for (auto [k, v] : g_keys) sent += " " + std::to_string(k) + "/" + std::to_string(v);
        if (F.key) {
            // Exactly one event is allowed, so a duplicate fails just as a wrong id or value does.
            if (g_keys.size() != 1 || g_keys[0].first != F.key || g_keys[0].second != F.value)
                fail("%s: a click at (%d, %d) sent key events [%s ], not [ %u/%u ]", F.name, F.click_x, F.click_y,
                     sent.c_str(), F.key, F.value);
        } else if (!g_keys.empty()) {
            fail("%s: a click at (%d, %d) sent key events [%s ], none expected", F.name, F.click_x, F.click_y, sent.c_str());
        }
        if (p.gauge == kEicSel) {
            auto it = g_registered.find("eic_modo");
            // Stays 0 when the variable is not registered, which differs from the expected page
            // and so is reported too.
            uint32_t page = 0;
            if (it != g_registered.end()) std::memcpy(&page, it->second.storage, 4);
            if (page != kEicSelClickPage) fail("EIC_SEL: after a click on HYD eic_modo reads %u, not %u", page, kEicSelClickPage);
        }
    }
}

void write_published(const std::string& name, double v) {
    for (const PublishedFacts& f : kPublished) {
        if (name != f.name) continue;
        auto it = g_registered.find(name);
        // A name without storage was already reported by check_registered, so there is nothing to
        // write.
        if (it == g_registered.end()) return;
        if (f.format == Format::F64) {
            std::memcpy(it->second.storage, &v, 8);
        } else {
            // The signed form keeps negative numbers, -1 becoming 0xFFFFFFFF. The unsigned one
            // goes through 64 bits so that values above 2147483647 survive the conversion.
            const uint32_t u = f.format == Format::I32 ? static_cast<uint32_t>(static_cast<int32_t>(v))
                                                       : static_cast<uint32_t>(static_cast<long long>(v));
            std::memcpy(it->second.storage, &u, 4);
        }
        return;
    }
    // Reached only when no row of kPublished has the name, which is an error in the scenario and
    // not in the module.
    usage_error("published \"" + name + "\" is no panel's variable");
}

void check_registered(const char* when, bool present) {
    // With present false this loop reports nothing; the second loop then reports each name that is
    // still there.
    for (const PublishedFacts& f : kPublished) {
        auto it = g_registered.find(f.name);
        if (present && it == g_registered.end())
            fail("after %s, \"%s\" of %s is not registered", when, f.name, kGauges[f.owner].name);
        else if (present && it->second.owner != f.owner)
            fail("\"%s\" is registered by %s, not %s", f.name,
                 it->second.owner >= 0 ? kGauges[it->second.owner].name : "no gauge", kGauges[f.owner].name);
    }
    // The reverse direction: after installation a registered name has to be in kPublished, and
    // after the kill phase no name may remain.
    for (const auto& [name, r] : g_registered) {
        bool known = false;
        for (const PublishedFacts& f : kPublished) known |= name == f.name;
        if (!present)
            fail("after %s, \"%s\" is still registered", when, name.c_str());
        else if (!known)
            fail("\"%s\" is registered, but no panel publishes it", name.c_str());
    }
}


// --- A panel configuration, placed as the host places it.
std::string trim(const std::string& s) {
    // A string of nothing but blanks has no first character to find and gives an empty result, not
    // an invalid substr.
    const size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}
std::string lower(std::string s) {
    // The cast is needed because tolower is undefined for negative values other than EOF, which a
    // plain char may hold.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
// NN of PREFIXNN, or -1.
int numbered(const std::string& key, const std::string& prefix) {
    // Exactly two digits must follow the prefix, which the caller gives in lower case: "Gauge07"
    // is 7, while "gauge7" and "gauge007" give -1.
    if (key.size() != prefix.size() + 2 || lower(key.substr(0, prefix.size())) != prefix) return -1;
    if (!std::isdigit(static_cast<unsigned char>(key[prefix.size()])) || !std::isdigit(static_cast<unsigned char>(key[prefix.size() + 1])))
        return -1;
    return std::stoi(key.substr(prefix.size()));
}

// Gauge lines are kept apart from the other keys and ordered by number, so check_gapless can walk
// them upward; each value keeps its line number for the reports.
struct PanelSection {
    std::string name;
    int line = 0;
    std::map<std::string, std::pair<std::string, int>> keys;  // lower-case key: value, line
    std::map<int, std::pair<std::string, int>> gauges;         // gaugeNN: line text, line
};

void check_gapless(const std::string& where, const std::map<int, std::pair<std::string, int>>& numbers, const char* what) {
    // Numbers must run 0, 1, 2 and on. With 00, 01 and 03 present, the entry 03 meets the expected
    // 2 and is reported. The walk stops at the first gap, since everything after it is affected as
    // well.
    int expect = 0;
    for (const auto& [n, v] : numbers) {
        if (n != expect) {
            fail("panel.cfg:%d: %s: %s%02d follows a gap (no %s%02d): it and every later one are dropped", v.second,
                 where.c_str(), what, n, what, expect);
            return;
        }
        ++expect;
    }
}

// Reads the whole file into sections first and places the gauges afterwards. Mistakes in the
// content are reported and reading goes on; only a file that cannot be opened ends the run.
std::vector<Placement> read_panel(const std::string& path) {
    std::ifstream f(path);
    if (!f) usage_error(path + ": cannot read");
    std::vector<PanelSection> sections;
    std::string line;
    for (int n = 1; std::getline(f, line); ++n) {
        // Comments are cut before trimming, so a line that holds only a comment becomes empty and
        // is skipped.
        const size_t comment = line.find("//");
        if (comment != std::string::npos) line.resize(comment);
        line = trim(line);
        if (line.empty()) continue;
        if (line[0] == '[') {
            if (line.back() != ']') fail("panel.cfg:%d: section header without ]", n);
            sections.push_back(PanelSection{lower(trim(line.substr(1, line.size() - 2))), n, {}, {}});
            continue;
        }
        const size_t eq = line.find('=');
        if (sections.empty() || eq == std::string::npos) {
            fail("panel.cfg:%d: \"%s\" is neither a section nor key=value in one", n, line.c_str());
            continue;
        }
        const std::string key = lower(trim(line.substr(0, eq))), value = trim(line.substr(eq + 1));
        PanelSection& sec = sections.back();
        const int g = numbered(key, "gauge");
        if (g >= 0) {
            sec.gauges[g] = {value, n};
        } else {
            if (sec.keys.count(key)) fail("panel.cfg:%d: [%s] gives %s twice", n, sec.name.c_str(), key.c_str());
            sec.keys[key] = {value, n};
        }
    }
    // Collected before any window section is looked at, so the titles may stand anywhere in the
    // file.
    std::map<int, std::pair<std::string, int>> titles;
    for (const PanelSection& sec : sections)
        if (sec.name == "window titles")
            for (const auto& [k, v] : sec.keys) {
                const int w = numbered(k, "window");
                if (w < 0) fail("panel.cfg:%d: [Window Titles] holds %s, not WindowNN", v.second, k.c_str());
                else titles[w] = v;
            }
    if (titles.empty()) fail("panel.cfg: no [Window Titles] with Window00 and on");
    check_gapless("[Window Titles]", titles, "Window");

    std::vector<Placement> ps;
    // Each pair records that a gauge has a placement in a window; the coverage check at the end
    // asks only whether a pair exists.
    std::set<std::pair<int, int>> places;  // gauge, window (-1 virtual cockpit)
    for (const PanelSection& sec : sections) {
        const int w = numbered(sec.name, "window");
        const int vc = numbered(sec.name, "vcockpit");
        if (w < 0 && vc < 0) continue;
        if (w >= 0 && !titles.count(w)) fail("panel.cfg:%d: [%s] has no title in [Window Titles]: it is never made", sec.line, sec.name.c_str());
        // Stays -1 for a virtual-cockpit section, which has a texture and no window id.
        int window = -1;
        if (w >= 0) {
            auto id = sec.keys.find("ident");
            if (id == sec.keys.end()) {
                fail("panel.cfg:%d: [%s] has no ident", sec.line, sec.name.c_str());
                continue;
            }
            const std::string v = id->second.first;
            window = v == "MAIN_PANEL" ? 0 : v == "RADIO_STACK_PANEL" ? 50 : std::atoi(v.c_str());
            // atoi gives 0 for text that is no number, which would pass for the main panel; 0 is
            // therefore accepted only when it was written as such.
            if (window == 0 && v != "MAIN_PANEL" && v != "0") fail("panel.cfg:%d: ident \"%s\" is not a window id", id->second.second, v.c_str());
        } else {
            auto t = sec.keys.find("texture");
            if (t == sec.keys.end() || t->second.first.empty() || t->second.first[0] != '$')
                fail("panel.cfg:%d: [%s] has no texture=$name", sec.line, sec.name.c_str());
        }
        for (const char* need : {"size_mm"})
            if (!sec.keys.count(need)) fail("panel.cfg:%d: [%s] has no %s", sec.line, sec.name.c_str(), need);
        check_gapless("[" + sec.name + "]", sec.gauges, "gauge");
        for (const auto& [n, v] : sec.gauges) {
            std::vector<std::string> parts;
            std::stringstream in(v.first);
            // "gauges!EIC, 0, 0, 131, 100, vc" gives six parts, the last being the parameter. With
            // five parts the parameter is empty.
            for (std::string part; std::getline(in, part, ',');) parts.push_back(trim(part));
            const size_t bang = parts.empty() ? std::string::npos : parts[0].find('!');
            if (bang == std::string::npos || parts.size() < 5 || parts.size() > 6) {
                fail("panel.cfg:%d: expected gaugeNN=FILE!GAUGE, x, y, w, h[, parameter], got \"%s\"", v.second, v.first.c_str());
                continue;
            }
            if (lower(parts[0].substr(0, bang)) != "gauges")
                fail("panel.cfg:%d: the file is \"%s\", not gauges", v.second, parts[0].substr(0, bang).c_str());
            int g = -1;
            // The gauge name must match in case as well, while the file name before the
            // exclamation mark is compared in lower case.
            for (int i = 0; i < 7; ++i)
                if (parts[0].substr(bang + 1) == kGauges[i].name) g = i;
            if (g < 0) {
                fail("panel.cfg:%d: no gauge is named \"%s\"", v.second, parts[0].substr(bang + 1).c_str());
                continue;
            }
            const int width = std::atoi(parts[3].c_str()), height = std::atoi(parts[4].c_str());
            const std::string param = parts.size() == 6 ? parts[5] : "";
            // Rejected before the canvases are made, since a size of zero or an extreme one could
            // not be given a DIB section.
            if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
                fail("panel.cfg:%d: size %s x %s", v.second, parts[3].c_str(), parts[4].c_str());
                continue;
            }
            if (param.find_first_of(" \t") != std::string::npos)
                fail("panel.cfg:%d: parameter \"%s\" is not one plain word", v.second, param.c_str());
            Placement p = make_placement(g, param, width, height);
            p.window = window;
            ps.push_back(std::move(p));
            places.insert({g, window});
        }
    }
    // Each gauge needs a place on the main panel and on a virtual-cockpit texture, and each
    // display one in its own pop-up window too.
    for (int g = 0; g < 7; ++g) {
        if (!places.count({g, kWindowMain})) fail("panel.cfg: %s is not on the main panel", kGauges[g].name);
        if (!places.count({g, -1})) fail("panel.cfg: %s is on no virtual-cockpit texture", kGauges[g].name);
        if (kGauges[g].popup >= 0 && !places.count({g, kGauges[g].popup}))
            fail("panel.cfg: %s is not in its pop-up window %d", kGauges[g].name, kGauges[g].popup);
    }
    return ps;
}

// In every view (main panel shown or not, pop-ups open or closed), each
// placement of a display draws as its parameter says, and each display
// draws somewhere.
void check_panel_views(std::vector<Placement>& ps) {
    for (const bool main : {true, false})
        for (const bool open : {false, true}) {
            // All pop-ups open or close together, which gives four views in all.
            g_windows = {{kWindowMain, main}, {50, open}, {300, open}, {310, open}, {320, open}};
            // All placements are updated before any is drawn, as in frame.
            for (auto& p : ps) service(p, PRE_UPDATE);
            std::map<int, int> count;
            for (auto& p : ps) {
                attach(p);
                service(p, PRE_DRAW);
                // Gauges without a canvas have no drawing to judge; their callbacks still ran
                // above.
                if (p.canvases.empty()) continue;
                int n = 0;
                for (const Canvas& c : p.canvases) n += drew(c);
                // The canvases of one placement must draw together or not at all. The PFD has two,
                // so a count of 1 is a failure.
                if (n != 0 && n != static_cast<int>(p.canvases.size()))
                    fail("%s (\"%s\"): only some of its canvases drew", kGauges[p.gauge].name, p.param.c_str());
                // Counts placements that drew, not canvases; a display whose count is 0 would be
                // blank in this view.
                if (n) ++count[p.gauge];
                if ((n != 0) != should_draw(kGauges[p.gauge], p.param, main, open))
                    fail("main panel %s, pop-ups %s: %s with parameter \"%s\" in window %d %s", main ? "shown" : "hidden",
                         open ? "open" : "closed", kGauges[p.gauge].name, p.param.c_str(), p.window,
                         n ? "drew, but it is gated" : "drew nothing");
                plot(p);
            }
            for (int g = 0; g < 7; ++g)
                if (kGauges[g].popup >= 0 && count[g] == 0)
                    fail("main panel %s, pop-ups %s: %s drew in none of its placements", main ? "shown" : "hidden",
                         open ? "open" : "closed", kGauges[g].name);
        }
}

// The stack check must see a C-convention callee, or its silence means nothing.
uint32_t __cdecl probe_cdecl(uint32_t a, uint32_t b) { return a - b; }
// The same subtraction under both conventions, so that only the stack handling differs between the
// two calls.
uint32_t __stdcall probe_stdcall(uint32_t a, uint32_t b) { return a - b; }
void check_the_check() {
    const uint32_t args[2] = {7, 2};
    const uint32_t c = conf_call(reinterpret_cast<void*>(probe_cdecl), args, 2, nullptr);
    // Has to be copied here, as the second call replaces it.
    const int32_t c_delta = conf_esp_delta;
    const uint32_t s = conf_call(reinterpret_cast<void*>(probe_stdcall), args, 2, nullptr);
    // 7 - 2 = 5 also proves the argument order, since swapped arguments would give -5. The cdecl
    // callee leaves its 8 bytes on the stack and must be seen to; the stdcall one must show 0.
    if (c != 5 || c_delta != -8 || s != 5 || conf_esp_delta != 0) {
        std::printf("conformance: the stack check does not work (C convention %d, stdcall %d)\n", c_delta, conf_esp_delta);
        std::exit(3);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Without buffering, every line printed before a fault has already left the process.
    setvbuf(stdout, nullptr, _IONBF, 0);
    // Installed before the module is loaded, so that a fault during loading is reported as well.
    SetUnhandledExceptionFilter(on_fault);
    check_the_check();
    std::vector<std::string> pos;
    double scale = 1;
    int frames = 20;
    std::string panel;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that comes last without its value does not match and is taken as a positional
        // argument; for a positional list that is then too long, the usage text appears.
        if (a == "--panel" && i + 1 < argc) {
            panel = argv[++i];
        } else if ((a == "--scale" || a == "--frames") && i + 1 < argc) {
            const double v = std::atof(argv[++i]);
            if (a == "--scale") scale = v; else frames = static_cast<int>(v);
        } else {
            pos.push_back(a);
        }
    }
    const bool args = panel.empty() ? pos.size() >= 2 && pos.size() <= 3 : pos.size() == 1;
    // The scale test is written as a negated range so that a NaN fails it too. Text that is no
    // number reads as 0 and is refused for both options.
    if (!args || !(scale >= 0.5 && scale <= 4) || frames < 1 || frames > 1000)
        usage_error("usage: conformance.exe GAUGES.DLL VALUES.txt [OUT_DIR] [--scale 0.5..4] [--frames 1..1000]\n"
                    "       conformance.exe GAUGES.DLL --panel PANEL.cfg");
    if (panel.empty()) load_values(pos[1]);

    g_module = LoadLibraryA(pos[0].c_str());
    if (!g_module) usage_error(pos[0] + ": cannot load (error " + std::to_string(GetLastError()) + ")");
    // A module handle is the base address of the loaded image, so the PE headers can be read from
    // it directly to learn its size.
    g_image = reinterpret_cast<uint8_t*>(g_module);
    {
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(g_image);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(g_image + dos->e_lfanew);
        g_image_size = nt->OptionalHeader.SizeOfImage;
    }
    g_install_handle = g_module;
    auto* linkage = reinterpret_cast<uint8_t*>(GetProcAddress(g_module, "Linkage"));
    auto* imports = reinterpret_cast<uint8_t*>(GetProcAddress(g_module, "ImportTable"));
    if (!linkage || !imports) {
        std::printf("FAIL: the module exports no %s\n", linkage ? "ImportTable" : "Linkage");
        return 1;
    }

    // Linkage and ImportTable.
    if (rd32(linkage, 0) != kModuleId) fail("Linkage: module id 0x%x, not 0x%x", rd32(linkage, 0), kModuleId);
    // Words of Linkage as used here: id at 0, init and deinit routines at 4 and 8, flags and
    // priority at 12 and 16, version at 20, then the list of gauge headers from 24.
    if (rd32(linkage, 12) || rd32(linkage, 16)) fail("Linkage: flags or priority not 0");
    if (rd32(linkage, 20) != kModuleVersion) fail("Linkage: module version 0x%x, not 0x%x", rd32(linkage, 20), kModuleVersion);
    for (int g = 0; g < 7; ++g) {
        const uint32_t h = rd32(linkage, 24 + 4 * g);
        if (!h) {
            fail("Linkage: gauge list ends after %d gauges", g);
            return 1;
        }
        read_gauge(g, at(h));
    }
    // Seven pointers from byte 24 end at 24 + 28 = 52, where the null has to be.
    if (rd32(linkage, 24 + 28)) fail("Linkage: gauge list not ended by a null pointer after 7 gauges");
    // Pairs of an id and a pointer. The services pointer must still be null, because filling it is
    // the host's part and happens below.
    if (rd32(imports, 0) != kServicesId || rd32(imports, 4) != 0 || rd32(imports, 8) != 0 || rd32(imports, 12) != 0)
        fail("ImportTable is not (0x0F, null), (0, null): %u 0x%08x %u 0x%08x", rd32(imports, 0), rd32(imports, 4),
             rd32(imports, 8), rd32(imports, 12));
    // Without a header or a design width no placement can be scaled, so the run ends here with the
    // failures found so far.
    for (const Gauge& G : g_gauges)
        if (!G.header || G.width <= 0) {
            std::printf("conformance: the gauges cannot be placed; %d checks failed\n", g_failures);
            return 1;
        }

    // The table must be in place before the first call into the module, the init routine included,
    // as any module code may use the services.
    wr32(imports, 4, addr(make_services()));
    if (rd32(linkage, 4)) call_module("module init", rd32(linkage, 4), {});

    std::vector<Placement> ps;
    if (!panel.empty()) {
        ps = read_panel(panel);
    } else {
        for (int g = 0; g < 7; ++g)
            ps.push_back(make_placement(g, "", scaled(g_gauges[g].width, scale), scaled(g_gauges[g].height, scale)));
    }
    // Set before the gauges start, so a gauge that checks or registers a name finds it with the
    // scenario's value.
    for (const auto& [name, v] : g_named_start) g_named[named_id(name.c_str(), true)].second = v;

    g_context = "start";
    // Each phase is completed for all placements before the next one begins. A name one gauge
    // registers in pre-install is thus there when another binds it in a later phase, whatever
    // their order.
    for (auto& p : ps) {
        service(p, PRE_QUERY);
        routine(p, H_QUERY, "query routine");
        service(p, POST_QUERY);
    }
    for (auto& p : ps) {
        service(p, PRE_INSTALL, addr(g_module));
        routine(p, H_INSTALL, "install routine", {addr(g_module)});
        service(p, POST_INSTALL, addr(g_module));
    }
    // Checked here because registration is allowed only in pre-install, which all placements have
    // now been through.
    check_registered("pre-install", true);
    for (auto& p : ps) {
        service(p, PRE_INITIALIZE);
        routine(p, H_INITIALIZE, "initialize routine");
        service(p, POST_INITIALIZE);
    }
    for (auto& p : ps) {
        service(p, PRE_GENERATE);
        routine(p, H_GENERATE, "generate routine", {0});
        service(p, POST_GENERATE);
    }
    // A name this host does not publish binds to nothing; the gauge must live with that.
    for (const std::string& b : g_bound_unknown) note("%s bound to a name this host does not publish", b.c_str());
    for (auto& p : ps) service(p, CONNECT);
    // Written once the start phases are over, so that nothing a gauge sets while starting replaces
    // the scenario's values.
    for (const auto& [name, v] : g_published_start) write_published(name, v);
    // Applied a second time for the same reason: a gauge may have changed these variables while it
    // started.
    for (const auto& [name, v] : g_named_start) g_named[named_id(name.c_str(), true)].second = v;

    if (!panel.empty()) {
        g_context = "views of " + panel;
        check_panel_views(ps);
    } else {
        g_context = "frames";
        // The counter is global so that fail and on_fault can print it; it goes back to 0 for the
        // phases that are not frames.
        for (g_frame = 1; g_frame <= frames; ++g_frame) frame(ps, 1.0 / 18);
        g_frame = 0;
        // This has to come before the gating checks, whose copied placements draw into the same
        // pixel memory.
        if (pos.size() == 3) write_canvases(ps, pos[2]);
        g_context = "view gating";
        check_gating(ps);
        g_context = "clicks";
        // Left to the end because clicks change the module's state, eic_modo for one.
        check_clicks(ps);
    }

    g_context = "stop";
    for (auto& p : ps) {
        service(p, PRE_KILL);
        routine(p, H_KILL, "kill routine");
        service(p, POST_KILL);
    }
    // All gauges have been through pre-kill by now, so any name still registered was never
    // withdrawn.
    check_registered("pre-kill", false);
    for (auto& p : ps) service(p, DISCONNECT);
    if (rd32(linkage, 8)) call_module("module deinit", rd32(linkage, 8), {});

    for (const auto& [word, u] : g_unlisted) {
        // The failure is reported under the routine that first called the word, not under the
        // phase the run has reached by now.
        g_context = u.second;
        fail("word %d of the services table, which is no service, was called %ld times", word, u.first);
    }
    std::string used;
    for (const auto& [name, n] : g_service_calls) used += " " + name + " " + std::to_string(n);
    note("services called:%s", used.c_str());
    note("calls into the module: %ld", g_calls.calls);
    // The first number counts every occurrence and the second the different messages: one problem
    // seen in 20 frames gives 20 and 1.
    if (g_failures) {
        std::printf("conformance: %d checks failed (%zu distinct)\n", g_failures, g_repeats.size());
        return 1;
    }
    std::printf("conformance: passed\n");
    return 0;
}
