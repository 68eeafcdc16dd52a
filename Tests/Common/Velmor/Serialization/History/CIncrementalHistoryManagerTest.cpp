/*
 * Checks how an incremental history records, restores and drops the steps of a serializable
 * object. A test changes the target's public values, lets SaveState or UpdateState serialize them
 * into a step, and has Undo or Redo deserialize a step back into the same target. The target notes
 * how it was read and counters note which events were raised, so both the values and the way they
 * came back can be checked. Restores hand over whole steps until a test turns incremental restore
 * on; the stream is then partial. The last test puts a history straight over a memory data object
 * instead.
 */
#include "Velmor/Serialization/History/CIncrementalHistoryManager.h"

#include "Velmor/Containers/IConstNamedAttributes.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Serialization/Buffers/CIncrementalDataBuffer.h"
#include "Velmor/Serialization/Documents/CIncrementalMemDataObject.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/ISerializable.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace Velmor::Serialization;

namespace
{

using CValues = std::map<std::string, int>;

// Holds a reference to the map, so the map must outlive the writer. The temporaries made in
// CTarget last just for one write call.
class CValuesWriter final : public ISerialize
{
public:
    explicit CValuesWriter(const CValues& values) : mValues(values) {}
    bool SerializeTo(IWriteDataStream& stream) const override
    {
        bool result = true;
        // The write stands left of && so that one failed value does not keep the later ones from
        // being written; the failure still reaches the result.
        for (const auto& [name, value] : mValues)
            result = stream.WriteInt(name.c_str(), value) && result;
        return result;
    }

private:
    const CValues& mValues;
};

// Reads the values it already has in place; records which ones the stream held.
class CValuesReader final : public IDeSerialize
{
public:
    CValuesReader(CValues& values, std::vector<std::string>& found) : mValues(values), mFound(found) {}
    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        // The loop runs over the map and not over the stream, so a restore can change values here
        // but can neither add nor remove a name.
        for (auto& [name, value] : mValues)
            if (stream.ReadInt(name.c_str(), value))
                mFound.push_back(name);
        // Missing names are no failure, because a partial stream leaves out what did not change.
        // The list of found names tells the test what was there.
        return true;
    }

private:
    CValues& mValues;
    std::vector<std::string>& mFound;
};

// The object whose history is kept: some integers, optionally a nested object and a float.
class CTarget final : public ISerializable
{
public:
    CValues values;
    CValues nested;
    float level = 0.0f;

    bool SerializeTo(IWriteDataStream& stream) const override
    {
        bool result = CValuesWriter(values).SerializeTo(stream);
        // With an empty nested map no "nested" entry is written at all, so tests that use plain
        // integers have just those and "level" in their steps.
        if (!nested.empty())
            result = stream.WriteObject("nested", CValuesWriter(nested)) && result;
        return stream.WriteFloat("level", level) && result;
    }

    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        // Counts calls across the whole test, while the fields below are overwritten and describe
        // the latest restore alone.
        ++reads;
        partial = stream.GetModeFlag();
        context = stream.GetContext();
        // Sampled during the read, since the history no longer reports a restore once Undo has
        // returned.
        restoring = history != nullptr && history->IsRestoring();
        found.clear();
        CValuesReader(values, found).DeSerializeFrom(stream);
        // Nested names are collected apart so that they can be prefixed: a nested "x" is listed as
        // "nested.x" and cannot be mistaken for a top-level "x".
        std::vector<std::string> nestedFound;
        CValuesReader nestedReader(nested, nestedFound);
        if (stream.ReadObject("nested", nestedReader))
            for (const auto& name : nestedFound)
                found.push_back("nested." + name);
        if (stream.ReadFloat("level", level))
            found.push_back("level");
        if (history != nullptr)
            history->SaveState(); // an edit listener that does not check IsRestoring
        return true;
    }

    // what the last restore handed over
    int reads = 0;
    bool partial = false;
    bool restoring = false;
    const void* context = nullptr;
    std::vector<std::string> found;
    // Not owned. While it is null a restore triggers no save; a test sets it to have one made from
    // inside the restore.
    IHistoryManager* history = nullptr;
};

// Counts notifications, not states: canUndo goes up when undo becomes possible and again when it
// stops being possible.
struct CEventCounts
{
    int canUndo = 0;
    int canRedo = 0;
    int saved = 0;
    void OnCanUndo() { ++canUndo; }
    void OnCanRedo() { ++canRedo; }
    void OnSaved() { ++saved; }
};

