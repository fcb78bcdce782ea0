// Copies the demo library's image into the documents root, adding only what is missing: a file
// the user has is never replaced or deleted, and a second run changes nothing.
#include "core/classes/app/DocumentsRoot.h"
#include "platform/base/FileSystem.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: install_library <image> [application name]\n");
        return 2;
    }
    const fs::path image = argv[1];
    const CString app = argc == 3 ? argv[2] : "Pellix";
    const fs::path root = pellix::ToNativePath(pellix::core::DocumentsRoot("SOFTWARE\\Morvath Applications\\" + app));
    if (!fs::is_directory(image)) {
        std::fprintf(stderr, "%s: no library image\n", image.c_str());
        return 1;
    }
    int added = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(image); it != fs::recursive_directory_iterator(); ++it) {
        if (!it->is_regular_file())
            continue;
        const fs::path target = root / it->path().lexically_relative(image);
        if (fs::exists(fs::symlink_status(target)))
            continue;
        fs::create_directories(target.parent_path(), error);
        // Written beside the target and renamed, so an interrupted run leaves no half file.
        const fs::path temp = target.string() + ".part";
        if (error || !fs::copy_file(it->path(), temp, fs::copy_options::overwrite_existing, error)) {
            std::fprintf(stderr, "%s: %s\n", target.c_str(), error.message().c_str());
            return 1;
        }
        fs::rename(temp, target, error);
        if (error) {
            std::fprintf(stderr, "%s: %s\n", target.c_str(), error.message().c_str());
            return 1;
        }
        ++added;
    }
    std::printf("Reading library in %s: %d file(s) added.\n", root.c_str(), added);
    return 0;
}
