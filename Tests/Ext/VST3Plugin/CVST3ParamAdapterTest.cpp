#include <gtest/gtest.h>

#include "Ext/VST3Plugin/CVST3ParamsAdapter.h"
#include "Ext/VST3Plugin/VST3TestObjects.h"
#include "Platform/VST3/IComponentHandler.h"
#include "Support/AllocationCounter.h"
#include "Support/AtOnce.h"
#include "Velmor/Audio/Plugin/MIDIControl/CMIDICCSetting.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/Params/EParamValueCurve.h"
#include "Velmor/DataModel/Objects/Params/PositionMappers.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VelmorExt::VST3Plugin
{
namespace
{

namespace VST3 = Velmor::Platform::VST3;
using Velmor::Audio::Plugin::CMIDICCSetting;
using Velmor::Audio::Plugin::IMIDICCSetting;
using Velmor::DataModel::Objects::CParamInfo;
using Velmor::DataModel::Objects::EParamType;
using Velmor::DataModel::Objects::IConstParamInfo;

class CHandler final : public Testing::TUncounted<VST3::IComponentHandler>
{
public:
    VST3::tresult beginEdit(VST3::ParamID id) override { return Log("begin", id); }
    VST3::tresult performEdit(VST3::ParamID id, VST3::ParamValue value) override
    {
        values.push_back(value);
        return Log("perform", id);
    }
    VST3::tresult endEdit(VST3::ParamID id) override { return Log("end", id); }
    VST3::tresult restartComponent(VST3::int32) override { return VST3::kResultOk; }

    std::vector<std::string> calls;
    std::vector<double> values;

private:
    VST3::tresult Log(const char* what, VST3::ParamID id)
    {
        calls.push_back(std::string(what) + " " + std::to_string(id));
        return VST3::kResultOk;
    }
};

class CCounter final : public Velmor::Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

struct SObserved
{
    explicit SObserved(CVST3ParamAdapter& adapter)
    {
        adapter.GetValueChangedEventProvider()->AddListener(changed);
        adapter.GetBeginCaptureEventProvider()->AddListener(begun);
        adapter.GetEndCaptureEventProvider()->AddListener(ended);
    }
    CCounter changed, begun, ended;
};

template <class T, class I>
class TList final : public Velmor::Containers::IConstVector<I>
{
public:
    int GetCount() const override { return static_cast<int>(items.size()); }
    const I& GetItem(int index) const override { return items[static_cast<std::size_t>(index)]; }
    std::deque<T> items;
};

CParamInfo Gain()
{
    return CParamInfo(EParamType::Real, "In Gain", "dB", "", nullptr, -20.0, 20.0, 0.0);
}

/** count gains alike, as a plug-in's many parameters. */
void AddGains(TList<CParamInfo, IConstParamInfo>& params, int count)
{
    for (int i = 0; i < count; ++i)
        params.items.push_back(Gain());
}

TEST(CVST3ParamAdapter, GestureReachesTheHostOnceAsBeginPerformEnd)
{
    CVST3ParamAdapter adapter;
    adapter.Init(7, Gain(), nullptr);
    CHandler handler;
    adapter.SetComponentHandler(&handler);
    SObserved observed(adapter);

    adapter.EndCapture(); // no gesture open
    adapter.BeginCapture();
    adapter.BeginCapture();
    EXPECT_TRUE(adapter.IsCapturing());
    adapter.SetValue(10.0);
    adapter.SetValue(10.0); // sent again, but not a change
    adapter.EndCapture();
    adapter.EndCapture();

    const std::vector<std::string> expected = {"begin 7", "perform 7", "perform 7", "end 7"};
    EXPECT_EQ(handler.calls, expected);
    ASSERT_EQ(handler.values.size(), 2u);
    EXPECT_DOUBLE_EQ(handler.values[0], 0.75);
    EXPECT_EQ(observed.changed.count, 1);
    EXPECT_EQ(observed.begun.count, 1);
    EXPECT_EQ(observed.ended.count, 1);
    EXPECT_FALSE(adapter.IsCapturing());
}

TEST(CVST3ParamAdapter, EndEditGoesToTheHandlerThatHadTheBeginEdit)
{
    CVST3ParamAdapter adapter;
    adapter.Init(3, Gain(), nullptr);
    SObserved observed(adapter);
    CHandler first;
    CHandler second;

    adapter.BeginCapture(); // no handler yet
    adapter.SetComponentHandler(&first);
    adapter.EndCapture();
    EXPECT_TRUE(first.calls.empty()) << "no endEdit without its beginEdit";

    adapter.BeginCapture();
    adapter.SetComponentHandler(&second);
    adapter.EndCapture();
    EXPECT_EQ(first.calls, std::vector<std::string>({"begin 3", "end 3"}));
    EXPECT_TRUE(second.calls.empty());

    // Without a handler the value and the events still follow.
    adapter.SetComponentHandler(nullptr);
    adapter.BeginCapture();
    adapter.SetValue(-20.0);
    adapter.EndCapture();
    EXPECT_EQ(adapter.GetValue(), -20.0);
    EXPECT_EQ(observed.changed.count, 1);
    EXPECT_EQ(observed.begun.count, 3);
    EXPECT_EQ(observed.ended.count, 3);
}

TEST(CVST3ParamAdapter, HostValuesConvertThroughTheCCSettingAndAreNotEchoed)
{
    const struct
    {
        double min, max, normalized, plain;
    } cases[] = {
        {-10.0, 10.0, 0.0, -10.0}, {-10.0, 10.0, 1.0, 10.0}, {-10.0, 10.0, 0.25, -5.0},
        {5.0, 5.0, 0.3, 5.0},      {5.0, 5.0, 1.0, 5.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.min << " " << c.max << " " << c.normalized);
        CMIDICCSetting setting;
        setting.SetMin(c.min);
        setting.SetMax(c.max);
        CVST3ParamAdapter adapter;
        adapter.Init(1, Gain(), &setting);
        CHandler handler;
        adapter.SetComponentHandler(&handler);
        adapter.SetPlainValue(c.min == c.max ? -1.0 : 1.0); // start away from every case's result
        adapter.SetNormalizedValue(c.normalized);
        EXPECT_NEAR(adapter.GetValue(), c.plain, 1e-12);
        EXPECT_NEAR(adapter.ToPlain(c.normalized), c.plain, 1e-12);
        EXPECT_TRUE(handler.calls.empty());
    }
}

TEST(CVST3ParamAdapter, SameNormalizedValueOrNotANumberChangesNothing)
{
    CVST3ParamAdapter adapter;
    adapter.Init(0, Gain(), nullptr);
    SObserved observed(adapter);
    adapter.SetPlainValue(1.0 / 3.0);
    ASSERT_EQ(observed.changed.count, 1);

    adapter.SetNormalizedValue(adapter.GetNormalizedValue());
    adapter.SetNormalizedValue(std::nan(""));
    adapter.SetPlainValue(1.0 / 3.0);
    EXPECT_EQ(adapter.GetValue(), 1.0 / 3.0);
    EXPECT_EQ(observed.changed.count, 1);

    adapter.SetNormalizedValue(1.0);
    EXPECT_EQ(adapter.GetValue(), 20.0);
    EXPECT_EQ(observed.changed.count, 2);
}

/** A setting of a class of its own: the adapters compare its fields at every point instead of
    trusting the framework's count of setting changes. */
class COtherSetting final : public CMIDICCSetting
{};

template <class TSetting>
void CheckBlockPointsAgainstHostValues()
{
    // A repeated block point skips its conversions only while nothing they read changed. Each
    // step goes to two adapters, points through SetBlockValue on one and SetNormalizedValue on
    // the other, whose values and notices must stay the same; moving points right after each
    // change of the setting are converted under the new one. The first point is the one no
    // point has been yet; a probe is the current value's own normalized, which keeps the value;
    // Keep copies the borrowed description and gives the borrowed one another range, as an
    // owner reusing it would: the points after it read the copy; Assign copies another
    // setting's fields over the setting.
    using Velmor::DataModel::Objects::EParamValueCurve;
    enum class EStep
    {
        Point,
        Probe,
        Curve,
        Min,
        Max,
        Assign,
        Edit,
        Keep,
        Detach
    };
    const struct
    {
        EStep step;
        double value;
    } steps[] = {
        {EStep::Point, -1.0}, {EStep::Point, -1.0}, {EStep::Point, 0.3},  {EStep::Point, 0.3},
        {EStep::Point, 0.3},  {EStep::Curve, 0.0},  {EStep::Point, 0.3},  {EStep::Point, 0.3},
        {EStep::Min, -6.0},   {EStep::Point, 0.3},  {EStep::Max, 3.0},    {EStep::Point, 0.3},
        {EStep::Edit, 7.0},   {EStep::Point, 0.3},  {EStep::Point, 0.3},  {EStep::Point, 0.7},
        {EStep::Point, 0.3},  {EStep::Point, 0.7},  {EStep::Edit, 1.1},   {EStep::Probe, 0.0},
        {EStep::Curve, 0.0},  {EStep::Probe, 0.0},  {EStep::Point, 0.7},  {EStep::Min, -12.0},
        {EStep::Point, 0.4},  {EStep::Point, 0.45}, {EStep::Keep, 0.0},   {EStep::Point, 0.45},
        {EStep::Point, 0.45}, {EStep::Point, 0.35}, {EStep::Max, 9.0},    {EStep::Point, 0.5},
        {EStep::Curve, 0.0},  {EStep::Point, 0.55}, {EStep::Point, 0.55}, {EStep::Assign, 0.0},
        {EStep::Point, 0.55}, {EStep::Point, 0.55}, {EStep::Assign, 1.0}, {EStep::Point, 0.55},
        {EStep::Detach, 0.0}, {EStep::Point, 0.6},  {EStep::Point, 0.3},  {EStep::Point, std::nan("")},
        {EStep::Point, 1.5},  {EStep::Point, 1.5},
    };
    TSetting settings[2];
    // Made before the steps: an assignment alone changes the setting there.
    TSetting assigned[2];
    assigned[0].SetCurve(EParamValueCurve::Square);
    assigned[0].SetMin(-3.0);
    assigned[0].SetMax(6.0);
    assigned[1].SetCurve(EParamValueCurve::Exp);
    assigned[1].SetMin(-9.0);
    assigned[1].SetMax(12.0);
    CParamInfo borrowed[2] = {Gain(), Gain()};
    CVST3ParamAdapter adapters[2];
    for (int a = 0; a < 2; ++a)
        adapters[a].InitBorrowed(1, borrowed[a], &settings[a]);
    SObserved block(adapters[0]);
    SObserved host(adapters[1]);
    int index = 0;
    for (const auto& s : steps)
    {
        SCOPED_TRACE(index++);
        for (int a = 0; a < 2; ++a)
        {
            const auto take = [&](double normalized) {
                a == 0 ? adapters[a].SetBlockValue(normalized) : adapters[a].SetNormalizedValue(normalized);
            };
            switch (s.step)
            {
            case EStep::Point: take(s.value); break;
            case EStep::Probe:
            {
                const double before = adapters[a].GetValue();
                take(adapters[a].GetNormalizedValue());
                EXPECT_EQ(adapters[a].GetValue(), before);
                break;
            }
            case EStep::Curve:
                settings[a].SetCurve(settings[a].GetCurve() == EParamValueCurve::Log2 ? EParamValueCurve::Exp2
                                                                                      : EParamValueCurve::Log2);
                break;
            case EStep::Min: settings[a].SetMin(s.value); break;
            case EStep::Max: settings[a].SetMax(s.value); break;
            case EStep::Assign: settings[a] = assigned[static_cast<int>(s.value)]; break;
            case EStep::Edit: adapters[a].SetPlainValue(s.value); break;
            case EStep::Keep:
                adapters[a].KeepDescription();
                borrowed[a].CopyFrom(CParamInfo(EParamType::Real, "Other", "", "", nullptr, 100.0, 200.0, 150.0));
                break;
            case EStep::Detach: adapters[a].DetachSetting(); break;
            }
        }
        EXPECT_EQ(adapters[0].GetValue(), adapters[1].GetValue());
        EXPECT_EQ(block.changed.count, host.changed.count);
    }
    EXPECT_EQ(adapters[0].GetValue(), 20.0);
}

TEST(CVST3ParamAdapter, ABlockPointLeavesWhatTheSameHostValueLeaves)
{
    {
        SCOPED_TRACE("the framework's setting");
        CheckBlockPointsAgainstHostValues<CMIDICCSetting>();
    }
    {
        SCOPED_TRACE("a setting of a class of its own");
        CheckBlockPointsAgainstHostValues<COtherSetting>();
    }
}

TEST(CVST3ParamAdapter, ABlockPointOfEveryShapeLeavesWhatTheSameHostValueLeaves)
{
    // Points of a real linear range take a way of their own, the others the host values' way:
    // for every shape, sub-range and curve the same points must leave the same values, to the
    // bit, and the same notices. Among the points: the ends and beyond, repeats, the current
    // value's own normalized (a probe) and its neighbours, and points after an edit that left a
    // value no point gives.
    using Velmor::DataModel::Objects::CLogPositionMapper;
    using Velmor::DataModel::Objects::EParamValueCurve;
    const struct
    {
        const char* name;
        EParamType type;
        double min, max, defaultValue;
        bool log;
        double subMin, subMax;
        EParamValueCurve curve;
    } shapes[] = {
        {"gain", EParamType::Real, -20.0, 20.0, 0.0, false, -20.0, 20.0, EParamValueCurve::Linear},
        {"unit", EParamType::Real, 0.0, 1.0, 0.0, false, 0.0, 1.0, EParamValueCurve::Linear},
        {"below zero", EParamType::Real, -1.0, 0.0, 0.0, false, -1.0, 0.0, EParamValueCurve::Linear},
        {"sub-range", EParamType::Real, 0.0, 100.0, 50.0, false, 25.0, 75.0, EParamValueCurve::Linear},
        {"reversed sub-range", EParamType::Real, 0.0, 100.0, 50.0, false, 80.0, 20.0, EParamValueCurve::Linear},
        {"empty sub-range", EParamType::Real, 0.0, 100.0, 50.0, false, 40.0, 40.0, EParamValueCurve::Linear},
        {"sub-range past the ends", EParamType::Real, -2.0, 2.0, 0.0, false, -9.0, 9.0, EParamValueCurve::Linear},
        {"reversed range", EParamType::Real, 10.0, -10.0, 0.0, false, 10.0, -10.0, EParamValueCurve::Linear},
        {"curve", EParamType::Real, -20.0, 20.0, 0.0, false, -20.0, 20.0, EParamValueCurve::Log2},
        {"integer", EParamType::Integer, 0.0, 8.0, 0.0, false, 0.0, 8.0, EParamValueCurve::Linear},
        {"boolean", EParamType::Boolean, 0.0, 1.0, 0.0, false, 0.0, 1.0, EParamValueCurve::Linear},
        {"log", EParamType::Real, 20.0, 22000.0, 1000.0, true, 20.0, 22000.0, EParamValueCurve::Linear},
        {"log sub-range", EParamType::Real, 20.0, 22000.0, 1000.0, true, 100.0, 5000.0, EParamValueCurve::Linear},
    };
    enum class EStep
    {
        Point,
        Probe,
        Below, // the probe's lower neighbour
        Above,
        Edit
    };
    const struct
    {
        EStep step;
        double value;
    } steps[] = {
        {EStep::Point, 0.3},  {EStep::Point, 0.3},   {EStep::Probe, 0.0},  {EStep::Point, 0.0},
        {EStep::Point, 0.0},  {EStep::Point, 1.0},   {EStep::Point, -0.5}, {EStep::Point, 1.5},
        {EStep::Point, 0.7},  {EStep::Below, 0.0},   {EStep::Point, 0.7},  {EStep::Above, 0.0},
        {EStep::Probe, 0.0},  {EStep::Point, 0.1},   {EStep::Point, 0.2},  {EStep::Point, 0.1},
        {EStep::Edit, 0.123}, {EStep::Probe, 0.0},   {EStep::Below, 0.0},  {EStep::Above, 0.0},
        {EStep::Edit, 0.987}, {EStep::Point, 0.987}, {EStep::Above, 0.0},  {EStep::Point, 0.5},
        {EStep::Point, 0.5},  {EStep::Point, std::nan("")}, {EStep::Point, 0.5}, {EStep::Point, 1.0 / 3.0},
    };
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE(shape.name);
        CParamInfo info(shape.type, shape.name, "", "", nullptr, shape.min, shape.max, shape.defaultValue);
        if (shape.log)
            info.SetPositionMapper(new CLogPositionMapper(shape.type, shape.min, shape.max), true);
        CMIDICCSetting settings[2];
        CVST3ParamAdapter adapters[2];
        for (int a = 0; a < 2; ++a)
        {
            settings[a].SetMin(shape.subMin);
            settings[a].SetMax(shape.subMax);
            settings[a].SetCurve(shape.curve);
            adapters[a].Init(1, info, &settings[a]);
        }
        SObserved block(adapters[0]);
        SObserved host(adapters[1]);
        int index = 0;
        for (const auto& s : steps)
        {
            SCOPED_TRACE(index++);
            // The host's adapter gives the probes both take: the two hold the same value.
            const double probe = adapters[1].GetNormalizedValue();
            double normalized = s.value;
            switch (s.step)
            {
            case EStep::Point: break;
            case EStep::Probe: normalized = probe; break;
            case EStep::Below: normalized = std::nextafter(probe, -1.0); break;
            case EStep::Above: normalized = std::nextafter(probe, 2.0); break;
            case EStep::Edit:
            {
                // A plain value between the points' values: the one the given fraction of the
                // range holds, off every point's grid.
                const double plain = shape.min + (shape.max - shape.min) * s.value * (1.0 + 1e-9);
                for (CVST3ParamAdapter& adapter : adapters)
                    adapter.SetPlainValue(plain);
                continue;
            }
            }
            adapters[0].SetBlockValue(normalized);
            adapters[1].SetNormalizedValue(normalized);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(adapters[0].GetValue()),
                      std::bit_cast<std::uint64_t>(adapters[1].GetValue()))
                << adapters[0].GetValue() << " against " << adapters[1].GetValue() << " at " << normalized;
            EXPECT_EQ(block.changed.count, host.changed.count);
        }
    }
}

