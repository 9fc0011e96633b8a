// Keeps exceptions inside our libraries: an exported C function runs its body through guarded(), which
// answers the function's failure value instead of letting anything thrown reach a C caller.
#pragma once

#include <exception>
#include <source_location>
#include <type_traits>

#include "platform/trace.h"

namespace platform {

namespace detail {

// Traces the exception being handled, naming the exported function it stopped.
inline void traceCaught(const std::source_location& where) noexcept {
    try {
        throw;
    } catch (const std::exception& error) {
        trace("%s: ended by an exception: %s\r\n", where.function_name(), error.what());
    } catch (...) {
        trace("%s: ended by an exception\r\n", where.function_name());
    }
}

}  // namespace detail

// Runs `body` and returns its result, or `failure` when it throws.
template <typename Body>
std::invoke_result_t<Body&> guarded(std::invoke_result_t<Body&> failure, Body&& body,
                                    std::source_location where = std::source_location::current()) noexcept {
    try {
        return body();
    } catch (...) {
        detail::traceCaught(where);
        return failure;
    }
}

// The same for a function without a result: anything thrown is traced and dropped.
template <typename Body>
requires std::is_void_v<std::invoke_result_t<Body&>>
void guarded(Body&& body, std::source_location where = std::source_location::current()) noexcept {
    try {
        body();
    } catch (...) {
        detail::traceCaught(where);
    }
}

}  // namespace platform
