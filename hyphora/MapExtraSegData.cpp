/*
 * Stores and reads the correction map through the base map's archive form. LoadQuietly parses into
 * a local map first and copies its entries over only on success, so a broken file leaves this map
 * as it was; platform exceptions and allocation failures both end as a message in error.
 */
#include "hyphora/MapExtraSegData.h"

#include "platform/base/Archive.h"
#include "platform/base/Exception.h"
#include "platform/base/File.h"

#include <new>

void CMapExtraSegData::Serialize(CArchive& ar)
{
    CMapStringToString::Serialize(ar);
}

BOOL CMapExtraSegData::LoadQuietly(CFile& file, CString& error)
{
    CMapExtraSegData read;
    CException* failure = nullptr;
    try {
        if (file.GetLength() != 0) {
            CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
            read.Serialize(ar);
            ar.Close();
        }
    } catch (CException* exception) {
        failure = exception;
    } catch (const std::bad_alloc&) {
        failure = new CMemoryException();
    }
    if (failure) {
        error = failure->GetErrorMessage();
        failure->Delete();
        return FALSE;
    }
    for (POSITION pos = read.GetStartPosition(); pos;) {
        CString key, value;
        read.GetNextAssoc(pos, key, value);
        SetAt(key, value);
    }
    return TRUE;
}
