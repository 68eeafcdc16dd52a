#pragma once

#include "Velmor/DataModel/IFileLoader.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"

#include <memory>
#include <string>

namespace Velmor::DataModel::Objects
{
class IConstCustomPropertyInfo;
class IDynamicPropertyValue;
class ICustomPropertyInit;
} // namespace Velmor::DataModel::Objects

namespace Velmor::DataModel
{

/** Loads a writable custom property's value from a file through the loader that the property's
    metadata names after the file's extension ("wav_file_loader" for "x.WAV"), or else its
    "ANY_file_loader". Borrows the property (which must outlive it) and owns the initializer
    that prepares new values. Model thread. */
class CCustomPropertyFileLoader final : public IFileLoader
{
public:
    using IProperty = TICaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>;

    /** The initializer may be null; it is taken over. */
    CCustomPropertyFileLoader(IProperty& property, Objects::ICustomPropertyInit* initializer);
    ~CCustomPropertyFileLoader() override;

    /** False, leaving the property as it was, when there is no metadata, the file name has no
        extension, no loader is found or the loader fails. */
    [[nodiscard]] bool LoadFile(const char* path) override;

    /** The loader name for a path: the extension of its last component (from its last '.',
        without it), lower-cased, followed by "_file_loader"; empty when the file name has no
        extension. */
    static std::string GetLoaderName(const char* path);

private:
    IProperty* mProperty;
    std::unique_ptr<Objects::ICustomPropertyInit> mInitializer;
};

} // namespace Velmor::DataModel
