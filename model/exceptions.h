// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace modalsynth {

// Root of the tool's failures. Every command reports a failure by throwing one of
// these; the front ends catch them and show the message.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// Text that is not a number where a number is required.
class EConvertError : public Exception {
    using Exception::Exception;
};

// Floating-point faults. They are raised by explicit checks so that no NaN or
// infinity ever reaches the engine's state.
class EZeroDivide : public Exception {
public:
    EZeroDivide() : Exception("Floating point division by zero") {}
};

class EInvalidOp : public Exception {
public:
    EInvalidOp() : Exception("Invalid floating point operation") {}
};

class EOverflow : public Exception {
public:
    EOverflow() : Exception("Floating point overflow") {}
};

}  // namespace modalsynth
