#pragma once

namespace Velmor::System
{

/** Loads a file of one kind into its owner; one face of a preset-file object. */
class IFileLoader
{
public:
    /** The file pattern for dialogs, such as "*.vstpreset". */
    virtual const char* GetFileTypes() const = 0;
    /** The folder dialogs start in; may be empty. */
    virtual const char* GetDefaultFolder() const = 0;
    [[nodiscard]] virtual bool Load(const char* path) = 0;
    virtual ~IFileLoader() = default;
};

} // namespace Velmor::System
