// The undo history, driven by a sequence of edits, saves, undos and redos in both restore modes:
// every undo and redo brings the object back to exactly the state recorded for that step, and
// the history agrees with a plain list of recorded states on what can be undone and redone.
#include "Support/CByteReader.h"
#include "Support/FuzzHarness.h"
#include "Support/MemDataComparison.h"
#include "Velmor/Serialization/History/CIncrementalHistoryManager.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <memory>
#include <string>
#include <vector>

using namespace Velmor;
using namespace Velmor::Serialization;

namespace
{
// A nested object of one or two integers.
class CNestedValues final : public ISerialize
{
public:
    CNestedValues(int first, int second, bool both) : mFirst(first), mSecond(second), mBoth(both) {}
    bool SerializeTo(IWriteDataStream& stream) const override
    {
        return stream.WriteInt("first", mFirst) && (!mBoth || stream.WriteInt("second", mSecond));
    }

private:
    int mFirst, mSecond;
    bool mBoth;
};

// The recorded states as the history should hold them.
struct SModel
{
    std::vector<std::unique_ptr<CMemDataObject>> steps;
    int current = -1;
    int maxDepth = -1;
    bool known = true; // the object is still in the state of the current step
};

void ExpectHistory(bool condition, const std::string& what)
{
    if (!condition)
        Fuzz::Fail("UndoHistory", what.c_str());
}

void ExpectRestored(const SModel& model, const CMemDataObject& object, const char* operation)
{
    if (!model.known)
        return;
    const std::string difference = Fuzz::DescribeDifference(*model.steps[model.current], object);
    ExpectHistory(difference.empty(), std::string(operation) + " restored a wrong state: " + difference);
}
} // namespace

VELMOR_FUZZ_TARGET(UndoHistory)
{
    static const char* const names[] = {"gain", "mode", "label", "curve"};
    Fuzz::CByteReader reader(data, size);
    CMemDataObject object;
    CIncrementalHistoryManager history(&object);
    SModel model;
    for (int operations = 0; !reader.IsEmpty() && operations < 200; ++operations)
    {
        const std::uint8_t operation = reader.Byte();
        const char* name = names[reader.Byte() % 4];
        switch (operation % 10)
        {
        case 0:
        case 1:
            object.WriteInt(name, static_cast<int>(static_cast<std::int8_t>(reader.Byte())));
            model.known = false;
            break;
        case 2:
            object.WriteString(name, reader.Text(6).c_str());
            model.known = false;
            break;
        case 3:
            object.RemoveValue(name);
            model.known = false;
            break;
        case 4:
        {
            const int first = reader.Byte() % 4;
            const int second = reader.Byte() % 4;
            object.WriteObject(name, CNestedValues(first, second, reader.Bool()));
            model.known = false;
            break;
        }
        case 5:
        case 6:
        {
            // A step is recorded unless the object equals the current step.
            history.SaveState();
            const bool unchanged =
                model.current >= 0 && Fuzz::DescribeDifference(*model.steps[model.current], object).empty();
            if (model.maxDepth != 0 && !unchanged)
            {
                model.steps.resize(model.current + 1);
                const bool full = model.maxDepth != -1 && static_cast<int>(model.steps.size()) >= model.maxDepth;
                model.steps.push_back(std::make_unique<CMemDataObject>(object));
                if (full)
                    model.steps.erase(model.steps.begin());
                model.current = static_cast<int>(model.steps.size()) - 1;
            }
            model.known = model.maxDepth != 0 && model.current >= 0 &&
                          Fuzz::DescribeDifference(*model.steps[model.current], object).empty();
            ExpectHistory(history.GetCount() == static_cast<int>(model.steps.size()), "a save kept another number of steps");
            break;
        }
        case 7:
            ExpectHistory(history.CanUndo() == (model.current > 0), "undo availability differs");
            if (history.CanUndo())
            {
                history.Undo();
                --model.current;
                ExpectRestored(model, object, "undo");
            }
            break;
        case 8:
            ExpectHistory(history.CanRedo() == (model.current + 1 < static_cast<int>(model.steps.size())),
                   "redo availability differs");
            if (history.CanRedo())
            {
                history.Redo();
                ++model.current;
                ExpectRestored(model, object, "redo");
            }
            break;
        default:
            if (reader.Bool())
                history.SetIncrementalRestore(reader.Bool());
            else
                history.SetMaxDepth(model.maxDepth = reader.Byte() % 6 - 1);
            break;
        }
    }
    return 0;
}
