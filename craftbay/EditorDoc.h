#pragma once
// An editor project in memory: the user's own books, the active book and chapter, and the
// flags that steer compiling. Stored as a ".bsd" file in the archive format:
//   int version (written 3) | book list | int compiled-once | v2+: each book's question map in
//   list order | v3+: int segmentations-imported
// A version above 3 is read as 3. The active book and chapter are not stored.
#include "craftbay/BookList.h"
#include "platform/base/Document.h"

#include <cstdint>

class CEditorDoc : public CDocument {
    DECLARE_DYNCREATE(CEditorDoc)
public:
    CEditorDoc();
    ~CEditorDoc() override;

    void Serialize(CArchive& ar) override;
    // A nonzero value also clears the published flag.
    void SetModifiedFlag(BOOL modified = TRUE) override;
    BOOL OnNewDocument() override;
    // The title becomes the file name without folder and extension (a name whose only dot
    // leads keeps it); a failed open or save restores the old title.
    BOOL OnOpenDocument(LPCTSTR path) override;
    // Projects lie in folders other stations write too: a save to the file this project was read
    // from is refused, with a message, once that file no longer holds what was read (or last
    // written) here, so a copy read before another station's save never replaces it.
    BOOL OnSaveDocument(LPCTSTR path) override;
    void DeleteContents() override;
    void SetTitle(LPCTSTR title) override;

    INT_PTR AddBook(const char* title, const char* description);
    // -1 without an active book.
    INT_PTR AddText(const char* heading, const char* text, const char* description, int insertBefore);
    void DeleteActiveBook();
    void DeleteActiveText();

    CBook* GetActiveBook();
    POSITION GetActiveBookPos() const { return m_posActiveBook; }
    INT_PTR GetActiveBookIndex() const;
    CTextContents* GetActiveKapitel();
    INT_PTR GetActiveKapitelIndex() const { return m_nActiveKapitel; }
    int SetActiveBook(POSITION position);
    int SetActiveBook(CBook* book);
    int SetActiveBook(INT_PTR index);
    int SetActiveKapitel(INT_PTR index);

    POSITION GetBookByTitlePos(CString title);
    int GetKapitelIndexByTitle(POSITION book, CString heading);

    // The title without everything from its last "."; cut once per title, so every call
    // answers the same.
    const CString& GetTitle();
    int IsDocumentOkForCompile(int showMessages, int requireChapters);
    int CanPublished();
    int CreateIniFile(const CString& path);
    int GetVeroeff() const { return m_bVeroeffentlicht; }
    void SetVeroeff(int value) { m_bVeroeffentlicht = value; }

    int m_bSegmentierungenImported = 0;
    INT_PTR m_nActiveKapitel = 0;
    POSITION m_posActiveBook = nullptr;
    int m_bCompiledOnce = 0;
    CBookList m_Books;
    int m_bVeroeffentlicht = 0;
    int m_nFileVersion = 3;

    // What the project's file held when this project last read or wrote it; equal stamps are
    // equal bytes.
    struct FileStamp {
        bool known = false;
        std::uint64_t size = 0;
        std::uint64_t hash = 0;
        bool operator==(const FileStamp&) const = default;
    };
    const FileStamp& GetFileStamp() const { return m_fileStamp; }
    // The stamp of what the file at path holds now; unknown when it is missing or unreadable.
    static FileStamp StampOfFile(LPCTSTR path);
    // FALSE when path is the file this project was read from or written to and it holds
    // something else now (or is gone): another station saved it meanwhile.
    BOOL IsUnchangedOnDisk(LPCTSTR path) const;
    // The same, telling the user when it is not.
    BOOL CheckUnchangedOnDisk(LPCTSTR path) const;
    // Whether a save to path may go ahead: the file is unchanged on disk and, while the lock that
    // guards shared projects is held, it is held still (a lost lock may be another station's
    // now). A refusal has told the user.
    BOOL MaySaveTo(LPCTSTR path) const;
    // Set while this program holds that lock: asks the server again, TRUE while it is still
    // held, else tells the user and returns FALSE.
    static inline BOOL (*s_pfnSharedLockHeld)() = nullptr;
    // Set by the program in network mode: TRUE, with the reason the program will tell, once its
    // server is lost and nothing can be saved in the shared folders any more.
    static inline BOOL (*s_pfnServerLost)(CString& reason) = nullptr;

protected:
    // The file being opened is stamped from the very bytes the project is read from.
    CFile* GetFile(LPCTSTR name, UINT flags, CFileException* error) override;

private:
    FileStamp m_fileStamp;
    CString m_strStampedPath;
    FileStamp m_openingStamp;
    // Set once GetTitle cut the present title.
    bool m_bTitleCut = false;
};
