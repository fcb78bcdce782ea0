// ShellExecute hands the desktop existing, non-executable regular files only; the seam sees
// every call that would open something.
#include "platform/ui/ShellExecute.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Collects every path that reaches the seam; each case clears it, so it holds only that case's
// call.
std::vector<std::string> g_opened;
// Accepts every path, so a case's result comes from ShellExecute's own checks alone.
bool OpenRecorded(const std::string& path)
{
    g_opened.push_back(path);
    return true;
}
// A desktop with nothing to open the file with; ShellExecute then answers SE_ERR_NOASSOC.
bool OpenRefused(const std::string&) { return false; }

TEST(ShellExecuteTest, OnlyExistingDocumentsReachTheDesktop)
{
    // mkdtemp overwrites the X's in place, so tmpl holds the new folder's name afterwards.
    char tmpl[] = "/tmp/pellix-shex-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    std::ofstream(dir + "/Hilfe.pdf") << "%PDF";
    std::ofstream(dir + "/\xC3\x9C" "bung.rtf") << "{\\rtf1}"; // Übung.rtf on disk
    // Made executable below, so "a program" is refused even though it is an ordinary regular file.
    std::ofstream(dir + "/start.sh") << "#!/bin/sh\n";
    ::chmod((dir + "/start.sh").c_str(), 0755);
    std::ofstream(dir + "/app.desktop") << "[Desktop Entry]\n";
    ::mkdir((dir + "/Ordner").c_str(), 0755);
    // The opener is expected to get the link's own path, not its target's.
    ASSERT_EQ(::symlink((dir + "/Hilfe.pdf").c_str(), (dir + "/link.pdf").c_str()), 0);

    pellix::ui::SetFileOpener(OpenRecorded);
    const std::string dirCp = dir; // ASCII: the same in Windows-1252
    const struct {
        const char* name;
        const char* verb;
        std::string file;
        const char* folder;
        intptr_t result; // 33: handed to the desktop
        std::string opened;
    } cases[] = {
        {"absolute", "open", dirCp + "/Hilfe.pdf", nullptr, 33, dir + "/Hilfe.pdf"},
        {"no verb means open", nullptr, dirCp + "/Hilfe.pdf", nullptr, 33, dir + "/Hilfe.pdf"},
        {"relative, in the folder given", "open", "Hilfe.pdf", dirCp.c_str(), 33, dir + "/Hilfe.pdf"},
        {"Windows separators and an umlaut", "OPEN", dirCp + "\\\xDC" "bung.rtf", nullptr, 33, dir + "/\xC3\x9C" "bung.rtf"},
        {"a link to a document", "open", dirCp + "/link.pdf", nullptr, 33, dir + "/link.pdf"},
        {"missing", "open", dirCp + "/fehlt.pdf", nullptr, SE_ERR_FNF, ""},
        {"missing folder", "open", dirCp + "/Hilfe.pdf/x", nullptr, SE_ERR_PNF, ""},
        {"a folder", "open", dirCp + "/Ordner", nullptr, SE_ERR_ACCESSDENIED, ""},
        {"a device", "open", "/dev/null", nullptr, SE_ERR_ACCESSDENIED, ""},
        {"a program", "open", dirCp + "/start.sh", nullptr, SE_ERR_ACCESSDENIED, ""},
        {"a launcher", "open", dirCp + "/app.desktop", nullptr, SE_ERR_ACCESSDENIED, ""},
        {"a web address", "open", "https://example.org/hilfe.pdf", dirCp.c_str(), SE_ERR_FNF, ""},
        {"a mail address", "open", "mailto:lehrer@example.org", dirCp.c_str(), SE_ERR_FNF, ""},
        {"another verb", "print", dirCp + "/Hilfe.pdf", nullptr, SE_ERR_NOASSOC, ""},
        {"nothing", "open", "", nullptr, SE_ERR_FNF, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_opened.clear();
        // Every case passes "--evil" as parameters, yet each expected list holds only the path, so
        // no parameters reach the opener here.
        const auto r = reinterpret_cast<intptr_t>(ShellExecute(nullptr, c.verb, c.file.c_str(), "--evil", c.folder, SW_SHOWNORMAL));
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(g_opened, c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
    }

    // The desktop had nothing for it.
    pellix::ui::SetFileOpener(OpenRefused);
    EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecute(nullptr, "open", (dirCp + "/Hilfe.pdf").c_str(), nullptr, nullptr, SW_SHOW)),
              SE_ERR_NOASSOC);
    // Cleared so later tests in this program do not call this test's recording function.
    pellix::ui::SetFileOpener(nullptr);
    // Removes the temporary folder along with everything the cases created in it.
    std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