// A history over a target, with its events counted.
struct CHistoryFixture
{
    // The commands and the history keep addresses of sibling members, so the fixture must stay
    // where it was built.
    CTarget target;
    CEventCounts counts;
    Velmor::Core::TCommand<CEventCounts> onCanUndo{&counts, &CEventCounts::OnCanUndo};
    Velmor::Core::TCommand<CEventCounts> onCanRedo{&counts, &CEventCounts::OnCanRedo};
    Velmor::Core::TCommand<CEventCounts> onSaved{&counts, &CEventCounts::OnSaved};
    CIncrementalHistoryManager history{&target}; // last, so that its teardown still reaches the listeners

    CHistoryFixture()
    {
        history.GetCanUndoChangedEventProvider()->AddListener(&onCanUndo);
        history.GetCanRedoChangedEventProvider()->AddListener(&onCanRedo);
        history.GetStateSavedEventProvider()->AddListener(&onSaved);
    }
    // Always calls SaveState, even for an unchanged value; whether a step results is left to the
    // history.
    void Save(int a)
    {
        target.values["a"] = a;
        history.SaveState();
    }
};

} // namespace

TEST(CIncrementalHistoryManager, RecordsAStepOnlyWhenSomethingChanged)
{
    CHistoryFixture f;
    f.Save(1);
    f.history.SaveState();
    EXPECT_EQ(f.history.GetCount(), 1);
    EXPECT_EQ(f.counts.saved, 1);
    // A single step is the starting state, with nothing before it to go back to.
    EXPECT_FALSE(f.history.CanUndo());
    EXPECT_FALSE(f.history.CanRedo());

    f.Save(2);
    EXPECT_EQ(f.history.GetCount(), 2);
    EXPECT_TRUE(f.history.CanUndo());
    EXPECT_EQ(f.counts.canUndo, 1);

    // a NaN that stays NaN is no change
    f.target.level = NAN;
    // This save records a step because "a" went from 2 to 3 and the level from 0 to NaN. The next
    // one meets NaN on both sides, and as NaN never equals itself, a plain == would add a fourth
    // step.
    f.Save(3);
    EXPECT_EQ(f.history.GetCount(), 3);
    f.history.SaveState();
    EXPECT_EQ(f.history.GetCount(), 3);
    EXPECT_EQ(f.counts.saved, 3);
}

TEST(CIncrementalHistoryManager, UndoAndRedoRestoreWholeSteps)
{
    CHistoryFixture f;
    f.Save(1);
    f.Save(2);
    f.Save(3);
    f.history.Undo();
    EXPECT_EQ(f.target.values["a"], 2);
    // Incremental restore has not been turned on, so the stream holds the complete step.
    EXPECT_FALSE(f.target.partial);
    EXPECT_EQ(f.counts.canRedo, 1);
    f.history.Undo();
    EXPECT_EQ(f.target.values["a"], 1);
    EXPECT_FALSE(f.history.CanUndo());
    EXPECT_EQ(f.counts.canUndo, 2); // became possible, then impossible
    f.history.Undo();               // nothing to undo
    // Two successful undos, two reads: the third Undo must not touch the target.
    EXPECT_EQ(f.target.reads, 2);
    f.history.Redo();
    EXPECT_EQ(f.target.values["a"], 2);
    // Raised by Save(2), by the undo to the first step, and now by the redo that makes undo
    // possible again.
    EXPECT_EQ(f.counts.canUndo, 3);

    // a new change drops the redo step
    f.Save(7);
    EXPECT_FALSE(f.history.CanRedo());
    // The steps are now 1, 2 and 7; the new one took the place of 3.
    EXPECT_EQ(f.history.GetCount(), 3);
    // Raised at the first undo and again when the redo step was dropped. The undo and redo in
    // between left redo possible, so they raised nothing.
    EXPECT_EQ(f.counts.canRedo, 2);
    f.history.Undo();
    EXPECT_EQ(f.target.values["a"], 2);
}