/** Records the notices of an adapter as words, in the order heard. */
struct SNoticeLog
{
    explicit SNoticeLog(CVST3ParamAdapter& adapter)
    {
        adapter.GetValueChangedEventProvider()->AddListener(value);
        adapter.GetBeginCaptureEventProvider()->AddListener(begin);
        adapter.GetEndCaptureEventProvider()->AddListener(end);
    }
    class CWord final : public Velmor::Core::ICommand
    {
    public:
        CWord(std::vector<std::string>& log, const char* word) : mLog(log), mWord(word) {}
        void Execute() override { mLog.push_back(mWord); }

    private:
        std::vector<std::string>& mLog;
        const char* mWord;
    };
    std::vector<std::string> heard;
    CWord value{heard, "value"}, begin{heard, "begin"}, end{heard, "end"};
};

// What an adapter raises while a hold holds its thread reaches nobody there; the delivery tells
// it in the order raised, gestures whole, the values as one change inside the first gesture.
TEST(CVST3ParamAdapter, HeldNoticesAreDeliveredLaterInTheOrderRaised)
{
    const struct
    {
        bool capturingBefore;
        const char* steps; // b: begin, v: set a new value, e: end
        std::vector<std::string> delivered;
    } cases[] = {
        {false, "", {}},
        {false, "vvv", {"value"}},
        {false, "bv", {"begin", "value"}},
        {false, "bve", {"begin", "value", "end"}},
        {true, "ve", {"value", "end"}},
        {true, "veb", {"value", "end", "begin"}},
        {false, "bvebve", {"begin", "value", "end", "begin", "end"}},
        {true, "ebe", {"end", "begin", "end"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.steps);
        CVST3NoticeHold hold;
        CVST3ParamAdapter adapter;
        adapter.Init(2, Gain(), nullptr, nullptr, &hold);
        if (c.capturingBefore)
            adapter.BeginCapture();
        SNoticeLog log(adapter);
        hold.Begin();
        double value = 0.0;
        for (const char* step = c.steps; *step != '\0'; ++step)
        {
            if (*step == 'b')
                adapter.BeginCapture();
            else if (*step == 'e')
                adapter.EndCapture();
            else
                adapter.SetValue(value += 1.0);
        }
        hold.End();
        EXPECT_TRUE(log.heard.empty());
        EXPECT_EQ(hold.TakeHeld(), !c.delivered.empty());
        adapter.DeliverHeldNotices();
        EXPECT_EQ(log.heard, c.delivered);
        adapter.DeliverHeldNotices(); // once only
        EXPECT_EQ(log.heard.size(), c.delivered.size());
    }
}

// A notice raised on another thread delivers the held ones first: a gesture the audio thread
// began and the loop ends is heard as begin, then end.
TEST(CVST3ParamAdapter, ANoticeOffTheHoldingThreadComesAfterTheHeldOnes)
{
    CVST3NoticeHold hold;
    CVST3ParamAdapter adapter;
    adapter.Init(2, Gain(), nullptr, nullptr, &hold);
    SNoticeLog log(adapter);
    std::thread audio([&] {
        hold.Begin();
        adapter.BeginCapture();
        adapter.SetValue(5.0);
        hold.End();
    });
    audio.join();
    EXPECT_TRUE(log.heard.empty());
    adapter.EndCapture();
    EXPECT_EQ(log.heard, (std::vector<std::string>{"begin", "value", "end"}));
}

// The first threads to ask for an adapter's providers (an editor's loop, a host's thread) may
// race each other and a block that notifies: all of them get the same providers, and a listener
// added through either hears the next change.
TEST(CVST3ParamAdapter, ProvidersAskedForOnTwoThreadsAtOnceAreOneSet)
{
    for (int round = 0; round < 50; ++round)
    {
        CVST3ParamAdapter adapter;
        adapter.Init(2, Gain(), nullptr);
        Velmor::Core::IEventProvider* asked[2] = {};
        Velmor::Core::IEventProvider* ends[2] = {};
        const auto ask = [&](int t) {
            asked[t] = adapter.GetValueChangedEventProvider();
            ends[t] = adapter.GetEndCaptureEventProvider();
        };
        Velmor::Testing::RunAtOnce({[&] { ask(0); }, [&] { ask(1); },
                                    [&] {
                                        for (int i = 0; i < 20; ++i)
                                            adapter.SetPlainValue(i);
                                    }});
        ASSERT_NE(asked[0], nullptr);
        EXPECT_EQ(asked[0], asked[1]);
        EXPECT_EQ(ends[0], ends[1]);
        CCounter changed;
        asked[1]->AddListener(changed);
        adapter.SetPlainValue(-5.0);
        EXPECT_EQ(changed.count, 1);
        asked[1]->PurgeListener(&changed);
    }
}

// A host without the editor open listens to none of its thousands of adapters: they make no
// providers, the changes and gestures they see meanwhile go to nobody and allocate nothing, and
// a listener that comes later hears what follows.
TEST(CVST3ParamsAdapter, AdaptersNobodyListensToMakeNoProviders)
{
    constexpr int kParams = 64;
    TList<CParamInfo, IConstParamInfo> params;
    AddGains(params, kParams);
    const Velmor::Testing::CAllocationCounter built;
    CVST3ParamsAdapter inputs(params, nullptr, 0);
    // The adapters' own fields: three providers of 120 bytes more would go beyond.
    EXPECT_LE(built.GetBytes(), kParams * 720);
    {
        const Velmor::Testing::CAllocationCounter unheard;
        for (int i = 0; i < kParams; ++i)
        {
            CVST3ParamAdapter& adapter = inputs.GetAdapter(i);
            adapter.SetBlockValue(0.25);
            adapter.SetPlainValue(3.0);
            adapter.BeginCapture();
            adapter.EndCapture();
        }
        EXPECT_EQ(unheard.GetCount(), 0);
    }
    CVST3ParamAdapter& adapter = inputs.GetAdapter(kParams - 1);
    SObserved observed(adapter);
    adapter.BeginCapture();
    adapter.SetPlainValue(-3.0);
    adapter.EndCapture();
    EXPECT_EQ(observed.changed.count, 1);
    EXPECT_EQ(observed.begun.count, 1);
    EXPECT_EQ(observed.ended.count, 1);
}

// Every instance of a plug-in describes its parameters alike: a collection reads the descriptions
// where their owner keeps them and holds its adapters in one block, so that an instance pays
// neither a copy of each description nor an allocation of each adapter.
TEST(CVST3ParamsAdapter, AdaptersBorrowTheDescriptionsAndLiveInOneBlock)
{
    constexpr int kParams = 64;
    TList<CParamInfo, IConstParamInfo> params;
    AddGains(params, kParams);
    const Velmor::Testing::CAllocationCounter inputsBuilt;
    CVST3ParamsAdapter inputs(params, nullptr, 0);
    // The adapters' block and the route's store marks.
    EXPECT_LE(inputsBuilt.GetCount(), 2);
    EXPECT_LE(inputsBuilt.GetBytes(), static_cast<std::int64_t>(kParams * sizeof(CVST3ParamAdapter) + 256));
    const Velmor::Testing::CAllocationCounter outputsBuilt;
    CConstVST3ParamsAdapter outputs(params, nullptr, kParams);
    EXPECT_EQ(outputsBuilt.GetCount(), 1);
    for (int j = 0; j < kParams; ++j)
    {
        SCOPED_TRACE(j);
        EXPECT_EQ(&inputs.GetItem(j).GetInfo(), &params.GetItem(j));
        EXPECT_EQ(&outputs.GetItem(j).GetInfo(), &params.GetItem(j));
        EXPECT_FALSE(inputs.GetAdapter(j).OwnsDescription());
    }
}

// A controller the host still holds after its component went answers from copies taken while
// the owner of the descriptions was there: the same names, ranges, texts and conversions.
TEST(CVST3ParamsAdapter, KeptDescriptionsOutliveTheirOwner)
{
    auto params = std::make_unique<TList<CParamInfo, IConstParamInfo>>();
    params->items.push_back(Gain());
    params->items.emplace_back(EParamType::Real, "Mix", "%", "", nullptr, 0.0, 100.0, 25.0);
    CVST3ParamsAdapter inputs(*params, nullptr, 0);
    CConstVST3ParamsAdapter outputs(*params, nullptr, 2);
    const double normalized[] = {inputs.GetAdapter(0).ToNormalized(5.0), inputs.GetAdapter(1).ToNormalized(50.0)};
    inputs.KeepDescriptions();
    outputs.KeepDescriptions();
    for (int j = 0; j < 2; ++j)
    {
        EXPECT_NE(&inputs.GetItem(j).GetInfo(), &params->GetItem(j));
        EXPECT_NE(&outputs.GetItem(j).GetInfo(), &params->GetItem(j));
    }
    params.reset();
    const struct
    {
        const char* name;
        const char* unit;
        double min, max, plain;
    } expected[] = {{"In Gain", "dB", -20.0, 20.0, 5.0}, {"Mix", "%", 0.0, 100.0, 50.0}};
    for (int j = 0; j < 2; ++j)
    {
        SCOPED_TRACE(j);
        for (const CVST3ParamAdapter* adapter : {&inputs.GetAdapter(j), &outputs.GetAdapter(j)})
        {
            EXPECT_TRUE(adapter->OwnsDescription());
            const IConstParamInfo& info = adapter->GetInfo();
            EXPECT_STREQ(info.GetName(), expected[j].name);
            EXPECT_STREQ(info.GetUnit(), expected[j].unit);
            EXPECT_EQ(info.GetMinValue(), expected[j].min);
            EXPECT_EQ(info.GetMaxValue(), expected[j].max);
            EXPECT_EQ(adapter->ToNormalized(expected[j].plain), normalized[j]);
            EXPECT_EQ(adapter->ToPlain(normalized[j]), expected[j].plain);
        }
    }
}

// The descriptions are copied on the main thread while the loop may still read them (a listener
// that formats a value): a reader sees the borrowed one or the copy, both whole and alike.
TEST(CVST3ParamsAdapter, DescriptionsKeptWhileAnotherThreadReadsThem)
{
    for (int round = 0; round < 20; ++round)
    {
        TList<CParamInfo, IConstParamInfo> params;
        AddGains(params, 4);
        CVST3ParamsAdapter inputs(params, nullptr, 0);
        bool alike = true;
        Velmor::Testing::RunAtOnce({[&] { inputs.KeepDescriptions(); },
                                    [&] {
                                        for (int k = 0; k < 200; ++k)
                                        {
                                            const CVST3ParamAdapter& adapter = inputs.GetAdapter(k % 4);
                                            alike = alike && adapter.GetInfo().GetMaxValue() == 20.0 &&
                                                    adapter.ToNormalized(10.0) == 0.75;
                                        }
                                    }});
        EXPECT_TRUE(alike);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(inputs.GetAdapter(i).OwnsDescription());
    }
}

TEST(CVST3ParamsAdapter, AdaptersTakeTheirDescriptionDefaultIdentifierAndSetting)
{
    TList<CParamInfo, IConstParamInfo> params;
    params.items.push_back(Gain());
    params.items.emplace_back(EParamType::Boolean, "Limiter", "", "", nullptr, 0.0, 1.0, 1.0);
    params.items.emplace_back(EParamType::Real, "Mix", "%", "", nullptr, 0.0, 100.0, 25.0);
    TList<CMIDICCSetting, IMIDICCSetting> settings; // fewer settings than parameters
    settings.items.emplace_back().SetMin(-20.0);
    settings.items.back().SetMax(0.0);
    settings.items.emplace_back().SetMin(0.0);
    settings.items.back().SetMax(1.0);

    CVST3ParamsAdapter inputs(params, &settings, 0);
    ASSERT_EQ(inputs.GetCount(), 3);
    const struct
    {
        VST3::ParamID id;
        double value, normalizedDefault;
    } expected[] = {{0, 0.0, 1.0}, {1, 1.0, 1.0}, {2, 25.0, 0.25}};
    for (int j = 0; j < 3; ++j)
    {
        SCOPED_TRACE(j);
        const CVST3ParamAdapter& adapter = inputs.GetAdapter(j);
        EXPECT_EQ(adapter.GetIdentifier(), expected[j].id);
        EXPECT_EQ(inputs.GetItem(j).GetValue(), expected[j].value);
        EXPECT_STREQ(inputs.GetItem(j).GetInfo().GetName(), params.items[static_cast<std::size_t>(j)].GetName());
        EXPECT_DOUBLE_EQ(adapter.GetDefaultNormalizedValue(), expected[j].normalizedDefault);
    }

    CHandler handler;
    inputs.SetComponentHandler(&handler);
    inputs.GetItem(2).SetValue(50.0); // outside a gesture: one of its own
    EXPECT_EQ(handler.calls, std::vector<std::string>({"begin 2", "perform 2", "end 2"}));

    CConstVST3ParamsAdapter outputs(params, nullptr, 3);
    ASSERT_EQ(outputs.GetCount(), 3);
    EXPECT_EQ(outputs.GetAdapter(0).GetIdentifier(), 3u);
    EXPECT_EQ(outputs.GetItem(2).GetValue(), 25.0);
    outputs.GetAdapter(1).SetValue(0.0); // an output has no handler: nothing reaches the host
    EXPECT_EQ(handler.calls.size(), 3u);
}

/** A handler that records each call with the thread it came from. */
class CThreadHandler final : public Testing::TUncounted<VST3::IComponentHandler>
{
public:
    VST3::tresult beginEdit(VST3::ParamID id) override { return Log("begin", id); }
    VST3::tresult performEdit(VST3::ParamID id, VST3::ParamValue) override { return Log("perform", id); }
    VST3::tresult endEdit(VST3::ParamID id) override { return Log("end", id); }
    VST3::tresult restartComponent(VST3::int32) override { return Log("restart", 0); }

    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    /** The calls that came from another thread than the given one. */
    int CallsOffThread(std::thread::id thread)
    {
        std::lock_guard<std::mutex> lock(mutex);
        int count = 0;
        for (std::thread::id caller : threads)
            count += caller != thread ? 1 : 0;
        return count;
    }

private:
    VST3::tresult Log(const char* what, VST3::ParamID id)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(std::string(what) + " " + std::to_string(id));
        threads.push_back(std::this_thread::get_id());
        return VST3::kResultOk;
    }
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
};

