/*
 * Feeds sha256Hex a table of inputs and compares the hex text it returns with digests written in
 * lower case. The row's name goes into the trace, so a mismatch tells which input failed.
 */
#include "mail/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace varnel {
namespace {

// The published examples, and the lengths where the padding needs a second block.
TEST(Sha256, GivesThePublishedDigests) {
    struct Row {
        const char* name;
        std::string data;
        const char* digest;
    };
    // Padding adds at least nine bytes, one marker and eight of length, to blocks of 64: 55 + 9 =
    // 64 still fits, 56 + 9 = 65 does not. The million is 15625 whole blocks, so its padding fills
    // a block of its own.
    const Row rows[] = {
        {"nothing", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two blocks of padding", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"fifty-five bytes, the last that pad in one block", std::string(55, 'a'),
         "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {"fifty-six bytes, the first that need two", std::string(56, 'a'),
         "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {"sixty-four bytes, one whole block", std::string(64, 'a'),
         "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {"a million a", std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(sha256Hex(row.data), row.digest);
    }
}

}  // namespace
}  // namespace varnel
