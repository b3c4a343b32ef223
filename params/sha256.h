// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace modalsynth {

// The SHA-256 digest of the bytes (FIPS 180-4) as 64 lowercase hexadecimal
// digits: the fingerprint by which a parameter file is recognised.
std::string Sha256Hex(std::string_view bytes);

}  // namespace modalsynth
