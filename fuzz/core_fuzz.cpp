// Feeds arbitrary bytes to the learner identity reader (through an archive over memory) and,
// as text, to the tag, token and GUID parsers of core. Nothing may crash, leak or read out of
// bounds.
#include "core/classes/values/CoreException.h"
#include "core/classes/values/FileName.h"
#include "core/classes/values/Guid.h"
#include "core/classes/values/PatientGUID.h"
#include "core/classes/values/StringEx.h"

#include "platform/base/Archive.h"
#include "platform/base/File.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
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
