#pragma once

#include "Velmor/Containers/IConstValueIterator.h"

#include <string>
#include <vector>

namespace Velmor::System
{

/** Walks a snapshot of clipboard type names: it owns its copies, so it stays valid
    whatever happens to the clipboard afterwards. Starts on the first name. */
class CClipboardTypesIterator final : public Containers::IConstValueIterator<const char*>
{
public:
    explicit CClipboardTypesIterator(std::vector<std::string> typeNames);

    bool IsDone() const override;
    void Close() override;
    void First() override;
    void Next() override;
    /** Null when the walk is done. */
    const char* GetValue() const override;

private:
    std::vector<std::string> mTypeNames;
    std::size_t mIndex = 0;
};

} // namespace Velmor::System
