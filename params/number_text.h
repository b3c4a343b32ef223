// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/float_ops.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Conversions of text to numbers, locale-aware in their decimal separator only.
namespace modalsynth {

// The decimal separator of the process's regional settings (LC_NUMERIC): its
// first character, "." where the settings give none. Read anew at every call.
std::string DecimalSeparator();

#ifndef __EMSCRIPTEN__
// Makes DecimalSeparator() give `separator` instead of the settings' until it
// is called with nothing: verify reads a report's parameter file as the
// regional settings of the one who wrote the report read it.
void OverrideDecimalSeparator(std::optional<std::string> separator);
#endif

#ifdef __EMSCRIPTEN__
// WebAssembly's C library knows the C locale alone: there the host (the page,
// or Node) says the separator of its regional settings, "." until it does.
void SetHostDecimalSeparator(std::string separator);
#endif

// A decimal real: optional spaces, an optional sign, digits with at most one
// separator among or around them (at least one digit or the separator), an
// optional exponent (E or e, an optional sign, digits), optional spaces, and
// nothing else. Returns the number in the C locale's spelling, or nothing when
// the text is not of that form.
std::optional<std::string> CanonicalDecimal(std::string_view text, std::string_view separator);

enum class RealStatus { Ok, NotNumber, OutOfRange };

template <typename T>
struct RealConversion {
    RealStatus status;
    T value;
};

// The text as the nearest double / extended value. OutOfRange when the
// magnitude is beyond the type's range; tiny values become denormals or 0.
RealConversion<double> TextToDouble(std::string_view text, std::string_view separator);
RealConversion<Ext> TextToExtended(std::string_view text, std::string_view separator);

// An integer: optional spaces, then either an optional sign and decimal digits
// within the 32-bit signed range, or "0x", "0X" or "$" followed by one to eight
// hexadecimal digits taken as a 32-bit pattern; nothing may follow.
std::optional<std::int32_t> TextToInteger(std::string_view text);

enum class IntegerStatus { Ok, NotInteger, OutOfRange };

struct IntegerConversion {
    IntegerStatus status;
    std::int32_t value;  // 0 unless Ok
};

// The same reading, telling apart a text of the integer form whose value the
// 32 bits cannot hold (decimal beyond the signed range, more than eight
// hexadecimal digits): OutOfRange.
IntegerConversion ConvertInteger(std::string_view text);

// A degree of stability typed by the user (the window, the response window,
// the command line), under the decimal separator: a decimal real rounded to
// the nearest 32-bit float. Unreadable: not a number, or beyond even the
// extended range; BeyondFloat: a number whose magnitude a 32-bit float cannot
// hold (storing it is an overflow).
struct TypedAlfa {
    enum class Status { Ok, Unreadable, BeyondFloat } status;
    float value;  // 0 unless Ok
};
TypedAlfa ParseTypedAlfa(std::string_view text, std::string_view separator);

}  // namespace modalsynth
