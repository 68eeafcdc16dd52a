// "Vm::Graphics": bitmaps, drawing contexts and their parts for scripts, each a thin wrapper over
// the graphics layer's interfaces. Whatever a script keeps of a context (the context, its settings,
// path, selectors, transform, font, pattern factory and the patterns it made) holds a lease on the
// context's surface; once the surface is gone, or a borrowed one is no longer being drawn, every
// call raises "Dead object access" instead of reaching it.

#include "Velmor/AngelScriptEngine/CASEngine.h"
#include "Velmor/AngelScriptEngine/CScriptLedger.h"
#include "Velmor/Graphics/Bitmaps/BitmapContexts.h"
#include "Velmor/Graphics/Bitmaps/CBitmap.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/CairoBridges.h"
#include "Velmor/Graphics/Drawing/CurrentDrawSurface.h"
#include "Velmor/Graphics/Fonts/IDrawFont.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawPatternFactory.h"
#include "Velmor/Graphics/Drawing/IDrawPatternSelect.h"
#include "Velmor/Graphics/Drawing/IDrawSettings.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Drawing/IDrawTransform.h"
#include "Velmor/Graphics/Drawing/IGradientDrawPattern.h"
#include "Velmor/Graphics/Images/ImageFiles.h"
#include "Velmor/Graphics/Images/SVGRendering.h"
#include "Velmor/ScriptLibraries/ScriptLibraries.h"
#include "Velmor/ScriptLibraries/ScriptLibrarySupport.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <unistd.h>

namespace Velmor::ScriptLibraries
{

namespace
{

using namespace AngelScript;
using Graphics::IDrawSurface;

// Live is the one place that raises this text, so a script sees the same message whether its
// context was destroyed or its borrowed surface stopped being the current one.
constexpr const char* kDeadObject = "Dead object access";

// Registered with scripts by member offset and returned to them by value. The registration flags
// describe it as plain data made of floating-point members, so a member of another kind or a
// constructor here would need different flags.
struct SXYCoordinates
{
    double x;
    double y;
};

// Nests SXYCoordinates, so the script type for that one has to be registered before this one can
// expose its two members.
struct SRectangle
{
    SXYCoordinates origin;
    SXYCoordinates size;
};

/** The surface a context draws on, while it may be used. A borrowed surface (the one being drawn)
    is usable only while the current-surface slot still holds it from the same store. */
struct SSurfaceLease
{
    // The context wrapper's destructor sets this to null. The lease is shared by pointer, so its
    // parts and patterns see that change at once, however long a script keeps them.
    IDrawSurface* surface = nullptr;
    bool borrowed = false;
    // The slot's generation when the context was made. It tells two uses of one address apart: a
    // surface leased at generation 7 is refused at generation 8, even if the slot holds the same
    // pointer again.
    std::uint64_t generation = 0;

    IDrawSurface* Get() const
    {
        if (surface == nullptr)
            return nullptr;
        // Only a borrowed surface is checked against the slot. An owned one lives as long as its
        // context wrapper, so the null test above is enough for it.
        if (borrowed && (Graphics::GetCurrentDrawSurface() != surface || Graphics::GetCurrentDrawSurfaceGeneration() != generation))
            return nullptr;
        return surface;
    }
};
using TLease = std::shared_ptr<SSurfaceLease>;

/** The leased surface, or null with the script's exception raised. */
IDrawSurface* Live(const TLease& lease)
{
    // The lease pointer itself must not be null. Callers need only test the result and return: by
    // then the exception is already set on the running script.
    IDrawSurface* surface = lease->Get();
    if (surface == nullptr)
        RaiseScriptException(kDeadObject);
    return surface;
}

/** A bitmap of a script, whose pixels count against the memory budget of the engine whose
    script made it while it lives. */
class CBitmapWrapper final : public CScriptCounted
{
public:
    // Takes ownership of the bitmap but records no charge. Charged is what ties a wrapper to a
    // ledger, and a wrapper without one refunds nothing.
    explicit CBitmapWrapper(Graphics::IBitmap* bitmap) : mBitmap(bitmap) {}
    ~CBitmapWrapper() override
    {
        if (mLedger != nullptr)
        {
            // Gives back exactly the amount recorded in Charged, and does so before Drop, while
            // this wrapper's hold on the ledger still stands.
            mLedger->Refund(mBytes, 0);
            mLedger->Drop();
        }
    }
    Graphics::IBitmap& Get() const { return *mBitmap; }

