/*
 * Lists the reward pictures of one story and reads their captions from a per-language text file,
 * filling a map from picture number to caption. Key -1 holds the story's title. GetPictureCaption
 * falls back to the story name and number when no caption is found. On a double-click, the story
 * chosen in the combo and the row form a key such as "Maus 1". If the document lists that key as
 * collected, the matching bitmap opens in the picture dialog, and ending that dialog with OK posts
 * a print request to the parent.
 */
#include "pellix/controls/PictureList.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/StringEx.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/Messages.h"
#include "pellix/dialogs/ShowPictureDialog.h"
#include "pellix/panes/ShellAccess.h"

#include <cstdlib>

IMPLEMENT_DYNAMIC(CPictureList, CListCtrlEx)

BEGIN_MESSAGE_MAP(CPictureList, CListCtrlEx)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblclk)
END_MESSAGE_MAP()

CPictureList::CPictureList()
{
    // The hash table size is set before any caption is added.
    m_mapCaptions.InitHashTable(17);
}

CPictureList::~CPictureList() = default;

void CPictureList::PreSubclassWindow()
{
    AdaptSizeToView(1);
    // This calls CListCtrl directly, not CListCtrlEx, so the size adaptation runs once, from the
    // line above.
    CListCtrl::PreSubclassWindow();
}

void CPictureList::ParseCaptions(const CString& strText, CMap<int, int, CString, LPCSTR>& map)
{
    int start = 0;
    const int length = strText.GetLength();
    while (start < length) {
        int end = strText.Find("\r\n", start);
        if (end < 0)
            end = length;
        const CString line = strText.Mid(start, end - start);
        // The step skips the two-character line break. For a last line with no break, end is the
        // length, so start moves past the length and the loop ends.
        start = end + 2;
        const int space = line.Find(' ');
        const CString number = space < 0 ? line : line.Left(space);
        const int key = std::atoi(number);
        // atoi yields 0 for a line that starts with no number, such as "kein Bild", so those lines
        // and lines numbered 0 are skipped. A line reading "-1 Die kleine Maus" stores the title
        // under -1.
        if (key == 0)
            continue;
        // A later line with the same number replaces the earlier caption. A number with no space
        // after it gets an empty caption.
        map.SetAt(key, space < 0 ? CString() : line.Mid(space + 1));
    }
}

BOOL CPictureList::LoadCaptions(const CString& strStory)
{
    // The old captions are cleared and the story name is set before any failure return, so the
    // name still serves as the fallback caption.
    m_mapCaptions.RemoveAll();
    m_strStory = strStory;
    CWinAppEx* app = AfxGetAppEx();
    if (!app)
        return FALSE;
    const CFileName file = pellix::panes::BaseFolder() ^ "Bilder" ^
                           app->GetLanguageKontentDIC(app->GetLanguageInterface(), FALSE) ^ (strStory + ".txt");
    CStringEx text;
    if (!text.ReadFromFile(file, FALSE))
        return FALSE;
    ParseCaptions(text, m_mapCaptions);
    return TRUE;
}

CString CPictureList::GetPictureCaption(int nIndex)
{
    CString caption;
    // Captions are numbered from 1, so row 0 looks up key 1. The fallback for index 4 in story
    // "Maus" is "Maus 5".
    if (m_mapCaptions.Lookup(nIndex + 1, caption))
        return caption;
    caption.Format("%s %d", m_strStory.GetString(), nIndex + 1);
    return caption;
}

CString CPictureList::GetStoryTitle()
{
    CString title;
    m_mapCaptions.Lookup(-1, title);
    return title;
}

void CPictureList::OnDblclk(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const int row = reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iItem;
    if (row < 0 || row >= GetItemCount() || !m_pDoc || !m_pStoryCombo)
        return;
    SetSelectionMark(row);
    const int chosen = m_pStoryCombo->GetCurSel();
    const auto* story = chosen >= 0 ? static_cast<const CString*>(m_pStoryCombo->GetItemDataPtr(chosen)) : nullptr;
    if (!story)
        return;
    CString key;
    // The key "<story> <row+1>" is both the document's collected-picture key and the bitmap's file
    // name.
    key.Format("%s %d", story->GetString(), row + 1);
    DWORD collected = 0;
    if (!m_pDoc->m_mapCollectedPictures.Lookup(key, collected))
        return;
    CShowPictureDialog dlg(GetParent(), pellix::panes::BaseFolder() ^ "Bilder" ^ (key + ".bmp"));
    // The title comes from the story whose captions were loaded, not from the combo entry.
    dlg.m_strTitle = m_strStory;
    dlg.m_strCaption = GetPictureCaption(row);
    if (dlg.DoModal() == IDOK)
        if (CWnd* parent = GetParent())
            parent->PostMessage(WM_PRINTREQUEST, 57609, 0);
}
