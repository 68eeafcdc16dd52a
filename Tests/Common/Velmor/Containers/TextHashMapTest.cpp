/*
 * Checks a text hash against known FNV-1a 64-bit results, then the map built on it. Lookups take a
 * plain C string while the map stores its own std::string keys, and a null pointer is treated as
 * empty text in both places.
 */
#include "Velmor/Containers/TextHashMap.h"

#include <gtest/gtest.h>

using namespace Velmor::Containers;

TEST(TextHashMap, HashesWithFnv1a64)
{
    const struct
    {
        const char* text;
        std::uint64_t hash;
    } cases[] = {
        {"", 0xcbf29ce484222325ull},
        {"a", 0xaf63dc4c8601ec8cull},
        {"foobar", 0x85944171f73967e8ull},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HashText(c.text), c.hash);
    }
    EXPECT_EQ(HashText(nullptr), HashText(""));
    // bytes above 127 are hashed as unsigned
    EXPECT_NE(HashText("\xC3\xA9"), HashText("\x43\x29"));
}

TEST(TextHashMap, OwnsKeysAndComparesBytes)
{
    TTextHashMap<int> map;
    EXPECT_GE(map.bucket_count(), 16u);
    EXPECT_FLOAT_EQ(map.max_load_factor(), 1.0f);
    {
        char key[] = "Key";
        map.emplace(std::string(key), 1);
        key[0] = 'X'; // the map kept its own copy
    }
    EXPECT_TRUE(map.Contains("Key"));
    EXPECT_FALSE(map.Contains("key"));
    EXPECT_FALSE(map.Contains("Ke"));
    // This has to run before the empty key is added, because afterwards a null lookup finds that
    // entry.
    EXPECT_FALSE(map.Contains(nullptr));
    map.emplace(std::string(), 2);
    // An assertion rather than an expectation, since the next line dereferences the result.
    ASSERT_NE(map.Find(nullptr), map.end());
    EXPECT_EQ(map.Find(nullptr)->second, 2);
}
