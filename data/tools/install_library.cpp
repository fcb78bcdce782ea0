// Copies the demo library's image into the documents root, adding only what is missing: a file
// the user has is never replaced or deleted, and a second run changes nothing.
#include "core/classes/app/DocumentsRoot.h"
#include "platform/base/FileSystem.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: install_library <image> [application name]\n");
        return 2;
    }
    const CString app = argc == 3 ? argv[2] : "Pellix";
    const CFileName root = pellix::core::DocumentsRoot("SOFTWARE\\Morvath Applications\\" + app);
    int added = 0;
    CString error;
    if (!pellix::core::AddMissingLibraryFiles(CFileName(pellix::FromNativePath(argv[1])), root, added, error)) {
        std::fprintf(stderr, "%s\n", pellix::ToNativePath(error).c_str());
        return 1;
    }
    // Named by the image it came from: run.sh installs the reading library and the word lists.
    std::printf("%s -> %s: %d file(s) added.\n", argv[1], pellix::ToNativePath(root).c_str(), added);
    return 0;
}
