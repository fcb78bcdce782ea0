// The English table names every text the libraries' resources show: string tables, dialog
// templates and menus. A missing entry is listed as the line the table needs.
#include "core/classes/app/Translation.h"
#include "platform/base/Resources.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

std::filesystem::path EnglishTable()
{
    return std::filesystem::path(CORE_TEST_DATA).parent_path().parent_path().parent_path() / "data" / "en_US.csv";
}

// Controls whose text is never shown.
bool ShowsText(const std::string& windowClass)
{
    return windowClass != "msctls_progress32" && windowClass != "msctls_trackbar32";
}

void AddMenuTexts(const std::vector<pellix::ui::MenuItemTemplate>& items, std::set<std::string>& texts)
{
    for (const auto& item : items) {
        if (!item.text.IsEmpty())
            texts.insert(std::string(item.text.View()));
        AddMenuTexts(item.items, texts);
    }
}

// Every text of the libraries' resources (modules registered by tests left out).
std::set<std::string> ResourceTexts()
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
std::string AsTableText(const std::string& text)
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

TEST(TranslationTables, EveryResourceTextHasAnEnglishEntry)
{
    std::ifstream in(EnglishTable(), std::ios::binary);
    ASSERT_TRUE(in) << EnglishTable();
    const std::string table((std::istreambuf_iterator<char>(in)), {});
    std::set<std::string> german;
    pellix::core::ParseTranslationTable(table, [&](const CString& g, const CString& translation) {
        EXPECT_FALSE(translation.IsEmpty()) << "no translation for " << g.GetString();
        german.insert(std::string(pellix::core::UnescapeTranslationText(g).View()));
    });
    const std::set<std::string> texts = ResourceTexts();
    ASSERT_FALSE(texts.empty());
    std::string missing;
    for (const std::string& text : texts)
        if (!german.count(text))
            missing += AsTableText(text) + ";\n";
    EXPECT_TRUE(missing.empty()) << "data/en_US.csv lacks (Windows-1252):\n" << missing;
}

} // namespace
