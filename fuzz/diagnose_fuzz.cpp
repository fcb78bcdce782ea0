// Arbitrary bytes into the word-list library's readers. The first byte picks the reader: the
// settings, list and folder-map archive forms, or a tagged-tree frame whose contents the
// settings, list and results readers then take apart. Nothing may crash, leak or read out of
// bounds; a refused stream leaves the object as it was.
#include "boxtree/BoxtreeFrame.h"
#include "core/tests/DocTestArchive.h"
#include "outside/diagnose/DiagnoseStatistik.h"
#include "outside/diagnose/Einstellungen.h"
#include "outside/diagnose/WortListMap.h"
#include "outside/diagnose/WortListe.h"

#include <cstdint>

namespace {

void ReadFrame(CArchive& ar)
{
    CBoxtreeFrame frame;
    frame.Serialize(ar);
    CEinstellungenDialog settings;
    settings.GetFromFrame(frame);
    CWortListeDlg list;
    list.GetFromFrame(frame);
    CDiagnoseStatistik stat;
    stat.GetFromFrame(frame);
    // Nested frames as the program meets them: a task frame with its settings and lists.
    for (POSITION pos = frame.GetHeadPosition(); pos;) {
        if (auto* inner = dynamic_cast<CBoxtreeFrame*>(frame.GetNext(pos))) {
            settings.GetFromFrame(*inner);
            list.GetFromFrame(*inner);
            stat.GetFromFrame(*inner);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t kind = data[0] % 4;
    pellix::doctest::TryLoad(pellix::doctest::Bytes(data + 1, data + size), [kind](CArchive& ar) {
        switch (kind) {
        case 0: {
            CEinstellungenDialog s;
            s.Serialize(ar);
            break;
        }
        case 1: {
            CWortListeDlg l;
            l.Serialize(ar);
            break;
        }
        case 2: {
            CWortListMap m;
            m.Serialize(ar);
            break;
        }
        default: ReadFrame(ar); break;
        }
    });
    return 0;
}
