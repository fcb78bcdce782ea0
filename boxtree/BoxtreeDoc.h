#pragma once
// The file form of the tagged tree: a document holding one root frame and two texts. The file is
// the archive stream of the root frame's record and the two texts, with no header of its own.
#include "boxtree/BoxtreeFrame.h"
#include "platform/base/Document.h"

class CBoxtreeDoc : public CDocument {
    DECLARE_DYNCREATE(CBoxtreeDoc)
public:
    CBoxtreeDoc() = default;
    ~CBoxtreeDoc() override = default;
    CBoxtreeDoc(const CBoxtreeDoc&) = delete;
    CBoxtreeDoc& operator=(const CBoxtreeDoc&) = delete;

    // Reads the file (the platform reports its own failures and empties the document). A file
    // larger than kMaxFileBytes is not read: "<path> ist beschädigt." and 0. With bTestChecksum
    // a root checksum that does not match shows the same and returns 0, keeping what was read;
    // otherwise the parent links are restored and 1 returned.
    BOOL OnOpenDocument(LPCTSTR lpszPathName, BOOL bTestChecksum);
    // Saves through a temporary file. bSetChecksum stores the root's checksum first;
    // bShowProgress shows a progress bar stepped once per frame while the tree is written.
    BOOL OnSaveDocument(LPCTSTR lpszPathName, BOOL bSetChecksum, BOOL bShowProgress);
    using CDocument::OnOpenDocument;
    using CDocument::OnSaveDocument;

    // Root frame record (without a class tag), then the two texts.
    void Serialize(CArchive& ar) override;
    // Empties the tree and both texts; the root keeps its name, type, version and checksum.
    void DeleteContents() override;
    BOOL OnNewDocument() override;

    // The largest file read. A homework holds texts, settings, results and at most one font (of
    // up to 8 MiB); its tree takes up to some twenty times the file's size in memory, so what a
    // file from a stick may cost is bounded before anything of it is built.
    static constexpr ULONGLONG kMaxFileBytes = 32ull << 20;

    CBoxtreeFrame m_RootFrame;
    CString m_strInfo1;
    CString m_strInfo2;

    DECLARE_MESSAGE_MAP()
};
