#pragma once
// The one rule for changing a file the stations share: the texts (projects and compiled books)
// and the word lists with their folder map in the shared documents root. Every such change
//   1. holds the lock of what it changes (SharedLock) from before it reads the file until it has
//      written it, through the network library: no two stations change the same thing at once,
//      and a station without its server (a guest) is refused, as the holder's name is told;
//   2. writes over the file only while it still holds what was read (WriteAsRead, with the stamp
//      taken before the read): a writer that takes no lock (a stand-alone start or another
//      account on the same folder) may have changed it meanwhile, and a new file is not written
//      over one that appeared under its name;
//   3. writes through the documents' own saves, which make the file beside its folder with the
//      folder's group rights.
// A refusal has told the learner what happened; the change is then not made.
#include "craftbay/EditorDoc.h"
#include "platform/base/base.h"

#include <functional>

namespace pellix::shared {

// What a lock guards: one lock per kind, for every file of that kind.
enum class Kind {
    Texts,     // "EDIT_TEXTE": the projects and their compiled books
    WordLists, // "EDIT_WORTLISTEN": the word lists and their folder map
};

// A hold of the kind's lock. The first hold of the program asks the server, the last one gives the
// lock back: the server keeps one hold per name however often it is asked. A refusal names the
// holder, or gives the server's own reason (no server: a guest); nothing may be changed then.
// While the texts lock is held, every project save asks the server again first.
class SharedLock {
public:
    SharedLock(HWND owner, Kind kind);
    ~SharedLock();
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;
    bool Held() const { return m_held; }

private:
    Kind m_kind;
    bool m_held = false;
};

// What a file holds (size and hash of its bytes); unknown for a missing or unreadable file.
using FileStamp = CEditorDoc::FileStamp;
// Taken before the file is read: a file changed between the stamp and the read then counts as
// changed, never the other way round.
FileStamp StampOf(const CString& path);

// Runs write (a save, a move or a delete of path) when path still holds what read stamped, a
// missing file still missing, and this program still holds the kind's lock where the server
// keeps locks. Otherwise the learner is told (another computer changed it, or who holds the lock)
// and nothing is written. The caller holds a SharedLock of the kind. TRUE when write ran and
// succeeded.
bool WriteAsRead(HWND owner, Kind kind, const CString& path, const FileStamp& read, const std::function<bool()>& write);

// Tells the learner that another computer changed what the change was made to: it was not saved.
void TellChangedElsewhere(HWND owner, Kind kind);

// The holder's user and computer from a refused lock's "*"-separated fields (the second and
// the third); empty fields when they are missing.
void LockHolder(const char* buffer, CString& user, CString& computer);
// The message with "<user>" and "<system>" replaced.
CString LockMessage(const CString& templ, const CString& user, const CString& computer);

} // namespace pellix::shared
