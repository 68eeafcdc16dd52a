/*
 * Declares the read-only view through which a GUI and a plug-in model look up the services they
 * work with, along with the container aliases for those services. It offers getters only, so
 * filling a record is left to the implementing class and users depend on no concrete type.
 * Parameter lists hold capture objects themselves, while the string, curve, surface and property
 * lists hold factories, of a const kind on the output side.
 */
#pragma once

#include "Velmor/Audio/Plugin/CAudioPluginOptions.h"
#include "Velmor/Containers/IVector.h"
#include "Velmor/DataModel/ObjectKinds.h"

namespace Velmor::Core
{
// Declarations suffice for the types that appear here only behind pointers or as template
// arguments. Code that calls a service must include that service's own header.
class ICommand;
template <class T>
class TIConstValue;
template <class T>
class TIValue;
} // namespace Velmor::Core
namespace Velmor::Serialization
{
class IHistoryManager;
class ISerializable;
} // namespace Velmor::Serialization
namespace Velmor::DataModel
{
class IDataModelPersistencyPolicy;
template <class T, class IInfo>
class TICaptureObject;
template <class T, class IInfo>
class TICaptureObjectFactory;
template <class T, class IInfo>
class TIConstCaptureObjectFactory;
} // namespace Velmor::DataModel
namespace Velmor::DataModel::Objects
{
class ICustomPropertyInitFactory;
}
namespace Velmor::Audio::DSP
{
class IConstFilterProductInfo;
class IProcessInfo;
} // namespace Velmor::Audio::DSP

namespace Velmor::Audio::Plugin
{

class IAudioPluginDataPath;
class IAudioPluginDefaultSettings;
class IAudioPluginModel;
class ICustomPropertyFactory;
class IMIDIController;
class IPackageInfo;
class IPresetsManager;

/** The plug-in's services as the plug-in model and the GUI reach them. Every pointer may be null,
    which means the service is absent. */
class IPluginGUIConnections
{
public:
    using IParams = Containers::IVector<DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>>;
    // T is the value type and IInfo the description paired with it: IInputStrings, for example,
    // becomes IVector<TICaptureObjectFactory<const char*, IConstStringInfo>>.
    template <class T, class IInfo>
    using IInputs = Containers::IVector<DataModel::TICaptureObjectFactory<T, IInfo>>;
    // Differs from IInputs only in the factory template, yet that makes the input and output lists
    // of one value type distinct types.
    template <class T, class IInfo>
    using IOutputs = Containers::IVector<DataModel::TIConstCaptureObjectFactory<T, IInfo>>;
    using IInputStrings = IInputs<const char*, DataModel::Objects::IConstStringInfo>;
    using IInputCurves = IInputs<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>;
    using IInputSurfaces = IInputs<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>;
    using IInputProperties =
        IInputs<const DataModel::Objects::IDynamicPropertyValue&, DataModel::Objects::IConstCustomPropertyInfo>;
    using IOutputStrings = IOutputs<const char*, DataModel::Objects::IConstStringInfo>;
    using IOutputCurves = IOutputs<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>;
    using IOutputSurfaces = IOutputs<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>;
    using IOutputProperties =
        IOutputs<const DataModel::Objects::IDynamicPropertyValue&, DataModel::Objects::IConstCustomPropertyInfo>;

    virtual const DSP::IConstFilterProductInfo* GetProductInfo() const = 0;
    virtual const IPackageInfo* GetPackageInfo() const = 0;
    virtual const DSP::IProcessInfo* GetProcessInfo() const = 0;
    /** Never null; "" when the format gave no name. */
    virtual const char* GetFormatName() const = 0;
    // Answers an object holding the count, not the count itself: a null pointer means the service
    // is absent, whereas a count of 0 is a real answer.
    virtual const Core::TIConstValue<int>* GetConnectedInputsCount() const = 0;
    virtual const Core::TIConstValue<int>* GetConnectedOutputsCount() const = 0;
    virtual const Core::TIConstValue<int>* GetInputBussesCount() const = 0;
    virtual const Core::TIConstValue<int>* GetOutputBussesCount() const = 0;
    /** The host's input parameter adapters, "Bypass" first. */
    virtual IParams* GetInputParams() const = 0;
    // Test the pointer before looping: null means there is no list, while a list that exists may
    // still have no elements.
    virtual IInputStrings* GetInputStrings() const = 0;
    virtual IInputCurves* GetInputCurves() const = 0;
    virtual IInputSurfaces* GetInputSurfaces() const = 0;
    virtual IInputProperties* GetInputProperties() const = 0;
    // Shares its type with the input parameters, unlike the string, curve, surface and property
    // lists, so the compiler does not catch a mix-up of the two.
    virtual IParams* GetOutputParams() const = 0;
    // Kept apart from GetOutputParams, so code that has to visit all output parameters must walk
    // both lists.
    virtual IParams* GetPrivateOutputParams() const = 0;
    virtual IOutputStrings* GetOutputStrings() const = 0;
    virtual IOutputCurves* GetOutputCurves() const = 0;
    virtual IOutputSurfaces* GetOutputSurfaces() const = 0;
    virtual IOutputProperties* GetOutputProperties() const = 0;
    virtual IAudioPluginModel* GetPluginModel() const = 0;
    virtual Serialization::ISerializable* GetPluginSerializable() const = 0;
    virtual Serialization::IHistoryManager* GetHistoryManager() const = 0;
    virtual IMIDIController* GetMIDIController() const = 0;
    virtual IAudioPluginDefaultSettings* GetDefaultSettings() const = 0;
    // A const method that answers a pointer to a non-const value object, so holding the record as
    // const does not make this setting read-only.
    virtual Core::TIValue<bool>* GetInputMIDIUseDefault() const = 0;
    virtual Core::TIValue<bool>* GetOutputMIDIUseDefault() const = 0;
    /** -1 off, 0 any channel, 1..16 that channel. */
    virtual Core::TIValue<int>* GetProgramChangeChannel() const = 0;
    virtual IPresetsManager* GetPresetsManager() const = 0;
    virtual const IAudioPluginDataPath* GetDataPath() const = 0;
    virtual const Core::TIConstValue<double>* GetSampleRate() const = 0;
    // A double like the sample rate, so a caller that needs a whole number has to convert it.
    virtual const Core::TIConstValue<double>* GetMaxBlockSize() const = 0;
    // Answered by value, so there is no null to test, and an implementation must return some
    // options even when none were set.
    virtual CAudioPluginOptions GetOptions() const = 0;
    /** Run by the GUI every 100 ms while connected; null when nothing needs it. */
    virtual Core::ICommand* GetPeriodicCommand() const = 0;
    virtual DataModel::IDataModelPersistencyPolicy* GetPersistencyPolicy() const = 0;
    /** Makes the DSP state property; null unless the DSP has an internal state. */
    virtual ICustomPropertyFactory* GetCustomPropertyFactory() const = 0;
    /** Prepares new custom property values with the plug-in's processing context. */
    virtual DataModel::Objects::ICustomPropertyInitFactory* GetCustomPropertyInitFactory() const = 0;
    // Virtual, so that an implementation can be deleted through a pointer to this interface.
    virtual ~IPluginGUIConnections() = default;
};

} // namespace Velmor::Audio::Plugin
