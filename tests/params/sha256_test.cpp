// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-256 against the digests published with FIPS 180-4's examples, and
// messages whose padding falls on either side of a block's end.
#include "params/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace modalsynth {
namespace {

TEST(Sha256, PublishedDigests)
{
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the block, the padding takes a second one.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& [message, digest] : cases)
        EXPECT_EQ(Sha256Hex(message), digest) << message.size() << " bytes";
}

TEST(Sha256, EveryByteCounts)
{
    std::string bytes(64, '\0');
    const std::string zeros = Sha256Hex(bytes);
    bytes[63] = '\x80';
    EXPECT_NE(Sha256Hex(bytes), zeros);
    EXPECT_NE(Sha256Hex(std::string(63, '\0')), zeros);
}

}  // namespace
}  // namespace modalsynth
