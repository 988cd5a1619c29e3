#pragma once

// Hooks for the tests only; nothing in the program calls these.

#include <cstddef>
#include <string>

namespace platform::http {

// "127.0.0.1:PORT": every request connects there instead of the URL's host,
// while the Host header still names the URL's host. Proxies are bypassed while
// set, so the machine's proxy settings cannot send a test elsewhere.
// Empty string: back to normal.
void set_connect_override_for_tests(std::string host_port);

// Shortens the connect and stall time-outs (seconds) so failure cases finish
// quickly. Zero or less restores the normal 60 s.
void set_timeouts_for_tests(long connect_seconds, long stall_seconds);

// Shortens the bound on a whole fetch (milliseconds) so that a server that
// never finishes is given up on quickly. Zero or less restores the normal
// two minutes.
void set_fetch_bound_for_tests(long milliseconds);

// The most body bytes a fetch keeps.
std::size_t max_body_bytes();

}  // namespace platform::http