template <class Function>
void OnOtherThread(Function function)
{
    std::thread thread(function);
    thread.join();
}

// The handler hears only edits made on its own thread; a block's edits go out as its output
// changes at their offsets, edits of other threads with the next block; the gestures of the
// two ways never open or close each other.
TEST(CVST3ParamsAdapter, EveryWayAValueChangesRaisesTheChangeCount)
{
    // The internals read the adapters only after this count moved, and then only the marked
    // ones: a way that stores a value without raising both would never reach the processing.
    TList<CParamInfo, IConstParamInfo> params;
    params.items.push_back(Gain());
    params.items.emplace_back(EParamType::Real, "Mix", "%", "", nullptr, 0.0, 100.0, 25.0);
    CVST3ParamsAdapter inputs(params, nullptr, 0);
    Velmor::Containers::IVector<CWritableParam>& asHanded = inputs;
    auto* count = dynamic_cast<Velmor::Audio::Plugin::IParamChangeCount*>(&asHanded);
    ASSERT_NE(count, nullptr);
    ASSERT_EQ(count->GetStoreMarkWords(), 1);
    const struct
    {
        const char* way;
        std::uint64_t marks;
        std::function<void()> change;
    } ways[] = {
        {"framework edit", 2, [&] { inputs.GetItem(1).SetValue(50.0); }},
        {"host value", 2, [&] { inputs.GetAdapter(1).SetNormalizedValue(0.75); }},
        {"plain value", 1, [&] { inputs.GetAdapter(0).SetPlainValue(-3.0); }},
        {"edit from another thread", 1, [&] { std::thread([&] { inputs.GetItem(0).SetValue(-6.0); }).join(); }},
        {"block points", 3,
         [&] {
             // Marked and counted together when the block's points are all taken.
             const std::uint64_t before = count->GetParamChangeCount();
             inputs.BeginHostPoints();
             inputs.GetAdapter(0).SetBlockValue(0.25);
             inputs.GetAdapter(1).SetBlockValue(0.5);
             EXPECT_EQ(count->GetParamChangeCount(), before);
             inputs.EndHostPoints();
         }},
        {"block point again, nothing new", 0,
         [&] {
             inputs.BeginHostPoints();
             inputs.GetAdapter(1).SetBlockValue(0.5);
             inputs.EndHostPoints();
         }},
        {"edit from another thread", 1, [&] { std::thread([&] { inputs.GetItem(0).SetValue(-6.0); }).join(); }},
    };
    (void)count->TakeStoreMarks(0);
    for (const auto& w : ways)
    {
        SCOPED_TRACE(w.way);
        const std::uint64_t before = count->GetParamChangeCount();
        w.change();
        EXPECT_EQ(count->GetParamChangeCount() > before, w.marks != 0);
        EXPECT_EQ(count->TakeStoreMarks(0), w.marks);
        EXPECT_EQ(count->TakeStoreMarks(0), 0u); // taken once
    }
    EXPECT_EQ(inputs.GetItem(0).GetValue(), -6.0);
    EXPECT_EQ(inputs.GetItem(1).GetValue(), 50.0);
}

