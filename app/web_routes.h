// The server's HTTP routing: which answer a complete request gets, from the
// page's assets, /state and the WebSocket upgrade at /ws. No sockets here.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/web_http.h"

namespace web {

struct RouteContext {
    bool loopback = true;  // listening on a loopback address: only loopback Host names are answered
    size_t pages = 0;      // live pages open now
    std::function<const std::string&()> state;  // the /state body of the current frame
    const std::map<std::string, nlohmann::json>* named_pages = nullptr;  // the layout file's, served at /p/NAME
    // For the browser tests only, empty otherwise: placement N's picture of
    // the current frame as R, G, B, A bytes into `body`, its frame and size
    // as header lines into `headers`; false when there is no placement N.
    std::function<bool(size_t n, std::string& body, std::string& headers)> test_picture = nullptr;
};

struct Routed {
    std::string response;  // the whole answer, head and body
    bool upgrade = false;  // the answer is the 101 that makes this connection a page
};

Routed route(const Request& q, const RouteContext& ctx);

// Whether `path` is the address of a one-gauge page ("/d/PFD").
bool is_page_path(std::string_view path);

// Whether a Host header names this machine's loopback interface (the only
// names a server listening there answers, which keeps other sites' pages
// from reaching it through a rebound name).
bool loopback_host(std::string_view host_header);

}  // namespace web
