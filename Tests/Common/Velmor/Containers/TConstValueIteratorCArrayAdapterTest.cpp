/*
 * Walks a C array of strings through the iterator adapter and checks that it reports done before
 * First, past the last element, after Close and when there is nothing to walk.
 */
#include "Velmor/Containers/TConstValueIteratorCArrayAdapter.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Interpolation/TIdentityConverter.h"

#include <gtest/gtest.h>

#include <string>

namespace Velmor::Containers
{
namespace
{

using CStringArrayIterator =
    TConstValueIteratorCArrayAdapter<const char*, Core::CCharString, Core::TIdentityConverter<Core::CCharString, Core::CCharString>>;

TEST(ConstValueIteratorCArrayAdapterTest, WalksTheArrayAndIsDoneOutsideIt)
{
    const Core::CCharString formats[] = {Core::CCharString("public.utf8-plain-text"), Core::CCharString("public.file-url")};
    CStringArrayIterator iterator(formats, 2);
    EXPECT_TRUE(iterator.IsDone()) << "before First";
    // Joining the values with a separator checks their order and number in a single comparison.
    std::string walked;
    for (iterator.First(); !iterator.IsDone(); iterator.Next())
        walked += std::string(iterator.GetValue()) + ";";
    EXPECT_EQ(walked, "public.utf8-plain-text;public.file-url;");
    // First restarts the finished walk, so Close acts on a valid position.
    iterator.First();
    iterator.Close();
    EXPECT_TRUE(iterator.IsDone());
    iterator.Next();
    EXPECT_TRUE(iterator.IsDone()) << "Next after Close stays before the first";

    // The count of 3 must not matter when the array is null.
    CStringArrayIterator none(nullptr, 3);
    none.First();
    EXPECT_TRUE(none.IsDone()) << "without an array";
    CStringArrayIterator empty(formats, 0);
    empty.First();
    EXPECT_TRUE(empty.IsDone());
}

} // namespace
} // namespace Velmor::Containers
