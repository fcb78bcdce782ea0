/*
 * Copies, stores and restores one comprehension question, both in the binary archive and in a
 * frame of type "TextFrage". The answers are a string list kept in order, and every path empties
 * it before refilling it, so no answer survives from an earlier state. Reading from an archive
 * also sets m_bFreshlyLoaded, the mark that only SerializeOwned reads.
 */
#include "core/classes/text/TextFrage.h"

#include "boxtree/BoxtreeFrame.h"
#include "core/classes/text/BookArchive_p.h"

using namespace pellix::core::books;

IMPLEMENT_SERIAL(CTextFrage, CObject, 1)

CTextFrage::CTextFrage() = default;

CTextFrage::CTextFrage(const CTextFrage& other) : CObject() { *this = other; }

CTextFrage& CTextFrage::operator=(const CTextFrage& other)
{
    if (this == &other)
        return *this;
    // The freshly-loaded mark is not copied; the target keeps its own.
    antworten.RemoveAll();
    for (POSITION pos = other.antworten.GetHeadPosition(); pos;)
        antworten.AddTail(other.antworten.GetNext(pos));
    m_strAntwortRichtig = other.m_strAntwortRichtig;
    m_strTextVorher = other.m_strTextVorher;
    m_ID = other.m_ID;
    m_nObjVersion = other.m_nObjVersion;
    return *this;
}

CTextFrage::~CTextFrage() = default;

void CTextFrage::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nObjVersion;
        antworten.Serialize(ar);
        ar << m_strAntwortRichtig << m_strTextVorher;
        WriteGuid(ar, m_ID);
        return;
    }
    ar >> m_nObjVersion;
    // Emptied first, because CStringList::Serialize appends when loading and old answers would
    // otherwise stay in front.
    antworten.RemoveAll();
    antworten.Serialize(ar);
    ar >> m_strAntwortRichtig >> m_strTextVorher;
    m_ID = CGUID(ReadGuid(ar));
    // Only archive loading sets the mark; copying and frame reading leave it as it is.
    m_bFreshlyLoaded = true;
}

int CTextFrage::GetFromFrame(CBoxtreeFrame& frame)
{
    if (frame.m_strType != "TextFrage")
        return 0;
    *this = CTextFrage();
    frame.GetData(m_nObjVersion, "m_nObjVersion");
    if (CBoxtreeFrame* list = FindChildFrame(frame, "antworten")) {
        for (POSITION pos = list->GetHeadPosition(); pos;) {
            // Only text children become answers, in frame order; other kinds of children are
            // skipped.
            if (auto* text = DYNAMIC_DOWNCAST(CBoxtreeText, list->GetNext(pos)))
                antworten.AddTail(text->m_strValue);
        }
    }
    frame.GetData(m_strAntwortRichtig, "m_strAntwortRichtig");
    frame.GetData(m_strTextVorher, "m_strTextVorher");
    GUID id{};
    if (frame.GetData(id, "m_ID"))
        m_ID = CGUID(id);
    return 1;
}

int CTextFrage::SetToFrame(CBoxtreeFrame& frame)
{
    BeginFrame(frame, "TextFrage");
    frame.AddData(m_nObjVersion, "m_nObjVersion");
    CBoxtreeFrame& list = AddChildFrame(frame, "antworten");
    for (POSITION pos = antworten.GetHeadPosition(); pos;)
        list.AddData(antworten.GetNext(pos), CString());
    frame.AddData(m_strAntwortRichtig, "m_strAntwortRichtig");
    frame.AddData(m_strTextVorher, "m_strTextVorher");
    frame.AddData(static_cast<const GUID&>(m_ID), "m_ID");
    return 1;
}
