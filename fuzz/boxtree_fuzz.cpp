// Feeds arbitrary bytes as a homework file to CBoxtreeDoc::OnOpenDocument, then walks what was
// read: checksum, parent links, a deep copy and a second write. Nothing may crash, leak or read
// out of bounds, whatever the file holds. Each file is opened both ways: with the checksum test
// (as the program opens homework) and without it.
#include "boxtree/BoxtreeDoc.h"
#include "fuzz/SilentSink.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const std::string& FilePath()
{
    static const std::string path = "/tmp/boxtree_fuzz_" + std::to_string(::getpid()) + ".hal";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The file is written anew for every input and goes at the end of the run.
    (void)FilePath(); // made now: it must outlive the handler below
    std::atexit([] { std::remove(FilePath().c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SilentSink sink;
    static const bool installed = (pellix::SetMessageSink(&sink), true);
    (void)installed;

    FILE* f = std::fopen(FilePath().c_str(), "wb");
    if (f == nullptr)
        return 0;
    if (size != 0 && std::fwrite(data, 1, size, f) != size) {
        std::fclose(f);
        return 0;
    }
    std::fclose(f);

    CBoxtreeDoc tested;
    if (!tested.OnOpenDocument(FilePath().c_str(), TRUE)) {
        // A failed open leaves nothing that could be saved over the file.
        if (tested.IsModified() || !tested.GetPathName().IsEmpty())
            std::abort();
    }
    CBoxtreeDoc doc;
    if (doc.OnOpenDocument(FilePath().c_str(), FALSE)) {
        (void)doc.m_RootFrame.TestCheckSumme();
        CBoxtreeFrame copy(doc.m_RootFrame);
        (void)copy.MakeCheckSumme();
        (void)copy.GetAtEx(CString("a.b"));
        CMemFile mem;
        try {
            CArchive ar(&mem, CArchive::store);
            doc.Serialize(ar);
            ar.Close();
        } catch (CException* e) {
            // A class reference may name a class that cannot be written back.
            e->Delete();
        }
    }
    return 0;
}