TEST(CIncrementalHistoryManager, KeepsAtMostTheMaximumDepth)
{
    CHistoryFixture f;
    f.history.SetMaxDepth(3);
    // With room for three steps, saving 4 and 5 pushes out 1 and 2, which leaves 3, 4 and 5.
    for (int a = 1; a <= 5; ++a)
        f.Save(a);
    EXPECT_EQ(f.history.GetCount(), 3);
    f.history.Undo();
    f.history.Undo();
    EXPECT_FALSE(f.history.CanUndo());
    EXPECT_EQ(f.target.values["a"], 3);
    // Going forward by changes alone must still work from the oldest kept step, although the steps
    // before it are gone.
    f.history.SetIncrementalRestore(true);
    f.history.Redo();
    f.history.Redo();
    EXPECT_EQ(f.target.values["a"], 5);

    CHistoryFixture none;
    // Depth 0 turns recording off: no step and no saved event.
    none.history.SetMaxDepth(0);
    none.Save(1);
    EXPECT_EQ(none.history.GetCount(), 0);
    EXPECT_EQ(none.counts.saved, 0);

    // A depth below -1 is no depth at all: the history keeps every step.
    CHistoryFixture unlimited;
    unlimited.history.SetMaxDepth(-5);
    for (int a = 1; a <= 3; ++a)
        unlimited.Save(a);
    EXPECT_EQ(unlimited.history.GetCount(), 3);
}

TEST(CIncrementalHistoryManager, IncrementalUndoHandsOverOnlyWhatChanged)
{
    CHistoryFixture f;
    f.history.SetIncrementalRestore(true);
    for (int i = 0; i < 10; ++i)
        f.target.values["v" + std::to_string(i)] = i;
    f.history.SaveState();
    f.target.values["v4"] = 40;
    f.history.SaveState();

    f.history.Undo();
    EXPECT_TRUE(f.target.partial);
    // Ten integers and the level were saved, but one name arrives, so the unchanged values were
    // left out of the stream and not merely rewritten with equal values.
    EXPECT_EQ(f.target.found, std::vector<std::string>{"v4"});
    EXPECT_EQ(f.target.values["v4"], 4);
    f.history.Redo();
    EXPECT_TRUE(f.target.partial);
    EXPECT_EQ(f.target.found, std::vector<std::string>{"v4"});
    EXPECT_EQ(f.target.values["v4"], 40);
}

TEST(CIncrementalHistoryManager, RestoresWithTheUndoContextAndIgnoresEditsMeanwhile)
{
    CHistoryFixture f;
    // From here on each restore of the target ends with a SaveState call, made while Undo is still
    // running.
    f.target.history = &f.history;
    f.Save(1);
    f.Save(2);
    f.history.Undo();
    EXPECT_TRUE(f.target.restoring);
    EXPECT_FALSE(f.history.IsRestoring());
    EXPECT_TRUE(f.history.CanRedo()); // the save from inside the restore recorded nothing
    EXPECT_EQ(f.history.GetCount(), 2);
    ASSERT_NE(f.target.context, nullptr);
    // The stream passes its context as an untyped pointer, so the cast must name the very
    // interface the history put there.
    const auto* context = static_cast<const Velmor::Containers::IConstNamedAttributes*>(f.target.context);
    EXPECT_STREQ(context->GetValue("ApplicativeContext"), "Undo");
}

TEST(CIncrementalHistoryManager, UpdateStateRewritesTheCurrentStepSilently)
{
    CHistoryFixture f;
    f.target.values["a"] = 1;
    f.history.UpdateState(); // an empty history records its first step
    EXPECT_EQ(f.history.GetCount(), 1);
    f.Save(2);
    f.Save(3);
    f.history.Undo();
    // Taken after the undo, so that a difference below can come from UpdateState alone.
    const CEventCounts before = f.counts;
    f.target.values["a"] = 20;
    f.history.UpdateState();
    EXPECT_EQ(f.counts.saved, before.saved);
    EXPECT_EQ(f.counts.canRedo, before.canRedo);
    EXPECT_TRUE(f.history.CanRedo()); // the steps after it stay
    // The target already holds 20 from the assignment. Stepping away and back makes the value come
    // from the rewritten step.
    f.history.Undo();
    f.history.Redo();
    EXPECT_EQ(f.target.values["a"], 20);
    f.history.Redo();
    EXPECT_EQ(f.target.values["a"], 3);
}

TEST(CIncrementalHistoryManager, IncrementalRedoAfterAnUpdateKeepsNestedChanges)
{
    CHistoryFixture f;
    f.history.SetIncrementalRestore(true);
    f.target.nested = {{"x", 1}, {"y", 1}};
    f.history.SaveState();
    f.target.nested["x"] = 2;
    f.history.SaveState();
    f.history.Undo();
    EXPECT_EQ(f.target.nested["x"], 1);
    // The steps were {x 1, y 1} and {x 2, y 1}; the first now becomes {x 1, y 5}. Redo must
    // therefore bring back y as well as x: handing over just the x that changed originally would
    // leave y at 5.
    f.target.nested["y"] = 5; // the first step is rewritten with a new nested object
    f.history.UpdateState();
    f.history.Redo();
    EXPECT_EQ(f.target.nested["x"], 2);
    EXPECT_EQ(f.target.nested["y"], 1);
}

