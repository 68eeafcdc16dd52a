/*
 * Builds and copies channel layouts, which hold channel infos and the busses that group them for
 * each direction. The building constructors work in a fixed order: channels first, then the
 * explicit busses, then an implicit bus for a direction that has channels but still no bus.
 * Copying is split in two: the object info goes through CObjectInfo, while CopyConfigurationFrom
 * takes the four lists from any implementation of the interface. Code that copies a whole layout
 * therefore needs both steps.
 */
#include "Velmor/Audio/DSP/Setup/CIOConfiguration.h"

namespace Velmor::Audio::DSP
{

namespace
{

// Makes the target as long as the source, then copies each item through its interface. An empty
// source empties the target.
template <class Collection, class Source>
void CopyItems(Collection& target, const Containers::IVector<Source>& source)
{
    const int count = source.GetCount();
    target.SetSize(count, true);
    for (int i = 0; i < count; ++i)
        target[i].CopyFrom(source.GetItem(i));
}

void LayOutBusses(CBusInfos& busses, int count, const CBusInfo* infos)
{
    if (count <= 0)
        return;
    busses.SetSize(count, true);
    int firstChannel = 0;
    for (int i = 0; i < count; ++i)
    {
        // Without infos the busses keep their default state: unnamed, at channel 0 and with no
        // channels.
        if (infos == nullptr)
            continue;
        busses[i].CopyFrom(static_cast<const IBusInfo&>(infos[i]));
        busses[i].SetFirstChannel(firstChannel);
        // Advances by the count just copied, so infos with 2, 6 and 1 channels start at channels
        // 0, 2 and 8.
        firstChannel += busses[i].GetChannelsCount();
    }
}

void AddImplicitBus(CBusInfos& busses, int channelsCount, const char* name)
{
    // Explicit busses win over the implicit one. With 2 inputs, 0 outputs and no busses given, the
    // inputs get one bus over channels 0 and 1 and the outputs get none.
    if (busses.GetCount() != 0 || channelsCount <= 0)
        return;
    busses.SetSize(1, true);
    busses[0].SetName(name);
    busses[0].SetFirstChannel(0);
    busses[0].SetChannelsCount(channelsCount);
}

} // namespace

CIOConfiguration::CIOConfiguration() = default;

CIOConfiguration::CIOConfiguration(int inputsCount, int outputsCount, const char* name, const CInputInfo* inputInfos,
                                   const COutputInfo* outputInfos)
    : CObjectInfo(name)
{
    BuildChannels(inputsCount, outputsCount, inputInfos, outputInfos);
    AddImplicitBusses();
}

CIOConfiguration::CIOConfiguration(int inputsCount, int outputsCount, const char* name, const CInputInfo* inputInfos,
                                   const COutputInfo* outputInfos, int inputBussesCount, int outputBussesCount,
                                   const CBusInfo* inputBusInfos, const CBusInfo* outputBusInfos)
    : CObjectInfo(name)
{
    BuildChannels(inputsCount, outputsCount, inputInfos, outputInfos);
    LayOutBusses(mInputBusses, inputBussesCount, inputBusInfos);
    LayOutBusses(mOutputBusses, outputBussesCount, outputBusInfos);
    AddImplicitBusses();
}

CIOConfiguration::CIOConfiguration(const CIOConfiguration& other)
    : IConstObjectInfo(), IIOConfiguration(), CObjectInfo(other)
{
    // The lists start out empty here and are filled item by item; the initializers above carry
    // over only the object info.
    CopyConfigurationFrom(other);
}

CIOConfiguration::CIOConfiguration(const IIOConfiguration& other) : CObjectInfo(other)
{
    CopyConfigurationFrom(other);
}

// Busses and infos go in the reverse order of their building, the object info last.
CIOConfiguration::~CIOConfiguration()
{
    mOutputBusses.SetSize(0, true);
    mInputBusses.SetSize(0, true);
    mOutputs.SetSize(0, true);
    mInputs.SetSize(0, true);
}

CIOConfiguration& CIOConfiguration::operator=(const CIOConfiguration& other)
{
    if (this != &other)
    {
        CObjectInfo::CopyFrom(static_cast<const DataModel::IConstObjectInfo&>(other));
        CopyConfigurationFrom(other);
    }
    return *this;
}

void CIOConfiguration::CopyConfigurationFrom(const IIOConfiguration& other)
{
    // On self-copy each list would be both source and target, so there is nothing to do.
    if (&other == this)
        return;
    CopyItems(mInputs, other.GetInputs());
    CopyItems(mOutputs, other.GetOutputs());
    CopyItems(mInputBusses, other.GetInputBusses());
    CopyItems(mOutputBusses, other.GetOutputBusses());
}

void CIOConfiguration::BuildChannels(int inputsCount, int outputsCount, const CInputInfo* inputInfos,
                                     const COutputInfo* outputInfos)
{
    if (inputsCount > 0)
    {
        mInputs.SetSize(inputsCount, true);
        // Without infos the new channels keep the default names of their type. Given infos must
        // hold at least inputsCount entries, as the array's length is not checked.
        if (inputInfos != nullptr)
            for (int i = 0; i < inputsCount; ++i)
                mInputs[i].CopyFrom(inputInfos[i]);
    }
    if (outputsCount > 0)
    {
        mOutputs.SetSize(outputsCount, true);
        if (outputInfos != nullptr)
            for (int i = 0; i < outputsCount; ++i)
                mOutputs[i].CopyFrom(outputInfos[i]);
    }
}

void CIOConfiguration::AddImplicitBusses()
{
    AddImplicitBus(mInputBusses, mInputs.GetCount(), "Input");
    AddImplicitBus(mOutputBusses, mOutputs.GetCount(), "Output");
}

} // namespace Velmor::Audio::DSP
