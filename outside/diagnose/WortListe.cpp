/*
 * Moves a word list with its texts, a kind and three 0/1 ints into and out of two forms: an
 * archive, and a named boxtree frame with a nested frame of words. Both loaders refuse foreign
 * input before they change anything. The archive loader reads into a scratch object and copies the
 * fields over only at the end. DoModal passes this object by reference to the editor, which writes
 * the edited fields straight back into it.
 */
#include "WortListe.h"

#include "FormatCheck_p.h"
#include "WortListeEditor.h"
#include "boxtree/BoxtreeFrame.h"

IMPLEMENT_SERIAL(CWortListeDlg, CObject, 1)

using namespace diagnose;

CWortListeDlg::CWortListeDlg() = default;

// swiss is folded to 0 or 1. A null text leaves m_strText empty.
CWortListeDlg::CWortListeDlg(CWnd* pParent, const char* text, int kind, int swiss)
    : m_bSchweiz(swiss ? 1 : 0), m_nKind(kind), m_pParent(pParent)
{
    if (text)
        m_strText = text;
}

CWortListeDlg::CWortListeDlg(const CWortListeDlg& other) : CObject(), CAbstractFileSerialization(other)
{
    *this = other;
}

CWortListeDlg::~CWortListeDlg() = default;

// m_strPfad and m_pParent are copied, but m_bUnsaved is not, so a copy starts without the
// refused-save mark.
CWortListeDlg& CWortListeDlg::operator=(const CWortListeDlg& o)
{
    if (this == &o)
        return *this;
    CAbstractFileSerialization::operator=(o);
    m_Woerter = o.m_Woerter;
    m_strBeschreibung = o.m_strBeschreibung;
    m_strAnweisung = o.m_strAnweisung;
    m_bGeschuetzt = o.m_bGeschuetzt;
    m_bSchweiz = o.m_bSchweiz;
    m_strTitel = o.m_strTitel;
    m_strPfad = o.m_strPfad;
    m_strText = o.m_strText;
    m_nKind = o.m_nKind;
    m_bFlag = o.m_bFlag;
    m_pParent = o.m_pParent;
    return *this;
}

// The path, the parent and the unsaved mark are left out, so the same list loaded from two files
// compares equal.
bool CWortListeDlg::operator==(const CWortListeDlg& o) const
{
    return m_Woerter == o.m_Woerter && m_strBeschreibung == o.m_strBeschreibung && m_strAnweisung == o.m_strAnweisung &&
           m_bGeschuetzt == o.m_bGeschuetzt && m_bSchweiz == o.m_bSchweiz && m_strTitel == o.m_strTitel &&
           m_strText == o.m_strText && m_nKind == o.m_nKind && m_bFlag == o.m_bFlag;
}

void CWortListeDlg::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // This order must match the reads below field by field: title, description, instruction,
        // text, kind, flag, protected, Swiss, then the count and the words.
        ar << CString(VersionText()) << m_strTitel << m_strBeschreibung << m_strAnweisung << m_strText << m_nKind
           << m_bFlag << m_bGeschuetzt << m_bSchweiz;
        ar.WriteCount(m_Woerter.size());
        for (const CWortObj& w : m_Woerter)
            ar << w.GetWort();
        return;
    }
    // Read into a copy: a broken stream leaves this list as it was.
    CWortListeDlg in;
    ExpectVersion(ar, VersionText());
    // The three flags are read into plain ints so that each can pass through InRange with bounds 0
    // and 1 before it reaches the scratch object.
    int flag = 0, prot = 0, swiss = 0;
    ar >> in.m_strTitel >> in.m_strBeschreibung >> in.m_strAnweisung >> in.m_strText >> in.m_nKind >> flag >> prot >>
        swiss;
    in.m_bFlag = InRange(ar, flag, 0, 1);
    in.m_bGeschuetzt = InRange(ar, prot, 0, 1);
    in.m_bSchweiz = InRange(ar, swiss, 0, 1);
    // Each word takes at least its one-byte length: ReadCount refuses counts past the end.
    const ULONGLONG count = ar.ReadCount();
    // The cap comes before reserve, so a large stored count cannot make reserve ask for memory
    // before any word is read.
    if (count > static_cast<ULONGLONG>(kMaxWords))
        ThrowBadFormat(ar.m_strFileName);
    in.m_Woerter.reserve(static_cast<size_t>(count));
    for (ULONGLONG i = 0; i < count; ++i) {
        CString word;
        ar >> word;
        in.m_Woerter.emplace_back(word);
    }
    // Fields are copied one by one, so m_strPfad, m_pParent and m_bUnsaved keep the values they
    // had before loading.
    m_Woerter = std::move(in.m_Woerter);
    m_strTitel = in.m_strTitel;
    m_strBeschreibung = in.m_strBeschreibung;
    m_strAnweisung = in.m_strAnweisung;
    m_strText = in.m_strText;
    m_nKind = in.m_nKind;
    m_bFlag = in.m_bFlag;
    m_bGeschuetzt = in.m_bGeschuetzt;
    m_bSchweiz = in.m_bSchweiz;
}