    /** Charges the running script's engine for that many bytes of pixels; false, with "Out of
        memory" raised, past its budget. */
    static bool Charge(std::size_t bytes)
    {
        // With no current ledger there is no budget to count against, so the call succeeds without
        // charging. Charged then finds no ledger either and leaves the wrapper without a refund to
        // make.
        AngelScriptEngine::CScriptLedger* ledger = AngelScriptEngine::CScriptLedger::GetCurrent();
        if (ledger == nullptr || ledger->Charge(bytes, 0, true))
            return true;
        RaiseScriptException("Out of memory");
        return false;
    }
    /** Wraps a bitmap charged for with Charge. */
    static CBitmapWrapper* Charged(Graphics::IBitmap* bitmap, std::size_t bytes)
    {
        // Call this only after Charge has returned true, with the same ledger still current. The
        // ledger is looked up again here, and the destructor refunds to the one found now, so a
        // change in between would refund the wrong engine.
        auto* wrapper = new CBitmapWrapper(bitmap);
        if ((wrapper->mLedger = AngelScriptEngine::CScriptLedger::GetCurrent()) != nullptr)
        {
            // The wrapper can outlive the script call that made it, and its destructor still uses
            // the ledger, so it takes a hold here that Drop gives back.
            wrapper->mLedger->Hold();
            wrapper->mBytes = bytes;
        }
        return wrapper;
    }

private:
    std::unique_ptr<Graphics::IBitmap> mBitmap;
    AngelScriptEngine::CScriptLedger* mLedger = nullptr;
    std::size_t mBytes = 0;
};

/** A context's settings, path, transform, font, pattern factory or one of its selectors. */
class CSurfacePart final : public CScriptCounted
{
public:
    // The mask flag matters only for the two pattern selectors, which share one interface type. A
    // part does not record what else it is: the script type it is registered under decides which
    // interface its calls ask for.
    CSurfacePart(TLease lease, bool mask) : mLease(std::move(lease)), mMask(mask) {}
    IDrawSurface* Surface() const { return Live(mLease); }
    bool IsMask() const { return mMask; }
    const TLease& GetLease() const { return mLease; }

private:
    // Sharing keeps the small lease record alive for a part that outlives its context. It does not
    // keep the surface alive.
    TLease mLease;
    bool mMask;
};

// Makes one lease and hands it to all its parts, so ending the lease in the destructor cuts off
// everything a script obtained through this context. A wrapper either borrows the surface being
// drawn or owns one built on a bitmap.
class CContextWrapper final : public CScriptCounted
{
public:
    /** Borrows the surface (owned false) or owns it, keeping the bitmap it draws on. */
    CContextWrapper(IDrawSurface* surface, bool owned, CBitmapWrapper* bitmap) : mLease(std::make_shared<SSurfaceLease>())
    {
        mLease->surface = surface;
        mLease->borrowed = !owned;
        // Stored for owned surfaces too, but SSurfaceLease::Get compares it only when the lease is
        // borrowed.
        mLease->generation = Graphics::GetCurrentDrawSurfaceGeneration();
        if (owned)
            mOwned.reset(surface);
        mBitmap = bitmap;
        // The surface draws on this bitmap's pixels, so the context holds its own reference. A
        // script may then drop its Bitmap handle and go on drawing.
        if (mBitmap != nullptr)
            mBitmap->AddRef();
        // All parts are made up front and live as long as the context, so asking for the path
        // twice gives the same object. The context keeps the reference each part is created with
        // until its destructor releases it.
        for (int part = 0; part < kParts; ++part)
            mParts[part] = new CSurfacePart(mLease, part == kMask);
    }
    ~CContextWrapper() override
    {
        // The lease is emptied first, so parts and patterns that scripts still hold find null
        // before the surface goes away.
        mLease->surface = nullptr;
        for (CSurfacePart* part : mParts)
            part->Release();
        // Reset by hand because the member would otherwise be destroyed only after this body, when
        // the bitmap under the surface may already have been released. For a borrowed surface
        // mOwned is empty and nothing is destroyed.
        mOwned.reset();
        if (mBitmap != nullptr)
            mBitmap->Release();
    }

