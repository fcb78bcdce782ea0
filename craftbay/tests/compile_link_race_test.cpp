// A recompile while another account that may write the shared templates folder keeps swapping
// the project's folder of book files for a link to a folder of the compiling account's (renameat2
// RENAME_EXCHANGE in a loop): the book file is saved through the folder opened once, so it never
// lands where the link leads, however the swaps fall.
#include "craftbay/tests/CraftbayTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

using namespace craftbay_test;

namespace {

class CompileLinkRace : public CraftbayFixture {};

TEST_F(CompileLinkRace, NoBookFileLandsWhereALinkSwappedInForTheTemplatesFolderLeads)
{
    UseLibrary(Library::Fake);
    CEditorDoc doc;
    FillProject(doc, "Projekt", {{"Tiere", {{"Hund", "Der Hund bellt."}}}});
    CAbstractTextCreator creator;
    ASSERT_EQ(creator.CreateTexte(&doc, TextsFolder(doc), TemplatesFolder(doc), 0), 1);
    const fs::path victim = m_dir / "victims-folder"; // a folder of the compiling account's
    fs::create_directories(victim);
    const fs::path place = m_templates / "Projekt.book", decoy = m_templates / "decoy";

    std::atomic<bool> stop{false};
    std::thread other([&] {
        for (int n = 0; !stop; ++n) {
            std::error_code ec;
            if (!fs::is_symlink(decoy, ec) && !fs::is_symlink(place, ec)) {
                // The compile replaced the link by a folder: the link is put back beside it.
                fs::rename(decoy, m_templates / ("gone" + std::to_string(n)), ec);
                fs::create_directory_symlink(victim, decoy, ec);
            }
            ::syscall(SYS_renameat2, AT_FDCWD, place.c_str(), AT_FDCWD, decoy.c_str(), RENAME_EXCHANGE);
        }
    });
    int compiles = 0;
    for (; compiles < 300 && fs::is_empty(victim); ++compiles)
        creator.CreateTexte(&doc, TextsFolder(doc), TemplatesFolder(doc), 0);
    stop = true;
    other.join();
    EXPECT_TRUE(fs::is_empty(victim)) << "a book file was written through the link after " << compiles << " compile(s)";
}

} // namespace
