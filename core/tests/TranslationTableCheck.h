#pragma once
// The check of the English table against every text the loaded libraries' resources show
// (string tables, dialog templates and menus). Each test program that links libraries runs it,
// so every library's texts are covered: a missing entry is listed as the line the table needs,
// a translation must keep the placeholders, tabs and line breaks of the German, and the
// file-format and parsing texts named in data/format-texts.txt keep "[#]".
#include "core/classes/app/Translation.h"
#include "platform/base/Resources.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace translation_check {



// Controls whose text is never shown.
inline bool ShowsText(const std::string& windowClass)
{
    return windowClass != "msctls_progress32" && windowClass != "msctls_trackbar32";
}

inline void AddMenuTexts(const std::vector<pellix::ui::MenuItemTemplate>& items, std::set<std::string>& texts)
{
    for (const auto& item : items) {
        if (!item.text.IsEmpty())
            texts.insert(std::string(item.text.View()));
        AddMenuTexts(item.items, texts);
    }
}

// Every text of the libraries' resources (modules registered by tests left out).
inline std::set<std::string> ResourceTexts()
{
    std::set<std::string> texts;
    for (HINSTANCE module : pellix::ResourceChain()) {
        if (pellix::ResourceModuleName(module).find("test") != std::string::npos)
            continue;
        for (const auto& [id, text] : pellix::ModuleStrings(module))
            if (!text.IsEmpty())
                texts.insert(std::string(text.View()));
        for (UINT id : pellix::ModuleResourceIds(module, pellix::ResourceKind::Dialog)) {
            auto tmpl = pellix::FindTypedResource<pellix::ui::DialogTemplate>(module, pellix::ResourceKind::Dialog, id);
            if (!tmpl)
                continue;
            if (!tmpl->caption.IsEmpty())
                texts.insert(std::string(tmpl->caption.View()));
            for (const auto& item : tmpl->items) {
                if (ShowsText(item.windowClass) && !item.text.IsEmpty())
                    texts.insert(std::string(item.text.View()));
                for (const CString& entry : item.initData)
                    texts.insert(std::string(entry.View()));
            }
        }
        for (UINT id : pellix::ModuleResourceIds(module, pellix::ResourceKind::Menu))
            if (auto menu = pellix::FindTypedResource<std::vector<pellix::ui::MenuItemTemplate>>(module, pellix::ResourceKind::Menu, id))
                AddMenuTexts(*menu, texts);
    }
    return texts;
}

// A German text as a table line writes it: quoted when it holds ';' or '"', line breaks escaped.
inline std::string AsTableText(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '"')
            out += "\"\"";
        else
            out += c;
    }
    return text.find_first_of(";\"") != std::string::npos ? "\"" + out + "\"" : out;
}


// The placeholders, tabs and line breaks of a text, counted.
inline std::map<std::string, int> Markers(const std::string& text)
{
    std::map<std::string, int> markers;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n')
            ++markers["\\n"];
        else if (text[i] == '\t')
            ++markers["\\t"];
        else if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%')
            ++i;
        else if (text[i] == '%') {
            size_t j = i + 1;
            while (j < text.size() && ((text[j] >= 'a' && text[j] <= 'z') || (text[j] >= '0' && text[j] <= '9')))
                ++j;
            // "%s", "%d", "%ld" and "%name" alike; a lone percent sign is text.
            if (j > i + 1)
                ++markers[text.substr(i, j - i)];
        }
    }
    return markers;
}

inline void CheckEnglishTable(const std::filesystem::path& dataDir)
{
    std::ifstream in(dataDir / "en_US.csv", std::ios::binary);
    ASSERT_TRUE(in) << dataDir / "en_US.csv";
    const std::string table((std::istreambuf_iterator<char>(in)), {});
    std::map<std::string, std::string> entries;
    pellix::core::ParseTranslationTable(table, [&](const CString& g, const CString& translation) {
        EXPECT_FALSE(translation.IsEmpty()) << "no translation for " << g.GetString();
        const std::string german(pellix::core::UnescapeTranslationText(g).View());
        const std::string english(pellix::core::UnescapeTranslationText(translation).View());
        entries[german] = english;
        if (english != "[#]" && english != "[*]") {
            EXPECT_EQ(Markers(english), Markers(german))
                << "placeholders, tabs or line breaks differ: " << AsTableText(german);
        }
    });
    const std::set<std::string> texts = ResourceTexts();
    ASSERT_FALSE(texts.empty());
    std::string missing;
    for (const std::string& text : texts)
        if (!entries.count(text))
            missing += AsTableText(text) + ";\n";
    EXPECT_TRUE(missing.empty()) << "data/en_US.csv lacks (Windows-1252):\n" << missing;

    // File-format and parsing texts: ids of the string tables, one per line after '#' comments.
    std::ifstream listed(dataDir / "format-texts.txt");
    ASSERT_TRUE(listed) << dataDir / "format-texts.txt";
    std::set<UINT> ids;
    for (std::string line; std::getline(listed, line);)
        if (!line.empty() && line[0] != '#')
            ids.insert(static_cast<UINT>(std::stoul(line)));
    for (HINSTANCE module : pellix::ResourceChain())
        for (const auto& [id, text] : pellix::ModuleStrings(module))
            if (ids.count(id) && !text.IsEmpty()) {
                const auto entry = entries.find(std::string(text.View()));
                if (entry != entries.end()) {
                    EXPECT_EQ(entry->second, "[#]") << "string " << id << " is read by the program and stays as it is";
                }
            }
}

} // namespace translation_check