TEST(CVST3ParamsAdapter, APointOnTheValueItHoldsStoresNothing)
{
    // A stepped parameter's small moves land on the step it holds: no store, so no mark for the
    // internals to read and no notice; a point past the half step stores the next one. The
    // host's own value (SetNormalizedValue) leaves the same.
    TList<CParamInfo, IConstParamInfo> params;
    for (int i = 0; i < 2; ++i)
        params.items.emplace_back(EParamType::Integer, "Steps", "", "", nullptr, 0.0, 4.0, 2.0);
    CVST3ParamsAdapter inputs(params, nullptr, 0);
    SObserved block(inputs.GetAdapter(0));
    SObserved host(inputs.GetAdapter(1));
    const struct
    {
        double normalized;
        double value;
        std::uint64_t marks;
    } points[] = {
        {0.5, 2.0, 0}, {0.55, 2.0, 0}, {0.6, 2.0, 0}, {0.65, 3.0, 3}, {0.7, 3.0, 0}, {0.0, 0.0, 3}, {-1.0, 0.0, 0},
    };
    (void)inputs.TakeStoreMarks(0);
    int changes = 0;
    for (const auto& p : points)
    {
        SCOPED_TRACE(p.normalized);
        inputs.BeginHostPoints();
        inputs.GetAdapter(0).SetBlockValue(p.normalized);
        inputs.EndHostPoints();
        inputs.GetAdapter(1).SetNormalizedValue(p.normalized);
        EXPECT_EQ(inputs.GetAdapter(0).GetValue(), p.value);
        EXPECT_EQ(inputs.GetAdapter(1).GetValue(), p.value);
        EXPECT_EQ(inputs.TakeStoreMarks(0), p.marks);
        changes += p.marks != 0 ? 1 : 0;
        EXPECT_EQ(block.changed.count, changes);
        EXPECT_EQ(host.changed.count, changes);
    }
}

