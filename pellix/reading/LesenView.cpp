/*
 * Sets up a practice run in the reading pane. OnUpdate chooses between the profile's own text
 * properties (mode 0) and the reading settings of a homework task (mode 2), fills the book tree,
 * and loads the properties into m_settings, which ModelToControls shows in the combos. Every
 * control change goes back through ControlsToModel into m_settings, and StoreControls writes it
 * into the properties and marks the document modified. m_TextProp holds the preview's copy of the
 * properties: a copy of the document's entry in mode 0, the task's own settings in mode 2. Two
 * tabs switch between the practice controls and an instruction page taken from an RTF file or
 * built from the properties' texts.
 */
#include "pellix/reading/LesenView.h"

#include "boxtree/BoxtreeDoc.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/StringEx.h"
#include "pagewell/LesenFarben.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/Messages.h"
#include "pellix/homework/HomeworkFile.h"
#include "pellix/panes/ShellAccess.h"
#include "pellix/reading/BookTreeRules.h"
#include "pellix/tree/LeftView.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CLesenView, CFormViewEx)

BEGIN_MESSAGE_MAP(CLesenView, CFormViewEx)
    ON_BN_CLICKED(CLesenView::kStart, OnStart)
    ON_BN_CLICKED(CLesenView::kKeyboard, OnKeyboard)
    ON_BN_CLICKED(CLesenView::kColours, OnColours)
    ON_CBN_SELCHANGE(CLesenView::kTextContrast, OnContrastChanged)
    ON_CBN_SELCHANGE(CLesenView::kCursorContrast, OnContrastChanged)
    ON_CBN_SELCHANGE(CLesenView::kSpeed, OnSpeedChanged)
    ON_CBN_SELCHANGE(CLesenView::kSegmentation, OnSegmentationChanged)
    ON_CBN_SELCHANGE(CLesenView::kDelay, OnDelayChanged)
    ON_NOTIFY(TCN_SELCHANGE, CLesenView::kTab, OnTabChanged)
    ON_WM_CTLCOLOR()
    ON_WM_MOUSEMOVE()
    ON_WM_SIZE()
    ON_WM_VSCROLL()
    ON_WM_HSCROLL()
    ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

namespace {

// String-table ids of the two tab titles, loaded with CStringEx in OnUpdate.
constexpr UINT kTabPractice = 61539, kTabInstruction = 61540;
constexpr UINT kHintText = 28702, kSampleText = 28709;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kTabFace = 0xFFFFDC;
// OnUpdate hints: 4 leaves the pane untouched, 2 keeps the filled tree unless the homework
// document changed, and 6 goes to the other views when a task switches the content language.
constexpr LPARAM kHintRefresh = 2, kHintOptionsReset = 4, kHintLanguage = 6;

// The settings controls: enabled only while the homework does not lock the settings.
constexpr UINT kSettingsControls[] = {
    CLesenView::kSegmentationLabel, CLesenView::kSpeedLabel,   CLesenView::kTextContrastLabel,
    CLesenView::kCursorContrastLabel, CLesenView::kDelayLabel, CLesenView::kPunctuationLabel,
    CLesenView::kFocusFrameLabel,   CLesenView::kSegmentation, CLesenView::kSpeed,
    CLesenView::kTextContrast,      CLesenView::kCursorContrast, CLesenView::kDelay,
    CLesenView::kPunctuation,       CLesenView::kFocusFrame,   CLesenView::kKeyboard,
    CLesenView::kColours,
};

// Controls painted on the view's white.
constexpr UINT kWhiteControls[] = {1084,  21013, 21133, 21143, 21144, 21146, 21149,
                                   21151, 21153, 21220, 21362, 21364, 21366};

namespace hw = pellix::homework;

} // namespace

