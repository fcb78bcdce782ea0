/*
 * A learner identity is archived as a versioned record and loaded from its file, and open failures
 * become a message to the user. Storing first fills in a missing creation date. Loading reads the
 * whole record into locals and only then assigns it, so an unknown version or a short file changes
 * nothing.
 */
#include "core/classes/values/PatientGUID.h"

#include "core/classes/values/CoreException.h"
#include "core/classes/values/StringEx.h"

#include "platform/base/Archive.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Time.h"

#include <cstring>

namespace {

// Compared and written as it stands, never translated: it is part of the file format.
constexpr const char* kVersion = "Pat ID V1.0";

// An all-zero SYSTEMTIME stands for a creation date that was never set.
bool IsZero(const SYSTEMTIME& st)
{
    static const SYSTEMTIME zero{};
    return std::memcmp(&st, &zero, sizeof st) == 0;
}

} // namespace

CPatientGUID::CPatientGUID() = default;

CPatientGUID::CPatientGUID(const GUID& guid) : CGUID(guid) {}

CPatientGUID::CPatientGUID(const CPatientGUID& other)
    : CGUID(other),
      CAbstractFileSerialization(other),
      m_strText(other.m_strText),
      m_Erstellungsdatum(other.m_Erstellungsdatum)
{
}

CPatientGUID& CPatientGUID::operator=(const CPatientGUID& other)
{
    CGUID::operator=(other);
    CAbstractFileSerialization::operator=(other);
    m_strText = other.m_strText;
    m_Erstellungsdatum = other.m_Erstellungsdatum;
    return *this;
}

CPatientGUID::~CPatientGUID() = default;

void CPatientGUID::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Storing therefore changes the object, and the date written here is kept for every later
        // store.
        if (IsZero(m_Erstellungsdatum))
            GetLocalTime(&m_Erstellungsdatum);
        const COleDateTime created(m_Erstellungsdatum);
        ar << CString(kVersion);
        CGUID::Serialize(ar);
        ar << static_cast<int>(1);
        ar << static_cast<LONG>(created.GetStatus()) << static_cast<DATE>(created);
        ar << m_strText;
        return;
    }

    CString version;
    ar >> version;
    if (version != kVersion)
        throw new CCoreException(CStringEx(27007u));
    // Read whole before anything changes, so a broken file leaves the identity as it was.
    GUID guid;
    ar.EnsureRead(&guid, sizeof guid);
    int constant = 0;
    // The constant is read to keep the record in step and is never checked.
    ar >> constant;
    LONG status = 0;
    DATE date = 0;
    ar >> status >> date;
    CString text;
    ar >> text;

    static_cast<GUID&>(*this) = guid;
    m_strText = text;
    COleDateTime created(date);
    // An invalid date keeps the creation date the object already had.
    if (status == COleDateTime::valid && created.GetStatus() == COleDateTime::valid)
        created.GetAsSystemTime(m_Erstellungsdatum);
}

BOOL CPatientGUID::Load(LPCSTR path, BOOL reportMissing)
{
    if (OnOpenDocument(path, FALSE))
        return TRUE;
    // OnOpenDocument leaves the reason in m_nOsError; 2 is the missing-file case that
    // reportMissing governs. For any other code, m_strLastError is shown as it stands.
    switch (m_nOsError) {
    case -1:
        m_strLastError = CStringEx(27045u);
        break;
    case 2:
        if (!reportMissing)
            return FALSE;
        m_strLastError = CStringEx(27043u);
        break;
    case 21:
        m_strLastError = CStringEx(27044u);
        break;
    default:
        break;
    }
    pellix::GetMessageSink().MessageBox(nullptr, m_strLastError, CString(), MB_ICONERROR);
    return FALSE;
}