TEST(CVST3ParamsAdapter, MarkedValuesReadTogetherAreTheItemsValues)
{
    TList<CParamInfo, IConstParamInfo> params;
    for (int i = 0; i < 70; ++i) // two words of marks, the second not full
        params.items.emplace_back(EParamType::Real, "Mix", "%", "", nullptr, 0.0, 1000.0, 0.0);
    CVST3ParamsAdapter inputs(params, nullptr, 0);
    for (int i = 0; i < inputs.GetCount(); ++i)
        inputs.GetAdapter(i).SetPlainValue(i * 10.0 + 0.5);
    const struct
    {
        int word;
        std::uint64_t marks;
    } cases[] = {
        {0, 1}, {0, (std::uint64_t(1) << 63) | 6}, {0, ~std::uint64_t(0)}, {1, 0x3f}, {1, 0x21},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.word << ": " << std::hex << c.marks);
        std::vector<double> values(64, -1.0);
        ASSERT_TRUE(inputs.ReadMarkedValues(c.word, c.marks, values.data()));
        int k = 0;
        for (std::uint64_t marks = c.marks; marks != 0; marks &= marks - 1, ++k)
            EXPECT_EQ(values[static_cast<std::size_t>(k)],
                      inputs.GetItem(c.word * 64 + std::countr_zero(marks)).GetValue());
        if (k < 64)
            EXPECT_EQ(values[static_cast<std::size_t>(k)], -1.0); // nothing past them
    }
}