CLesenView::CLesenView() : CFormViewEx(static_cast<UINT>(IDD)), m_brushWhite(kWhite)
{
    m_fontStart.CreatePointFont(140, "Arial");
    m_fontTitle.CreatePointFont(250, "Arial");
    // Red is the transparent mask colour of both tab image strips, whose images are 16 pixels
    // wide.
    m_ilTabs.Create(kTabImages, 16, 1, RGB(255, 0, 0));
    m_ilTabsSelected.Create(kTabImagesSelected, 16, 1, RGB(255, 0, 0));
    m_ctrlBookTree.m_nMarginTop = 15;
    m_ctrlBookTree.m_nMarginLeft = 5;
    m_ctrlBookTree.m_nMarginBottom = 5;
    m_ctrlBookTree.m_nMarginRight = 5;
    m_ctrlInstruction.m_nMarginTop = 40;
    m_ctrlInstruction.m_nMarginLeft = 10;
    m_ctrlInstruction.m_nMarginBottom = 10;
    m_ctrlInstruction.m_nMarginRight = 10;
}

CLesenView::~CLesenView() = default;

CPellixDoc* CLesenView::GetDocument() const
{
    // Falls back to the tree's document, so the result can still be null when neither has one.
    if (auto* doc = dynamic_cast<CPellixDoc*>(CView::GetDocument()))
        return doc;
    return pellix::panes::TreeDocument();
}

INT_PTR CLesenView::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    return CFormViewEx::OnToolHitTest(point, pTI);
}

void CLesenView::DoDataExchange(CDataExchange* pDX)
{
    CFormViewEx::DoDataExchange(pDX);
    DDX_Control(pDX, kTitle, m_ctrlTitle);
    DDX_Control(pDX, kTab, m_ctrlTab);
    DDX_Control(pDX, kInstruction, m_ctrlInstruction);
    DDX_Control(pDX, kStart, m_ctrlStart);
    // The tree lays itself out beside the start button, which must be there first.
    m_ctrlBookTree.m_pLayoutNeighbour = &m_ctrlStart;
    DDX_Control(pDX, kBookTree, m_ctrlBookTree);
    DDX_Control(pDX, kSegmentation, m_ctrlSegmentation);
    DDX_Control(pDX, kSpeed, m_ctrlSpeed);
    DDX_Control(pDX, kTextContrast, m_ctrlTextContrast);
    DDX_Control(pDX, kCursorContrast, m_ctrlCursorContrast);
    DDX_Control(pDX, kDelay, m_ctrlDelay);
    DDX_Control(pDX, kPunctuation, m_ctrlPunctuation);
    DDX_Control(pDX, kFocusFrame, m_ctrlFocusFrame);
    DDX_Control(pDX, kKeyboard, m_ctrlKeyboard);
    DDX_Control(pDX, kColours, m_ctrlColours);
    DDX_Control(pDX, kPreview, m_ctrlPreview);
    DDX_CBIndex(pDX, kSegmentation, m_nSegmentationIndex);
    DDX_CBIndex(pDX, kSpeed, m_nSpeedIndex);
    DDX_CBIndex(pDX, kTextContrast, m_nTextContrastIndex);
    DDX_Check(pDX, kKeyboard, m_bKeyboard);
    DDX_CBIndex(pDX, kCursorContrast, m_nCursorContrastIndex);
}

CString CLesenView::CurrentNodeName()
{
    CLeftView* left = GetLeftView();
    if (!left)
        return CString();
    HTREEITEM node = left->GetCurrentItem();
    CString name;
    // Prefers the name the tree stores for the item over its visible text; hw::GetTask finds the
    // task by this name.
    if (left->LookupItemName(node, name))
        return name;
    return left->GetItemText(node);
}

