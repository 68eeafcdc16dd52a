#pragma once

#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Graphics/Fonts/IFontDescription.h"

#include <cstdint>

namespace Velmor::Graphics
{

/** A font description with a change event, notified after every real change. Two descriptions
    are the same font when face, size (pixels turned into points when the modes differ), weight
    and italic agree; quality, underline and strike-out do not count. */
class CFontDescription : public virtual IFontDescription
{
public:
    CFontDescription() = default;
    /** Copies every field; the change event starts empty. */
    CFontDescription(const CFontDescription& other);
    CFontDescription& operator=(const CFontDescription&) = delete;

    void SetFace(const char* face) override;
    const char* GetFace() const override;
    void SetSize(int size, int sizeMode) override;
    int GetSize() const override { return mSize; }
    int GetSizeMode() const override { return mSizeMode; }
    void SetQuality(int quality) override;
    int GetQuality() const override { return mQuality; }
    void SetWeight(int weight) override;
    int GetWeight() const override { return mWeight; }
    void SetItalic(bool italic) override;
    bool IsItalic() const override { return mItalic; }
    void SetUnderline(bool underline) override;
    bool IsUnderline() const override { return mUnderline; }
    void SetStrikeOut(bool strikeOut) override;
    bool IsStrikeOut() const override { return mStrikeOut; }

    /** Copies every field and notifies once, unless the other is the same font. */
    void CopyFrom(const IFontDescription& other);
    void CopyFrom(const CFontDescription& other) { CopyFrom(static_cast<const IFontDescription&>(other)); }

    Core::CEventProvider& GetChangeEvent() { return mChangeEvent; }

private:
    Core::CCharString mFace;
    int mSize = 0;
    int mQuality = 1;
    int mWeight = 400;
    bool mItalic = false;
    bool mUnderline = false;
    bool mStrikeOut = false;
    int mSizeMode = 1;
    Core::CEventProvider mChangeEvent;
};

bool IsSameFont(const IFontDescription& first, const IFontDescription& second);
/** 64-bit FNV-1a of the face, folded as h ^ (h >> 32). */
uint64_t HashFontDescription(const IFontDescription& description);

} // namespace Velmor::Graphics
