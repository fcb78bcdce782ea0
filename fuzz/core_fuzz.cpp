// Feeds arbitrary bytes to the learner identity reader, through an archive over memory and as
// the identity file the program opens (CPatientGUID::Load, which reports a failure in a box),
// and, as text, to the tag, token and GUID parsers of core. Nothing may crash, leak or read out
// of bounds.
#include "core/classes/values/CoreException.h"
#include "core/classes/values/FileName.h"
#include "core/classes/values/Guid.h"
#include "core/classes/values/PatientGUID.h"
#include "core/classes/values/StringEx.h"

#include "platform/base/Archive.h"
#include "platform/base/File.h"

#include "platform/base/MessageSink.h"

#include "fuzz/MemoryFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
pellix::ScriptedSink g_sink;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    pellix::SetMessageSink(&g_sink);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    {
        static MemoryFile file("patientident.id");
        const std::string& path = file.Write(data, size);
        g_sink.Clear();
        CPatientGUID patient;
        const BOOL loaded = patient.Load(path.c_str(), TRUE);
        // Every failure is told once, and a success never.
        if (g_sink.shown().size() != (loaded ? 0u : 1u))
            std::abort();
        patient.ConvertIDToString();
    }
    {
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        CPatientGUID patient;
        try {
            CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
            patient.Serialize(ar);
            ar.Close();
        } catch (CException* e) {
            e->Delete();
        }
        patient.ConvertIDToString();
    }

    const CStringEx text(CString(std::string_view(reinterpret_cast<const char*>(data), size)));
    CGUID guid(text);
    int position = 0;
    CString tag, value;
    for (int i = 0; i < 64 && text.EnumerateTags(position, tag, value); ++i) {
        double number = 0;
        text.GetTagDataEx(number, "<" + tag + ">", "");
        text.GetTagDataEx(guid, "<" + tag + ">", "");
    }
    CStringEx copy(text);
    for (int i = 0; i < 64 && !copy.IsEmpty(); ++i)
        copy.GetToken(",; <>");
    text.GetLeftTokens(";", 3, TRUE);
    text.GetNTagToken("</");
    text.ReverseFindOneOf(",;", static_cast<int>(size % 7) - 1);
    CFileName path(text);
    path.GetRoot();
    path.GetExtension();
    path.SetFileTitle("x");
    path ^= "y";
    return 0;
}
