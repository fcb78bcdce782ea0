/*
 * Owns a list of heap-allocated time marks next to the samples held by the base class. Marks are
 * added as copies at the tail, so list order is the order they were set, and several lookups walk
 * it with positions the caller keeps between calls. The list is written after the samples in the
 * archive, on its own to a file, or as a boxtree frame; each replacing load frees the old marks
 * first.
 */
#include "core/classes/recording/WaveWithTags.h"

#include "boxtree/BoxtreeFrame.h"
#include "platform/base/Archive.h"
#include "platform/base/Exception.h"
#include "platform/base/File.h"

IMPLEMENT_SERIAL(CWaveWithTags, CWave, 1)

CWaveWithTags::CWaveWithTags() = default;

CWaveWithTags::CWaveWithTags(const CWaveWithTags& other) : CWave()
{
    operator=(other);
}

CWaveWithTags::~CWaveWithTags()
{
    RemoveAllTags();
}

CWaveWithTags& CWaveWithTags::operator=(const CWaveWithTags& other)
{
    // Without this check RemoveAllTags would delete the very marks about to be copied.
    if (this == &other)
        return *this;
    CWave::operator=(other);
    RemoveAllTags();
    for (POSITION p = other.m_TagList.GetHeadPosition(); p;)
        AddTag(*static_cast<const CWaveTag*>(other.m_TagList.GetNext(p)));
    return *this;
}

POSITION CWaveWithTags::AddTag(const CWaveTag& tag)
{
    return m_TagList.AddTail(new CWaveTag(tag));
}

POSITION CWaveWithTags::FindTag(CWaveTag* tag) const
{
    if (!tag)
        return nullptr;
    return m_TagList.Find(tag);
}

CWaveTag* CWaveWithTags::GetFirstTag() const
{
    return m_TagList.IsEmpty() ? nullptr : static_cast<CWaveTag*>(m_TagList.GetHead());
}

CWaveTag* CWaveWithTags::GetLastTag() const
{
    return m_TagList.IsEmpty() ? nullptr : static_cast<CWaveTag*>(m_TagList.GetTail());
}

CWaveTag* CWaveWithTags::GetNextTag(POSITION& pos) const
{
    if (!pos)
        AfxThrowInvalidArgException();
    return static_cast<CWaveTag*>(m_TagList.GetNext(pos));
}

CWaveTag* CWaveWithTags::GetPrevTag(POSITION& pos) const
{
    if (!pos)
        AfxThrowInvalidArgException();
    return static_cast<CWaveTag*>(m_TagList.GetPrev(pos));
}

CWaveTag* CWaveWithTags::GetTag(POSITION pos) const
{
    return pos ? static_cast<CWaveTag*>(m_TagList.GetAt(pos)) : nullptr;
}

CWaveTag* CWaveWithTags::GetTag(int word, int segment, POSITION& pos) const
{
    if (!pos)
        pos = m_TagList.GetHeadPosition();
    while (pos) {
        auto* tag = static_cast<CWaveTag*>(m_TagList.GetNext(pos));
        if (tag->m_nWord == static_cast<UINT>(word) && tag->m_nSegment == static_cast<UINT>(segment))
            return tag;
    }
    return nullptr;
}

CWaveTag* CWaveWithTags::GetNextTag(int word, int segment, POSITION& pos, int* forward) const
{
    // forward is 1 when the mark found is the first one looked at or its word-segment key is not
    // below the key of the mark just before it. Example: word 2 segment 0, then word 1 segment 3;
    // finding the latter compares 1<<32|3 with 2<<32 and gives 0.
    bool first = true;
    ULONGLONG previous = 0;
    while (pos) {
        auto* tag = static_cast<CWaveTag*>(m_TagList.GetNext(pos));
        const ULONGLONG key = tag->GetWordSerialKey();
        if (tag->m_nWord == static_cast<UINT>(word) && tag->m_nSegment == static_cast<UINT>(segment)) {
            if (forward)
                *forward = first || key >= previous ? 1 : 0;
            return tag;
        }
        first = false;
        previous = key;
    }
    return nullptr;
}

CWaveTag* CWaveWithTags::GetTag(ULONGLONG sample, POSITION* pos) const
{
    // The scan starts one mark before *pos when there is one, so the mark whose interval ends at
    // *pos can still be returned.
    POSITION start = m_TagList.GetHeadPosition();
    if (pos && *pos) {
        POSITION before = *pos;
        m_TagList.GetPrev(before);
        if (before)
            start = before;
    }
    CWaveTag* previous = nullptr;
    for (POSITION p = start; p;) {
        POSITION here = p;
        auto* tag = static_cast<CWaveTag*>(m_TagList.GetNext(p));
        if (pos)
            *pos = here;
        // Example with marks at samples 100, 200 and 300: sample 150 returns the mark at 100 and
        // leaves *pos at the mark at 200; sample 200 fits no interval, and sample 350 returns the
        // last mark.
        if (previous && previous->m_nSample < sample && sample < tag->m_nSample)
            return previous;
        previous = tag;
    }
    if (previous && previous->m_nSample < sample)
        return previous;
    // A search that began behind the sample starts over from the head.
    if (pos && start != m_TagList.GetHeadPosition())
        return GetTag(sample, nullptr);
    return nullptr;
}