TEST(CVST3ParamsAdapter, AReaderOfTheStoreMarksEndsOnTheLastValueOfAnotherThread)
{
    // The editor stores while the audio thread takes marks and reads the marked values: each
    // store marks after it, so the reader never loses the last one.
    TList<CParamInfo, IConstParamInfo> params;
    for (int i = 0; i < 70; ++i) // two words of marks
        params.items.emplace_back(EParamType::Real, "Mix", "%", "", nullptr, 0.0, 1000.0, 0.0);
    CVST3ParamsAdapter inputs(params, nullptr, 0);
    ASSERT_EQ(inputs.GetStoreMarkWords(), 2);
    std::vector<double> seen(params.items.size(), 0.0);
    auto take = [&] {
        for (int word = 0; word < inputs.GetStoreMarkWords(); ++word)
            for (std::uint64_t marks = inputs.TakeStoreMarks(word); marks != 0; marks &= marks - 1)
            {
                const int i = word * 64 + std::countr_zero(marks);
                seen[static_cast<std::size_t>(i)] = inputs.GetItem(i).GetValue();
            }
    };
    std::atomic<bool> done{false};
    std::thread editor([&] {
        for (int v = 1; v <= 1000; ++v)
            inputs.GetItem(v % 2 == 0 ? 1 : 68).SetValue(static_cast<double>(v));
        done.store(true, std::memory_order_release);
    });
    while (!done.load(std::memory_order_acquire))
        take();
    editor.join();
    take();
    EXPECT_EQ(seen[1], 1000.0);
    EXPECT_EQ(seen[68], 999.0);
    EXPECT_EQ(seen[0], 0.0);
}