void CLesenView::OnUpdate(CView*, LPARAM lHint, CObject*)
{
    // An options reset leaves the pane as it is.
    if (lHint == kHintOptionsReset)
        return;
    ShowLoading(TRUE);
    // The locks are cleared first, so a profile pane shown after a locked homework is editable
    // again.
    m_bLockContent = m_bLockSettings = 0;
    EnableToolTips(TRUE);
    UpdateData(FALSE);
    Relayout();

    m_ctrlTab.EnableDraw(2);
    m_ctrlTab.SetBkgndColor(kTabFace, kWhite);
    m_ctrlTab.SetImageList(&m_ilTabs);
    m_ctrlTab.SetSelItemImageList(&m_ilTabsSelected);
    // The tabs are created only once; later updates only go back to the first tab.
    if (m_ctrlTab.GetItemCount() == 0) {
        for (UINT id : {kTabPractice, kTabInstruction}) {
            CString text = CStringEx(id);
            TCITEM item{};
            item.mask = TCIF_TEXT | TCIF_IMAGE;
            item.pszText = text.GetBuffer();
            item.iImage = 0;
            m_ctrlTab.InsertItem(m_ctrlTab.GetItemCount(), &item);
            text.ReleaseBuffer();
        }
        m_ctrlTab.AdjustMinTabWidth();
    }
    m_ctrlTab.SetCurSel(0);
    CLeftView* left = GetLeftView();
    m_ctrlTitle.SetFont(&m_fontTitle);
    m_ctrlTitle.SetWindowText(left ? left->GetItemText(left->GetCurrentItem()).GetString() : "");
    SetWindowContextHelpId(kHelpId);
    m_ctrlStart.SetFont(&m_fontStart);

    CPellixDoc* doc = GetDocument();
    CWinAppEx* app = AfxGetAppEx();
    m_pHomeworkDoc.reset();
    m_pTaskFrame = nullptr;
    // Mode 2 only when the tree's right-view mode is 2; every other value is treated as mode 0.
    m_nMode = left && left->m_nRightViewMode == 2 ? 2 : 0;
    std::shared_ptr<CBoxtreeDoc> homework;
    CBoxtreeFrame* settingsFrame = nullptr;
    if (m_nMode == 2) {
        std::weak_ptr<CBoxtreeDoc> cached;
        // When the homework document cannot be had, or has expired, the tree is sent
        // WM_TREECOMMAND and the pane returns without filling any settings.
        if (!left->GetHomeworkDocument(cached) || !(homework = cached.lock())) {
            left->PostMessage(WM_TREECOMMAND, 0, 0);
            ShowLoading(FALSE);
            return;
        }
        m_pHomeworkDoc = homework;
        CBoxtreeFrame& root = homework->m_RootFrame;
        m_bLockSettings = hw::GetGlobalFlag(root, hw::kKeyLockSettings);
        m_bLockContent = hw::GetGlobalFlag(root, hw::kKeyLockContent);
        // Null when no task matches the current node; then no settings frame is read and the run
        // cannot start.
        m_pTaskFrame = hw::GetTask(root, CurrentNodeName());
        if (m_pTaskFrame && app) {
            const LANGUAGES_TYPE language = left->GetHomeworkLanguage(m_pTaskFrame);
            // The content language changes only when it differs, and the other views are told with
            // kHintLanguage so that they follow it.
            if (language != app->GetLanguageKontent()) {
                app->SetTaskLanguageKontent(language);
                if (doc)
                    doc->UpdateViews(this, kHintLanguage);
            }
        }
    }

    // A refresh keeps the books, unless they came from another homework document than the one
    // shown now (the cache dropped and reopened the file meanwhile).
    const bool refill = lHint != kHintRefresh || m_ctrlBookTree.GetHomeworkDocument() != homework;
    // For example, hint 2 while the same homework document, or in mode 0 a null one, is still
    // shown keeps the tree's items and its selection.
    if (refill) {
        m_ctrlBookTree.m_pDoc = doc;
        m_ctrlBookTree.m_hSelectItem = nullptr;
        m_ctrlBookTree.ClearTree();
        // With the content locked, no folder books are filled; in mode 2 only the task's own texts
        // follow below.
        if (!m_bLockContent && app)
            m_ctrlBookTree.FillFromFolder(app->GetPathVorlagen(LANGUAGE_ALL), TVI_ROOT, FALSE);
    }
    m_ctrlBookTree.m_strTextPropPath.Empty();
    m_ctrlBookTree.m_nMode = m_nMode;
    EnableSettings(!m_bLockSettings);

    m_pTextProp = nullptr;
    if (m_nMode == 0) {
        // The profile's own practice has no patient, and an empty GUID stands for that.
        m_ctrlBookTree.m_guidPatient = CGUID();
        m_pTextProp = FindCurrentSettings();
    } else if (homework && m_pTaskFrame) {
        GUID patient{};
        // The patient id is taken from the homework root; an empty GUID is used when the root
        // holds none.
        m_ctrlBookTree.m_guidPatient = hw::GetPatientId(homework->m_RootFrame, patient) ? CGUID(patient) : CGUID();
        settingsFrame = hw::GetReadingSettings(*m_pTaskFrame);
        if (settingsFrame) {
            if (doc)
                doc->LoadHomeworkFont(homework.get());
            // Nothing of the task shown before may stay: what the frame lacks, or a frame that
            // holds no reading settings at all, leaves the defaults.
            m_TextProp = CTextProp();
            m_TextProp.GetFromFrame(*settingsFrame);
            m_pTextProp = &m_TextProp;
            // The homework texts are added only when the tree was cleared above, so a refresh does
            // not add them twice.
            if (refill)
                m_ctrlBookTree.FillFromHomework(m_pTaskFrame, TVI_ROOT, TRUE, &homework->m_RootFrame, homework);
        }
    }

    if (!m_pTextProp) {
        // Nothing to practise with: the settings stay empty and the run cannot start.
        ClearControls();
        ShowTab();
        ShowLoading(FALSE);
        return;
    }
    m_ctrlStart.EnableWindow(TRUE);
    if (doc)
        m_ctrlBookTree.m_lfReadingFont =
            (m_nMode == 2 && doc->m_bHomeworkFont) ? doc->m_lfHomeworkFont : doc->m_lfReadingFont;
    // The segmentations must be in the combo and in m_settings before ModelToControls selects
    // m_nSegmentation among them.
    FillSegmentations();
    m_settings.Load(*m_pTextProp);
    ModelToControls();
    FillInstruction();
    // A homework task's settings were read into the preview's own properties already.
    if (m_nMode == 0)
        m_TextProp = *m_pTextProp;
    ReinitPreview();
    // The fills above can set m_hSelectItem, which was reset before filling; that item is selected
    // again here.
    if (m_ctrlBookTree.m_hSelectItem)
        m_ctrlBookTree.SelectItem(m_ctrlBookTree.m_hSelectItem);
    Invalidate(TRUE);
    UpdateData(FALSE);
    if (app) {
        app->SetWndNoTranslation(nullptr);
        app->SetWndNoTranslation(&m_ctrlTitle);
        // The tabs carry their own texts; the label above the book tree is translated with the rest.
        app->SetWndNoTranslation(&m_ctrlTab);
        app->SetWndNoTranslation(&m_ctrlInstruction);
        // Translates the whole view except the windows excluded above.
        app->Translate(static_cast<CWnd*>(this));
    }
    ShowTab();
    ShowLoading(FALSE);
}

