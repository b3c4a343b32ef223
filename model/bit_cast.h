// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <type_traits>

namespace modalsynth {

// std::bit_cast, through the compilers' builtin (GCC, Clang): the standard
// library of Debian's emscripten does not have std::bit_cast yet.
template <typename To, typename From>
    requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>)
constexpr To BitCast(const From& from) noexcept
{
    return __builtin_bit_cast(To, from);
}

}  // namespace modalsynth
