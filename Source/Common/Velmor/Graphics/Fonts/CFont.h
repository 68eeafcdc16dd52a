#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Graphics/Fonts/CFontDescription.h"
#include "Velmor/Graphics/Fonts/FontHelpers.h"
#include "Velmor/Graphics/Fonts/IFont.h"

namespace Velmor::Graphics
{

/** A font that owns its native font, made again after each change of its description. */
class CFont : public virtual IFont
{
public:
    CFont();
    explicit CFont(const IFontDescription& description);
    /** Takes over the native font and fills the description from it. */
    explicit CFont(NativeFontRef nativeFont);
    ~CFont() override;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    IFontDescription& GetDescription() override { return mDescription; }
    const IFontDescription& GetDescription() const override { return mDescription; }
    double GetPointSize(Platform::Bitmap::CBitmapContext* context) const override;
    IFont* Clone() const override;
    NativeFontRef GetNativeFont() override;
    NativeFontRef GetNativeFont() const override;
    void SetDescription(const IFont& other) override { mDescription.CopyFrom(other.GetDescription()); }
    virtual void SetDescription(const CFont& other) { mDescription.CopyFrom(other.mDescription); }
    virtual void SetNativeFont(NativeFontRef font);
    /** The native font, now the caller's. */
    virtual NativeFontRef DetachNativeFont();

private:
    void OnChange() { mDirty = true; }

    NativeFontRef mNativeFont = nullptr;
    bool mDirty = true;
    Core::TCommand<CFont> mChangeCommand{this, &CFont::OnChange};
    CFontDescription mDescription;
};

} // namespace Velmor::Graphics