CTextProp* CLesenView::FindCurrentSettings()
{
    CPellixDoc* doc = GetDocument();
    CLeftView* left = GetLeftView();
    CString name;
    // Null when the current item has no stored name or the document has no properties under that
    // name.
    if (!doc || !left || !left->LookupItemName(left->GetCurrentItem(), name))
        return nullptr;
    return doc->FindTextProp(name);
}

void CLesenView::ControlsToModel()
{
    // UpdateData(TRUE) pulls the exchanged members first; the indices are then read from the
    // combos directly, and a combo with no selection gives -1.
    UpdateData(TRUE);
    m_settings.m_nSegmentation = m_ctrlSegmentation.GetCurSel();
    m_settings.m_nSpeed = m_ctrlSpeed.GetCurSel();
    m_settings.m_nTextContrast = m_ctrlTextContrast.GetCurSel();
    m_settings.m_nCursorContrast = m_ctrlCursorContrast.GetCurSel();
    m_settings.m_nDelay = m_ctrlDelay.GetCurSel();
    m_settings.m_nPunctuation = m_ctrlPunctuation.GetCurSel();
    m_settings.m_nFocusFrame = m_ctrlFocusFrame.GetCurSel();
    m_settings.m_bKeyboard = m_ctrlKeyboard.GetCheck() == BST_CHECKED;
}

