#pragma once

namespace Velmor::DataModel
{

/** Loads an object's value from a file. */
class IFileLoader
{
public:
    static constexpr const char* InterfaceId = "{8F8BF8FC-C260-4D18-9054-A725DBF8F679}";
    static constexpr const char* InterfaceName = "DataModel::IFileLoader";

    /** False, with the value unchanged, when no value could be loaded. */
    [[nodiscard]] virtual bool LoadFile(const char* path) = 0;
    virtual ~IFileLoader() = default;
};

} // namespace Velmor::DataModel
