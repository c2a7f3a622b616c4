// What `serve` was given but cannot start with: an address that does not
// resolve, a port in use or not allowed, a peer it cannot send to. Like any
// other bad input it is refused with exit status 2; faults of the program
// itself stay std::runtime_error (exit status 1).
#pragma once

#include <stdexcept>

namespace web {

class StartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace web
