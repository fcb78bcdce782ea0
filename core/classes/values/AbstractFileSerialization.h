#pragma once
// Second base of every data object that keeps a file of its own: opens or creates the file,
// runs the object's Serialize through an archive and keeps the last error for the caller.
#include "platform/base/FileBeside.h"
#include "platform/base/String.h"

#include <string>
#include <string_view>

class CArchive;

class CAbstractFileSerialization {
public:
    CAbstractFileSerialization() = default;
    CAbstractFileSerialization(const CAbstractFileSerialization&) = default;
    CAbstractFileSerialization& operator=(const CAbstractFileSerialization&) = default;
    virtual ~CAbstractFileSerialization();
    virtual void Serialize(CArchive& ar) = 0;

    // Loads the object from the file. FALSE on failure, with the reason in the last-error
    // fields and, when report is set, shown. An empty file loads nothing and succeeds.
    BOOL OnOpenDocument(LPCSTR path, BOOL report);
    // Stores the object into the file. The bytes go to a temporary file beside it that
    // replaces the file only after a complete write: a failing Serialize leaves the old file
    // as it was. FALSE on failure, with the reason in the last error.
    BOOL OnSaveDocument(LPCSTR path, BOOL report);
    // The same to and from bytes, for a caller that reads or writes the file itself (through a
    // folder it holds open, or together with other files). FALSE on failure, with the reason in
    // the last error; nothing is shown.
    BOOL SaveToBytes(std::string& bytes);
    BOOL LoadFromBytes(std::string_view bytes);

    const CString& GetLastErrorText() const { return m_strLastError; }
    int GetOsError() const { return m_nOsError; }
    int GetArchiveCause() const { return m_nArchiveCause; }

    // A format version derived classes may set and store; not read here.
    int m_nVersion = 0;
    // Message of the last failure.
    CString m_strLastError;
    // Windows error number of the last failure from a file exception (2 not found, -1 none).
    int m_nOsError = 0;
    // Cause code of the last archive exception while loading.
    int m_nArchiveCause = 0;

protected:
    // Cleans doubled backslashes after the first character (a UNC prefix stays).
    static void MakeProofPath(CString& path);

private:
    // The file last read or written: a save through a link follows it only to this file.
    pellix::FileIdentity m_fileId;
};
