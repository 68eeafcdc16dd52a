#pragma once

#include "Velmor/Audio/Plugin/MIDIControl/CMIDILearner.h"
#include "Velmor/Views/Controls/ControlTypes.h"

#include <memory>

namespace Velmor::Core
{
class ICapture;
}
namespace Velmor::DataModel::Objects
{
class IConstParamInfo;
}

namespace Velmor::Audio::Plugin
{

class IConstMIDICCMessage;
class IMIDICCSetting;

/** The response curve names in value order 0 … 12 ("Fast 5" … "Linear" … "Slow 5"). */
const char* GetResponseCurveName(int curve);
/** The item of a response list shown for a curve: inputs list the names in value order, outputs
    the other way, so item 0 of an output list is "Slow 5", which is still curve 0. */
const char* GetResponseListItem(int item, bool isOutput);

/** Model parameters over the fields of one MIDI CC setting, as the settings table and the setup
    window of one control edit them: automation (outputs only), MIDI, channel (1 to 16 for outputs,
    0 to 16 for inputs), controller number, curve, minimum and maximum in the parameter's own units
    (a copy of its info), and "learn" over a MIDI learner of the setting. Each follows the setting's
    changed event. Edit gestures go to the capture given, else to each parameter's own. The
    setting, source, info and capture are borrowed and must outlive the object. [main thread] */
class CMIDICCSettingParams
{
public:
    CMIDICCSettingParams(IMIDICCSetting& setting, IConstMIDICCMessage& source,
                         const DataModel::Objects::IConstParamInfo* paramInfo, bool isOutput,
                         Core::ICapture* capture = nullptr);
    ~CMIDICCSettingParams();

    /** Null for inputs. */
    DataModel::Controls::IParamObject* GetAutomation() const { return mAutomation.get(); }
    DataModel::Controls::IParamObject& GetMIDI() const { return *mMIDI; }
    DataModel::Controls::IParamObject& GetChannel() const { return *mChannel; }
    DataModel::Controls::IParamObject& GetNumber() const { return *mNumber; }
    /** The response list's position: curve / 12. */
    DataModel::Controls::IParamObject& GetCurveList() const { return *mCurve; }
    DataModel::Controls::IParamObject& GetMin() const { return *mMin; }
    DataModel::Controls::IParamObject& GetMax() const { return *mMax; }
    DataModel::Controls::IParamObject& GetLearn() const { return *mLearn; }
    CMIDILearner& GetLearner() { return mLearner; }
    IMIDICCSetting& GetSetting() const { return mSetting; }
    bool IsOutput() const { return mIsOutput; }

    /** The setting's curve as the list item (item i is curve i; only the labels run the other way
        for outputs), and the reverse, limited to 0 … 12. */
    int GetCurveItem() const;
    void SetCurveItem(int item);

private:
    IMIDICCSetting& mSetting;
    bool mIsOutput;
    CMIDILearner mLearner;
    std::unique_ptr<DataModel::Controls::IParamObject> mAutomation, mMIDI, mChannel, mNumber, mCurve, mMin, mMax,
        mLearn;
};

} // namespace Velmor::Audio::Plugin