    // The values index mParts, and kParts, being last, is the array size: seven parts, 0 to 6. A
    // new part goes before kParts and also needs a PartTarget specialisation and an accessor on
    // the script's Context.
    enum EPart
    {
        kSettings,
        kPath,
        kSource,
        kMask,
        kTransform,
        kFont,
        kPatterns,
        kParts
    };
    // Does no range check and does not look at the lease. A context whose surface is gone still
    // gives out its parts, and the exception comes when a part is used.
    CSurfacePart& Part(EPart part) { return *mParts[part]; }
    IDrawSurface* Surface() const { return Live(mLease); }

private:
    TLease mLease;
    std::unique_ptr<IDrawSurface> mOwned;
    CBitmapWrapper* mBitmap = nullptr;
    CSurfacePart* mParts[kParts] = {};
};

// Owns the pattern and shares the lease of the context whose factory made it. Scripts may keep it
// past that context, and from then on Get returns null.
class CPatternWrapper : public CScriptCounted
{
public:
    CPatternWrapper(TLease lease, Graphics::IDrawPattern* pattern) : mLease(std::move(lease)), mPattern(pattern) {}
    /** The pattern while its surface is usable, else null with the exception raised. */
    Graphics::IDrawPattern* Get() const { return Live(mLease) != nullptr ? mPattern.get() : nullptr; }

private:
    TLease mLease;
    std::unique_ptr<Graphics::IDrawPattern> mPattern;
};

// Adds a typed pointer to the pattern that the base already owns, so colour stops can be added
// without a downcast.
class CGradientWrapper final : public CPatternWrapper
{
public:
    CGradientWrapper(TLease lease, Graphics::IGradientDrawPattern* gradient) : CPatternWrapper(std::move(lease), gradient), mGradient(gradient)
    {
    }
    Graphics::IGradientDrawPattern* GetGradient() const { return Get() != nullptr ? mGradient : nullptr; }

private:
    // Not owned: it is the same object as the base's mPattern, which deletes it. It is reached
    // through GetGradient so that the lease is checked first.
    Graphics::IGradientDrawPattern* mGradient;
};

// ---- global functions ----

AngelScriptEngine::CASEngine* RunningEngine()
{
    // There is an active context only while a script is running on this thread. Called outside a
    // script, this gives null and the file functions below refuse.
    asIScriptContext* context = asGetActiveContext();
    return context != nullptr ? AngelScriptEngine::CASEngine::FromScriptEngine(context->GetEngine()) : nullptr;
}

// Pictures are read and written on descriptors the engine's path policy opened (refusals logged),
// never opened again by name after the check.
CBitmapWrapper* LoadImageFile(const std::string& path)
{
    AngelScriptEngine::CASEngine* engine = RunningEngine();
    std::string bytes;
    std::string resolved;
    if (path.empty() || engine == nullptr || !engine->ReadScriptFile(path, bytes, resolved))
        return nullptr;
    char extension[16];
    // The decoder is chosen by the extension of the resolved path, not of the one the script
    // passed. Anything other than ".png" or ".svg" goes to the JPEG decoder, which is also where a
    // file with no extension ends up.
    Graphics::GetPictureExtension(resolved.c_str(), extension, sizeof(extension));
    Graphics::BitmapContextRef context = nullptr;
    if (std::strcmp(extension, ".png") == 0)
        context = Graphics::LoadPNGData(bytes.data(), bytes.size(), nullptr);
    else if (std::strcmp(extension, ".svg") == 0)
        context = Graphics::RenderSVGDataToBitmap(bytes.data(), bytes.size(), nullptr, 1.0);
    else
        context = Graphics::LoadJPEGData(bytes.data(), bytes.size(), nullptr);
    if (context == nullptr)
        return nullptr;
    auto* bitmap = new Graphics::CBitmap(context);
    // Four bytes a pixel, so a 100 by 50 picture is charged 20000 bytes. The size is known only
    // after decoding, so the charge comes after the bitmap exists, unlike in CreateBitmap. Each
    // factor is widened before multiplying so the product is not computed in int.
    const std::size_t charge = std::size_t(4) * static_cast<std::size_t>(bitmap->GetSize().width) * static_cast<std::size_t>(bitmap->GetSize().height);
    if (!CBitmapWrapper::Charge(charge))
    {
        // No wrapper owns the bitmap yet, so it must be deleted here. Charge has already raised
        // the exception.
        delete bitmap;
        return nullptr;
    }
    return CBitmapWrapper::Charged(bitmap, charge);
}

// Writes PNG data whatever extension the path has. An existing file is emptied when it is opened,
// before any picture data is written.
bool SaveImageFile(const CBitmapWrapper& bitmap, const std::string& path)
{
    AngelScriptEngine::CASEngine* engine = RunningEngine();
    if (path.empty() || engine == nullptr)
        return false;
    const int fd = engine->OpenScriptPath(path, AngelScriptEngine::CScriptPathPolicy::EAccess::Write,
                                          O_WRONLY | O_CREAT | O_TRUNC);
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (file == nullptr)
    {
        // When fdopen succeeds the stream owns the descriptor and fclose closes both. When it
        // fails the descriptor is still ours to close.
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    const bool written = Graphics::WriteBitmapToPNGStream(bitmap.Get(), file);
    // fclose stands first so that it runs even when writing failed; the other way round, the short
    // circuit would leave the file open. Its result counts because buffered data may reach the
    // disk only here, so a full disk can show up as a failed close.
    return std::fclose(file) == 0 && written;
}

CBitmapWrapper* CreateBitmap(int width, int height, int format)
{
    // A script enumeration can hold any number, so the format is checked here rather than trusted
    // to be one of the three registered values.
    if (format != 8 && format != 24 && format != 32)
        return nullptr;
    // Negative sides must be refused before the size is computed below, where the cast to
    // std::size_t would turn -1 into an enormous number.
    if (width < 0 || height < 0 || width > kMaxScriptBitmapSide || height > kMaxScriptBitmapSide)
        return nullptr;
    const Core::C2DSize size(width, height);
    if (!Graphics::IsBitmapSizeAllowed(size, format))
        return nullptr;
    // 8-bit bitmaps are charged one byte a pixel, and 24-bit ones four, like 32-bit ones. At 640
    // by 480 that is 307200 bytes for format 8 and 1228800 for 24 or 32. The charge comes before
    // the allocation, so a request over budget never allocates pixels.
    const std::size_t bytes = std::size_t(format == 8 ? 1 : 4) * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (!CBitmapWrapper::Charge(bytes))
        return nullptr;
    return CBitmapWrapper::Charged(new Graphics::CDIBBitmap(size, format), bytes);
}

// Returns null, with no exception, when nothing is being drawn. Each call makes a new wrapper with
// its own lease, and destroying it leaves the borrowed surface alone.
CContextWrapper* GetCurrentContext()
{
    IDrawSurface* surface = Graphics::GetCurrentDrawSurface();
    return surface != nullptr ? new CContextWrapper(surface, false, nullptr) : nullptr;
}

// ---- Bitmap ----

int BitmapWidth(const CBitmapWrapper* bitmap)
{
    return bitmap->Get().GetSize().width;
}

int BitmapHeight(const CBitmapWrapper* bitmap)
{
    return bitmap->Get().GetSize().height;
}

// The new context owns the surface and holds a reference to the bitmap. If the bitmap yields no
// surface, the script gets a null handle and no exception.
CContextWrapper* BuildContext(CBitmapWrapper* bitmap)
{
    IDrawSurface* surface = bitmap->Get().CreateDrawSurface();
    return surface != nullptr ? new CContextWrapper(surface, true, bitmap) : nullptr;
}

// ---- the parts: each call reaches the surface only while it is usable ----

template <class T>
T* PartTarget(const CSurfacePart* part);

// PartTarget is chosen by the interface type alone, so the function registered for a script type
// must ask for the matching interface. All the specialisations go through Surface(), which means
// that a null result comes with the exception already raised.
template <>
Graphics::IDrawSettings* PartTarget(const CSurfacePart* part)
{
    IDrawSurface* surface = part->Surface();
    return surface != nullptr ? &surface->GetSettings() : nullptr;
}

template <>
Graphics::IDrawPath* PartTarget(const CSurfacePart* part)
{
    IDrawSurface* surface = part->Surface();
    return surface != nullptr ? &surface->GetPath() : nullptr;
}

template <>
Graphics::IDrawPatternSelect* PartTarget(const CSurfacePart* part)
{
    IDrawSurface* surface = part->Surface();
    if (surface == nullptr)
        return nullptr;
    // Source and mask selectors are the same interface type, so the flag set when the context made
    // its parts is all that separates them here.
    return part->IsMask() ? &surface->GetMask() : &surface->GetSource();
}

template <>
Graphics::IDrawTransform* PartTarget(const CSurfacePart* part)
{
    IDrawSurface* surface = part->Surface();
    return surface != nullptr ? &surface->GetTransform() : nullptr;
}

template <>
Graphics::IDrawFont* PartTarget(const CSurfacePart* part)
{
    IDrawSurface* surface = part->Surface();
    return surface != nullptr ? &surface->GetFont() : nullptr;
}

template <>
Graphics::IDrawPatternFactory* PartTarget(const CSurfacePart* part)
{
    IDrawSurface* surface = part->Surface();
    return surface != nullptr ? &surface->GetPatterns() : nullptr;
}

// Turns an interface method with plain arguments into a free function that can be registered with
// the part as first parameter. The argument types are spelled out at registration, because the
// engine needs the address of one concrete instance. On a dead surface the method is skipped.
template <class T, auto Method, class... A>
void Forward(CSurfacePart* part, A... arguments)
{
    if (T* target = PartTarget<T>(part))
        (target->*Method)(arguments...);
}

void SetLineWidth(CSurfacePart* part, double width)
{
    if (auto* settings = PartTarget<Graphics::IDrawSettings>(part))
        settings->SetLineWidth(width);
}

// An unknown mode is ignored and the current one stays, unlike the enumerations that pass through
// InRange. The surface is not looked up in that case, so no exception is raised even if it is
// dead.
void SetBlendMode(CSurfacePart* part, int mode)
{
    // Only the five operators the script enumeration names reach the surface.
    switch (mode)
    {
    case Graphics::kDrawOpOver:
    case Graphics::kDrawOpXor:
    case Graphics::kDrawOpAdd:
    case Graphics::kDrawOpMultiply:
    case Graphics::kDrawOpDifference:
        if (auto* settings = PartTarget<Graphics::IDrawSettings>(part))
            settings->SetBlendMode(mode);
        break;
    default:
        break;
    }
}

// The path gets a C string without a length, so text after an embedded zero character is not
// drawn. The same holds for the other functions here that pass c_str().
void PathText(CSurfacePart* part, const std::string& text)
{
    if (auto* path = PartTarget<Graphics::IDrawPath>(part))
        path->Text(text.c_str());
}

// Enumerations that came through scripts may hold any number: out of range, the first value.
template <class E>
E InRange(int value, int last)
{
    // Works only for enumerations whose values run from 0 to last without gaps. With last 3, 2
    // stays 2, while 7 and -1 both become 0.
    return static_cast<E>(value >= 0 && value <= last ? value : 0);
}

// Serves the mask selector as well as the source, in spite of its name: PartTarget picks which of
// the two receives the bitmap.
void SetBitmapSource(CSurfacePart* part, const CBitmapWrapper& bitmap, double x, double y, int extend, int filter)
{
    if (auto* select = PartTarget<Graphics::IDrawPatternSelect>(part))
        select->SetBitmap(bitmap.Get(), x, y, InRange<Graphics::PatternExtend>(extend, Graphics::kExtendPad),
                          InRange<Graphics::PatternFilter>(filter, Graphics::kFilterGaussian));
}

// Null has two causes: a dead surface, with the exception raised, or a factory that returned
// nothing, without one. The pattern copies the part's lease, so its use depends on the context's
// surface and not on the part staying alive.
CPatternWrapper* NewRGB(CSurfacePart* part, double r, double g, double b)
{
    auto* factory = PartTarget<Graphics::IDrawPatternFactory>(part);
    Graphics::IDrawPattern* pattern = factory != nullptr ? factory->NewRGB(r, g, b) : nullptr;
    return pattern != nullptr ? new CPatternWrapper(part->GetLease(), pattern) : nullptr;
}

CPatternWrapper* NewRGBA(CSurfacePart* part, double r, double g, double b, double a)
{
    auto* factory = PartTarget<Graphics::IDrawPatternFactory>(part);
    Graphics::IDrawPattern* pattern = factory != nullptr ? factory->NewRGBA(r, g, b, a) : nullptr;
    return pattern != nullptr ? new CPatternWrapper(part->GetLease(), pattern) : nullptr;
}

// The wrapper has to be a CGradientWrapper, because the script type it is returned as also offers
// the colour stop functions, which read the gradient pointer.
CGradientWrapper* NewLinearGradient(CSurfacePart* part, double x0, double y0, double x1, double y1)
{
    auto* factory = PartTarget<Graphics::IDrawPatternFactory>(part);
    Graphics::IGradientDrawPattern* gradient = factory != nullptr ? factory->NewLinearGradient(x0, y0, x1, y1) : nullptr;
    return gradient != nullptr ? new CGradientWrapper(part->GetLease(), gradient) : nullptr;
}

CGradientWrapper* NewRadialGradient(CSurfacePart* part, double cx0, double cy0, double radius0, double cx1, double cy1,
                                    double radius1)
{
    auto* factory = PartTarget<Graphics::IDrawPatternFactory>(part);
    Graphics::IGradientDrawPattern* gradient =
        factory != nullptr ? factory->NewRadialGradient(cx0, cy0, radius0, cx1, cy1, radius1) : nullptr;
    return gradient != nullptr ? new CGradientWrapper(part->GetLease(), gradient) : nullptr;
}

void SelectFontFace(CSurfacePart* part, const std::string& family, int slant, int weight)
{
    if (auto* font = PartTarget<Graphics::IDrawFont>(part))
        font->SelectFontFace(family.c_str(), InRange<Graphics::FontSlant>(slant, Graphics::kFontSlantItalic),
                             InRange<Graphics::FontWeight>(weight, Graphics::kFontWeightBold));
}

SXYCoordinates GetTextSize(CSurfacePart* part, const std::string& text, int mode)
{
    // The zeros are what the caller gets when the surface is dead; the raised exception is the
    // real sign of failure.
    SXYCoordinates size{0.0, 0.0};
    if (auto* font = PartTarget<Graphics::IDrawFont>(part))
        font->GetTextSize(text.c_str(), InRange<Graphics::TextExtentMode>(mode, Graphics::kTextAsTypographicLine), size.x, size.y);
    return size;
}

SRectangle GetTextExtents(CSurfacePart* part, const std::string& text, int mode)
{
    SRectangle box{{0.0, 0.0}, {0.0, 0.0}};
    if (auto* font = PartTarget<Graphics::IDrawFont>(part))
    {
        // An out-of-range mode becomes 0, which scripts know as kTextBoundaries. That differs from
        // the default used when the argument is left out, kTextAsTypographicLine.
        const Core::C2DDoubleRectangle extents =
            font->GetTextExtents(text.c_str(), InRange<Graphics::TextExtentMode>(mode, Graphics::kTextAsTypographicLine));
        box = {{extents.x, extents.y}, {extents.width, extents.height}};
    }
    return box;
}

// ---- patterns ----

void PatternSelectAsSource(CPatternWrapper* pattern)
{
    // Patterns are selected directly, without going through a DrawPatternSelect part. Get has
    // already raised the exception if it returns null, so there is nothing to report here.
    if (Graphics::IDrawPattern* target = pattern->Get())
        target->SelectAsSource();
}

void PatternSelectAsMask(CPatternWrapper* pattern)
{
    if (Graphics::IDrawPattern* target = pattern->Get())
        target->SelectAsMask();
}

void PatternSetExtend(CPatternWrapper* pattern, int extend)
{
    if (Graphics::IDrawPattern* target = pattern->Get())
        target->SetExtend(InRange<Graphics::PatternExtend>(extend, Graphics::kExtendPad));
}

void PatternSetFilter(CPatternWrapper* pattern, int filter)
{
    if (Graphics::IDrawPattern* target = pattern->Get())
        target->SetFilter(InRange<Graphics::PatternFilter>(filter, Graphics::kFilterGaussian));
}

// The cast-free CGradientWrapper parameter relies on registration: this is offered only on
// GradientDrawPattern, and the two gradient factory functions are the only ones returning that
// type.
void AddColorStopRGB(CGradientWrapper* gradient, double offset, double r, double g, double b)
{
    if (Graphics::IGradientDrawPattern* target = gradient->GetGradient())
        target->AddColorStopRGB(offset, r, g, b);
}

void AddColorStopRGBA(CGradientWrapper* gradient, double offset, double r, double g, double b, double a)
{
    if (Graphics::IGradientDrawPattern* target = gradient->GetGradient())
        target->AddColorStopRGBA(offset, r, g, b, a);
}

// ---- Context ----

template <CContextWrapper::EPart Part>
CSurfacePart& ContextPart(CContextWrapper* context)
{
    // A template over the part, so that each script accessor has its own function address and
    // needs no extra argument.
    return context->Part(Part);
}

// Covers the surface methods that take no arguments and return nothing. Those with an argument
// have functions of their own below.
template <void (IDrawSurface::*Method)()>
void ContextCall(CContextWrapper* context)
{
    if (IDrawSurface* surface = context->Surface())
        (surface->*Method)();
}

void PaintWithAlpha(CContextWrapper* context, double alpha)
{
    if (IDrawSurface* surface = context->Surface())
        surface->PaintWithAlpha(alpha);
}

void WriteText(CContextWrapper* context, const std::string& text)
{
    if (IDrawSurface* surface = context->Surface())
        surface->WriteText(text.c_str());
}

struct SEnumValue
{
    const char* name;
    int value;
};

void RegisterEnum(asIScriptEngine* engine, const char* type, std::initializer_list<SEnumValue> values)
{
    // The type has to exist before values can be added to it. Both go into whichever default
    // namespace is set at the time.
    engine->RegisterEnum(type);
    for (const SEnumValue& value : values)
        engine->RegisterEnumValue(type, value.name, value.value);
}

} // namespace

// Declares the whole script interface on one engine. Types are registered before the signatures
// that name them, so the order of the blocks matters: Context comes after its parts, and the
// functions returning a Context come last.
void RegisterGraphicsLibrary(AngelScriptEngine::CASEngine& scriptEngine)
{
    asIScriptEngine* engine = scriptEngine.GetScriptEngine();
    // Everything below is registered with native calling conventions, so without support for them
    // nothing is registered. This returns before the default namespace is touched.
    if (engine == nullptr || !HasNativeCalls())
        return;
    using Graphics::IDrawPath;
    using Graphics::IDrawPatternSelect;
    using Graphics::IDrawTransform;
    engine->SetDefaultNamespace("Vm::Graphics");

    // These numbers must match the Graphics enumerations, since InRange casts a script's number
    // straight to them. The same goes for the filter, slant, weight and text extent values below.
    RegisterEnum(engine, "PatternExtend", {{"kExtendNone", 0}, {"kExtendRepeat", 1}, {"kExtendReflect", 2}, {"kExtendPad", 3}});
    RegisterEnum(engine, "PatternFilter",
                 {{"kFilterFast", 0}, {"kFilterGood", 1}, {"kFilterBest", 2}, {"kFilterNearest", 3}, {"kFilterBilinear", 4}, {"kFilterGaussian", 5}});
    RegisterEnum(engine, "FontSlant", {{"kFontSlantNormal", 0}, {"kFontSlantItalic", 1}});
    RegisterEnum(engine, "FontWeight", {{"kFontWeightNormal", 0}, {"kFontWeightBold", 1}});
    RegisterEnum(engine, "TextExtentMode", {{"kTextBoundaries", 0}, {"kTextAsTypographicLine", 1}});
    // The values are the format numbers CreateBitmap tests for, passed on without translation.
    RegisterEnum(engine, "EPixelFormat", {{"k8Bits", 8}, {"k24Bits", 24}, {"k32Bits", 32}});
    // SetBlendMode lists the same five operators in its switch. One added here alone could be
    // named by scripts but would be ignored.
    RegisterEnum(engine, "BlendMode",
                 {{"kDrawOpOver", Graphics::kDrawOpOver}, {"kDrawOpXor", Graphics::kDrawOpXor}, {"kDrawOpAdd", Graphics::kDrawOpAdd},
                  {"kDrawOpMultiply", Graphics::kDrawOpMultiply}, {"kDrawOpDifference", Graphics::kDrawOpDifference}});

    // POD lets the engine copy the values as raw memory without registered constructors. The
    // all-floats flag tells it how the native calling convention returns such a struct, which
    // GetTextSize and GetTextExtents depend on.
    constexpr asDWORD kPlainFloats = asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS | asOBJ_APP_CLASS_ALLFLOATS;
    engine->RegisterObjectType("XYCoordinates", sizeof(SXYCoordinates), kPlainFloats);
    engine->RegisterObjectProperty("XYCoordinates", "double x", asOFFSET(SXYCoordinates, x));
    engine->RegisterObjectProperty("XYCoordinates", "double y", asOFFSET(SXYCoordinates, y));
    engine->RegisterObjectType("Rectangle", sizeof(SRectangle), kPlainFloats);
    engine->RegisterObjectProperty("Rectangle", "XYCoordinates origin", asOFFSET(SRectangle, origin));
    engine->RegisterObjectProperty("Rectangle", "XYCoordinates size", asOFFSET(SRectangle, size));

    // Only part of the type is registered here. BuildContext is added near the end, once Context
    // exists to be named in its signature.
    engine->RegisterObjectType("Bitmap", 0, asOBJ_REF);
    RegisterCounting<CBitmapWrapper>(engine, "Bitmap");
    engine->RegisterObjectMethod("Bitmap", "int get_width()const", asFUNCTION(BitmapWidth), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("Bitmap", "int get_height()const", asFUNCTION(BitmapHeight), asCALL_CDECL_OBJFIRST);
    // Strings are "&in": the sandbox has no unsafe references.
    engine->RegisterGlobalFunction("Bitmap@ LoadImageFile(const string &in filePath)", asFUNCTION(LoadImageFile), asCALL_CDECL);
    engine->RegisterGlobalFunction("bool SaveImageFile(const Bitmap& bmp,const string &in filePath)", asFUNCTION(SaveImageFile), asCALL_CDECL);
    engine->RegisterGlobalFunction("Bitmap@ CreateBitmap(int width,int height,EPixelFormat format=Vm::Graphics::k32Bits)",
                                   asFUNCTION(CreateBitmap), asCALL_CDECL);

    // The parts are counted, so that a part a script keeps outlives its context safely.
    for (const char* part : {"DrawSettings", "DrawPath", "DrawTransform"})
    {
        // All part types share the C++ class CSurfacePart. The separate script names keep a script
        // from calling path functions on, say, the settings part.
        engine->RegisterObjectType(part, 0, asOBJ_REF);
        RegisterCounting<CSurfacePart>(engine, part);
    }
    engine->RegisterObjectMethod("DrawSettings", "void set_lineWidth(double x)", asFUNCTION(SetLineWidth), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("DrawSettings", "void set_blendMode(BlendMode x)", asFUNCTION(SetBlendMode), asCALL_CDECL_OBJFIRST);

    // The extra parentheses around Forward keep the commas of its template arguments from
    // splitting the argument of the asFUNCTION macro.
    engine->RegisterObjectMethod("DrawPath", "void MoveTo(double x,double y)",
                                 asFUNCTION((Forward<IDrawPath, &IDrawPath::MoveTo, double, double>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("DrawPath", "void RelMoveTo(double dx,double dy)",
                                 asFUNCTION((Forward<IDrawPath, &IDrawPath::RelMoveTo, double, double>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("DrawPath", "void LineTo(double x,double y)",
                                 asFUNCTION((Forward<IDrawPath, &IDrawPath::LineTo, double, double>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("DrawPath", "void CurveTo(double x1,double y1,double x2, double y2,double x3, double y3)",
                                 asFUNCTION((Forward<IDrawPath, &IDrawPath::CurveTo, double, double, double, double, double, double>)),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("DrawPath", "void RelLineTo(double x,double y)",
                                 asFUNCTION((Forward<IDrawPath, &IDrawPath::RelLineTo, double, double>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("DrawPath", "void RelCurveTo(double x1,double y1,double x2, double y2,double x3, double y3)",
                                 asFUNCTION((Forward<IDrawPath, &IDrawPath::RelCurveTo, double, double, double, double, double, double>)),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("DrawPath", "void Arc(double xc,double yc,double radius, double angle1,double angle2)",
                                 asFUNCTION((Forward<IDrawPath, &IDrawPath::Arc, double, double, double, double, double>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("DrawPath", "void ArcNegative(double xc,double yc,double radius, double angle1,double angle2)",
                                 asFUNCTION((Forward<IDrawPath, &IDrawPath::ArcNegative, double, double, double, double, double>)),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("DrawPath", "void Rectangle(double x1,double y1,double w, double h)",
                                 asFUNCTION((Forward<IDrawPath, &IDrawPath::Rectangle, double, double, double, double>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("DrawPath", "void Text(const string &in)", asFUNCTION(PathText), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("DrawPath", "void NewSubPath()", asFUNCTION((Forward<IDrawPath, &IDrawPath::NewSubPath>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("DrawPath", "void Close()", asFUNCTION((Forward<IDrawPath, &IDrawPath::Close>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("DrawPath", "void Clear()", asFUNCTION((Forward<IDrawPath, &IDrawPath::Clear>)), asCALL_CDECL_OBJFIRST);

    engine->RegisterObjectMethod("DrawTransform", "void Translate(double x,double y)",
                                 asFUNCTION((Forward<IDrawTransform, &IDrawTransform::Translate, double, double>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("DrawTransform", "void Scale(double sx,double sy)",
                                 asFUNCTION((Forward<IDrawTransform, &IDrawTransform::Scale, double, double>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("DrawTransform", "void Rotate(double x)",
                                 asFUNCTION((Forward<IDrawTransform, &IDrawTransform::Rotate, double>)), asCALL_CDECL_OBJFIRST);

    // Gradients use the CPatternWrapper functions directly. The engine passes the raw object
    // pointer without converting it, which works while CPatternWrapper is the sole base of
    // CGradientWrapper and so sits at the same address.
    for (const char* pattern : {"DrawPattern", "GradientDrawPattern"})
    {
        engine->RegisterObjectType(pattern, 0, asOBJ_REF);
        RegisterCounting<CPatternWrapper>(engine, pattern);
        engine->RegisterObjectMethod(pattern, "void SelectAsSource()", asFUNCTION(PatternSelectAsSource), asCALL_CDECL_OBJFIRST);
        engine->RegisterObjectMethod(pattern, "void SelectAsMask()", asFUNCTION(PatternSelectAsMask), asCALL_CDECL_OBJFIRST);
        engine->RegisterObjectMethod(pattern, "void SetExtend(PatternExtend ext)", asFUNCTION(PatternSetExtend), asCALL_CDECL_OBJFIRST);
        engine->RegisterObjectMethod(pattern, "void SetFilter(PatternFilter filter)", asFUNCTION(PatternSetFilter), asCALL_CDECL_OBJFIRST);
    }
    engine->RegisterObjectMethod("GradientDrawPattern", "void AddColorStopRGB(double offset,double r,double g,double b)",
                                 asFUNCTION(AddColorStopRGB), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("GradientDrawPattern", "void AddColorStopRGBA(double offset,double r,double g,double b,double a)",
                                 asFUNCTION(AddColorStopRGBA), asCALL_CDECL_OBJFIRST);

    // Registered after the pattern types, because the factory's methods name them as return types.
    for (const char* part : {"DrawPatternSelect", "DrawPatternFactory", "DrawFont"})
    {
        engine->RegisterObjectType(part, 0, asOBJ_REF);
        RegisterCounting<CSurfacePart>(engine, part);
    }
    engine->RegisterObjectMethod("DrawPatternSelect", "void SetRGB(double r,double g,double b)",
                                 asFUNCTION((Forward<IDrawPatternSelect, &IDrawPatternSelect::SetRGB, double, double, double>)),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("DrawPatternSelect", "void SetRGBA(double r,double g,double b,double a)",
                                 asFUNCTION((Forward<IDrawPatternSelect, &IDrawPatternSelect::SetRGBA, double, double, double, double>)),
                                 asCALL_CDECL_OBJFIRST);
    // Leaving out the filter gives kFilterBilinear, whereas an out-of-range number becomes 0,
    // kFilterFast.
    engine->RegisterObjectMethod("DrawPatternSelect",
                                 "void SetBitmap(const Bitmap& bmp,double x=0, double y=0,PatternExtend ext=Vm::Graphics::kExtendNone,"
                                 "PatternFilter filter=Vm::Graphics::kFilterBilinear)",
                                 asFUNCTION(SetBitmapSource), asCALL_CDECL_OBJFIRST);

    // Returned as a handle, so the reference the wrapper is created with passes to the script,
    // which releases it.
    engine->RegisterObjectMethod("DrawPatternFactory", "DrawPattern@ NewRGB(double r,double g,double b)", asFUNCTION(NewRGB), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("DrawPatternFactory", "DrawPattern@ NewRGBA(double r,double g,double b,double a)", asFUNCTION(NewRGBA),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("DrawPatternFactory", "GradientDrawPattern@ NewLinearGradient(double x0,double y0,double x1,double y1)",
                                 asFUNCTION(NewLinearGradient), asCALL_CDECL_OBJFIRST);
    // Arguments match by position: radius1 and radius2 in this signature arrive as radius0 and
    // radius1 in NewRadialGradient.
    engine->RegisterObjectMethod("DrawPatternFactory",
                                 "GradientDrawPattern@ NewRadialGradient(double cx0,double cy0,double radius1,double cx1,double cy1,double radius2)",
                                 asFUNCTION(NewRadialGradient), asCALL_CDECL_OBJFIRST);

    engine->RegisterObjectMethod("DrawFont",
                                 "void SelectFontFace(const string &in family, FontSlant slant=Vm::Graphics::kFontSlantNormal, "
                                 "FontWeight weight=Vm::Graphics::kFontWeightNormal)",
                                 asFUNCTION(SelectFontFace), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("DrawFont", "void SetFontSize(double size)",
                                 asFUNCTION((Forward<Graphics::IDrawFont, &Graphics::IDrawFont::SetFontSize, double>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("DrawFont", "XYCoordinates GetTextSize(const string &in text,TextExtentMode mode=Vm::Graphics::kTextAsTypographicLine)",
                                 asFUNCTION(GetTextSize), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("DrawFont", "Rectangle GetTextExtents(const string &in text,TextExtentMode mode=Vm::Graphics::kTextAsTypographicLine)",
                                 asFUNCTION(GetTextExtents), asCALL_CDECL_OBJFIRST);

    engine->RegisterObjectType("Context", 0, asOBJ_REF);
    RegisterCounting<CContextWrapper>(engine, "Context");
    // The accessors return a reference, not a handle, because Part adds no count. Declaring them
    // with "@" would make the script release a reference that the context still owns.
    engine->RegisterObjectMethod("Context", "DrawSettings& get_settings()", asFUNCTION(ContextPart<CContextWrapper::kSettings>), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("Context", "DrawPath& get_path()", asFUNCTION(ContextPart<CContextWrapper::kPath>), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("Context", "DrawPatternSelect& get_source()", asFUNCTION(ContextPart<CContextWrapper::kSource>), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("Context", "DrawPatternSelect& get_mask()", asFUNCTION(ContextPart<CContextWrapper::kMask>), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("Context", "DrawTransform& get_transform()", asFUNCTION(ContextPart<CContextWrapper::kTransform>),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("Context", "DrawFont& get_font()", asFUNCTION(ContextPart<CContextWrapper::kFont>), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("Context", "DrawPatternFactory& get_patterns()", asFUNCTION(ContextPart<CContextWrapper::kPatterns>),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("Context", "void Paint()", asFUNCTION(ContextCall<&IDrawSurface::Paint>), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("Context", "void PaintWithAlpha(double alpha)", asFUNCTION(PaintWithAlpha), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("Context", "void PaintWithMask()", asFUNCTION(ContextCall<&IDrawSurface::PaintWithMask>), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("Context", "void StrokePath()", asFUNCTION(ContextCall<&IDrawSurface::StrokePath>), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("Context", "void FillPath()", asFUNCTION(ContextCall<&IDrawSurface::FillPath>), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("Context", "void ClipWithPath()", asFUNCTION(ContextCall<&IDrawSurface::ClipWithPath>), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("Context", "void SaveState()", asFUNCTION(ContextCall<&IDrawSurface::SaveState>), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("Context", "void RestoreState()", asFUNCTION(ContextCall<&IDrawSurface::RestoreState>), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("Context", "void WriteText(const string &in)", asFUNCTION(WriteText), asCALL_CDECL_OBJFIRST);

    engine->RegisterObjectMethod("Bitmap", "Context@ BuildContext()", asFUNCTION(BuildContext), asCALL_CDECL_OBJFIRST);
    engine->RegisterGlobalFunction("Context@ GetCurrentContext()", asFUNCTION(GetCurrentContext), asCALL_CDECL);
    // Restores the global namespace so that whatever is registered next on this engine does not
    // land in Vm::Graphics.
    engine->SetDefaultNamespace("");
}

} // namespace Velmor::ScriptLibraries
