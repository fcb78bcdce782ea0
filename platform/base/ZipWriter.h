#pragma once
// A ZIP archive written in one go (libzip): entries are collected in memory, Close writes them
// all, each compressed with deflate, into a temporary file beside the target and renames that
// over the target. Until Close succeeds the target is as it was; a failed Close leaves it so.
//
// Entries are flat: a name is one file name (no '/' or '\', not "." or ".."), taken as given.
// Names are Windows-1252 text; they are stored as UTF-8 with the archive's language-encoding flag
// (bit 11) where they hold a non-ASCII character, since the archives are opened on Linux
// desktops, whose unpackers read that flag (and read an unflagged name as UTF-8 anyway). Pure
// ASCII names are stored unflagged, as every unpacker reads them alike.
//
// Limits: one entry holds at most kMaxEntryBytes; a name is used once. An archive without
// entries is written as an empty archive (libzip alone would delete the target instead).
#include "platform/base/String.h"

#include <cstddef>
#include <memory>

namespace pellix {

class ZipWriter {
public:
    static constexpr size_t kMaxEntryBytes = size_t{256} << 20;

    ZipWriter();
    // Discards what was not closed: the target stays untouched.
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Starts an archive for the path (Windows-1252, '/' or '\'). Nothing is written yet. False
    // when an archive is already open or the path is empty.
    bool Open(const CString& path);
    // False (the archive unchanged) for a name that is not a flat file name or is used already,
    // or for more than kMaxEntryBytes.
    bool AddBytes(const CString& name, const void* data, size_t size);
    // The file's bytes, read now. False as AddBytes, and for a file that is not a readable
    // regular file.
    bool AddFile(const CString& name, const CString& sourcePath);
    // Writes the archive (see the top). False when it could not be written; the archive is
    // closed either way.
    bool Close();
    // Drops the archive without writing.
    void Discard();
    bool IsOpen() const;

private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace pellix