void CLesenView::ModelToControls()
{
    // The exchanged members are set as well, so a later UpdateData(FALSE) shows the same indices.
    m_nSegmentationIndex = m_settings.m_nSegmentation;
    m_nSpeedIndex = m_settings.m_nSpeed;
    m_nTextContrastIndex = m_settings.m_nTextContrast;
    m_nCursorContrastIndex = m_settings.m_nCursorContrast;
    m_bKeyboard = m_settings.m_bKeyboard;
    m_ctrlSegmentation.SetCurSel(m_settings.m_nSegmentation);
    m_ctrlSpeed.SetCurSel(m_settings.m_nSpeed);
    m_ctrlTextContrast.SetCurSel(m_settings.m_nTextContrast);
    m_ctrlCursorContrast.SetCurSel(m_settings.m_nCursorContrast);
    m_ctrlDelay.SetCurSel(m_settings.m_nDelay);
    m_ctrlPunctuation.SetCurSel(m_settings.m_nPunctuation);
    m_ctrlFocusFrame.SetCurSel(m_settings.m_nFocusFrame);
    m_ctrlKeyboard.SetCheck(m_settings.m_bKeyboard ? BST_CHECKED : BST_UNCHECKED);
}

void CLesenView::ClearControls()
{
    m_ctrlSegmentation.ResetContent();
    m_settings.SetSegmentations(CString(), 0);
    // -1 leaves each combo without a selection when ModelToControls calls SetCurSel.
    m_settings.m_nSpeed = m_settings.m_nTextContrast = m_settings.m_nCursorContrast = -1;
    m_settings.m_nDelay = m_settings.m_nPunctuation = m_settings.m_nFocusFrame = -1;
    m_settings.m_bKeyboard = FALSE;
    ModelToControls();
    m_ctrlStart.EnableWindow(FALSE);
}

BOOL CLesenView::StoreControls()
{
    // FALSE with nothing stored when there are no properties or the controls do not exist yet.
    if (!m_pTextProp || !m_ctrlSpeed.GetSafeHwnd())
        return FALSE;
    ControlsToModel();
    CWinAppEx* app = AfxGetAppEx();
    const BOOL result = m_settings.Store(*m_pTextProp, app ? app->GetLanguageKontent() : 0, m_bLockSettings);
    // The document is marked modified whatever Store returned.
    if (CPellixDoc* doc = GetDocument())
        doc->SetModifiedFlag();
    return result;
}

void CLesenView::LimitSpeedToDelay()
{
    // The round trip through the controls shows the limited speed at once; LimitDelayToSpeed below
    // does the same for the delay.
    ControlsToModel();
    m_settings.LimitSpeedToDelay();
    ModelToControls();
}

void CLesenView::LimitDelayToSpeed()
{
    ControlsToModel();
    m_settings.LimitDelayToSpeed();
    ModelToControls();
}

int CLesenView::GetSpeedIndex()
{
    if (!m_pTextProp)
        return -1;
    // Reloads m_settings from the properties, so any values not yet stored are replaced; -1 when
    // there are no properties.
    m_settings.Load(*m_pTextProp);
    return m_settings.m_nSpeed;
}

