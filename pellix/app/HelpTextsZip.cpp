/*
 * Collects the regular files directly inside one folder, sorts them by name and writes each into a
 * ZIP archive. Each entry gets its name from HelpTextEntryName, but its data is still read from
 * the file's real path.
 */
#include "pellix/app/HelpTextsZip.h"

#include "platform/base/FileSystem.h"
#include "platform/base/ZipWriter.h"

#include <algorithm>
#include <vector>

namespace pellix {

CString HelpTextEntryName(const CString& fileName)
{
    CString out;
    for (int i = 0; i < fileName.GetLength(); ++i) {
        // Works byte by byte: each of seven byte values becomes a bracketed ASCII tag, and every
        // other byte is copied unchanged.
        switch (static_cast<unsigned char>(fileName[i])) {
        case 0xFC: out += "[u]"; break;
        case 0xDC: out += "[U]"; break;
        case 0xE4: out += "[a]"; break;
        case 0xC4: out += "[A]"; break;
        case 0xF6: out += "[o]"; break;
        case 0xD6: out += "[O]"; break;
        case 0xDF: out += "[ss]"; break;
        default: out += fileName[i]; break;
        }
    }
    return out;
}

bool WriteHelpTextsZip(const CString& folder, const CString& zipPath)
{
    struct Entry {
        CString name;
        CString path;
    };
    std::vector<Entry> entries;
    CFileFind find;
    BOOL more = find.FindFile(folder + "/*");
    while (more) {
        // FindNextFile must come before the first GetFileName. It returns whether another file
        // follows, so the last file is still handled after it returns false.
        more = find.FindNextFile();
        // Subfolders are skipped, not searched, which keeps the archive flat.
        if (find.IsDots() || find.IsDirectory())
            continue;
        // Sorting uses the raw names, so the order follows the byte values, not the tagged entry
        // names.
        entries.push_back({find.GetFileName(), find.GetFilePath()});
    }
    // The listing's order is the file system's; the archive lists the names sorted.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

    ZipWriter zip;
    if (!zip.Open(zipPath))
        return false;
    for (const Entry& e : entries)
        zip.AddFile(HelpTextEntryName(e.name), e.path); // unreadable files are left out
    // An empty or missing folder still reaches Open and Close.
    return zip.Close();
}

} // namespace pellix
