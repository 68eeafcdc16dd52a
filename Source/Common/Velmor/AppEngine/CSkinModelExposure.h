#pragma once

#include "Velmor/AppEngine/ISkinModelExposure.h"

#include <set>
#include <string>
#include <unordered_set>

namespace Velmor::AppEngine
{

/** The id set of a model: plain ids in a hash set, wildcard patterns in a sorted set. Model
    thread; no lock. */
class CSkinModelExposure final : public ISkinModelExposure
{
public:
    void AddObjectId(const char* id) override;
    bool IsObjectIdIncluded(const char* id) const override;
    void EnumerateObjectIds(Core::TIArgCommand<const char*>& callback, const char* prefix,
                            const char* replacement) const override;

    /** Empties both sets. */
    void ClearExposure();
    bool IsEmpty() const noexcept { return mIds.empty() && mPatterns.empty(); }

private:
    void Insert(const std::string& id);
    bool IsHeld(const char* id) const;

    std::unordered_set<std::string> mIds;
    std::set<std::string> mPatterns;
};

} // namespace Velmor::AppEngine
