/*
 * Checks wrappers that stand in for another function and forward evaluation to it. One kind either
 * owns or borrows its function, copies it when cloned and falls back to a shared default; the
 * other shares one function between clones and may be empty. The tests follow who releases the
 * function, and what a read does when the stream is complete, partial or holds a null record.
 */
#include "Velmor/Math/CBinaryFunctionProxy.h"
#include "Velmor/Math/CFunctionMTRefCountProxy.h"
#include "Velmor/Math/CFunctionProxy.h"

#include "Common/Velmor/Math/RoundTrip.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Math/TBinaryFunction.h"
#include "Velmor/Math/TFunction.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace Velmor::Math;
using Velmor::Math::Testing::RoundTrip;
using Velmor::Testing::CMemoryDataStream;
using L = FunctionsLibrary;

TEST(CFunctionProxy, WithoutAFunctionActsAsTheSharedIdentity)
{
    // Ownership is claimed here, but the fallback is the shared instance, which the proxy must not
    // delete when it goes.
    CFunctionProxy proxy(nullptr, true);
    EXPECT_EQ(proxy.GetFunction(), TFunction<&L::Identity>::GetInstance());
    EXPECT_EQ(proxy.Evaluate(4.25), 4.25);
    EXPECT_EQ(CFunctionProxy().Evaluate(-2.0), -2.0);

    CBinaryFunctionProxy binary(nullptr, true);
    // The binary fallback is the average: (1 + 4) / 2 = 2.5.
    EXPECT_EQ(binary.Evaluate(1.0, 4.0), 2.5);
}

TEST(CFunctionProxy, ForwardsAndClonesIntoASeparateCopy)
{
    // The shared instance may not be given away, so a clone is made for the proxy to own.
    auto* square = TFunction<&L::Square>::GetInstance()->Clone();
    CFunctionProxy proxy(square, true);
    EXPECT_EQ(proxy.Evaluate(3.0), 9.0);

    const std::unique_ptr<IFunction> clone(proxy.Clone());
    const auto* clonedProxy = dynamic_cast<const CFunctionProxy*>(clone.get());
    ASSERT_NE(clonedProxy, nullptr);
    EXPECT_NE(clonedProxy->GetFunction(), square);
    proxy.SetFunction(nullptr, false); // releases square
    // The original function is gone by now, so this works only if the clone has a copy of its own.
    EXPECT_EQ(clone->Evaluate(3.0), 9.0);
}

TEST(CFunctionProxy, StoresItsFunctionAndIsRecreated)
{
    CFunctionProxy proxy(new CConstantFunction(2.5), true);
    const std::unique_ptr<IFunction> read = RoundTrip<IFunction>(proxy);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->GetTypeId(), CFunctionProxy::ClassId);
    EXPECT_EQ(read->Evaluate(0.0), 2.5);

    // False, because the shared instance is borrowed and must outlive the proxy.
    CBinaryFunctionProxy binary(TBinaryFunction<&L::Product>::GetInstance(), false);
    const std::unique_ptr<IBinaryFunction> readBinary = RoundTrip<IBinaryFunction>(binary);
    ASSERT_NE(readBinary, nullptr);
    EXPECT_EQ(readBinary->Evaluate(3.0, 4.0), 12.0);
}

TEST(CFunctionProxy, MissingValueFallsBackUnlessTheStreamIsPartial)
{
    CFunctionProxy proxy(new CConstantFunction(2.5), true);
    CMemoryDataStream empty;
    // A complete stream without the value fails and also replaces the old function with the
    // default.
    EXPECT_FALSE(proxy.DeSerializeFrom(empty));
    EXPECT_EQ(proxy.GetFunction(), TFunction<&L::Identity>::GetInstance());

    CConstantFunction borrowed(7.0);
    // Lives on the stack, so handing over ownership would delete it wrongly.
    proxy.SetFunction(&borrowed, false);
    CMemoryDataStream partial(true);
    EXPECT_TRUE(proxy.DeSerializeFrom(partial));
    EXPECT_EQ(proxy.GetFunction(), &borrowed);

    // A null record also gives the default.
    CMemoryDataStream nullRecord;
    ASSERT_TRUE(nullRecord.WriteObject("value", Velmor::Serialization::CTypeSerializer(nullptr)));
    proxy.DeSerializeFrom(nullRecord);
    EXPECT_EQ(proxy.GetFunction(), TFunction<&L::Identity>::GetInstance());
    // Replaced by the default, yet still readable, as a borrowed function is let go without being
    // deleted.
    EXPECT_EQ(borrowed.GetValue(), 7.0);
}

