#pragma once
// The recycle bin's folder beside the profile, "<profile>.bin": what an entry of the bin cannot
// hold itself is kept there (a deleted book's comprehension questions, "<book id>.frg", and the
// syllable divisions its compiled texts held, "<book id>.div"; a deleted chapter's, "<chapter id>.div").
//
// Profiles may lie in a folder several accounts share (a school's server). Whoever may write the
// profile may use its bin's folder, whichever of them made it: the folder and the files kept in
// it take the profile's rights. A folder someone else could have planted or filled is never used:
// a link, a folder whose owner may not write the profile, or one that lets in (as its group or as
// anyone) accounts the profile keeps out. Rights are the mode bits; ACLs are not read.
//
// A kept file goes only once the stored profile no longer names it. An entry that leaves the bin
// notes its kept file in the bin (CTrashList::LetGoOfKept); the profile's own successful save
// sweeps the noted files that no entry holds again. A guest's session, an end after a failed save
// or a crash never sweeps, so the stored bin's entries keep their files.
#include "platform/base/String.h"

#include <sys/types.h>

class CObject;
class CTrashList;

namespace pellix::books {

// "<profile>.bin"; empty for a profile without a path.
CString BinFolderOf(const CString& profilePath);
// The name of the file the bin's folder keeps for an entry's object: "<book id>.frg" for a
// book, empty for anything else.
CString KeptQuestionsName(const CObject* object);
// "<book id>.div" for a book, "<chapter id>.div" for a chapter: the divisions of its compiled
// texts; empty for anything else.
CString KeptDivisionsName(const CObject* object);
// Notes every file the bin's folder keeps for the entry's object as let go (CTrashList::LetGoOfKept).
void LetGoOfKeptFiles(CTrashList& bin, const CObject* object);

// The bin's folder of a profile, held open once it passed the rule above: whatever is renamed
// or planted under its name afterwards, the files named through it stay in the folder checked.
class CBinFolder {
public:
    // folder: BinFolderOf the profile (the profile is its path without ".bin"). With make, a
    // missing folder is made. A folder of this account's takes the profile's rights; a profile not
    // stored yet has those of a new file in its folder. Files take them only when they are kept
    // (Share): a file of this account's that another member moved in is no file the bin kept.
    CBinFolder(const CString& folder, bool make);
    ~CBinFolder();
    CBinFolder(const CBinFolder&) = delete;
    CBinFolder& operator=(const CBinFolder&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // A path that names `name` in the folder as it was opened ("/proc/self/fd/<n>/<name>"), for
    // the file functions that take paths; empty when the folder is not open.
    CString PathOf(const CString& name) const;
    // Whether `name` is a file of its own there, not a link.
    bool HasFile(const CString& name) const;
    // `name` opened for reading through the folder as it was checked, never through a link, when
    // it is what the program keeps there: a plain file with one name, of this account or one
    // that may write the profile, with no more than read and write rights (never set-user-id,
    // set-group-id, sticky or executable). The descriptor, or -1. See CKeptFile.
    int OpenKept(const CString& name) const;
    bool Remove(const CString& name) const;
    // Gives a file this account put there the profile's rights: whoever may write the profile
    // may read and replace it. Files of others are theirs to share.
    void Share(const CString& name) const;

private:
    // Hands a folder or file this account made to the profile's owner, when this is root.
    void GiveToProfileOwner(int fd) const;

    int m_fd = -1;
    uid_t m_profileOwner = 0;
    gid_t m_profileGroup = 0;
    mode_t m_profileMode = 0;
};

// A kept file held open (CBinFolder::OpenKept) for as long as the object lives: what is read and
// copied from it is the file that was checked, whatever is put under its name since.
class CKeptFile {
public:
    CKeptFile(const CBinFolder& folder, const CString& name);
    ~CKeptFile();
    CKeptFile(const CKeptFile&) = delete;
    CKeptFile& operator=(const CKeptFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    // A path that opens this very file ("/proc/self/fd/<n>"), for the readers that take paths;
    // empty when it is not open.
    CString Path() const;

private:
    int m_fd = -1;
};

// After the profile's own successful save to profilePath: the kept files the bin noted as let go
// that no entry holds again leave the bin's folder; the note is emptied.
void SweepKeptFiles(CTrashList& bin, const CString& profilePath);

} // namespace pellix::books
