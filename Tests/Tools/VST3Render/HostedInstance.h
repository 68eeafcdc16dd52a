#pragma once

// One instance of a plug-in class as a host makes it from a bundle's factory, for the tests that
// drive the product through its bundle.
#include "Platform/VST3/IAudioProcessor.h"
#include "Platform/VST3/IComponent.h"
#include "Platform/VST3/IEditController.h"
#include "Platform/VST3/IPluginFactory.h"
#include "Platform/VST3Hosting/HostObjects.h"

#include <gtest/gtest.h>

#include <vector>

namespace Velmor::Testing
{

/** Created from the factory and initialised, with its processor and controller (null when the
    component does not offer one); terminated and released by Release or when it goes. With
    releaseFactory, the factory is let go once the instance is made. */
class CHostedInstance
{
public:
    CHostedInstance(Platform::VST3::IPluginFactory& factory, const unsigned char (&classId)[16], bool releaseFactory)
    {
        using namespace Platform::VST3;
        void* obj = nullptr;
        EXPECT_EQ(factory.createInstance(reinterpret_cast<const char*>(classId), IComponent::iid.data(), &obj),
                  kResultOk);
        if (releaseFactory)
            factory.release();
        component = static_cast<IComponent*>(obj);
        EXPECT_EQ(component->initialize(nullptr), kResultOk);
        void* other = nullptr;
        if (component->queryInterface(IAudioProcessor::iid.data(), &other) == kResultOk)
            processor = static_cast<IAudioProcessor*>(other);
        other = nullptr;
        if (component->queryInterface(IEditController::iid.data(), &other) == kResultOk)
            controller = static_cast<IEditController*>(other);
    }
    ~CHostedInstance() { Release(); }
    CHostedInstance(const CHostedInstance&) = delete;
    CHostedInstance& operator=(const CHostedInstance&) = delete;

    /** Set up for 32-bit real-time blocks of at most maxBlock samples, active and processing. */
    void Start(Platform::VST3::int32 maxBlock, double rate)
    {
        using namespace Platform::VST3;
        ProcessSetup setup{kRealtime, kSample32, maxBlock, rate};
        EXPECT_EQ(processor->setupProcessing(setup), kResultOk);
        EXPECT_EQ(component->setActive(1), kResultOk);
        EXPECT_EQ(processor->setProcessing(1), kResultOk);
    }
    std::vector<char> State()
    {
        Platform::VST3Hosting::CMemoryStream stream;
        EXPECT_EQ(component->getState(&stream), Platform::VST3::kResultOk);
        return stream.GetBytes();
    }
    void Release()
    {
        if (processor != nullptr)
            processor->release();
        if (controller != nullptr)
            controller->release();
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
        processor = nullptr;
        controller = nullptr;
        component = nullptr;
    }

    Platform::VST3::IComponent* component = nullptr;
    Platform::VST3::IAudioProcessor* processor = nullptr;
    Platform::VST3::IEditController* controller = nullptr;
};

} // namespace Velmor::Testing