int CLesenView::GetCursorContrastIndex()
{
    if (!m_pTextProp)
        return -1;
    m_settings.Load(*m_pTextProp);
    return m_settings.m_nCursorContrast;
}

int CLesenView::GetTextContrastIndex()
{
    if (!m_pTextProp)
        return -1;
    m_settings.Load(*m_pTextProp);
    return m_settings.m_nTextContrast;
}

int CLesenView::GetSegmentationIndex()
{
    if (!m_pTextProp)
        return -1;
    m_settings.Load(*m_pTextProp);
    return m_settings.m_nSegmentation;
}

CFileName CLesenView::GetInstructionFile()
{
    CWinAppEx* app = AfxGetAppEx();
    if (!m_pTextProp || !app)
        return CFileName();
    // The page is named by the reading type's German name, whatever the interface language.
    const BOOL translating = app->SetTranslateEnable(FALSE);
    const CString type = m_pTextProp->GetTextDarstellungText();
    // The earlier translation state is restored, even when it was already off.
    app->SetTranslateEnable(translating);
    return CFileName(app->GetAnweisungenDir(LANGUAGE_ALL) ^ (type + ".rtf"));
}

void CLesenView::FillInstruction()
{
    const CFileName page = GetInstructionFile();
    // The RTF page is used when its file exists. Otherwise the text is built from the abstract,
    // the description and the hint.
    if (!page.IsEmpty() && pellix::panes::FileExists(page)) {
        m_ctrlInstruction.LoadRTF(page, 0, 0);
    } else if (m_pTextProp) {
        CString hint = CStringEx(kHintText);
        hint.Replace("%s", "");
        // The edit control needs CR LF, so each bare newline in the hint becomes "\r\n".
        hint.Replace("\n", "\r\n");
        CString text = m_pTextProp->m_Abstract + "\r\n\r\n" + m_pTextProp->m_Discription;
        // A line break ends the text before the hint: "Text" becomes "Text\r\n" + hint.
        if (text.Right(1) != "\n")
            text += "\r\n";
        m_ctrlInstruction.SetWindowText((text + hint).GetString());
    }
    // The caret moves to the start and is hidden, so the page reads like a display.
    m_ctrlInstruction.SetSel(0, 0);
    m_ctrlInstruction.HideCaret();
}

void CLesenView::FillSegmentations()
{
    CWinAppEx* app = AfxGetAppEx();
    // Without the application object the tag stays empty; ReadSegmentationsTag itself offers 80
    // and 100 when the file or the tag is missing.
    const CString tag = app ? pellix::reading::ReadSegmentationsTag(app->GetPathTexte(LANGUAGE_ALL)) : CString();
    m_settings.SetSegmentations(tag, m_pTextProp ? m_pTextProp->bType : 0);
    m_ctrlSegmentation.ResetContent();
    for (size_t i = 0; i < m_settings.m_Segmentations.size(); ++i) {
        const int index = m_ctrlSegmentation.AddString(m_settings.m_Segmentations[i].GetString());
        // The data goes to the index that AddString returned, so each entry keeps its own
        // m_SegmentationData value even when the combo sorts.
        m_ctrlSegmentation.SetItemData(index, m_settings.m_SegmentationData[i]);
    }
}

void CLesenView::UpdatePunctuationOption()
{
    ControlsToModel();
    const BOOL allowed = m_settings.PunctuationAllowed() ? TRUE : FALSE;
    // When punctuation is not allowed for the segmentation, it is forced to the first entry. The
    // control and its label are enabled only when punctuation is allowed and the settings are not
    // locked.
    if (!allowed) {
        m_settings.m_nPunctuation = 0;
        m_ctrlPunctuation.SetCurSel(0);
    }
    m_ctrlPunctuation.EnableWindow(allowed && !m_bLockSettings);
    if (CWnd* label = GetDlgItem(kPunctuationLabel))
        label->EnableWindow(allowed && !m_bLockSettings);
}

