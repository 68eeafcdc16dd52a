#pragma once

namespace Velmor::Graphics
{

/** What a font looks like: face, size (mode 1 points, mode 0 pixels), quality (0 default,
    1 anti-aliased, 2 subpixel, 3 none), weight (400 normal, 700 bold), italic, underline and
    strike-out. Setters notify the change event only on a real change. */
class IFontDescription
{
public:
    virtual void SetFace(const char* face) = 0;
    /** Never null. */
    virtual const char* GetFace() const = 0;
    virtual void SetSize(int size, int sizeMode) = 0;
    virtual int GetSize() const = 0;
    virtual int GetSizeMode() const = 0;
    virtual void SetQuality(int quality) = 0;
    virtual int GetQuality() const = 0;
    virtual void SetWeight(int weight) = 0;
    virtual int GetWeight() const = 0;
    virtual void SetItalic(bool italic) = 0;
    virtual bool IsItalic() const = 0;
    virtual void SetUnderline(bool underline) = 0;
    virtual bool IsUnderline() const = 0;
    virtual void SetStrikeOut(bool strikeOut) = 0;
    virtual bool IsStrikeOut() const = 0;
    virtual ~IFontDescription() = default;
};

} // namespace Velmor::Graphics
