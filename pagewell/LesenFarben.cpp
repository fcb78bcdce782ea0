/*
 * Lets the user pick four reading colours, each held in two places: a colour button's background
 * and a field of the preview's text properties (m_TextProp), which the preview area is redrawn
 * from. operator= loads both from a property block. SetStandard stores four fallback colours that
 * "Standard" later writes back into buttons and properties. Each colour button opens a colour
 * dialog whose answer updates the button, the property and the preview together; Cancel only
 * restores the cursor and fixation buttons to the colours they had when the dialog opened.
 */
#include "pagewell/LesenFarben.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/controls/ColorDialogEx.h"

IMPLEMENT_DYNAMIC(CLesenFarben, CDialogEx)

BEGIN_MESSAGE_MAP(CLesenFarben, CDialogEx)
    ON_BN_CLICKED(CLesenFarben::kCursorButton, OnMarkierung)
    ON_BN_CLICKED(CLesenFarben::kFixationButton, OnFixation)
    ON_BN_CLICKED(CLesenFarben::kTextButton, OnTextfarbe)
    ON_BN_CLICKED(CLesenFarben::kBackgroundButton, OnHintergrund)
    ON_BN_CLICKED(CLesenFarben::kStandardButton, OnStandard)
END_MESSAGE_MAP()

CLesenFarben::CLesenFarben(CWnd* pParent) : CDialogEx(IDD, pParent) {}

CLesenFarben::~CLesenFarben() = default;

CLesenFarben& CLesenFarben::operator=(const tagTextPropStruct& props)
{
    m_btnMarkierung.SetBackGroundColour(props.nHintergrundfarbe[0]);
    m_btnFixation.SetBackGroundColour(props.nHintergrundfarbe[2]);
    m_btnTextfarbe.SetBackGroundColour(props.nTextFarbeLesefenster);
    m_btnHintergrund.SetBackGroundColour(props.nHintergrundfarbeLesefenster);
    // The whole block is assigned, so the fields this dialog never edits reach the preview as the
    // caller gave them.
    m_TextProp.GetStruct() = props;
    return *this;
}

void CLesenFarben::SetStandard(const tagTextPropStruct& props)
{
    m_crStandard[0] = props.nHintergrundfarbe[0];
    m_crStandard[1] = props.nHintergrundfarbe[2];
    m_crStandard[2] = props.nTextFarbeLesefenster;
    m_crStandard[3] = props.nHintergrundfarbeLesefenster;
    m_bStandard = 1;
    // Before the dialog window exists GetSafeHwnd is null and no item is looked up; OnInitDialog
    // later shows or hides the button from m_bStandard, so SetStandard may be called before or
    // after DoModal.
    if (CWnd* standard = GetSafeHwnd() ? GetDlgItem(kStandardButton) : nullptr)
        standard->ShowWindow(SW_SHOW);
}

void CLesenFarben::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, kCursorButton, m_btnMarkierung);
    DDX_Control(pDX, kFixationButton, m_btnFixation);
    DDX_Control(pDX, kTextButton, m_btnTextfarbe);
    DDX_Control(pDX, kBackgroundButton, m_btnHintergrund);
}

BOOL CLesenFarben::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // Read after the base OnInitDialog has run DoDataExchange, so the buttons are attached; these
    // two colours are what OnCancel puts back.
    m_crFirstMarkierung = m_btnMarkierung.GetBackGroundColour();
    m_crFirstFixation = m_btnFixation.GetBackGroundColour();
    m_pParent = this;
    // The chosen cursor colours are shown as they are, not at the cursor contrast.
    m_bCursorKontrast = 0;
    // The first preview is drawn from the properties operator= set.
    VorschauAnzeigen();
    EnableToolTips(TRUE);
    SetWindowContextHelpId(kHelpContext);
    if (CWnd* standard = GetDlgItem(kStandardButton))
        standard->ShowWindow(m_bStandard ? SW_SHOW : SW_HIDE);
    if (CWinAppEx* app = AfxGetAppEx())
        app->Translate(this);
    return TRUE;
}

void CLesenFarben::VorschauAnzeigen()
{
    AnzeigeInitialisieren(GetDlgItem(kPreviewArea), kPreviewText, nullptr);
}

int CLesenFarben::DisplayBitsPerPixel()
{
    CWinAppEx* app = AfxGetAppEx();
    // Without an application object the depth is 0, which EnoughColours treats as enough.
    return app ? static_cast<int>(app->GetDisplaySettings(DISPLAY_BITSPERPIXEL)) : 0;
}

bool CLesenFarben::EnoughColours()
{
    const int bits = DisplayBitsPerPixel();
    // Unknown (0 or less) and deep displays pass. At 8 bits the check fails, and the message's
    // "%s" becomes 1 << 8 = 256.
    if (bits <= 0 || bits > 15)
        return true;
    CString text, caption, colours;
    text.LoadString(kFewColoursText);
    caption.LoadString(kErrorCaption);
    colours.Format("%d", 1 << bits);
    text.Replace("%s", colours);
    MessageBox(text, caption, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void CLesenFarben::ChooseColour(CButtonColour& button, COLORREF& previewed)
{
    // The dialog opens on the button's current colour (CC_RGBINIT) and takes the button's caption
    // as its title.
    CColorDialogEx dialog(button.GetBackGroundColour(), CC_RGBINIT, this);
    button.GetWindowText(dialog.m_strTitle);
    // On cancel the button, the property and the preview stay as they were.
    if (dialog.DoModal() != IDOK)
        return;
    button.SetBackGroundColour(dialog.GetColor());
    previewed = dialog.GetColor();
    VorschauAnzeigen();
}

void CLesenFarben::OnMarkierung()
{
    ChooseColour(m_btnMarkierung, m_TextProp.nHintergrundfarbe[0]);
}

void CLesenFarben::OnFixation()
{
    ChooseColour(m_btnFixation, m_TextProp.nHintergrundfarbe[2]);
}

void CLesenFarben::OnTextfarbe()
{
    // Only text and background depend on the display depth; cursor and fixation can always be
    // chosen.
    if (EnoughColours())
        ChooseColour(m_btnTextfarbe, m_TextProp.nTextFarbeLesefenster);
}

void CLesenFarben::OnHintergrund()
{
    if (EnoughColours())
        ChooseColour(m_btnHintergrund, m_TextProp.nHintergrundfarbeLesefenster);
}

void CLesenFarben::OnStandard()
{
    // Writes back in the order SetStandard stored (cursor, fixation, text, background). Without
    // SetStandard all four are 0, but then the button stays hidden.
    m_btnMarkierung.SetBackGroundColour(m_crStandard[0]);
    m_btnFixation.SetBackGroundColour(m_crStandard[1]);
    m_btnTextfarbe.SetBackGroundColour(m_crStandard[2]);
    m_btnHintergrund.SetBackGroundColour(m_crStandard[3]);
    m_TextProp.nHintergrundfarbe[0] = m_crStandard[0];
    m_TextProp.nHintergrundfarbe[2] = m_crStandard[1];
    m_TextProp.nTextFarbeLesefenster = m_crStandard[2];
    m_TextProp.nHintergrundfarbeLesefenster = m_crStandard[3];
    VorschauAnzeigen();
}

void CLesenFarben::OnCancel()
{
    // Text and background buttons and m_TextProp keep the colours chosen while the dialog was
    // open.
    m_btnMarkierung.SetBackGroundColour(m_crFirstMarkierung);
    m_btnFixation.SetBackGroundColour(m_crFirstFixation);
    CDialogEx::OnCancel();
}