TEST(CIncrementalHistoryManager, ClearForgetsEveryStep)
{
    CHistoryFixture f;
    f.Save(1);
    f.Save(2);
    f.Save(3);
    f.history.Undo();
    // At the middle of three steps both undo and redo are possible, so Clear ends both and raises
    // each event once.
    const CEventCounts before = f.counts;
    f.history.Clear();
    EXPECT_EQ(f.history.GetCount(), 0);
    EXPECT_EQ(f.history.GetCurrentSnapshot(), nullptr);
    EXPECT_FALSE(f.history.CanUndo());
    EXPECT_FALSE(f.history.CanRedo());
    EXPECT_EQ(f.counts.canUndo, before.canUndo + 1);
    EXPECT_EQ(f.counts.canRedo, before.canRedo + 1);
    // After Clear the next save starts a fresh history with a first step.
    f.Save(4);
    EXPECT_EQ(f.history.GetCount(), 1);
}

TEST(CIncrementalHistoryManager, AStepSharesEveryValueThatDidNotChange)
{
    CHistoryFixture f;
    f.target.values = {{"a", 1}, {"b", 2}};
    f.target.nested = {{"x", 1}, {"y", 2}};
    f.history.SaveState();
    const CIncrementalMemDataObject* first = f.history.GetCurrentSnapshot();
    f.target.nested["y"] = 3;
    f.history.SaveState();
    const CIncrementalMemDataObject* second = f.history.GetCurrentSnapshot();
    ASSERT_NE(first, second);
    EXPECT_EQ(second->GetParent(), first);
    // Comparing addresses proves that both steps use the same buffer; equal values in separate
    // buffers would fail here.
    for (const char* name : {"a", "b", "level"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(second->GetBuffer(name), first->GetBuffer(name));
    }
    // A change inside the nested object gives the step a new "nested" buffer, yet within it the
    // untouched "x" is still shared and just "y" is new.
    ASSERT_NE(second->GetBuffer("nested"), first->GetBuffer("nested"));
    const CIncrementalMemDataObject* firstNested = first->GetBuffer("nested")->GetObject();
    const CIncrementalMemDataObject* secondNested = second->GetBuffer("nested")->GetObject();
    ASSERT_NE(secondNested, nullptr);
    EXPECT_EQ(secondNested->GetBuffer("x"), firstNested->GetBuffer("x"));
    EXPECT_NE(secondNested->GetBuffer("y"), firstNested->GetBuffer("y"));
}

TEST(CIncrementalHistoryManager, IncrementalRestoreOfAMemoryDataObjectBringsBackRemovedValues)
{
    // The memory data object stores its values in one nested object, so a step that removes a
    // value writes fewer values there than the step before holds.
    using CState = std::map<std::string, int>;
    // The steps remove "b", then "a", and then add "a" with another value, so undo must bring
    // removed values back and redo must take them away again.
    const CState states[] = {{{"a", 5}, {"b", 2}}, {{"a", 5}}, {}, {{"a", 6}}};
    CMemDataObject target;
    CIncrementalHistoryManager history(&target);
    history.SetIncrementalRestore(true);
    for (const CState& state : states)
    {
        // Without this, values of the previous state would stay in the object and no step would
        // remove anything.
        target.RemoveAll();
        for (const auto& [name, value] : state)
            ASSERT_TRUE(target.WriteInt(name.c_str(), value));
        history.SaveState();
    }
    // The loops below use the step number as an index into states, which holds just if each state
    // made its own step.
    ASSERT_EQ(history.GetCount(), 4);

    auto expectState = [&target](const CState& state) {
        // The count catches values that should be gone; the loop catches missing or wrong ones.
        EXPECT_EQ(target.GetCount(), static_cast<int>(state.size()));
        for (const auto& [name, value] : state)
        {
            SCOPED_TRACE(name);
            int read = 0;
            EXPECT_TRUE(target.ReadInt(name.c_str(), read)); // fails for a value without its type
            EXPECT_EQ(read, value);
        }
    };
    // The current step is 3 after four saves, so three undos lead through 2 and 1 to 0, and three
    // redos back up to 3.
    for (int step = 2; step >= 0; --step)
    {
        SCOPED_TRACE(testing::Message() << "undo to " << step);
        history.Undo();
        expectState(states[step]);
    }
    for (int step = 1; step <= 3; ++step)
    {
        SCOPED_TRACE(testing::Message() << "redo to " << step);
        history.Redo();
        expectState(states[step]);
    }
}
