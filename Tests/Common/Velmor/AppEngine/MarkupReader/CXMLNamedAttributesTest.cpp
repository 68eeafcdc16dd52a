/*
 * Checks that UTF-16 names and values are stored as UTF-8 pairs, that a pair which cannot be
 * converted is refused, and that the first use may come from several threads at once.
 */
#include "Velmor/AppEngine/MarkupReader/CXMLNamedAttributes.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using Velmor::AppEngine::CXMLNamedAttributes;

TEST(CXMLNamedAttributes, AddsTranscodedPairs)
{
    CXMLNamedAttributes attributes;
    EXPECT_TRUE(attributes.AddAttribute(u"name", u"Gain"));
    EXPECT_TRUE(attributes.AddAttribute(u"text", u"Verst\u00e4rker \u266b"));
    EXPECT_TRUE(attributes.AddAttribute(u"empty", u""));
    EXPECT_TRUE(attributes.AddAttribute(u"name", u"Drive")); // a repeated name keeps its last value
    EXPECT_FALSE(attributes.AddAttribute(nullptr, u"x"));

    // Five calls leave three pairs: the second "name" replaced the first, and the null name was
    // refused.
    EXPECT_EQ(attributes.GetCount(), 3);
    EXPECT_STREQ(attributes.GetValue("name"), "Drive");
    // The umlaut becomes two bytes of UTF-8 and the note three.
    EXPECT_STREQ(attributes.GetValue("text"), "Verst\xc3\xa4rker \xe2\x99\xab");
    EXPECT_STREQ(attributes.GetValue("empty"), "");
}

TEST(CXMLNamedAttributes, FirstUseFromSeveralThreads)
{
    // The XML library starts on first use, whichever thread that is.
    std::vector<std::thread> threads;
    // One int per thread: the elements are separate objects, so the threads can write without a
    // lock. The packed bits of a vector<bool> would not allow that.
    std::vector<int> results(4, 0);
    for (int i = 0; i < 4; ++i)
    {
        threads.emplace_back([&results, i] {
            CXMLNamedAttributes attributes;
            results[i] = attributes.AddAttribute(u"a", u"b") && attributes.GetCount() == 1;
        });
    }
    // The results may be read only after every join, and destroying a thread that is still
    // joinable would end the process.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(results, std::vector<int>(4, 1));
}

TEST(CXMLNamedAttributes, TextThatCannotBeConvertedIsNotAdded)
{
    CXMLNamedAttributes attributes;
    ASSERT_TRUE(attributes.AddAttribute(u"bad", u"before"));
    // A high surrogate with no low one after it is not valid UTF-16.
    const char16_t loneSurrogate[] = {u'a', char16_t(0xD800), 0};
    EXPECT_FALSE(attributes.AddAttribute(u"bad", loneSurrogate));
    EXPECT_FALSE(attributes.AddAttribute(loneSurrogate, u"x"));
    // The failed value did not touch the pair already stored under that name.
    EXPECT_EQ(attributes.GetCount(), 1);
    EXPECT_STREQ(attributes.GetValue("bad"), "before");
}
