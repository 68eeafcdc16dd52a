#pragma once

#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/IMessageLog.h"

#include <vector>

namespace Velmor::CoreUtilities
{
/** A message log that keeps its entries in memory, in logging order. Loaders write to it; the
    owner counts the errors afterwards (GetMessageCount(0)) or reads the entries to build a report.
    One thread at a time. */
class CMemMessageLog : public virtual Core::IMessageLog
{
public:
    enum EType
    {
        Error = 0,
        Warning = 1,
        Information = 2
    };

    struct CEntry
    {
        int type = Error;
        Core::CCharString text;
        int level = 0; // the log's threshold when the entry was logged
    };

    CMemMessageLog() = default;

    /** Ignored when the level is above the threshold; otherwise the text is copied. */
    void Log(int type, const char* text, unsigned level) override;
    ~CMemMessageLog() override = default;

    virtual void Clear();
    /** Removes every entry of that type; the others keep their order. */
    virtual void RemoveMessages(int type);
    virtual int GetMessageCount() const;
    virtual int GetMessageCount(int type) const;

    const std::vector<CEntry>& GetEntries() const { return mEntries; }
    int GetThreshold() const { return mThreshold; }

private:
    bool IsCounted(const CEntry& entry) const;

    int mThreshold = -1; // compared as unsigned, so -1 admits every level
    std::vector<CEntry> mEntries;
};
} // namespace Velmor::CoreUtilities
