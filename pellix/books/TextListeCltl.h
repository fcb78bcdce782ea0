#pragma once
// The chapter list of the book pane: one row per chapter with its heading, word count and
// description. A double-click or "Kapitel bearbeiten" opens the editor's text editor on the
// chapter, under the texts lock; a row past the end means a new chapter. Each row knows its
// chapter's id: the chapter is found again by it in the project as read under the lock.
#include "core/classes/values/Guid.h"
#include "craftbay/EditorDoc.h"
#include "pellix/controls/ListCtrlEx.h"

#include <vector>

class CImageList;
class CPellixDoc;
class CTextContents;

class CTextListeCltl : public CListCtrlEx {
    DECLARE_DYNAMIC(CTextListeCltl)
public:
    static constexpr UINT kDefaultIcon = 261;
    static constexpr UINT kColChapter = 61215, kColWords = 61216, kColDescription = 61217;

    CTextListeCltl();
    ~CTextListeCltl() override;

    // Keeps the image list and sets it as normal, small and state list; the columns once.
    void SetImageListAndColumns(CImageList* pImageList);
    // A row for the chapter at index; item data 0. The row, or -1.
    int InsertTextRow(CTextContents* chapter, int index, int* iconOut = nullptr);
    // The row's image, heading, word count and description from the chapter.
    int UpdateTextRow(CTextContents* chapter, int index, int* iconOut = nullptr);
    // One row per chapter of the book, in its order (none without a book).
    void ShowChapters(const CBook* book);
    // Widens the heading column to the longest heading where the list has room for it.
    void FitChapterColumn();
    // The id of the chapter a row shows; the zero id when there is none.
    CGUID ChapterIdOf(int row) const;
    // The text editor on the chapter at index (past the last row: a new chapter). IDOK or
    // IDCANCEL; IDABORT when the list went while the editor was up (the caller touches nothing of
    // it then).
    int EditText(int index);
    // Opens the project afresh and makes the shown book active; FALSE when the project does not
    // open or the book is gone from it.
    BOOL OpenBook(CEditorDoc& project) const;

    CPellixDoc* m_pDoc = nullptr;
    int m_nBookIndex = -1;
    CString m_strProjectPath;
    // The book shown, as the project held it when the rows were filled.
    CGUID m_bookId;
    CString m_strBookTitle;
    CEditorDoc::FileStamp m_shownStamp;
    // Text GUID (registry form) -> icon resource id; empty: every row shows the default icon.
    CMap<CString, LPCSTR, int, int> m_mapIcons;
    CImageList* m_pImageList = nullptr;

protected:
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    int IconOf(CTextContents* chapter, int* iconOut);
    void FillRow(CTextContents* chapter, int row, int icon);
    int InsertRow(CTextContents* chapter, int index, int* iconOut);
    std::vector<CGUID> m_chapterIds; // by row
};
