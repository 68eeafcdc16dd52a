#pragma once

namespace Velmor::DataModel
{

/** Loads a model object's value from a file. */
class IFileLoader
{
public:
    static constexpr const char* InterfaceId = "{8F8BF8FC-C260-4D18-9054-A725DBF8F679}";
    static constexpr const char* InterfaceName = "DataModel::IFileLoader";

    /** Whether a value was loaded; on failure the object keeps its value. */
    [[nodiscard]] virtual bool LoadFile(const char* path) = 0;
    virtual ~IFileLoader() = default;
};

} // namespace Velmor::DataModel
