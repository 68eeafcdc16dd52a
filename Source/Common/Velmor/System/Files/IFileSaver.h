#pragma once

namespace Velmor::System
{

/** Saves its owner to a file of one kind; the other face of a preset-file object. A failed save
    leaves whatever file was at the path as it was. */
class IFileSaver
{
public:
    virtual const char* GetFileTypes() const = 0;
    virtual const char* GetDefaultFolder() const = 0;
    [[nodiscard]] virtual bool Save(const char* path) = 0;
    virtual ~IFileSaver() = default;
};

} // namespace Velmor::System
