#pragma once

#include <type_traits>

namespace Velmor::Audio::Plugin
{

/** A capture factory's description: its own copy, written through Object, or with Shares a
    read-only one it borrows (Share), which must outlive the factory. */
template <class IInfo, class CInfo, bool Shares>
class TCaptureFactoryInfo
{
public:
    const IInfo& Get() const noexcept
    {
        if constexpr (Shares)
            return *mInfo;
        else
            return mInfo;
    }
    CInfo& Object() noexcept requires(!Shares) { return mInfo; }
    void Share(const IInfo& info) noexcept requires Shares { mInfo = &info; }

private:
    std::conditional_t<Shares, const IInfo*, CInfo> mInfo{};
};

} // namespace Velmor::Audio::Plugin
