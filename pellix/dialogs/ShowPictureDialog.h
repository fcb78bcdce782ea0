#pragma once
// One reward picture with its caption, fitted to the dialog; OK ("Drucken") lets the caller print.
#include "core/classes/imaging/BitmapEx.h"
#include "pellix/controls/StaticEx.h"

#include <memory>

class CShowPictureDialog : public CDialog {
public:
    enum { IDD = 140 };
    static constexpr UINT kPicture = 1014, kCaption = 1015;

    // A missing picture shows "AllesGesammelt.bmp" from the program's folder.
    CShowPictureDialog(CWnd* pParent, const CString& strPicture);
    ~CShowPictureDialog() override;

    INT_PTR DoModal() override;
    // Loads the picture again, fitted to the control.
    void ReloadPicture();

    CButton m_btnOK;
    CButton m_btnCancel;
    CStaticEx m_picture;
    CString m_strTitle;
    CString m_strCaption;
    CString m_strPicture;
    std::unique_ptr<CBitmapEx> m_pBitmap;
    int m_nWidth = 0;
    int m_nHeight = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    DECLARE_MESSAGE_MAP()

private:
    void KeepPictureAboveCaption();
};