int CWaveWithTags::GetCursorSprungRichtung(POSITION pos) const
{
    if (!pos)
        AfxThrowInvalidArgException();
    POSITION before = pos, after = pos;
    // GetPrevTag returns the mark at pos and moves before to its predecessor; after moves to the
    // successor. Example keys 5, 9, 7: the middle mark is above both neighbours and gives 0; keys
    // 5, 7, 9 give 1 from the next mark. With no next mark the previous decides: lower gives 1,
    // higher -1.
    const ULONGLONG p = GetPrevTag(before)->GetWordSerialKey();
    m_TagList.GetNext(after);
    const CWaveTag* q = before ? GetTag(before) : nullptr;
    const CWaveTag* r = after ? GetTag(after) : nullptr;
    if (!q && !r)
        return 0;
    if (!r) {
        const ULONGLONG qk = q->GetWordSerialKey();
        return qk < p ? 1 : p < qk ? -1 : 0;
    }
    const ULONGLONG rk = r->GetWordSerialKey();
    if (q && q->GetWordSerialKey() < p && rk < p)
        return 0;
    return p < rk ? 1 : rk < p ? -1 : 0;
}

int CWaveWithTags::GetStatDetailData(_STAT_DETAIL_DATA& data) const
{
    // Example with words 0, 1, 1 (wrong), 0, 2 (wrong): three new words, four marks in order (the
    // step back to 0 is not), two wrong marks and two wrong words; a wrong mark on an out-of-order
    // step is not counted.
    data = _STAT_DETAIL_DATA{0, 0, 0, 0};
    int highest = -1;
    bool wordMarked = false;
    const CWaveTag* previous = nullptr;
    for (POSITION p = m_TagList.GetHeadPosition(); p;) {
        auto* tag = static_cast<const CWaveTag*>(m_TagList.GetNext(p));
        if (static_cast<int>(tag->m_nWord) > highest) {
            ++data.nNewWords;
            highest = static_cast<int>(tag->m_nWord);
            wordMarked = false;
        }
        if (!previous || tag->m_nWord >= previous->m_nWord) {
            ++data.nInOrder;
            if (tag->GetFlagWrongMark()) {
                ++data.nWrongMarks;
                if (!wordMarked) {
                    ++data.nWrongWords;
                    wordMarked = true;
                }
            }
        }
        previous = tag;
    }
    return m_TagList.IsEmpty() ? 0 : 1;
}

DWORD CWaveWithTags::GetTotalTagObjectSize() const
{
    const DWORD n = static_cast<DWORD>(m_TagList.GetCount());
    // Matches SerializeTagList: 4 bytes of count plus 20 per mark; 0 when there are no marks.
    return n ? CWaveTag::GetTotalObjectSize() * n + 4 : 0;
}

void CWaveWithTags::RemoveAllTags()
{
    while (!m_TagList.IsEmpty())
        delete m_TagList.RemoveHead();
}

void CWaveWithTags::Serialize(CArchive& ar)
{
    CWave::Serialize(ar);
    if (m_bSerializeTags)
        SerializeTagList(ar);
}

void CWaveWithTags::SerializeTagList(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int>(m_TagList.GetCount());
        for (POSITION p = m_TagList.GetHeadPosition(); p;)
            static_cast<CWaveTag*>(m_TagList.GetNext(p))->Serialize(ar);
        return;
    }
    RemoveAllTags();
    int count = 0;
    ar >> count;
    // The marks were removed above, so a throw here or in CheckCount leaves the recording without
    // marks.
    if (count < 0)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    ar.CheckCount(static_cast<ULONGLONG>(count), CWaveTag::GetTotalObjectSize());
    for (int i = 0; i < count; ++i) {
        CWaveTag tag;
        tag.Serialize(ar);
        AddTag(tag);
    }
}

void CWaveWithTags::WriteTagList(CFile& file)
{
    CArchive ar(&file, CArchive::store);
    SerializeTagList(ar);
    ar.Close();
}

void CWaveWithTags::ReadTagList(CFile& file)
{
    // An empty file leaves the current marks in place, because SerializeTagList, which would clear
    // them, is not reached.
    if (file.GetLength() == 0)
        return;
    CArchive ar(&file, CArchive::load);
    SerializeTagList(ar);
    ar.Close();
}

BOOL CWaveWithTags::LoadAudioData(CFileName path)
{
    // Serialize reads the tag list only while m_bSerializeTags is set, so clearing it reads the
    // samples alone; the caller's setting is put back afterwards.
    const int saved = m_bSerializeTags;
    m_bSerializeTags = 0;
    const BOOL result = OnOpenDocument(path, FALSE);
    m_bSerializeTags = saved;
    return result;
}

int CWaveWithTags::SetToFrame(CBoxtreeFrame& frame) const
{
    frame.RemoveAll();
    frame.m_strType = "WaveWithTags";
    frame.m_dwVersion = 1;
    frame.AddData(static_cast<int>(m_TagList.GetCount()), "nItems");
    CBoxtreeFrame tags;
    int index = 0;
    for (POSITION p = m_TagList.GetHeadPosition(); p; ++index) {
        CBoxtreeFrame one;
        static_cast<const CWaveTag*>(m_TagList.GetNext(p))->SetToFrame(one);
        CString key;
        // Children are keyed by their decimal index, the form GetFromFrame looks up.
        key.Format("%d", index);
        tags.AddData(one, key);
    }
    frame.AddData(tags, "frWaveTags");
    return 1;
}

int CWaveWithTags::GetFromFrame(CBoxtreeFrame& frame)
{
    if (frame.m_strType != "WaveWithTags")
        return 0;
    int count = 0;
    frame.GetData(count, "nItems");
    CBoxtreeFrame tags;
    frame.GetData(tags, "frWaveTags");
    RemoveAllTags();
    for (int i = 0; i < count; ++i) {
        CString key;
        key.Format("%d", i);
        CBoxtreeFrame one;
        // A count beyond the children present ends with the last child.
        if (!tags.GetData(one, key))
            break;
        CWaveTag tag;
        tag.GetFromFrame(one);
        AddTag(tag);
    }
    return 1;
}
