/*
 * Keeps an owning list of recording copies, each a CWave or a CWave2, with a running total of
 * their durations. Each AddBuffer allocates a copy, adds its duration and appends it, and
 * RemoveAll deletes every element and sets the total back to 0. Loading rebuilds the list from the
 * archive, rejecting null, repeated or foreign objects, then sums the durations of the elements
 * whose class is exactly CWave or CWave2.
 */
#include "core/classes/recording/WaveArry.h"

#include "platform/base/Archive.h"
#include "platform/base/Exception.h"

#include <unordered_set>

IMPLEMENT_SERIAL(CWaveArry, CObList, 1)

CWaveArry::CWaveArry() : CObList(10) {}

CWaveArry::~CWaveArry()
{
    RemoveAll();
}

POSITION CWaveArry::AddBuffer(const CWave2& wave)
{
    auto* copy = new CWave2(wave);
    m_dwTotalDuration += copy->GetDuration();
    return AddTail(copy);
}

POSITION CWaveArry::AddBuffer(const CWave& wave)
{
    auto* copy = new CWave(wave);
    m_dwTotalDuration += copy->GetDuration();
    return AddTail(copy);
}

// The CWave test comes first, so an object of any class derived from CWave is copied as a plain
// CWave.
POSITION CWaveArry::AddBuffer(const CObject* object)
{
    if (!object)
        return nullptr;
    if (object->IsKindOf(RUNTIME_CLASS(CWave)))
        return AddBuffer(*static_cast<const CWave*>(object));
    if (object->IsKindOf(RUNTIME_CLASS(CWave2)))
        return AddBuffer(*static_cast<const CWave2*>(object));
    return nullptr;
}

int CWaveArry::EnableCompression(int on)
{
    for (POSITION p = GetHeadPosition(); p;) {
        CObject* element = GetNext(p);
        if (element->GetRuntimeClass() == RUNTIME_CLASS(CWave))
            static_cast<CWave*>(element)->EnableCompression(on);
    }
    return 1;
}

void CWaveArry::RemoveAll()
{
    while (!IsEmpty())
        delete RemoveHead();
    m_dwTotalDuration = 0;
}

void CWaveArry::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CObList::Serialize(ar);
        return;
    }
    // Loading replaces the whole list, and the total is summed again once all elements are in.
    RemoveAll();
    const ULONGLONG count = ar.ReadCount();
    std::unordered_set<CObject*> seen;
    for (ULONGLONG i = 0; i < count; ++i) {
        CObject* object = ar.ReadObject(nullptr);
        // The set catches an object pointer that the archive hands back a second time; that object
        // is already in the list, so it is not deleted here.
        if (!object || !seen.insert(object).second)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        if (!object->IsKindOf(RUNTIME_CLASS(CWave)) && !object->IsKindOf(RUNTIME_CLASS(CWave2))) {
            delete object;
            AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
        }
        AddTail(object);
    }
    for (POSITION p = GetHeadPosition(); p;) {
        CObject* element = GetNext(p);
        if (element->GetRuntimeClass() == RUNTIME_CLASS(CWave))
            m_dwTotalDuration += static_cast<CWave*>(element)->GetDuration();
        else if (element->GetRuntimeClass() == RUNTIME_CLASS(CWave2))
            m_dwTotalDuration += static_cast<CWave2*>(element)->GetDuration();
    }
}
