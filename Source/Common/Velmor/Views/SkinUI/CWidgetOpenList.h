#pragma once

#include "Velmor/Views/SkinUI/ISkinWidgetOpenList.h"

#include <functional>
#include <memory>
#include <vector>

namespace Velmor::AppEngine
{

/** The commands that open a skin's windows and native widgets, run once the skin is open, and
    the lists of the sub-skins inside it. Each entry is opened at most once until CloseAll.
    [main thread] */
class CWidgetOpenList final : public ISkinWidgetOpenList
{
public:
    /** Answers whether it opened what it opens; false leaves it for the next Execute. */
    using Opener = std::function<bool()>;

    CWidgetOpenList() = default;
    ~CWidgetOpenList() override = default;
    CWidgetOpenList(const CWidgetOpenList&) = delete;
    CWidgetOpenList& operator=(const CWidgetOpenList&) = delete;

    /** False when disabled; otherwise opens every entry not yet open and answers whether all are. */
    bool Execute();
    void AddCommand(Opener opener) override;
    /** Not owned; opened at once when this list is enabled. */
    void AddChildList(CWidgetOpenList* child);
    void RemoveChildList(const CWidgetOpenList* child);
    /** Every entry, child lists included, reads as not open again. */
    void CloseAll();
    /** Also given to every child list. */
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override { return mEnabled; }
    /** Opens the first entry not yet open; true when every entry is open. */
    bool OpenNext();
    void Clear();
    std::size_t GetCount() const { return mEntries.size(); }

private:
    struct SEntry
    {
        Opener opener;
        CWidgetOpenList* child = nullptr;
        bool opened = false;
    };
    static bool Open(SEntry& entry);

    std::vector<SEntry> mEntries;
    bool mEnabled = true;
};

} // namespace Velmor::AppEngine