void CLesenView::ShowTab()
{
    // Practice unless the second tab is selected; a missing tab control also counts as practice.
    const bool practice = m_ctrlTab.GetSafeHwnd() == nullptr || m_ctrlTab.GetCurSel() != 1;
    CWinAppEx* app = AfxGetAppEx();
    // The focus-frame rows show only when the content language uses presegmentation.
    const bool focusFrame = app && app->GetLanguageUsesPresegment(LANGUAGE_ALL);
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetNextWindow()) {
        const UINT id = static_cast<UINT>(child->GetDlgCtrlID());
        // The title, the tab control and the preview keep their visibility on both tabs.
        if (id == kTitle || id == kTab || id == kPreview)
            continue;
        bool show = practice;
        if (id == kInstruction)
            show = !practice;
        else if (id == kFocusFrame || id == kFocusFrameLabel)
            show = practice && focusFrame;
        else if (id == kChooseTexts)
            show = false;
        child->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
    if (!practice)
        m_ctrlInstruction.HideCaret();
}

void CLesenView::EnableSettings(BOOL bEnable)
{
    // Controls the dialog lacks are skipped.
    for (UINT id : kSettingsControls)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(bEnable);
}

void CLesenView::ReinitPreview()
{
    // The old display is removed before the preview is set up again with the sample text and the
    // tree's reading font.
    AnzeigeLoeschen();
    AnzeigeInitialisieren(&m_ctrlPreview, kSampleText, &m_ctrlBookTree.m_lfReadingFont);
}

void CLesenView::OnStart()
{
    StartPractice();
}

void CLesenView::OnKeyboard()
{
    StoreControls();
}

void CLesenView::OnContrastChanged()
{
    StoreControls();
    // In mode 0 m_pTextProp points into the document, so the preview's copy is refreshed; in mode
    // 2 it already points at m_TextProp.
    if (m_pTextProp) {
        if (m_nMode == 0)
            m_TextProp = *m_pTextProp;
        ReinitPreview();
    }
}

void CLesenView::OnSpeedChanged()
{
    // The delay is limited to the new speed before anything is stored.
    LimitDelayToSpeed();
    if (!StoreControls() && m_pTextProp) {
        // Neither timer nor keyboard would leave nothing to move the cursor.
        m_pTextProp->bEnableKeyBoard = 1;
        m_settings.m_bKeyboard = TRUE;
        m_bKeyboard = TRUE;
        m_ctrlKeyboard.SetCheck(BST_CHECKED);
    }
}

void CLesenView::OnSegmentationChanged()
{
    // Stored twice: first the segmentation and the limited speed, then a punctuation that
    // UpdatePunctuationOption may have reset to 0.
    LimitSpeedToDelay();
    StoreControls();
    UpdatePunctuationOption();
    StoreControls();
}

void CLesenView::OnDelayChanged()
{
    LimitSpeedToDelay();
    // Stored at once, like every other change, so that the choice survives leaving the pane.
    StoreControls();
}

