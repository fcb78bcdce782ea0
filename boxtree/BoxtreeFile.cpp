/*
 * Saves a file by writing the whole content to a uniquely named temporary file beside the target
 * and then renaming it over the target. WriteFileReplacing reports failures as platform exceptions
 * after deleting the temporary file. WriteFileAtomically wraps it and turns those exceptions into
 * false. The target is touched only by the final rename.
 */
#include "boxtree/BoxtreeFile_p.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace boxtree {

namespace {

CString TemporaryNameBeside(const CString& path)
{
    // The process id together with a counter shared by all threads keeps concurrent saves from
    // picking the same name. For example, "a.box" might become "a.box.~1234-0.tmp".
    static std::atomic<unsigned> counter{0};
    CString name;
    name.Format("%s.~%d-%u.tmp", path.GetString(), static_cast<int>(::getpid()), counter.fetch_add(1));
    return name;
}

} // namespace

void WriteFileReplacing(const CString& path, const std::function<void(CFile&)>& write)
{
    const CString temp = TemporaryNameBeside(path);
    CFile file;
    // Open reports into this object. On failure it is thrown carrying the target's path rather
    // than the temporary name; on success it is deleted.
    CFileException* error = new CFileException;
    if (!file.Open(temp, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary, error)) {
        error->m_strFileName = path;
        throw error;
    }
    error->Delete();
    try {
        write(file);
        file.Flush();
        file.Close();
        // The platform's rename refuses to replace a file; replacing is the point here.
        const std::string from = pellix::NativePathOf(temp);
        const std::string to = pellix::NativePathOf(path);
        // errno is read straight after the failing rename, before anything else can change it.
        if (std::rename(from.c_str(), to.c_str()) != 0)
            AfxThrowFileException(CFileException::OsErrorToException(CFileException::ErrnoToOsError(errno)),
                                  CFileException::ErrnoToOsError(errno), path);
    } catch (...) {
        // Abort closes the file without raising errors of its own, and the temporary file is then
        // removed so that no partial copy is left beside the target.
        file.Abort();
        ::unlink(pellix::NativePathOf(temp).c_str());
        throw;
    }
}

bool WriteFileAtomically(const CString& path, const std::function<void(CFile&)>& write)
{
    try {
        WriteFileReplacing(path, write);
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

} // namespace boxtree
