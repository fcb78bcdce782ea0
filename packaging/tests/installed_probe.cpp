// Installed into <prefix>/bin beside the program (component pellix_probe) and run from there by
// installed_split_test.sh: prints the file each library loaded by name comes from, then splits a
// word through the editor's syllable binding, as the installed program does for a new word of an
// own book. A message box prints its text and ends the run.
#include "craftbay/AbstractTextCreator.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Module.h"
#include "platform/base/String.h"
#include "platform/ui/WinApp.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

class PrintingSink : public pellix::MessageSink {
public:
    int MessageBox(HWND, const CString& text, const CString& caption, UINT) override
    {
        std::printf("message %s: %s\n", pellix::ToUtf8(caption).c_str(), pellix::ToUtf8(text).c_str());
        std::fflush(stdout);
        std::_Exit(1);
    }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: installed_probe <language> <word>\n");
        return 2;
    }
    QApplication qt(argc, argv);
    PrintingSink sink;
    pellix::ScopedMessageSink scoped(&sink);
    CWinApp app{"PellixProbe"};
    for (const char* name : {"hyphora.dll", "Hunspell.dll", "sysprobe.dll", "cramwell.dll", "servane.dll"})
        std::printf("library %s %s\n", name, pellix::FindLibraryFile(name).c_str());

    CAbstractTextCreator creator;
    CString split;
    const bool bound = creator.LoadAPI() == 1;
    const bool ready = bound && creator.InitializeHyphora2(argv[1]) == 1;
    const bool done = ready && creator.GetWortSegmentierung2(split, argv[2], -2) == 1;
    std::printf("bound %d ready %d split %s\n", bound, ready, done ? split.GetString() : "");
    UnLoadHyphoraAPI();
    return done ? 0 : 1;
}