TEST(CVST3ParamsAdapter, EditsTakeTheWayOfTheirThread)
{
    TList<CParamInfo, IConstParamInfo> params;
    params.items.push_back(Gain());
    params.items.push_back(Gain());
    CVST3ParamsAdapter inputs(params, nullptr, 0);
    CThreadHandler handler;
    inputs.SetComponentHandler(&handler);
    CVST3ParamAdapter& gain = inputs.GetAdapter(1);
    SObserved observed(gain);
    const std::thread::id main = std::this_thread::get_id();

    gain.BeginCapture(); // the GUI's gesture with the host
    Testing::CChanges changes;
    OnOtherThread([&] {
        inputs.BeginBlock(&changes);
        inputs.SetBlockOffset(10);
        gain.BeginCapture(); // a learned controller's
        gain.SetValue(10.0);
        inputs.SetBlockOffset(20);
        gain.SetValue(20.0);
        gain.EndCapture();
        inputs.EndBlock();
    });
    EXPECT_TRUE(gain.IsCapturing()) << "the GUI's gesture is still open";
    ASSERT_EQ(changes.queues.size(), 1u);
    EXPECT_EQ(changes.queues[0].id, 1u);
    const std::vector<std::pair<VST3::int32, VST3::ParamValue>> points = {{10, 0.75}, {20, 1.0}};
    EXPECT_EQ(changes.queues[0].points, points);
    gain.SetValue(0.0);
    gain.EndCapture();
    EXPECT_FALSE(gain.IsCapturing());
    EXPECT_EQ(handler.Calls(), std::vector<std::string>({"begin 1", "perform 1", "end 1"}));
    EXPECT_EQ(observed.begun.count, 1);
    EXPECT_EQ(observed.ended.count, 1);

    // Another thread (the internals' loop) between blocks: the value waits for the next block.
    OnOtherThread([&] {
        gain.BeginCapture();
        gain.SetValue(-20.0);
        gain.EndCapture();
    });
    EXPECT_EQ(gain.GetValue(), -20.0);
    Testing::CChanges next;
    Testing::CChanges after;
    OnOtherThread([&] {
        inputs.BeginBlock(&next);
        inputs.EndBlock();
        inputs.BeginBlock(&after);
        inputs.EndBlock();
    });
    ASSERT_EQ(next.queues.size(), 1u);
    EXPECT_EQ(next.queues[0].id, 1u);
    EXPECT_EQ(next.queues[0].points, (std::vector<std::pair<VST3::int32, VST3::ParamValue>>{{0, 0.0}}));
    EXPECT_TRUE(after.queues.empty()) << "sent once";
    // A block without output changes keeps the edit for the next one that has them.
    OnOtherThread([&] { gain.SetValue(20.0); });
    OnOtherThread([&] {
        inputs.BeginBlock(nullptr);
        inputs.EndBlock();
        inputs.BeginBlock(&after);
        inputs.EndBlock();
    });
    ASSERT_EQ(after.queues.size(), 1u);
    EXPECT_EQ(after.queues[0].points, (std::vector<std::pair<VST3::int32, VST3::ParamValue>>{{0, 1.0}}));

    EXPECT_EQ(handler.Calls().size(), 3u);
    EXPECT_EQ(handler.CallsOffThread(main), 0);
    EXPECT_EQ(observed.begun.count, 2);
    EXPECT_EQ(observed.ended.count, 2);
}

// A gesture open with the host when its handler goes is closed on that handler first, and later
// edits of the same gesture open their own with the new one.
TEST(CVST3ParamsAdapter, HandlerChangeClosesTheGestureOnTheHandlerThatHadIt)
{
    TList<CParamInfo, IConstParamInfo> params;
    params.items.push_back(Gain());
    CVST3ParamsAdapter inputs(params, nullptr, 0);
    CThreadHandler first;
    CThreadHandler second;
    inputs.SetComponentHandler(&first);
    CVST3ParamAdapter& gain = inputs.GetAdapter(0);
    gain.BeginCapture();
    inputs.SetComponentHandler(&second);
    EXPECT_EQ(first.Calls(), std::vector<std::string>({"begin 0", "end 0"}));
    gain.SetValue(5.0);
    gain.EndCapture();
    EXPECT_EQ(second.Calls(), std::vector<std::string>({"begin 0", "perform 0", "end 0"}));
    EXPECT_EQ(first.Calls().size(), 2u);
}

} // namespace
} // namespace VelmorExt::VST3Plugin
