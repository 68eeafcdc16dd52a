/*
 * Flattens a menu tree into text lines by depth-first recursion, a submenu's lines straight after
 * its title, so that a test can compare a whole menu with a list of strings; the one-argument
 * overload collects what the recursive one appends.
 */
#pragma once

#include "Velmor/GUI/CMenu.h"

#include <string>
#include <vector>

namespace Velmor::Testing
{

/** The menu as lines: submenus indented, "-" for separators, "[x]" checked, "(off)" disabled. */
inline void DumpMenu(const GUI::CMenuBase& menu, std::vector<std::string>& lines, const std::string& indent = "")
{
    for (int i = 0; i < menu.GetItemsCount(); ++i)
    {
        const GUI::CMenuBase::SItemView item = menu.GetItem(i);
        if (item.kind == GUI::CMenuBase::EItemKind::kSeparator)
        {
            lines.push_back(indent + "-");
            continue;
        }
        // A checked but disabled item "Mono" one level down becomes "  Mono [x] (off)".
        lines.push_back(indent + item.title + (item.checked ? " [x]" : "") + (item.enabled ? "" : " (off)"));
        if (item.submenu != nullptr)
            DumpMenu(*item.submenu, lines, indent + "  ");
    }
}

inline std::vector<std::string> DumpMenu(const GUI::CMenuBase& menu)
{
    std::vector<std::string> lines;
    DumpMenu(menu, lines);
    return lines;
}

} // namespace Velmor::Testing
