#pragma once
// The list of a story's reward pictures with their captions. A double-click on a collected
// picture shows it; the dialog's "Drucken" asks the parent for a print preview.
#include "pellix/controls/ListCtrlEx.h"

class CPellixDoc;

class CPictureList : public CListCtrlEx {
    DECLARE_DYNAMIC(CPictureList)
public:
    CPictureList();
    ~CPictureList() override;

    // Reads "Bilder/<language>/<story>.txt" beside the program: "<number> <caption>" per line,
    // -1 the story's title, 0 skipped. FALSE when the file cannot be read.
    BOOL LoadCaptions(const CString& strStory);
    // The caption of picture nIndex + 1, else story + " " + (nIndex + 1).
    CString GetPictureCaption(int nIndex);
    CString GetStoryTitle();
    // The caption file's lines into the map (no window involved).
    static void ParseCaptions(const CString& strText, CMap<int, int, CString, LPCSTR>& map);

    void PreSubclassWindow() override;

    CPellixDoc* m_pDoc = nullptr;
    CString m_strStory;
    CMap<int, int, CString, LPCSTR> m_mapCaptions;
    CComboBox* m_pStoryCombo = nullptr;

protected:
    afx_msg void OnDblclk(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