void CLesenView::OnColours()
{
    CPellixDoc* doc = GetDocument();
    if (!m_pTextProp)
        return;
    CLesenFarben dialog(this);
    // The dialog starts from the current colours, and its defaults come from the head entry of the
    // document's defaults.
    dialog = m_pTextProp->GetStruct();
    if (doc && !doc->m_TextPropDefaults.IsEmpty())
        dialog.SetStandard(doc->m_TextPropDefaults.Element(doc->m_TextPropDefaults.GetHead())->GetStruct());
    if (dialog.DoModal() != IDOK)
        return;
    // Only entries 0 and 2 of the background colours are set; entry 1 keeps its value.
    m_pTextProp->nHintergrundfarbe[0] = dialog.m_btnMarkierung.GetBackGroundColour();
    m_pTextProp->nHintergrundfarbe[2] = dialog.m_btnFixation.GetBackGroundColour();
    m_pTextProp->nTextFarbeLesefenster = dialog.m_btnTextfarbe.GetBackGroundColour();
    m_pTextProp->nHintergrundfarbeLesefenster = dialog.m_btnHintergrund.GetBackGroundColour();
    m_TextProp = *m_pTextProp;
    ReinitPreview();
    if (doc) {
        // SpreadColours passes the new colours on to the document's text properties.
        pellix::reading::CReadingSettings::SpreadColours(*m_pTextProp, doc->m_TextProps);
        doc->SetModifiedFlag();
    }
}

void CLesenView::OnTabChanged(NMHDR*, LRESULT* pResult)
{
    ShowTab();
    Invalidate(TRUE);
    if (pResult)
        *pResult = 0;
}

HBRUSH CLesenView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    bool white = pWnd == nullptr || pWnd == this;
    if (!white) {
        const int id = pWnd->GetDlgCtrlID();
        // Statics without an id are white only for CTLCOLOR_STATIC, while the listed ids are white
        // for every kind.
        white = (id == -1 || id == 0xFFFF) && nCtlColor == CTLCOLOR_STATIC;
        for (UINT listed : kWhiteControls)
            white = white || static_cast<UINT>(id) == listed;
    }
    if (!white)
        return CFormViewEx::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetBkColor(kWhite);
    return m_brushWhite;
}

void CLesenView::OnMouseMove(UINT nFlags, CPoint point)
{
    CFormViewEx::OnMouseMove(nFlags, point);
}

void CLesenView::OnSize(UINT nType, int cx, int cy)
{
    CFormViewEx::OnSize(nType, cx, cy);
    Relayout();
}

void CLesenView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CFormViewEx::OnVScroll(nSBCode, nPos, pScrollBar);
    Relayout();
}

void CLesenView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CFormViewEx::OnHScroll(nSBCode, nPos, pScrollBar);
    Relayout();
}

// The tab control, the tree and the instruction pane follow the view's size; the start button
// stays under the tree, as wide as it.
void CLesenView::Relayout()
{
    // Returns while the controls are not attached yet, since size and scroll messages can arrive
    // before DoDataExchange.
    if (!m_ctrlTab.GetSafeHwnd() || !m_ctrlBookTree.GetSafeHwnd())
        return;
    m_ctrlTab.AdaptSizeToView(FALSE);
    m_ctrlBookTree.AdaptSizeToView(FALSE);
    m_ctrlInstruction.AdaptSizeToTabCtrl(&m_ctrlTab, 0);
    CRect tree;
    m_ctrlBookTree.GetWindowRect(&tree);
    ScreenToClient(&tree);
    CRect start;
    m_ctrlStart.GetWindowRect(&start);
    ScreenToClient(&start);
    // The start button sits 5 pixels under the tree, as wide as the tree, and keeps its own
    // height.
    m_ctrlStart.MoveWindow(tree.left, tree.bottom + 5, tree.Width(), start.Height());
    if (CWnd* label = GetDlgItem(kTopRight)) {
        CRect r;
        label->GetWindowRect(&r);
        ScreenToClient(&r);
        // The label takes the tree's left edge and width but keeps its vertical place.
        label->MoveWindow(tree.left, r.top, tree.Width(), r.Height());
    }
    CRect title;
    m_ctrlTitle.GetWindowRect(&title);
    ScreenToClient(&title);
    CRect client;
    GetClientRect(&client);
    // The title keeps equal margins on both sides and is at least 10 wide: a 600-wide client with
    // the title at left 20 gives 560.
    m_ctrlTitle.MoveWindow(title.left, title.top, std::max(10, client.Width() - 2 * title.left), title.Height());
}
