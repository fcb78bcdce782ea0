#pragma once
// A learner's identity: a GUID with its creation date and a text, kept in a file of its own
// ("patientident.id") and embedded in the reading statistics.
#include "core/classes/values/AbstractFileSerialization.h"
#include "core/classes/values/Guid.h"

class CPatientGUID : public CGUID, public CAbstractFileSerialization {
public:
    CPatientGUID();
    CPatientGUID(const GUID& guid);
    CPatientGUID(const CPatientGUID& other);
    CPatientGUID& operator=(const CPatientGUID& other);
    ~CPatientGUID() override;

    CString ConvertIDToString() const { return CGUID::ConvertIDToString(); }
    SYSTEMTIME& GetErstellungsdatum() { return m_Erstellungsdatum; }
    const SYSTEMTIME& GetErstellungsdatum() const { return m_Erstellungsdatum; }

    // The file form: version text "Pat ID V1.0", the 16 GUID bytes, the constant 1, the
    // creation date (status, DATE) and the text. Storing keeps the creation date; an identity
    // without one gets the current local time. Loading a file of another version throws a
    // CCoreException and changes nothing.
    void Serialize(CArchive& ar) override;
    // Loads the identity file; on failure reports the reason in a message box (a missing file
    // only when reportMissing is set) and returns FALSE.
    BOOL Load(LPCSTR path, BOOL reportMissing);

    CString m_strText;

private:
    SYSTEMTIME m_Erstellungsdatum{};
};
