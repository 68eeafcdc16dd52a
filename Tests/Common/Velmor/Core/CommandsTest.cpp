/*
 * Checks the command templates that bind an object to one of its member functions, with or without
 * an argument, a result or constness. CTarget records the calls made on it, and SArgumentSink
 * records what a command with an argument received. The wrapper tests then pair such a command
 * with a stored argument, so it can run through an Execute without parameters, and check who
 * destroys that argument.
 */
#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/Core/Commands/TArgCommandWrapper.h"
#include "Velmor/Core/Commands/TArgReturnCommand.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Core/Commands/TConstArgCommand.h"
#include "Velmor/Core/Commands/TConstCommand.h"
#include "Velmor/Core/Commands/TReturnCommand.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velmor::Core;

namespace
{

class IFirst
{
public:
    virtual ~IFirst() = default;
    virtual int First() { return 1; }
};

class ISecond
{
public:
    virtual ~ISecond() = default;
    virtual void Touch() = 0;
    virtual void Add(int amount) = 0;
    virtual int Twice(int value) = 0;
};

// Second base at a non-zero offset: the commands must adjust `this`.
class CTarget : public IFirst, public ISecond
{
public:
    void Touch() override { ++touched; }
    void Add(int amount) override { total += amount; }
    int Twice(int value) override { return 2 * value; }
    int Total() { return total; }
    // Const methods can still record their calls because peeked is mutable.
    void Peek() const { ++peeked; }
    void PeekWith(int amount) const { peeked += amount; }
    std::string tag = "target";
    int touched = 0;
    int total = 0;
    mutable int peeked = 0;
};

// Counts its live instances in a variable of the test, which must outlive them. The count shows
// whether a wrapper destroyed its argument, without touching the object afterwards.
class CCountedArgument
{
public:
    explicit CCountedArgument(int& live) : mLive(live) { ++mLive; }
    ~CCountedArgument() { --mLive; }
    int value = 5;

private:
    int& mLive;
};

struct SArgumentSink
{
    // -1 means that no call arrived, which differs from the 0 that Take stores for a null
    // argument.
    int received = -1;
    const CCountedArgument* last = nullptr;
    void Take(CCountedArgument* argument)
    {
        last = argument;
        received = argument != nullptr ? argument->value : 0;
    }
    void TakeValue(int value) { received = value; }
};

} // namespace

TEST(TCommand, CallsVirtualMembersThroughAnyBase)
{
    CTarget target;
    // The pointer refers to the ISecond part of the target, so each call has to go through virtual
    // dispatch to reach CTarget's overrides.
    ISecond* second = &target;
    TCommand<ISecond> touch(second, &ISecond::Touch);
    ICommand& command = touch;
    command.Execute();
    command.Execute();
    EXPECT_EQ(target.touched, 2);

    TArgCommand<ISecond, int> add(second, &ISecond::Add);
    add.Execute(3);
    add.Execute(4);
    EXPECT_EQ(target.total, 7);

    TArgReturnCommand<ISecond, int, int> twice(second, &ISecond::Twice);
    EXPECT_EQ(twice.Execute(21), 42);
    TReturnCommand<CTarget, int> total(&target, &CTarget::Total);
    EXPECT_EQ(total.Execute(), 7);

    const CTarget& constTarget = target;
    TConstCommand<CTarget> peek(&constTarget, &CTarget::Peek);
    TConstArgCommand<CTarget, int> peekWith(&constTarget, &CTarget::PeekWith);
    peek.Execute();
    peekWith.Execute(10);
    // Peek adds 1 and PeekWith adds 10.
    EXPECT_EQ(target.peeked, 11);
}

// A command lacking either its object or its method ignores Execute, and one with a result answers
// 0 for int. Set can bind a command that was created empty.
TEST(TCommand, UnboundCommandsDoNothingAndAnswerDefaults)
{
    CTarget target;
    TCommand<CTarget> noObject(nullptr, &CTarget::Touch);
    TCommand<CTarget> noMethod(&target, nullptr);
    noObject.Execute();
    noMethod.Execute();
    TArgCommand<CTarget, int> noArgObject(nullptr, &CTarget::Add);
    TArgCommand<CTarget, int> noArgMethod(&target, nullptr);
    noArgObject.Execute(1);
    noArgMethod.Execute(1);
    EXPECT_EQ(target.touched, 0);
    EXPECT_EQ(target.total, 0);

    EXPECT_EQ((TReturnCommand<CTarget, int>().Execute()), 0);
    EXPECT_EQ((TArgReturnCommand<CTarget, int, int>().Execute(3)), 0);

    TCommand<CTarget> late;
    late.Set(&target, &CTarget::Touch);
    late.Execute();
    EXPECT_EQ(target.touched, 1);
}

TEST(TArgCommandWrapper, RunsWithTheStoredArgumentAndDestroysItOnlyWhenOwned)
{
    using CSinkCommand = TArgCommand<SArgumentSink, CCountedArgument*>;
    for (bool owned : {false, true})
    {
        SCOPED_TRACE(owned);
        int live = 0;
        SArgumentSink sink;
        // The wrapper gets the raw pointer together with the owned flag. Without ownership the
        // object survives the inner scope, live stays 1 and the test deletes it; with ownership
        // live is already 0 and a second delete would be an error.
        auto* argument = new CCountedArgument(live);
        {
            TArgCommandWrapper<CSinkCommand> wrapper(CSinkCommand(&sink, &SArgumentSink::Take), argument, owned);
            wrapper.Execute();
            EXPECT_EQ(sink.last, argument);
            EXPECT_EQ(sink.received, 5);
        }
        EXPECT_EQ(live, owned ? 0 : 1);
        if (!owned)
            delete argument;
    }
}

// The argument type decides what a null means. For a pointer type, null is itself a valid argument
// and Take runs, storing 0. For an int, the stored pointer should lead to the value, so with null
// there is nothing to pass and the call is left out.
TEST(TArgCommandWrapper, PassesANullPointerButSkipsAMissingValue)
{
    SArgumentSink sink;
    TArgCommandWrapper<TArgCommand<SArgumentSink, CCountedArgument*>> nullPointer(
        TArgCommand<SArgumentSink, CCountedArgument*>(&sink, &SArgumentSink::Take), nullptr, false);
    nullPointer.Execute();
    EXPECT_EQ(sink.received, 0);

    // Reset to the untouched mark, so the check below can tell a skipped call from one that passed
    // 0.
    sink.received = -1;
    using CValueCommand = TArgCommand<SArgumentSink, int>;
    TArgCommandWrapper<CValueCommand> missing(CValueCommand(&sink, &SArgumentSink::TakeValue), nullptr, false);
    missing.Execute();
    EXPECT_EQ(sink.received, -1);

    // Ownership goes to the wrapper through the true flag, so the test must not delete the value.
    auto* value = new int(9);
    TArgCommandWrapper<CValueCommand> present(CValueCommand(&sink, &SArgumentSink::TakeValue), value, true);
    present.Execute();
    EXPECT_EQ(sink.received, 9);
}