// The frame is emptied first, so stale entries never mix in. Words go into a nested frame as one
// "Wort" entry each, in list order. The result is always 1.
int CWortListeDlg::SetToFrame(CBoxtreeFrame& frame) const
{
    frame.RemoveAll();
    frame.m_strType = FrameType();
    frame.m_dwVersion = 1;
    frame.AddData(CString(VersionText()), "Version");
    frame.AddData(m_strTitel, "Titel");
    frame.AddData(m_strBeschreibung, "Beschreibung");
    frame.AddData(m_strAnweisung, "Anweisung");
    frame.AddData(m_strText, "Text");
    frame.AddData(m_nKind, "Art");
    frame.AddData(m_bFlag, "Merker");
    frame.AddData(m_bGeschuetzt, "Geschuetzt");
    frame.AddData(m_bSchweiz, "Schweiz");
    CBoxtreeFrame words;
    words.m_strType = "Woerter";
    for (const CWortObj& w : m_Woerter)
        words.AddData(w.GetWort(), "Wort");
    frame.AddData(words, "Woerter");
    return 1;
}

int CWortListeDlg::GetFromFrame(CBoxtreeFrame& frame)
{
    if (!IsOurFrame(frame, FrameType(), VersionText()))
        return 0;
    // A frame with no nested "Woerter" frame returns 0 before any field is touched.
    auto* words = dynamic_cast<CBoxtreeFrame*>(frame.GetAt("Woerter"));
    if (!words)
        return 0;
    std::vector<CWortObj> list;
    for (POSITION pos = words->GetHeadPosition(); pos;) {
        // Entries that are not text, or that are not named "Wort", are skipped rather than
        // refused.
        auto* text = dynamic_cast<CBoxtreeText*>(words->GetNext(pos));
        if (text && text->m_strName == "Wort")
            list.emplace_back(text->m_strValue);
    }
    m_Woerter = std::move(list);
    frame.GetData(m_strTitel, "Titel");
    frame.GetData(m_strBeschreibung, "Beschreibung");
    frame.GetData(m_strAnweisung, "Anweisung");
    frame.GetData(m_strText, "Text");
    frame.GetData(m_nKind, "Art");
    // The three flags go through FrameInt with bounds 0 and 1, as the archive reader does with
    // InRange.
    FrameInt(frame, "Merker", m_bFlag, 0, 1);
    FrameInt(frame, "Geschuetzt", m_bGeschuetzt, 0, 1);
    FrameInt(frame, "Schweiz", m_bSchweiz, 0, 1);
    return 1;
}

INT_PTR CWortListeDlg::DoModal(int)
{
    CWortListeEditor editor(m_pParent, *this);
    // Any answer other than IDOK gives 2. This includes the protected case, where the editor's OK
    // ends with IDCANCEL.
    return editor.DoModal() == IDOK ? 1 : 2;
}
