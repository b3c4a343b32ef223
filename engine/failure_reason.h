// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <string>

namespace modalsynth {

// Why a computation failed, in Russian, for any exception it may throw: the
// floating-point faults by name ("деление на ноль", "переполнение",
// "недопустимая операция"), the tool's other failures and standard exceptions
// by their message, a lack of memory, and anything else as an unknown error.
std::string FailureReason(const std::exception_ptr& failure);

}  // namespace modalsynth
