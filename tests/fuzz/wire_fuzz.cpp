// What the network hands the live server: request heads, WebSocket frames,
// page messages and Host header values.
#include <cstdint>
#include <string_view>

#include "app/serve.h"
#include "app/web_http.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// The host is built on the first call and kept for the life of the process, so a press from one
// input leaves its state for the next.
sim::Host& served_host() {
    static sim::Host* host = [] {
        fuzz::init_once();
        auto* h = new sim::Host;
        for (const auto& p : web::serve_placements()) h->add_placement(p);
        h->load();
        return h;
    }();
    return *host;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const web::ParseResult r = web::parse_request(text);
    // Consuming more than the input holds would send a caller past its buffer; the trap turns that
    // into a crash the fuzzer reports.
    if (r.status == web::ParseResult::Done && r.consumed > size) __builtin_trap();
    const web::WsParse f = web::parse_ws_frame(text, 512);
    if (f.status == web::WsParse::Frame && f.consumed > size) __builtin_trap();
    web::ClientMessage m;
    std::string error;
    if (web::parse_client_message(text, served_host(), m, error)) {
        // Only a press goes on to the host, the same one the parser was given.
        if (m.kind == web::ClientMessage::Down) served_host().hit(m.placement, m.x, m.y);
    }
    web::loopback_host(text);
    return 0;
}
