#pragma once

#include <cstdint>

namespace Velmor::GUI
{

/** On these backends a native cursor is a system cursor kind (0 to 13) that the backend shows as
    its own cursor; -1 is none. */
using NativeCursor = std::int32_t;
constexpr NativeCursor kNoNativeCursor = -1;

class ICursor
{
public:
    virtual NativeCursor GetNativeHandle() const = 0;
    /** A new cursor over the same native cursor, owned by the caller. */
    virtual ICursor* Clone() const = 0;
    virtual ~ICursor() = default;
    /** Lets go of the shared native cursor for a new one; other clones keep the old one. */
    virtual void SetNativeHandle(NativeCursor handle) = 0;
};

/** A cheap handle over a shared native cursor: clones share it through a counted holder, and the
    last one lets it go. Clones may be made and destroyed on different threads. */
class CCursor final : public ICursor
{
public:
    /** Takes over one reference of the native cursor. */
    explicit CCursor(NativeCursor handle);
    ~CCursor() override;
    CCursor(const CCursor&) = delete;
    CCursor& operator=(const CCursor&) = delete;

    /** The system cursor of that kind, null for a kind the backend lacks; owned by the caller. */
    static CCursor* CreateSystemCursor(std::int32_t kind);

    NativeCursor GetNativeHandle() const override;
    ICursor* Clone() const override;
    void SetNativeHandle(NativeCursor handle) override;
    /** How many cursors share this one's native cursor; for tests. */
    std::int32_t GetShareCount() const;

private:
    struct SHolder;
    explicit CCursor(SHolder* holder);
    void Release();

    SHolder* mHolder;
};

} // namespace Velmor::GUI
