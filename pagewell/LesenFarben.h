#pragma once
// "Farbeinstellungen Lesetext": the four reading colours (cursor, fixation mark, text and
// background) chosen on colour buttons with a live preview of a three-word phrase. The caller
// reads the buttons' colours after IDOK.
#include "core/classes/controls/ButtonColour.h"
#include "core/classes/controls/DialogEx.h"
#include "pagewell/AbstractReadOnlyPreview.h"

class CLesenFarben : public CDialogEx, public CAbstractReadOnlyPreview {
    DECLARE_DYNAMIC(CLesenFarben)
public:
    enum { IDD = 323 };
    static constexpr UINT kCursorButton = 21248;
    static constexpr UINT kFixationButton = 21247;
    static constexpr UINT kTextButton = 21249;
    static constexpr UINT kBackgroundButton = 21250;
    static constexpr UINT kPreviewArea = 21246;
    static constexpr UINT kStandardButton = 6008;
    static constexpr UINT kPreviewText = 28709;
    static constexpr UINT kFewColoursText = 28705;
    static constexpr UINT kErrorCaption = 27020;
    static constexpr DWORD kHelpContext = 125248;

    explicit CLesenFarben(CWnd* pParent = nullptr);
    ~CLesenFarben() override;

    // The buttons take the block's colours and the preview takes the block.
    CLesenFarben& operator=(const tagTextPropStruct& props);
    // The block's four colours become the standard ones and "Standard" is shown.
    void SetStandard(const tagTextPropStruct& props);
    void VorschauAnzeigen();

    CButtonColour m_btnMarkierung; // cursor colour, nHintergrundfarbe[0]
    CButtonColour m_btnFixation; // fixation mark, nHintergrundfarbe[2]
    CButtonColour m_btnTextfarbe; // nTextFarbeLesefenster
    CButtonColour m_btnHintergrund; // nHintergrundfarbeLesefenster

protected:
    // Bits per pixel of the display (the application's display settings); 0 when unknown.
    virtual int DisplayBitsPerPixel();

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    afx_msg void OnMarkierung();
    afx_msg void OnFixation();
    afx_msg void OnTextfarbe();
    afx_msg void OnHintergrund();
    afx_msg void OnStandard();
    DECLARE_MESSAGE_MAP()

private:
    // The colour dialog for a button; on OK the button and the previewed colour take the answer.
    void ChooseColour(CButtonColour& button, COLORREF& previewed);
    // A text or background colour can be chosen only on a display of more than 15 bits.
    bool EnoughColours();

    COLORREF m_crFirstMarkierung = 0;
    COLORREF m_crFirstFixation = 0;
    COLORREF m_crStandard[4] = {0, 0, 0, 0}; // cursor, fixation, text, background
    int m_bStandard = 0;
};
