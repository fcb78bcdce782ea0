#pragma once
// The system's path value. Paths use '/'; a '\' in a path from stored data or a Windows-made
// file is read as a separator. A drive ("C:") or a UNC prefix ("\\Server") in such a path is
// parsed as its parts. Parts are computed from the text on demand, so no length limits apply.
#include "platform/base/String.h"
#include "platform/base/Time.h"

class CFileName : public CString {
public:
    CFileName() = default;
    CFileName(const CFileName&) = default;
    CFileName(CFileName&&) noexcept = default;
    CFileName(const CString& path) : CString(path) {}
    CFileName(LPCSTR path) : CString(path) {}
    // The text of a string resource, not translated.
    explicit CFileName(UINT id);

    CFileName& operator=(const CFileName&) = default;
    CFileName& operator=(CFileName&&) noexcept = default;
    CFileName& operator=(const CString& path);
    CFileName& operator=(LPCSTR path);

    // folder ^ name: exactly one '/' between the parts, runs of separators collapsed, a
    // leading "//" (UNC) kept.
    CFileName operator^(const CFileName& part) const;
    CFileName operator^(const CString& part) const;
    CFileName operator^(LPCSTR part) const;
    CFileName& operator^=(const CFileName& part);
    CFileName& operator^=(const CString& part);
    CFileName& operator^=(LPCSTR part);
    CString AddSave(const CString& part);

    // Parts: drive "C:" (empty without), root "C:/Texte/", path "C:/Texte" (trailing
    // separators removed, a bare "/" kept), file name "Buch.book", title "Buch", extension
    // ".book". Separators in the results are '/'.
    CFileName GetDrive() const;
    CFileName GetRoot() const;
    CFileName GetPath() const;
    CFileName GetPath(UINT levels) const;
    CFileName GetFileName() const;
    CFileName GetFileTitle() const;
    CFileName GetExtension() const;

    // drive + folder + name + extension (given with its dot); returns 1.
    int SetExtension(const CString& extension);
    // drive + folder + title + old extension; returns 1.
    int SetFileTitle(const CString& title);

    BOOL Exist() const;
    // The path as a search pattern (* and ?, without case) matches an entry of its folder.
    BOOL ExistWildCard() const;
    BOOL IsDir() const;
    BOOL IsDrive() const;
    BOOL IsUNCPath() const;
    // FALSE when folder, name or extension hold any of * ? " < > | : (the drive is not tested).
    BOOL IsValidFileName() const;
    int CompareNoCase(LPCSTR other) const;
    BOOL GetHasWriteAccess() const;
    BOOL GetCanOpenForWrite() const;
    ULONGLONG GetFileSize() const;
    // Creation (birth time where the file system keeps one, else last change of the content)
    // or last-modification time as local time; invalid when the file cannot be examined.
    COleDateTime GetFileTime(BOOL creation) const;
    // A type name for the file: "Dateiordner" for a folder, "<EXT>-Datei" by extension,
    // "Datei" without one.
    CString GetDescription() const;

private:
    struct Parts {
        std::string_view drive, folder, name, extension;
    };
    Parts Split() const;
    void Cleanup();
};
