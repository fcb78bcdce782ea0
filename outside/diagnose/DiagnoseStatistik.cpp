/*
 * Counts the right answers and writes a run's record to a CBoxtreeFrame and reads it back. The
 * frame holds the list, type, mode, date, run id and counts, followed by an "Eintraege" frame with
 * one "Eintrag" frame per answer. Reading checks the frame's type and version first.
 */
#include "DiagnoseStatistik.h"

#include "FormatCheck_p.h"
#include "boxtree/BoxtreeFrame.h"

using namespace diagnose;

int CDiagnoseStatistik::GetNRight() const
{
    int n = 0;
    for (const Entry& e : m_Entries)
        n += e.right ? 1 : 0;
    return n;
}

int CDiagnoseStatistik::SetToFrame(CBoxtreeFrame& frame) const
{
    // Clearing first means repeated calls do not pile up data.
    frame.RemoveAll();
    frame.m_strType = FrameType();
    frame.m_dwVersion = 1;
    frame.AddData(CString(VersionText()), "Version");
    frame.AddData(m_strList, "Liste");
    frame.AddData(m_nTestType, "Typ");
    frame.AddData(m_nRunMode, "Modus");
    frame.AddData(m_strDate, "Datum");
    frame.AddData(static_cast<const GUID&>(m_RunGUID), "Lauf");
    // Written for readers of the frame; GetFromFrame does not read them back but counts the
    // entries instead.
    frame.AddData(GetNEntries(), "Anzahl");
    frame.AddData(GetNRight(), "Richtig");
    CBoxtreeFrame entries;
    entries.m_strType = "Eintraege";
    for (const Entry& e : m_Entries) {
        CBoxtreeFrame one;
        one.AddData(e.word, "Wort");
        one.AddData(e.answer, "Antwort");
        one.AddData(e.right, "Richtig");
        one.AddData(e.reactionMs, "Reaktion");
        entries.AddData(one, "Eintrag");
    }
    frame.AddData(entries, "Eintraege");
    return 1;
}

int CDiagnoseStatistik::GetFromFrame(CBoxtreeFrame& frame)
{
    if (!IsOurFrame(frame, FrameType(), VersionText()))
        return 0;
    auto* entries = dynamic_cast<CBoxtreeFrame*>(frame.GetAt("Eintraege"));
    // Returns 0 with nothing changed when the entries frame is missing.
    if (!entries)
        return 0;
    std::vector<Entry> list;
    for (POSITION pos = entries->GetHeadPosition(); pos;) {
        auto* one = dynamic_cast<CBoxtreeFrame*>(entries->GetNext(pos));
        // Items that are not frames are skipped.
        if (!one)
            continue;
        Entry e;
        one->GetData(e.word, "Wort");
        one->GetData(e.answer, "Antwort");
        FrameInt(*one, "Richtig", e.right, 0, 1);
        FrameInt(*one, "Reaktion", e.reactionMs, 0, 0x7FFFFFFF);
        list.push_back(e);
    }
    // The entries are replaced only after all of them have been read.
    m_Entries = std::move(list);
    frame.GetData(m_strList, "Liste");
    // Type is limited to 0–22 and mode to 0–2 by FrameInt.
    FrameInt(frame, "Typ", m_nTestType, 0, 22);
    FrameInt(frame, "Modus", m_nRunMode, 0, 2);
    frame.GetData(m_strDate, "Datum");
    frame.GetData(static_cast<GUID&>(m_RunGUID), "Lauf");
    return 1;
}