TEST(CFunctionMTRefCountProxy, ClonesShareOneFunctionThatOutlivesTheOriginal)
{
    auto* proxy = new CFunctionMTRefCountProxy(new CConstantFunction(3.0));
    std::unique_ptr<IFunction> clone(proxy->Clone());
    EXPECT_EQ(static_cast<CFunctionMTRefCountProxy*>(clone.get())->GetFunction(), proxy->GetFunction());
    delete proxy;
    EXPECT_EQ(clone->Evaluate(1.0), 3.0);

    // Released last on another thread.
    std::thread consumer([c = std::move(clone)]() mutable { c.reset(); });
    consumer.join();
}

TEST(CFunctionMTRefCountProxy, EmptyProxyGivesZeroAndStoresANullRecord)
{
    CFunctionMTRefCountProxy empty;
    // Unlike CFunctionProxy, an empty proxy of this kind gives 0, not its argument.
    EXPECT_EQ(empty.Evaluate(5.0), 0.0);
    const std::unique_ptr<IFunction> read = RoundTrip<IFunction>(empty);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<CFunctionMTRefCountProxy*>(read.get())->GetFunction(), nullptr);

    CFunctionMTRefCountProxy full(TFunction<&L::Square>::GetInstance()->Clone());
    const std::unique_ptr<IFunction> readFull = RoundTrip<IFunction>(full);
    ASSERT_NE(readFull, nullptr);
    EXPECT_EQ(readFull->Evaluate(3.0), 9.0);
}

TEST(CFunctionMTRefCountProxy, ReadingLeavesEarlierClonesWithTheOldFunction)
{
    CFunctionMTRefCountProxy proxy(new CConstantFunction(1.0));
    const std::unique_ptr<IFunction> before(proxy.Clone());

    CMemoryDataStream stream;
    CFunctionMTRefCountProxy source(new CConstantFunction(2.0));
    ASSERT_TRUE(source.SerializeTo(stream));
    ASSERT_TRUE(proxy.DeSerializeFrom(stream));
    EXPECT_EQ(proxy.Evaluate(0.0), 2.0);
    // The read swaps the proxy's function for a new one, so the earlier clone keeps the old.
    EXPECT_EQ(before->Evaluate(0.0), 1.0);

    // Partial content updates a copy, never the shared function.
    CMemoryDataStream partial(true);
    // Builds the record by hand with the content but no class identifier, so it can only update
    // the function already held.
    partial.MakeChild("value")
        .MakeChild(Velmor::Serialization::CTypeSerializer::GetContentName(CConstantFunction::ClassId).c_str())
        .Set("value", 5.0);
    const std::unique_ptr<IFunction> beforePartial(proxy.Clone());
    ASSERT_TRUE(proxy.DeSerializeFrom(partial));
    EXPECT_EQ(proxy.Evaluate(0.0), 5.0);
    EXPECT_EQ(beforePartial->Evaluate(0.0), 2.0);

    CMemoryDataStream empty;
    EXPECT_FALSE(proxy.DeSerializeFrom(empty));
    // The failed read drops the old function, leaving null.
    EXPECT_EQ(proxy.GetFunction(), nullptr);
    CFunctionMTRefCountProxy kept(new CConstantFunction(4.0));
    CMemoryDataStream emptyPartial(true);
    // The same empty content in a partial stream counts as nothing to change.
    EXPECT_TRUE(kept.DeSerializeFrom(emptyPartial));
    EXPECT_EQ(kept.Evaluate(0.0), 4.0);
}
