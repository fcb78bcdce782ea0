#pragma once
// A book: a titled collection of chapters (reading texts with their segmentations) and the
// comprehension questions of every chapter. Lives as a ".book" file with a ".frg" questions
// file beside it, and as a "Book" frame inside homework files.
#include "core/classes/values/AbstractFileSerialization.h"
#include "core/classes/text/FragenMap.h"
#include "core/classes/values/Guid.h"
#include "core/classes/text/TextContents.h"
#include "platform/base/base.h"

#include <memory>

class CBoxtreeFrame;

class CBook : public CObject, public CAbstractFileSerialization {
    DECLARE_SERIAL(CBook)
public:
    CBook();
    CBook(const CBook& other);
    // Deep copy of chapters, strings, GUID, modified flag and questions; the file error state
    // stays.
    CBook& operator=(const CBook& other);
    ~CBook() override;

    // Replaces the chapters by n default ones (none for n <= 0). Leaves the modified flag.
    void AllocateTexts(int n);
    void DeleteAll();

    // Inserts a copy before index; a negative index or one at or past the end appends.
    // Returns the new chapter's index and marks the book modified.
    INT_PTR InsertBefore(INT_PTR index, const CTextContents& chapter);
    // Removes a chapter (a negative index or one past the end: the last one); its questions
    // stay. Marks the book modified, also when it was empty.
    void RemoveAt(INT_PTR index);
    // Exchanges two existing chapters by value; marks the book modified; 1.
    int Swap(INT_PTR i, INT_PTR j);
    // Swap with the neighbour; 0 (nothing changed) at the edge.
    int MoveUp(INT_PTR i);
    int MoveDown(INT_PTR i);

    // Index of the chapter at that address; -1 when it is not one of this book's.
    int GetKapitelIndex(const CTextContents* chapter) const;
    // Index of the chapter's first segmentation of that level; -1 when none.
    int GetSegmentierung(INT_PTR index, int level) const;
    // m_CdDir\<segmentation folder>\<file name>; empty when the chapter has no such level.
    CString GetSubPathToText(INT_PTR index, int level) const;

    // Question maps: pointers into the book's storage, null when there is none.
    CTextFragenMap* GetFrage(const CGUID& textId);
    CTextFragenMap* GetFrage(INT_PTR index);
    int GetNFragen(INT_PTR index);
    // -1 when chapter is not one of this book's.
    int GetNFragen(const CTextContents* chapter);
    // Stores an empty map for the chapter (replacing any) and returns it.
    CTextFragenMap* NewFrage(INT_PTR index);
    // Stores a copy of map for the chapter (replacing any).
    void SetFrage(INT_PTR index, CTextFragenMap& map);

    // The ".book" record. Reading empties the questions, checks the version text (another one
    // throws CCoreException) and replaces the chapters only once the whole record was read.
    void Serialize(CArchive& ar) override;

    // Load or save the book file and, with withQuestions, the ".frg" file beside it. Opening
    // succeeds without a questions file; a save reports failure when either file failed.
    int OnOpenDocument(LPCSTR path, BOOL report, BOOL withQuestions);
    int OnSaveDocument(LPCSTR path, BOOL report, BOOL withQuestions);
    // The ".frg" file beside the book file of this path (or name).
    static CString QuestionsPath(LPCSTR bookPath);

    // Frame "Book".
    int GetFromFrame(CBoxtreeFrame& frame);
    int SetToFrame(CBoxtreeFrame& frame);

    // Written last in the book file and copied with the book; the editor keeps its project
    // folder here. Not in the frame.
    CString m_strExtra;
    CGUID m_ID;
    int m_nText = 0;
    // m_nText chapters; null when there are none.
    std::unique_ptr<CTextContents[]> m_pTexte;
    CString m_Beschreibung;
    CString m_Titel;
    // Folder under which the chapters' segmentation folders lie.
    CString m_CdDir;
    // Title of the medium the book came on.
    CString m_CdTitle;
    // Set by chapter moves and the editor; never cleared here; not stored.
    int m_bModified = 0;
    // Question maps keyed by the chapters' m_IDText in text form.
    CFragenMap m_Fragen;

private:
    bool IsChapter(INT_PTR index) const { return index >= 0 && index < m_nText && m_pTexte; }
};
