/*
 * Helpers shared by the control tests: a log that turns events into a list of names, and a maker
 * of parameters. A test gives the log one name per event provider, acts on the objects, and
 * compares the names taken with the expected order.
 */
#pragma once

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmor::DataModel::Controls::Testing
{

/** Records, in order, the names of the events it listens to. */
class CEventLog
{
public:
    CEventLog() = default;
    // The listeners point back to their log, so those of a copied log would go on writing to the
    // first one.
    CEventLog(const CEventLog&) = delete;
    CEventLog& operator=(const CEventLog&) = delete;

    void Listen(Core::IEventProvider* provider, const char* name)
    {
        // Held by pointer because the provider gets a reference to the listener, which must keep
        // its address when the vector grows.
        mListeners.push_back(std::make_unique<SListener>(this, name));
        provider->AddListener(*mListeners.back());
    }
    std::vector<std::string> Take()
    {
        // Empties the log, so the next call returns just what came after this one.
        std::vector<std::string> taken;
        taken.swap(mEntries);
        return taken;
    }
    // Leaves the entries in place, unlike Take.
    int Count(const std::string& name) const
    {
        int count = 0;
        for (const std::string& entry : mEntries)
            count += entry == name ? 1 : 0;
        return count;
    }

private:
    struct SListener : Core::ICommand
    {
        SListener(CEventLog* log, const char* name) : mLog(log), mName(name) {}
        void Execute() override { mLog->mEntries.push_back(mName); }
        CEventLog* mLog;
        std::string mName;
    };

    std::vector<std::string> mEntries;
    std::vector<std::unique_ptr<SListener>> mListeners;
};

/** A parameter model object of the given kind and range. */
inline std::unique_ptr<Objects::CCaptureParam> MakeParam(Objects::EParamType type, double min, double max,
                                                         double defaultValue, const char* unit = nullptr)
{
    auto param = std::make_unique<Objects::CCaptureParam>();
    Objects::CParamInfo& info = param->GetInfoObject();
    info.SetType(type);
    info.SetMinValue(min);
    info.SetMaxValue(max);
    info.SetDefaultValue(defaultValue);
    info.SetUnit(unit);
    // Set after the type and range, so the value is given to a parameter whose info is complete.
    param->SetValue(defaultValue);
    return param;
}

} // namespace Velmor::DataModel::Controls::Testing
