// Feeds arbitrary bytes as a homework file to CBoxtreeDoc::OnOpenDocument, then walks what was
// read: checksum, parent links, a deep copy and a second write. Nothing may crash, leak or read
// out of bounds, whatever the file holds. Each file is opened both ways: with the checksum test
// (as the program opens homework) and without it.
#include "boxtree/BoxtreeDoc.h"
#include "fuzz/MemoryFile.h"
#include "fuzz/SilentSink.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SilentSink sink;
    static const bool installed = (pellix::SetMessageSink(&sink), true);
    (void)installed;
    // In memory: a file on disk rewritten for every input would keep the run waiting on the disk.
    static MemoryFile file("boxtree_fuzz.hal");
    const CString path(file.Write(data, size).c_str());

    CBoxtreeDoc tested;
    if (!tested.OnOpenDocument(path, TRUE)) {
        // A failed open leaves nothing that could be saved over the file.
        if (tested.IsModified() || !tested.GetPathName().IsEmpty())
            std::abort();
    }
    CBoxtreeDoc doc;
    if (doc.OnOpenDocument(path, FALSE)) {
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
