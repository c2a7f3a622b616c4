// `cockpit serve`: runs the frame loop live and serves the whole cockpit as
// one web page that a person flies with the mouse. One thread: the frame
// loop, every socket and every data feed share a poll() loop, so the module
// is only ever called from here, and no socket can hold up a frame; only
// the PNG encoding of the pictures runs on a worker thread.
//   web_conn.h    a connection: I/O, timeouts, HTTP requests, WebSocket frames
//   web_routes.h  what each HTTP request is answered with
//   web_page.h    the page's messages, both ways, and the served placements
//   web_feed.h    a network data feed joining the loop (the FlightGear link)
#pragma once

#include <map>
#include <optional>
#include <string>

#include "app/flightgear_link.h"
#include "app/start_error.h"
#include "app/web_page.h"
#include "app/web_routes.h"
#include "sim/scenario.h"

namespace web {

struct ServeOptions {
    std::string address = "127.0.0.1";
    int port = 8018;
    double rate = 18;  // frames per second
    std::optional<FlightgearOptions> flightgear;  // the live FlightGear link, when wanted
    std::map<std::string, nlohmann::json> pages;  // the layout file's pages, by name
};

// Runs until SIGINT or SIGTERM; prints the address to open on start.
// Throws StartError when it cannot listen (or start the FlightGear link).
int serve(const sim::Scenario& scenario, const ServeOptions& options);

}  // namespace web
