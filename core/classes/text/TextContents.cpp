/*
 * Keeps one chapter record and moves it between memory, the binary book archive and a frame with
 * named fields. The segmentations are an owned array whose length is held in m_nSegmentierungen.
 * AllocateSegmentProps resets both together, and both load paths call it before filling any
 * record. Copying builds the new array before any member changes and then moves it in, so the
 * count and the array always agree.
 */
#include "core/classes/text/TextContents.h"

#include "boxtree/BoxtreeFrame.h"
#include "core/classes/text/BookArchive_p.h"
#include "core/classes/values/StringEx.h"

#include <algorithm>

using namespace pellix::core::books;

namespace {
// Smallest segmentation record: five int32 and an empty string.
constexpr ULONGLONG kMinSegmentRecord = 5 * 4 + 1;
} // namespace

IMPLEMENT_SERIAL(CTextContents, CObject, 1)

CTextContents::CTextContents() = default;

CTextContents::CTextContents(const CTextContents& other) : CObject(), CAbstractFileSerialization() { *this = other; }

CTextContents& CTextContents::operator=(const CTextContents& other)
{
    if (this == &other)
        return *this;
    // If the other side has a count but no array, no copy is built and the count below becomes 0.
    std::unique_ptr<CSegmentProp[]> segs;
    if (other.m_nSegmentierungen > 0 && other.listSeg) {
        segs = std::make_unique<CSegmentProp[]>(static_cast<size_t>(other.m_nSegmentierungen));
        for (int i = 0; i < other.m_nSegmentierungen; ++i)
            segs[i] = other.listSeg[i];
    }
    m_bModified = other.m_bModified;
    m_nDiffrentWords = other.m_nDiffrentWords;
    m_Text = other.m_Text;
    m_IDText = other.m_IDText;
    m_Beschreibung = other.m_Beschreibung;
    m_Titel = other.m_Titel;
    m_Dateiname = other.m_Dateiname;
    m_nSegmentierungen = segs ? other.m_nSegmentierungen : 0;
    listSeg = std::move(segs);
    return *this;
}

CTextContents::~CTextContents() = default;

void CTextContents::AllocateSegmentProps(int n)
{
    listSeg.reset();
    m_nSegmentierungen = 0;
    if (n <= 0)
        return;
    // Each element is default-constructed and filled afterwards by the caller's Serialize or
    // GetFromFrame.
    listSeg = std::make_unique<CSegmentProp[]>(static_cast<size_t>(n));
    m_nSegmentierungen = n;
}

int CTextContents::GetNWords()
{
    // Example: with two segmentations the result is the first one's m_nWords, even when the second
    // one's differs.
    if (m_nSegmentierungen > 0 && listSeg)
        return listSeg[0].m_nWords;
    // Separators are data, not display text: taken untranslated.
    CString sentenceEnds;
    CString separators;
    // The two loaded resources are joined into one delimiter set, and the number of tokens between
    // delimiters is the word count.
    sentenceEnds.LoadString(27026);
    separators.LoadString(27027);
    sentenceEnds.Append(separators);
    return CStringEx(m_Text).GetNToken(sentenceEnds);
}

void CTextContents::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // A count with no array behind it is stored as 0, so the loop never reads a null array.
        const int count = listSeg ? m_nSegmentierungen : 0;
        // The title is written twice; reading drops the first copy into firstTitle and keeps the
        // second.
        ar << m_Beschreibung << m_Titel << m_Titel << m_Dateiname << count;
        for (int i = 0; i < count; ++i)
            listSeg[i].Serialize(ar);
        WriteGuid(ar, m_IDText);
        ar << m_Text << m_nDiffrentWords;
        return;
    }
    CString firstTitle;
    ar >> m_Beschreibung >> firstTitle >> m_Titel >> m_Dateiname;
    // The count is checked against the smallest possible segmentation record, 5 × 4 + 1 = 21
    // bytes.
    const int n = ReadRecordCount(ar, kMinSegmentRecord);
    AllocateSegmentProps(n);
    for (int i = 0; i < n; ++i)
        listSeg[i].Serialize(ar);
    m_IDText = CGUID(ReadGuid(ar));
    ar >> m_Text >> m_nDiffrentWords;
}

int CTextContents::GetFromFrame(CBoxtreeFrame& frame)
{
    if (frame.m_strType != "TextContents")
        return 0;
    // The segmentations are emptied first, so a frame of the right type with no list leaves none.
    AllocateSegmentProps(0);
    frame.GetData(m_Beschreibung, "m_Beschreibung");
    frame.GetData(m_Titel, "m_Titel");
    frame.GetData(m_Dateiname, "m_Dateiname");
    // n starts at the current count, which is 0 after the reset, so a missing key means no
    // segmentations.
    int n = m_nSegmentierungen;
    frame.GetData(n, "m_nSegmentierungen");
    CBoxtreeFrame* list = FindChildFrame(frame, "listSeg");
    // The count comes from a file: never more segmentations than the frame holds.
    const int held = list ? static_cast<int>(std::min<INT_PTR>(list->GetCount(), 0x7FFFFFFF)) : 0;
    // Example: a frame that claims 5 segmentations but has 3 children allocates 3; a negative
    // count allocates none.
    AllocateSegmentProps(std::clamp(n, 0, held));
    if (list) {
        int i = 0;
        // Children beyond the allocated count are skipped. Each child runs its own type check, so
        // a child of another type leaves a default record.
        ForEachChildFrame(*list, [&](CBoxtreeFrame& child) {
            if (i < m_nSegmentierungen)
                listSeg[i++].GetFromFrame(child);
        });
    }
    GUID id{};
    // The ID changes only when the frame holds one; otherwise the current ID stays.
    if (frame.GetData(id, "m_IDText"))
        m_IDText = CGUID(id);
    frame.GetData(m_Text, "m_Text");
    frame.GetData(m_nDiffrentWords, "m_nDiffrentWords");
    return 1;
}

int CTextContents::SetToFrame(CBoxtreeFrame& frame)
{
    BeginFrame(frame, "TextContents");
    frame.AddData(m_Beschreibung, "m_Beschreibung");
    frame.AddData(m_Titel, "m_Titel");
    frame.AddData(m_Dateiname, "m_Dateiname");
    frame.AddData(m_nSegmentierungen, "m_nSegmentierungen");
    CBoxtreeFrame& list = AddChildFrame(frame, "listSeg");
    // The loop also tests listSeg: a count with no array writes an empty list, while the count key
    // still holds m_nSegmentierungen.
    for (int i = 0; i < m_nSegmentierungen && listSeg; ++i)
        listSeg[i].SetToFrame(AddChildFrame(list, CString()));
    frame.AddData(static_cast<const GUID&>(m_IDText), "m_IDText");
    frame.AddData(m_Text, "m_Text");
    frame.AddData(m_nDiffrentWords, "m_nDiffrentWords");
    return 1;
}
