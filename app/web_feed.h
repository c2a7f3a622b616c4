// A network data feed that joins the serve loop beside the page sockets:
// the loop polls fd(), calls receive() when it is readable, flush() once a
// turn, and passes the page note that note_due() returns after each frame.
// The HTTP and WebSocket code never sees a feed.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace web {

class Feed {
public:
    virtual ~Feed() = default;
    // The key of this feed in /state and the page's hello ("flightgear").
    virtual const char* key() const = 0;
    // The socket to poll; -1 when the feed reads nothing this turn.
    virtual int fd() const = 0;
    // One line for the console when the server starts.
    virtual std::string describe() const = 0;
    // Reads everything waiting.
    virtual void receive() = 0;
    // Sends what is due back to the feed's peer.
    virtual void flush() = 0;
    // For /state; its "state" also goes into the page's hello.
    virtual nlohmann::json status() const = 0;
    // A text note for every page, when one is due; empty otherwise.
    virtual std::string note_due() = 0;
};

}  // namespace web
