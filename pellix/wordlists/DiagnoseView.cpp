/*
 * Drives the pane that shows one word-list exercise's settings and runs it on a chosen list. The
 * settings come from a tree node's profile entry (mode 0), from a settings file beside an older
 * homework folder (mode 1), or from a task inside a homework document (mode 2). OnUpdate holds
 * back drawing, lets FindSettings choose m_pCurrentSettings, refills the list tree through
 * BuildLists, and then fills the controls from those settings. A start passes through two posted
 * tree commands into RunExercise. RunExercise builds the exercise window in PrepareExerciseWindow,
 * runs it modally and stores the answers once, either by itself or through m_endRunWithoutWindows
 * when the display is lost. DeleteWordList moves a card-box list into the profile's recycle bin
 * under the stations' shared lock.
 */
#include "pellix/wordlists/DiagnoseView.h"

#include "boxtree/BoxtreeDoc.h"
#include "boxtree/BoxtreeFrame.h"
#include "core/classes/app/ModalDialogGuard.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/StringEx.h"
#include "outside/diagnose/DiagnoseFenster.h"
#include "outside/diagnose/DiagnoseStrings.h"
#include "outside/diagnose/FarbenDialog.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/MainFrame.h"
#include "pellix/app/Messages.h"
#include "pellix/app/PellixApp.h"
#include "pellix/books/TrashRules.h"
#include "pellix/homework/HomeworkFile.h"
#include "pellix/panes/ShellAccess.h"
#include "pellix/tree/LeftView.h"
#include "pellix/wordlists/ExerciseTypes.h"
#include "pellix/wordlists/TreeWortListCtrl.h"
#include "pellix/wordlists/WordListRules.h"
#include "platform/base/File.h"
#include "platform/base/FileSystem.h"
#include "platform/ui/SessionEnd.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <vector>

using namespace pellix::wordlists;
namespace hw = pellix::homework;

namespace {

// Page indices of the tab control, compared against GetCurSel in ShowControlsForTab and
// OnTabChange.
constexpr int kTabSettings = 0, kTabInstruction = 1;
// Resource ids of the texts that Text translates, and of the bitmap strips for the tab images.
constexpr UINT kIdsTabSettings = 61539, kIdsTabInstruction = 61540;
constexpr UINT kIdsNoList = 61224;
constexpr UINT kIdsDeleteNoItem = 61243, kIdsDeleteQuestion = 61244;
constexpr UINT kIdsOldHomework = 21243;
constexpr UINT kIdsError = 27020, kIdsWarning = 27033, kIdsSeconds = 31098, kIdsFileNotFound = 27220;
constexpr UINT kBitmapTabs = 354, kBitmapTabsSelected = 355;
// The list tree's icons in the order its image list holds them.
constexpr int kTreeIcons[] = {kIconList, kIconPractised, kIconLastList, kIconFolder, kIconHomeworkFolder,
                              kIconCardBoxFolder, kIconPlaceholder};
constexpr const char* kPlaceholder = "<Keine Wortlisten enthalten>";
// The content language for which PrepareExerciseWindow passes 1 instead of 0 to the exercise
// window.
constexpr int kSwissGerman = 23;

// Controls painted on white.
constexpr int kWhiteControls[] = {1300, 1084, 1026, 1037, 1058, 1236, 21011, 21013, 21190, 21363, -1};

// Fetches a resource text in the interface language through the panes' translation.
CString Text(UINT id)
{
    return pellix::panes::TranslatedText(id);
}

// Whether the lists are exactly the list files of that folder, by name.
bool ListsReadFrom(const CWrdListList& lists, const CFileName& folder, const CString& extension)
{
    // Collects the titles of the non-directory files in the folder that match "*" followed by the
    // extension. MFC's find pattern needs FindNextFile before each read.
    std::set<CString> files;
    CFileFind find;
    for (BOOL more = find.FindFile(folder ^ ("*" + extension)); more;) {
        more = find.FindNextFile();
        if (!find.IsDirectory())
            files.insert(find.GetFileTitle());
    }
    // Collects the names of the profile's lists and skips empty entries.
    std::set<CString> names;
    for (POSITION p = lists.GetHeadPosition(); p;) {
        const CWordListItem* item = lists.GetItem(p);
        lists.GetNext(p);
        if (item)
            names.insert(item->m_strName);
    }
    // Compares as sets, so order and duplicates do not count. For example, profile lists {A, B}
    // against the files A, B and C give false, and the profile then rebuilds its lists.
    return names == files;
}

// Whether the file lies in the learner's own folder beside a profile on the server, which no
// other station writes (an open profile is refused elsewhere).
bool IsLearnersOwn(const CString& path)
{
    // Outside network mode nothing counts as the learner's own, so every delete there takes the
    // shared lock.
    CPellixApp* app = PellixApp();
    if (!app || !app->GetRunningOnNetworkMode())
        return false;
    const CString own = CString(app->GetUserDataDir()) + "/";
    // Appending "/" makes the match stop at a folder boundary. With the folder /u/lea, the path
    // /u/lea/x matches but /u/leah/x does not. An empty folder gives "/", which has length 1, so
    // nothing matches.
    return own.GetLength() > 1 && path.GetLength() > own.GetLength() && path.Left(own.GetLength()) == own;
}

} // namespace

// Lets the framework create this view from its class at run time, as the tree's switch does for
// each pane.
IMPLEMENT_DYNCREATE(CDiagnoseView, CFormViewEx)

BEGIN_MESSAGE_MAP(CDiagnoseView, CFormViewEx)
    ON_BN_CLICKED(IDC_START, OnStart)
    ON_NOTIFY(NM_DBLCLK, IDC_TREE, OnTreeDblClk)
    ON_MESSAGE(WM_TREECOMMAND, OnTreeCommand)
    ON_WM_TIMER()
    ON_BN_CLICKED(IDC_DETAILS, OnDetails)
    ON_BN_CLICKED(IDC_COLOURS, OnColours)
    ON_CBN_SELCHANGE(IDC_MODE, OnModeChange)
    ON_NOTIFY(TCN_SELCHANGE, IDC_TAB, OnTabChange)
    ON_NOTIFY(TVN_SELCHANGED, IDC_TREE, OnListSelChanged)
    ON_COMMAND(ID_LOESCHEN, OnDelete)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDiagnoseView::CDiagnoseView()
    : CFormViewEx(IDD), m_pListTree(std::make_unique<CTreeWortListCtrl>())
{
    // The brush that OnCtlColor returns for every control painted white. It is created once and
    // lives as long as the view.
    m_brushWhite.CreateSolidBrush(RGB(255, 255, 255));
    // The tab and the instructions fill the pane; the title grows to the right; the list tree and
    // its frame grow downwards only, so the settings beside them keep their place.
    m_wndTitle.m_bStretchVert = 0;
    m_wndTreeFrame.m_bStretchHorz = 0;
    m_wndTreeFrame.m_nMarginBottom = 13;
    m_pListTree->m_bStretchHorz = 0;
    m_pListTree->m_nMarginBottom = 20;
}

CDiagnoseView::~CDiagnoseView() = default;

// Yields null when the view's document is not a CPellixDoc. Every caller checks for that.
CPellixDoc* CDiagnoseView::GetProfile() const
{
    return dynamic_cast<CPellixDoc*>(GetDocument());
}

// Binds the controls and the four numeric edits. On UpdateData(TRUE), a value outside its range
// fails the exchange, and PrepareExerciseWindow and RunExercise then stop before anything changes.
void CDiagnoseView::DoDataExchange(CDataExchange* pDX)
{
    CFormViewEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TAB, m_wndTab);
    DDX_Control(pDX, IDC_TITLE, m_wndTitle);
    DDX_Control(pDX, IDC_INSTRUCTION, m_wndInstruction);
    DDX_Control(pDX, IDC_TREE, *m_pListTree);
    DDX_Control(pDX, IDC_TREE_FRAME, m_wndTreeFrame);
    DDX_Control(pDX, IDC_START, m_wndStart);
    DDX_Control(pDX, IDC_MODE, m_wndMode);
    DDX_Control(pDX, IDC_DISTRACTOR, m_wndDistractor);
    DDX_Control(pDX, IDC_SPEAK, m_wndSpeak);
    DDX_Text(pDX, kWordMsRange.controlId, m_nWordMs);
    DDV_MinMaxInt(pDX, m_nWordMs, kWordMsRange.minimum, kWordMsRange.maximum);
    DDX_Text(pDX, kPauseMsRange.controlId, m_nPauseMs);
    DDV_MinMaxInt(pDX, m_nPauseMs, kPauseMsRange.minimum, kPauseMsRange.maximum);
    DDX_Text(pDX, kFontPxRange.controlId, m_nFontPx);
    DDV_MinMaxInt(pDX, m_nFontPx, kFontPxRange.minimum, kFontPxRange.maximum);
    DDX_Text(pDX, kJumpPxRange.controlId, m_nJumpPx);
    DDV_MinMaxInt(pDX, m_nJumpPx, kJumpPxRange.minimum, kJumpPxRange.maximum);
}

// --- Presentation -----------------------------------------------------------------------------

void CDiagnoseView::SetUpPresentation()
{
    // OnUpdate calls this on every update, so the flag makes sure the image lists and fonts are
    // created only once.
    if (m_bPresentationReady)
        return;
    m_bPresentationReady = true;
    // Makes 20-pixel icons and adds them in the order of kTreeIcons, so each icon's image index is
    // its position in that array.
    m_Images.Create(20, 20, ILC_COLOR32 | ILC_MASK, 7, 1);
    for (int icon : kTreeIcons)
        m_Images.AddIcon(icon, "", 0);
    // Pure red marks the transparent pixels of the tab bitmaps.
    m_TabImages.Create(kBitmapTabs, 16, 1, RGB(255, 0, 0));
    m_TabImagesSelected.Create(kBitmapTabsSelected, 16, 1, RGB(255, 0, 0));
    // Point fonts take tenths of a point, so 140 gives the 14-point start button and 250 gives the
    // 25-point title.
    m_font14.CreatePointFont(140, "Arial");
    m_font25.CreatePointFont(250, "Arial");
}

void CDiagnoseView::FollowViewSize()
{
    // Size and scroll messages can arrive before the controls are bound, and then there is nothing
    // to lay out.
    if (!m_wndTab.GetSafeHwnd())
        return;
    m_wndTab.AdaptSizeToView(FALSE);
    m_wndTitle.AdaptSizeToView(FALSE);
    m_wndInstruction.AdaptSizeToView(FALSE);
    m_wndTreeFrame.AdaptSizeToView(FALSE);
    m_pListTree->AdaptSizeToView(FALSE);
}

void CDiagnoseView::ShowControlsForTab()
{
    // Before the tab exists, the settings page counts as shown.
    const int tab = m_wndTab.GetSafeHwnd() ? m_wndTab.GetCurSel() : kTabSettings;
    // Without settings the type is -1, and every control of the settings page is shown.
    const int type = m_pCurrentSettings ? static_cast<int>(m_pCurrentSettings->m_eTestType) : -1;
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        const int id = child->GetDlgCtrlID();
        bool show;
        // The tab and the title stay visible on both pages. The instruction page shows only the
        // instructions, and the settings page shows only the controls the exercise type uses.
        if (id == IDC_TAB || id == IDC_TITLE)
            show = true;
        else if (tab == kTabInstruction)
            show = id == IDC_INSTRUCTION;
        else
            show = id != IDC_INSTRUCTION && (type < 0 || pellix::wordlists::IsControlUsed(type, id));
        child->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
    if (tab == kTabInstruction)
        m_wndInstruction.HideCaret();
}

void CDiagnoseView::UpdateDistractorEnabling()
{
    // The distractor choice is enabled only while the settings are not locked, the mode box holds
    // exactly three entries, and the second entry is selected.
    const BOOL enable = !m_bLockSettings && m_wndMode.GetCount() == 3 && m_wndMode.GetCurSel() == 1;
    m_wndDistractor.EnableWindow(enable);
    if (CWnd* label = GetDlgItem(IDC_DISTRACTOR_LABEL))
        label->EnableWindow(enable);
}

// Undoes whichever drawing hold OnUpdate took: 1 for a locked window update, 2 for the loading
// indicator. Setting the hold back to 0 makes a second call do nothing.
void CDiagnoseView::EndLockedDrawing()
{
    if (m_nDrawLock == 1) {
        UnlockWindowUpdate();
        RedrawWindow(nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
    } else if (m_nDrawLock == 2) {
        ShowLoading(FALSE);
    }
    m_nDrawLock = 0;
}

// --- Update -------------------------------------------------------------------------------------

void CDiagnoseView::OnUpdate(CView* pSender, LPARAM lHint, CObject* /*pHint*/)
{
    // Hint 4 leaves the pane untouched. A view that has no window yet has nothing to update.
    if (lHint == 4 || !GetSafeHwnd())
        return;
    CLeftView* tree = GetLeftView();
    CPellixDoc* doc = GetProfile();
    CWinAppEx* app = dynamic_cast<CWinAppEx*>(AfxGetApp());
    if (!doc || !app)
        return;
    // The switch tells the mode of the pane it made through the tree.
    if (tree && pSender == tree && tree->m_nRightViewMode >= 0)
        m_nViewMode = tree->m_nRightViewMode;
    // SetUpPresentation has to come before the tab and the tree take its image lists and fonts
    // below.
    SetUpPresentation();

    EnableToolTips(TRUE);
    // Writes the member values into the controls before anything is rebuilt.
    UpdateData(FALSE);
    // The two group frames lie on the tab's page: the tab goes below them.
    if (QWidget* tab = m_wndTab.GetWidget())
        tab->lower();

    // Mode 2 needs the homework document from the tree's cache. Without one, the tree is told to
    // switch (command 0) and this pane stays as it is. The content lock read here only decides
    // which drawing hold to take just below.
    if (m_nViewMode == 2) {
        std::weak_ptr<CBoxtreeDoc> weak;
        std::shared_ptr<CBoxtreeDoc> homework;
        if (!tree || !tree->GetHomeworkDocument(weak) || !(homework = weak.lock())) {
            pellix::panes::PostTreeCommand(0);
            return;
        }
        m_pHomeworkDoc = homework;
        m_bLockContent = hw::GetGlobalFlag(homework->m_RootFrame, hw::kKeyLockContent);
        const LANGUAGES_TYPE language = tree->GetHomeworkLanguage(nullptr);
        // A task in another content language switches the application first, and the other views
        // learn this through hint 6. BuildLists then notices that the profile's lists no longer
        // match the list folder and rebuilds them.
        if (language != app->GetLanguageKontent()) {
            app->SetTaskLanguageKontent(language);
            doc->UpdateViews(this, 6);
        }
    }

    // Locked content freezes the pane's drawing, and anything else shows the loading indicator.
    // Every return from here on goes through EndLockedDrawing.
    if (m_bLockContent) {
        LockWindowUpdate();
        m_nDrawLock = 1;
    } else {
        ShowLoading(TRUE);
        m_nDrawLock = 2;
    }
    FollowViewSize();

    m_wndTab.EnableDraw(2);
    m_wndTab.SetBkgndColor(RGB(0xDC, 0xFF, 0xFF), RGB(0xFF, 0xFF, 0xFF));
    m_wndTab.SetImageList(&m_TabImages);
    m_wndTab.SetSelItemImageList(&m_TabImagesSelected);
    // The tabs are inserted once. GetBuffer and ReleaseBuffer hand TCITEM a writable pointer that
    // is valid only while InsertItem runs.
    if (m_wndTab.GetItemCount() == 0) {
        TCITEM item{};
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        item.iImage = 0;
        CString settings = Text(kIdsTabSettings), instruction = Text(kIdsTabInstruction);
        item.pszText = settings.GetBuffer();
        m_wndTab.InsertItem(kTabSettings, &item);
        settings.ReleaseBuffer();
        item.pszText = instruction.GetBuffer();
        m_wndTab.InsertItem(kTabInstruction, &item);
        instruction.ReleaseBuffer();
        m_wndTab.AdjustMinTabWidth();
    }
    // Every update comes back to the settings page.
    m_wndTab.SetCurSel(kTabSettings);

    m_pListTree->Attach(&m_Images, doc, 0);
    m_wndTitle.SetFont(&m_font25);
    m_wndTitle.SetWindowText(tree ? tree->GetItemText() : CString());
    SetWindowContextHelpId(kHelpId);
    m_wndStart.SetFont(&m_font14);

    // The lists are rebuilt when the mode has changed since the last update or on hint 5. Hint 0
    // and a replaced homework document also clear the flag further down.
    if (m_nViewMode != m_nPreviousMode || lHint == 5)
        m_bListsBuilt = 0;
    m_nPreviousMode = m_nViewMode;
    // Clears everything FindSettings fills. In mode 2 it sets both locks again from the current
    // homework, and in modes 0 and 1 they stay 0.
    m_pCurrentSettings = nullptr;
    // A task's document carries the stamp of the file it was read from (the tree's cache); the
    // older folder form has no document and keeps its own.
    m_HomeworkStamp = {};
    // Mode 1 records the file's stamp as read now. RunExercise refuses to run if the file has
    // changed since then.
    if (m_nViewMode == 1 && tree)
        hw::GetReadStamp(tree->GetHomeworkPath(), m_HomeworkStamp);
    m_pTaskFrame = nullptr;
    m_bLockContent = 0;
    m_bLockSettings = 0;

    // When no settings are found, the drawing is released and the controls keep what they showed
    // before.
    if (!FindSettings(lHint) || !m_pCurrentSettings) {
        EndLockedDrawing();
        return;
    }
    const int type = static_cast<int>(m_pCurrentSettings->m_eTestType);
    // Loads the list folders for this exercise type from the word-list folder, combined with the
    // folder of the current content language.
    m_pListTree->LoadFolders(app->GetPathWortlisten(LANGUAGE_ALL) ^ app->GetLanguageKontentDIC(LANGUAGE_ALL, FALSE),
                             type);

    if (lHint == 0)
        m_bListsBuilt = 0;
    // Lists read from a homework document the cache has since replaced are read anew.
    if (m_nViewMode == 2 && m_pListTree->GetHomeworkDocument() != m_pHomeworkDoc)
        m_bListsBuilt = 0;
    // Hint 2 follows a run. It only marks the list practised last, and the values and boxes stay
    // as the run left them.
    if (lHint == 2) {
        m_pListTree->MarkLastList(m_hLastList);
        EndLockedDrawing();
        return;
    }

    // Locked homework settings disable the value edits, the speak delay, the mode box and the
    // colour button, together with their labels.
    const BOOL settingsFree = !m_bLockSettings;
    for (int id : {IDC_WORD_MS, IDC_WORD_MS_LABEL, IDC_PAUSE_MS, IDC_PAUSE_MS_LABEL, IDC_FONT_PX, IDC_FONT_PX_LABEL,
                   IDC_JUMP_PX, IDC_JUMP_PX_LABEL, IDC_SPEAK, IDC_SPEAK_LABEL, IDC_MODE, IDC_MODE_LABEL, IDC_COLOURS})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(settingsFree);
    // Tool tips are off while the tree and the mode box are refilled.
    m_pListTree->EnableTips(FALSE);
    m_wndMode.ResetContent();
    // The mode entries come from the exercise type's table. Their count feeds GetRunParameters
    // here and the distractor rule.
    for (unsigned id : ExerciseTypeOf(type).modes)
        m_wndMode.AddString(diagnose::Str(id));

    if (!m_bListsBuilt)
        BuildLists();

    m_pListTree->EnableTips(TRUE);
    m_nWordMs = m_pCurrentSettings->m_nWordDisplayMs;
    m_nPauseMs = m_pCurrentSettings->m_nPauseDurationMs;
    m_nFontPx = m_pCurrentSettings->m_nFontSizePx;
    m_nJumpPx = m_pCurrentSettings->m_nJumpWidthPx;
    {
        // GetRunParameters is called while m_pExerciseWindow holds a window that carries a copy of
        // the current settings. That window is dropped again straight away.
        m_pExerciseWindow = std::make_unique<CDiagnoseFenster>(this, "", "", "", "", "", 0, 1);
        m_pExerciseWindow->GetDlgSet() = *m_pCurrentSettings;
        m_wndMode.SetCurSel(GetRunParameters(m_wndMode.GetCount()));
        m_pExerciseWindow.reset();
    }

    m_wndDistractor.SetCurSel(m_pCurrentSettings->m_nDistractorIndex);
    UpdateDistractorEnabling();

    // Each delay entry carries its tenths: the entry is found, and the run reads its value, by
    // that number, whatever language the text is shown in.
    const BYTE delay = m_pCurrentSettings->m_bySpeakDelay;
    const CString seconds = Text(kIdsSeconds);
    m_wndSpeak.ResetContent();
    // If the stored delay matches no entry, the first entry stays selected.
    int entry = 0;
    for (BYTE tenths : kSpeakDelays) {
        const int index = m_wndSpeak.AddString(SpeakDelayText(tenths, seconds));
        m_wndSpeak.SetItemData(index, tenths);
        if (tenths == delay)
            entry = index;
    }
    m_wndSpeak.SetCurSel(entry);

    // These windows show text that must not be translated: the instructions, the numbers, the tab,
    // the title, the delay texts and the list names. TranslateWindow then translates the rest of
    // the pane.
    app->SetWndNoTranslation(&m_wndInstruction);
    for (int id : {IDC_WORD_MS, IDC_PAUSE_MS, IDC_FONT_PX, IDC_JUMP_PX})
        if (CWnd* edit = GetDlgItem(id))
            app->SetWndNoTranslation(edit);
    app->SetWndNoTranslation(&m_wndTab);
    app->SetWndNoTranslation(&m_wndTitle);
    app->SetWndNoTranslation(&m_wndSpeak);
    app->SetWndNoTranslation(m_pListTree.get());
    pellix::panes::TranslateWindow(this);
    ShowControlsForTab();
    // Writes the values read from the settings above into the edits.
    UpdateData(FALSE);
    EndLockedDrawing();
}

// Sets m_pCurrentSettings according to the mode. Mode 0 takes the profile entry of the tree node,
// which may be null. Mode 2 reads the task from the homework document. Mode 1 returns TRUE even
// when no settings file opens, and OnUpdate then stops because m_pCurrentSettings is still null.
BOOL CDiagnoseView::FindSettings(LPARAM lHint)
{
    CLeftView* tree = GetLeftView();
    // The creator's version and the foreign flag keep their values only in mode 2, where they are
    // read again below.
    if (m_nViewMode != 2) {
        m_strCreatorVersion.Empty();
        m_bForeignTask = 0;
    }
    if (m_nViewMode == 0) {
        m_pCurrentSettings = GetNodeSettings();
        return TRUE;
    }
    if (!tree)
        return FALSE;
    if (m_nViewMode == 2) {
        const CString path = tree->GetHomeworkPath();
        // A homework file that is gone makes the tree switch away instead of showing stale
        // settings.
        if (path.IsEmpty() || !pellix::panes::FileExists(path)) {
            pellix::panes::PostTreeCommand(0);
            return FALSE;
        }
        std::weak_ptr<CBoxtreeDoc> weak;
        std::shared_ptr<CBoxtreeDoc> homework;
        if (!tree->GetHomeworkDocument(weak) || !(homework = weak.lock()))
            return FALSE;
        m_pHomeworkDoc = homework;
        // The task, its switches and the creator's version are looked up after every update,
        // also after a run (hint 2): the next start writes into this task again. Only the
        // settings of the run just made are kept as they are.
        CBoxtreeFrame& root = homework->m_RootFrame;
        m_bLockSettings = hw::GetGlobalFlag(root, hw::kKeyLockSettings);
        m_bLockContent = hw::GetGlobalFlag(root, hw::kKeyLockContent);
        m_strCreatorVersion = hw::GetText(root, hw::kKeyVersionCorvane);
        m_pTaskFrame = hw::GetTask(root, tree->GetItemName());
        if (!m_pTaskFrame)
            return FALSE;
        // Hint 2 keeps m_HomeworkSettings exactly as the run wrote them.
        if (lHint != 2) {
            CBoxtreeFrame* settings = hw::GetDiagSettings(*m_pTaskFrame);
            if (!settings)
                return FALSE;
            // Read into fresh settings: nothing of the task shown before stays, also where this
            // task's frame lacks an item or cannot be read at all.
            CEinstellungenDialog read;
            // A settings frame that cannot be read marks the task as foreign. Its settings are
            // then locked, and RefuseForeignTask blocks every start.
            m_bForeignTask = read.GetFromFrame(*settings) ? 0 : 1;
            m_HomeworkSettings = read;
        }
        if (m_bForeignTask)
            m_bLockSettings = 1;
        m_pCurrentSettings = &m_HomeworkSettings;
        return TRUE;
    }
    // Mode 1: a settings file beside the homework; the "a" and "_" forms come first.
    const CFileName folder(tree->GetHomeworkFolder());
    const CString extension = diagnose::Str(diagnose::kIdSettingsExtension);
    // Tries the patterns in this order, with the extension written as ext: "*ext" + "a", then
    // "*ext" + "_", then "*ext". Only the first file found for each pattern is tried. If it does
    // not open, the next pattern follows.
    for (const CString& pattern : {"*" + extension + "a", "*" + extension + "_", "*" + extension}) {
        CFileFind finder;
        if (!finder.FindFile(folder ^ pattern))
            continue;
        finder.FindNextFile();
        CEinstellungenDialog settings;
        if (settings.OnOpenDocument(finder.GetFilePath(), FALSE)) {
            m_HomeworkSettings = settings;
            m_pCurrentSettings = &m_HomeworkSettings;
            return TRUE;
        }
    }
    return TRUE;
}

// Fills the list tree. In mode 2 the task's own lists come first. Unless the content is locked,
// the profile's lists follow, and in the homework modes only the valid ones. The placeholder fills
// an empty tree in the homework modes.
void CDiagnoseView::BuildLists()
{
    CPellixDoc* doc = GetProfile();
    CTreeWortListCtrl& lists = *m_pListTree;
    // Holds back the tree's drawing while it is refilled. It is released at the end of this
    // method.
    lists.LockWindowUpdate();
    lists.Clear();
    int inserted = 0;
    if (m_nViewMode == 2 && m_pTaskFrame) {
        // Keeps the homework document with the tree. OnUpdate compares it with m_pHomeworkDoc to
        // see whether the lists have to be read again.
        lists.HoldHomework(m_pHomeworkDoc);
        if (CBoxtreeFrame* listsFrame = hw::GetWordLists(*m_pTaskFrame))
            for (POSITION p = listsFrame->GetHeadPosition(); p;)
                if (auto* list = dynamic_cast<CBoxtreeFrame*>(listsFrame->GetNext(p))) {
                    // A homework list carries its frame and no profile position, so RunExercise
                    // takes its words from the frame.
                    lists.InsertList(list->m_strName, nullptr, CTreeWortListCtrl::kHomeworkFrame, list);
                    ++inserted;
                }
    }
    if (!m_bLockContent && doc) {
        // Only the homework modes check each profile list before it is shown.
        const bool check = m_nViewMode == 1 || m_nViewMode == 2;
        CWinAppEx* app = dynamic_cast<CWinAppEx*>(AfxGetApp());
        const CFileName folder = app ? app->GetPathWortlisten(LANGUAGE_ALL) ^ app->GetLanguageKontentDIC(LANGUAGE_ALL, FALSE)
                                     : CFileName();
        const CString extension = diagnose::Str(diagnose::kIdListExtension);
        // The profile's lists are read for one content language; after a homework task switched
        // to another they are read again, so the pane lists those of the language in force.
        if (app && !ListsReadFrom(doc->m_WordLists, folder, extension))
            doc->RebuildLists();
        // Lists another station made since they were read show too.
        else if (app)
            AddListsOnDisk(folder, doc->m_WordLists);
        if (check) {
            // IsValidList is called while m_pExerciseWindow holds a window with no parent that
            // carries the current settings. It is dropped after the loop.
            m_pExerciseWindow = std::make_unique<CDiagnoseFenster>(nullptr, "", "", "", "", "", 0, 1);
            m_pExerciseWindow->GetDlgSet() = *m_pCurrentSettings;
        }
        for (POSITION p = doc->m_WordLists.GetHeadPosition(); p;) {
            // Keeps the position of the entry before GetNext moves on. The tree item stores it, so
            // a delete can remove the profile entry later.
            const POSITION at = p;
            const CWordListItem* item = doc->m_WordLists.GetItem(p);
            doc->m_WordLists.GetNext(p);
            if (!item)
                continue;
            if (check && !IsValidList(folder ^ (item->m_strName + extension), static_cast<Test_enum_type>(-1)))
                continue;
            lists.InsertList(item->m_strName, at, CTreeWortListCtrl::kProfileList, nullptr);
            ++inserted;
        }
        m_pExerciseWindow.reset();
    }
    // Mode 0 may show an empty tree. The homework modes show the placeholder row instead.
    if ((m_nViewMode == 1 || m_nViewMode == 2) && inserted == 0)
        lists.InsertList(kPlaceholder, nullptr, CTreeWortListCtrl::kPlaceholder, nullptr);
    lists.Sort();
    lists.Refresh();
    lists.ApplyDefaults();
    lists.UnlockWindowUpdate();
    // Later updates in the same mode skip the rebuild unless something clears this flag.
    m_bListsBuilt = 1;
}

// The tree's current node keeps a position in the profile's settings list. A position that is not
// valid there yields null.
CEinstellungenDialog* CDiagnoseView::GetNodeSettings()
{
    CLeftView* tree = GetLeftView();
    CPellixDoc* doc = GetProfile();
    if (!tree || !doc)
        return nullptr;
    const POSITION pos = tree->GetItemPosition(tree->GetCurrentItem());
    return doc->m_DiagSettings.IsValidPosition(pos) ? doc->m_DiagSettings.GetItem(pos) : nullptr;
}

// --- Starting -----------------------------------------------------------------------------------

bool CDiagnoseView::RefuseForeignTask()
{
    // Only a mode-2 task can be foreign.
    if (m_nViewMode != 2 || !m_bForeignTask)
        return false;
    MessageBox(pellix::Translated(diagnose::Str(diagnose::kIdForeignTask)), Text(kIdsError), MB_OK | MB_ICONERROR);
    return true;
}

void CDiagnoseView::OnStart()
{
    if (RefuseForeignTask())
        return;
    // A folder or nothing chosen: the learner is told what to choose rather than left waiting.
    HTREEITEM item = m_pListTree->GetSelectedItem();
    if (!item || !m_pListTree->IsListItem(item)) {
        MessageBox(Text(kIdsNoList), "", MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Posting lets the click handler return first. The start command then posts the run command,
    // so the run begins two passes of the message queue later.
    PostMessage(WM_TREECOMMAND, kCodeStart, 0);
}

void CDiagnoseView::OnTreeDblClk(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    // A double click on a folder only opens it; one on a list starts it.
    HTREEITEM item = m_pListTree->GetSelectedItem();
    if (item && m_pListTree->IsListItem(item) && !RefuseForeignTask())
        PostMessage(WM_TREECOMMAND, kCodeStart, 0);
    *pResult = 0;
}

// kCodeStart only posts kCodeRun, and kCodeRun checks for a foreign task again just before it
// runs.
LRESULT CDiagnoseView::OnTreeCommand(WPARAM wParam, LPARAM /*lParam*/)
{
    if (wParam == kCodeStart)
        PostMessage(WM_TREECOMMAND, kCodeRun, 0);
    else if (wParam == kCodeRun && !RefuseForeignTask())
        RunExercise();
    return 0;
}

// Every timer fires once: it is killed and turned into a run command.
void CDiagnoseView::OnTimer(UINT_PTR nIDEvent)
{
    KillTimer(nIDEvent);
    PostMessage(WM_TREECOMMAND, kCodeRun, 0);
}

// Builds m_pExerciseWindow, which the view owns, with a copy of the current settings, and then
// asks the type's task dialog. It returns null after a failed data exchange, when there are no
// settings, or when the dialog is cancelled, and in the last case the window is freed.
CDiagnoseFenster* CDiagnoseView::PrepareExerciseWindow(const CFileName& listPath, CString& a, CString& b)
{
    if (!UpdateData(TRUE) || !m_pCurrentSettings)
        return nullptr;
    CWinAppEx* app = dynamic_cast<CWinAppEx*>(AfxGetApp());
    CPellixDoc* doc = GetProfile();
    const int swiss = app && app->GetLanguageKontent() == kSwissGerman ? 1 : 0;
    m_pExerciseWindow = std::make_unique<CDiagnoseFenster>(this, "", CString(listPath).GetString(), a.GetString(),
                                                           b.GetString(), "", swiss, 1);
    CDiagnoseFenster& window = *m_pExerciseWindow;
    CEinstellungenDialog& settings = window.GetDlgSet();
    settings = *m_pCurrentSettings;
    // The run's file path takes the settings' name.
    settings.m_strFilePath = settings.m_strName;
    SetRunParameters(m_wndMode.GetCurSel(), m_wndMode.GetCount());
    window.m_strTitel = "Wortschatz";
    if (m_nViewMode == 0)
        settings.m_RunGUID = CGUID();
    if (m_nViewMode == 2) {
        window.m_pTaskFrame = m_pTaskFrame;
        // A list from the homework gives the window its words from the list's frame. A profile
        // list has no frame and is read from listPath.
        if (CBoxtreeFrame* frame = m_pListTree->GetHomeworkFrame(m_pListTree->GetSelectedItem()))
            window.GetWortlistFromFrame(*frame);
    }
    if (m_nViewMode == 1 || m_nViewMode == 2) {
        // The homework modes always run as homework, and the reset count starts at 0.
        settings.m_nHomeworkReset = 0;
        window.m_bHausaufgabe = 1;
    }
    const int type = static_cast<int>(settings.m_eTestType);
    const int speak = m_wndSpeak.GetCurSel();
    // The selected entry's item data holds the delay in tenths, and 0 is used when nothing is
    // selected. SpeakDelayForRun then decides the value the run gets for this type.
    settings.m_bySpeakDelay = SpeakDelayForRun(type, speak >= 0 ? static_cast<BYTE>(m_wndSpeak.GetItemData(speak)) : 0);

    bool cancelled = false;
    // Any of the dialog types counts as cancelled when DoModal returns anything but IDOK.
    auto ask = [&](auto& dialog) { cancelled = dialog.DoModal() != IDOK; };
    // The task dialogs take the view's word-list base as their parent, as the library asks.
    switch (ExerciseTypeOf(type).dialog) {
    case TaskDialog::T1T5: { CAufgabeDialogT1T5 d(this, &window); ask(d); break; }
    case TaskDialog::T2T6: { CAufgabeDialogT2T6 d(this, &window); ask(d); break; }
    case TaskDialog::T3T7: { CAufgabeDialogT3T7 d(this, &window); ask(d); break; }
    case TaskDialog::T4: { CAufgabeDialogT4 d(this, &window); ask(d); break; }
    case TaskDialog::T8: { CAufgabeDialogT8 d(this, &window); ask(d); break; }
    // A type without a task dialog is never cancelled.
    case TaskDialog::None: break;
    }

    // The pass count follows from the type, the settings' own count, the profile's count and the
    // creator's version. Without a profile, the settings' count takes the profile's place.
    settings.m_nPassCount = PassesForRun(type, settings.m_nPassCount, doc ? doc->m_nPasses : settings.m_nPassCount,
                                         m_strCreatorVersion);
    window.m_bStarted = 1;
    // Only a mode-0 run opens its card-box file, and only when the settings use a card box and the
    // profile keeps words to repeat.
    if (m_nViewMode == 0 && settings.m_bCardBox && doc && doc->m_bKeepWordsToRepeat) {
        const CString cardBox = GetCardBoxPath(settings);
        if (!cardBox.IsEmpty())
            window.OpenZettelKastenFile(cardBox);
    }
    // A cancel is checked only after the passes and the card box are set, and the window is freed
    // then.
    if (cancelled) {
        m_pExerciseWindow.reset();
        return nullptr;
    }
    return &window;
}

// Checks that the homework is unchanged and that a list is chosen, copies the edits into the
// settings, runs the window modally, stores the answers once, and then refreshes the card box, the
// tree and the views.
void CDiagnoseView::RunExercise()
{
    CLeftView* tree = GetLeftView();
    CPellixDoc* doc = GetProfile();
    CWinAppEx* app = dynamic_cast<CWinAppEx*>(AfxGetApp());
    if (!doc || !app || !m_pCurrentSettings)
        return;
    const bool homeworkMode = m_nViewMode == 1 || m_nViewMode == 2;
    const CString homeworkPath = tree && homeworkMode ? CString(tree->GetHomeworkPath()) : CString();
    // The homework must still be the one this pane read: a newer one copied over it would
    // otherwise be overwritten with the old tree after the run.
    const bool asRead = m_nViewMode == 2 ? tree && m_pHomeworkDoc && tree->GetHomeworkCache().IsCurrent(homeworkPath, *m_pHomeworkDoc)
                                         : hw::IsFileAsRead(homeworkPath, m_HomeworkStamp);
    if (homeworkMode && !asRead) {
        pellix::panes::PostTreeCommand(0);
        return;
    }

    // The chosen list becomes the one practised last only once a run gave answers.
    const HTREEITEM list = m_pListTree->GetSelectedItem();
    if (!list) {
        MessageBox(Text(kIdsNoList), "", MB_OK | MB_ICONERROR);
        return;
    }
    // Checks the ranges of the four edits before anything changes.
    if (!UpdateData(TRUE))
        return;
    if (!m_pListTree->IsListItem(list)) {
        MessageBox(Text(kIdsNoList), "", MB_OK | MB_ICONINFORMATION);
        return;
    }

    // A network end request waits while the task dialog and the exercise run: a close delivered
    // by their modal loops would free this pane under the run. It is answered once the run's
    // results are in the profile.
    pellix::core::ModalDialogGuard noNetworkEnd;
    // Every return below this line sets the running flag back to 0.
    doc->m_bExerciseRunning = 1;
    m_pListTree->EnableTips(FALSE);

    // The edits go into the live settings before PrepareExerciseWindow copies them into the
    // window.
    CEinstellungenDialog& current = *m_pCurrentSettings;
    current.m_nWordDisplayMs = m_nWordMs;
    current.m_nPauseDurationMs = m_nPauseMs;
    current.m_nFontSizePx = m_nFontPx;
    current.m_nResumeIndex = 0;
    current.m_nJumpWidthPx = m_nJumpPx;
    current.m_nDistractorIndex = m_wndDistractor.GetCurSel();

    const CString listText = m_pListTree->GetItemText(list);
    // The file is named as the item's folder plus the item's text and the list extension. A
    // homework list has no such file and skips the check below.
    const CFileName listPath = m_pListTree->GetItemFolder(list) ^ (listText + diagnose::Str(diagnose::kIdListExtension));
    // A list of the task comes from the homework; any other from its file, which must be there.
    if (!m_pListTree->GetHomeworkFrame(list) && !pellix::panes::FileExists(listPath)) {
        m_pListTree->EnableTips(TRUE);
        doc->m_bExerciseRunning = 0;
        MessageBox(Text(kIdsFileNotFound) + "\r\n" + CString(listPath), Text(kIdsError), MB_OK | MB_ICONERROR);
        // Renamed or deleted at another station: the pane shows the lists as they are now.
        OnUpdate(nullptr, 0, nullptr);
        return;
    }

    std::shared_ptr<CBoxtreeDoc> homework = m_pHomeworkDoc;
    // Modes 0 and 1 take the input delay and the fixation time from the profile. Mode 1 also shows
    // the old-homework message but still runs.
    if (m_nViewMode == 0) {
        current.m_nInputDelayMs = doc->m_nInputPauseMs;
        current.m_nFixationTimeMs = doc->m_nFixationMs;
    } else if (m_nViewMode == 1) {
        MessageBox(Text(kIdsOldHomework), Text(kIdsError), MB_OK | MB_ICONERROR);
        current.m_nInputDelayMs = doc->m_nInputPauseMs;
        current.m_nFixationTimeMs = doc->m_nFixationMs;
    } else if (homework) {
        // The homework's root keeps the time of the last start, as a reading's start writes it.
        hw::StampLastEdit(homework->m_RootFrame, CTime::GetCurrentTime());
    }

    CString a, b;
    CDiagnoseFenster* window = PrepareExerciseWindow(listPath, a, b);
    if (!window) {
        m_pListTree->EnableTips(TRUE);
        doc->m_bExerciseRunning = 0;
        return;
    }

    // A homework that brings its own font uses it. Every other run uses the profile's reading
    // font.
    if (m_nViewMode == 2 && homework && doc->LoadHomeworkFont(homework.get()))
        window->SetFont(doc->GetHomeworkLogFont());
    else
        window->SetFont(&doc->m_lfReadingFont);

    // Whether the card-box file existed before the run is compared afterwards with whether it
    // exists then.
    const CString cardBox = GetCardBoxPath(window->GetDlgSet());
    const bool existed = !cardBox.IsEmpty() && pellix::panes::FileExists(cardBox);
    // Context 3 marks a homework run and 2 any other run.
    window->m_nRunContext = homeworkMode ? 3 : 2;
    window->m_nViewMode = m_nViewMode;

    // What the run's end stores, once, whoever carries it out: the run once its window has
    // returned, or the program's end at a lost display, which cannot wait for that.
    struct Stored {
        bool answered = false;
        hw::SaveResult homework = hw::SaveResult::Saved;
    };
    std::optional<Stored> stored;
    // Stores the run only once, whoever calls it first: either the normal path after the window
    // returns or the lost-display end. A run counts as answered when its statistic has at least
    // one entry. Only mode 2 writes the homework back.
    const auto storeRun = [&]() -> const Stored& {
        if (stored)
            return *stored;
        stored.emplace();
        const CDiagnoseStatistik* statistic = window->GetStatistic();
        stored->answered = statistic && statistic->GetNEntries() != 0;
        if (stored->answered) {
            m_hLastList = list;
            // A homework task marks itself by its homework's results, not by the profile's marks.
            if (tree && !homeworkMode) {
                doc->m_strLastNode = tree->GetItemName();
                doc->m_mapUsedNodes.SetAt(doc->m_strLastNode, 0);
            }
            // The next start begins from the settings as the run left them.
            current = window->GetDlgSet();
            doc->SetModifiedFlag(TRUE);
            doc->m_strLastWordList = listText;
            doc->m_mapUsedWordLists.SetAt(listText, 0);
        }
        // Only over the file the document was read from (the stick may have been pulled or a
        // newer homework copied over it during the run); a failed write has said why itself.
        if (m_nViewMode == 2)
            stored->homework =
                homework && tree ? tree->GetHomeworkCache().Save(homeworkPath, *homework) : hw::SaveResult::Gone;
        return *stored;
    };
    // Until the learner has heard what could not be stored, a lost display's end says it too.
    const struct EndRelease {
        std::function<BOOL()>& end;
        ~EndRelease() { end = nullptr; }
    } release{m_endRunWithoutWindows};
    // At a lost display this closes the window as Escape would and finishes the run, then stores.
    // It reports FALSE only when answers exist and the homework could not be saved. Outside mode 2
    // the result stays Saved, so it reports TRUE.
    m_endRunWithoutWindows = [&]() -> BOOL {
        // The window goes once the run is stored.
        if (!stored) {
            if (window->GetSafeHwnd())
                window->SendMessage(WM_COMMAND, IDCANCEL, 0); // Escape: what was answered counts
            window->FinishRun(); // as the window's loop does on its return
        }
        const Stored& run = storeRun();
        return !run.answered || run.homework == hw::SaveResult::Saved ? TRUE : FALSE;
    };
    RunExerciseWindow(*window);
    // Does nothing if the lost-display end has already stored the run.
    storeRun();
    const bool answered = stored->answered;
    m_nWordMs = current.m_nWordDisplayMs;
    m_nPauseMs = current.m_nPauseDurationMs;
    m_nFontPx = current.m_nFontSizePx;
    m_nJumpPx = current.m_nJumpWidthPx;
    // The window goes only after the edits have taken back the values the run may have changed.
    m_pExerciseWindow.reset();

    if (tree)
        app->SetUserActivity("<ANSICHT>" + tree->GetItemText() + "</ANSICHT>");

    if (m_nViewMode == 2) {
        // Answers lost at the end of the session are noted, and the program's exit status reports
        // them.
        const hw::SaveResult saved = stored->homework;
        // At the session's end the program's exit status says so.
        if (answered && saved != hw::SaveResult::Saved && pellix::ui::SessionEnding())
            CPellixDoc::NoteNotStored(homeworkPath, CString());
        // If the file is gone or was replaced, the learner hears about it only when there were
        // answers, and the tree switches in any case.
        if (saved == hw::SaveResult::Gone || saved == hw::SaveResult::Changed) {
            if (answered)
                MessageBox(hw::ResultsNotSavedText(), Text(kIdsError), MB_OK | MB_ICONWARNING);
            pellix::panes::PostTreeCommand(0);
        }
    }

    const bool exists = !cardBox.IsEmpty() && pellix::panes::FileExists(cardBox);
    // A card box that already existed gets its rows refreshed, and a new one refreshes the whole
    // tree.
    if (exists) {
        if (existed) {
            if (HTREEITEM root = m_pListTree->GetCardBoxRoot())
                for (HTREEITEM child = m_pListTree->GetChildItem(root); child; child = m_pListTree->GetNextSiblingItem(child))
                    m_pListTree->RefreshItem(child);
        } else {
            m_pListTree->Refresh();
        }
    }

    m_pListTree->EnableTips(TRUE);
    // A card box that vanished during the run makes the tree recreate this pane. In that case hint
    // 2 is not sent.
    if (existed && !exists) {
        if (tree) {
            tree->m_bRecreateDiagView = 1;
            tree->PostMessage(WM_TREEREFRESH, 0, 0);
        }
        doc->m_bExerciseRunning = 0;
        return;
    }
    // Hint 2 makes this pane mark the last list and lets the tree restyle its practice marks.
    doc->UpdateViews(nullptr, 2);
    doc->m_bExerciseRunning = 0;
    UnlockWindowUpdate();
    RedrawWindow(nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// RunExercise ignores the return value and reads the outcome from the window's statistic.
INT_PTR CDiagnoseView::RunExerciseWindow(CDiagnoseFenster& window)
{
    return window.DoModal();
}

BOOL CDiagnoseView::EndRunWithoutWindows()
{
    // TRUE when no run is in progress, so an end can go ahead.
    return m_endRunWithoutWindows ? m_endRunWithoutWindows() : TRUE;
}

// --- Questions of the view ------------------------------------------------------------------------

CFileName CDiagnoseView::GetInstructionFile()
{
    CWinAppEx* app = dynamic_cast<CWinAppEx*>(AfxGetApp());
    const int type = m_pCurrentSettings ? static_cast<int>(m_pCurrentSettings->m_eTestType) : 23;
    const CFileName folder = app ? app->GetAnweisungenDir(LANGUAGE_ALL) : CFileName();
    return folder ^ ExerciseTypeOf(type).instructionFile;
}

// An empty path when there is no application, which means no card box for callers.
CString CDiagnoseView::GetCardBoxPath(const CEinstellungenDialog& settings)
{
    CPellixApp* app = PellixApp();
    if (!app)
        return {};
    return CardBoxPath(app->m_nProfileMode, CString(app->GetUserDataDir()), static_cast<int>(settings.m_eTestType),
                       settings.m_strCardBoxText);
}

BOOL CDiagnoseView::IsControlUsed(int nId)
{
    const int type = m_pCurrentSettings ? static_cast<int>(m_pCurrentSettings->m_eTestType) : 23;
    return pellix::wordlists::IsControlUsed(type, nId) ? TRUE : FALSE;
}

int CDiagnoseView::GetCreatorBuild() const
{
    return CreatorBuild(m_strCreatorVersion);
}

// --- Deleting a card-box list -------------------------------------------------------------------

BOOL CDiagnoseView::DeleteWordList(HTREEITEM hItem)
{
    // Acts only on lists directly under the card-box folder and returns FALSE for any other item
    // without a message. A cancelled question returns TRUE, because it has been handled.
    CTreeWortListCtrl& lists = *m_pListTree;
    if (!hItem) {
        MessageBox(Text(kIdsDeleteNoItem), Text(kIdsError), MB_OK | MB_ICONERROR);
        return FALSE;
    }
    HTREEITEM folderItem = lists.GetParentItem(hItem);
    if (!folderItem || folderItem != lists.GetCardBoxRoot())
        return FALSE;
    const CString text = lists.GetItemText(hItem);
    if (MessageBox(text + "\n\n" + Text(kIdsDeleteQuestion), Text(kIdsWarning),
                   MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK)
        return TRUE;

    CWaitCursor wait;
    CPellixDoc* doc = GetProfile();
    CPellixApp* app = PellixApp();
    const CString extension = diagnose::Str(diagnose::kIdListExtension);
    const CFileName path = lists.GetItemFolder(hItem) ^ (text + extension);
    // A card box in the learner's own folder beside the profile is nobody else's to change: only
    // one the stations share is deleted under their lock (a guest deletes its own lists too).
    std::optional<pellix::shared::SharedLock> lock;
    if (!IsLearnersOwn(path)) {
        lock.emplace(GetSafeHwnd(), pellix::shared::Kind::WordLists);
        if (!lock->Held())
            return FALSE;
    }
    // The stamp is taken before the list is read. WriteAsRead deletes the file only if it still
    // matches that stamp.
    const pellix::shared::FileStamp read = pellix::shared::StampOf(path);
    CWortListeDlg list(nullptr, "", 0, 0);
    // A list that cannot be read stays where it is: deleting it would put an empty list into the
    // recycle bin and lose the words for good.
    if (!list.OnOpenDocument(path, TRUE))
        return FALSE;
    // The bin holds the list, stored in the profile, before its file goes.
    pellix::books::BinDelete del;
    if (doc && app) {
        CLeftView* tree = GetLeftView();
        CString origin;
        origin.Format("%s/%d%s", CString(app->GetUserDataDir()).GetString(),
                      m_pCurrentSettings ? static_cast<int>(m_pCurrentSettings->m_eTestType) : 0, extension.GetString());
        // Copies origin and the tree path, and refers to doc, list and text, all of which outlive
        // DeleteIntoBin. The origin is the user folder, then the type number followed by the
        // extension.
        del.addEntry = [&, origin, treePath = tree ? tree->GetItemPath() : CString()] {
            const POSITION added = doc->m_TrashList.AddWordList(list, origin, treePath, text);
            if (CDeletedObj* record = doc->m_TrashList.GetInfo(added)) {
                record->m_bNeedsRights = 0;
                record->m_bNoListIndex = 1;
            }
            return added;
        };
        // The profile is saved before the file goes, so the bin's entry is kept on disk.
        del.storeBin = [doc] { return doc->SaveNow() != FALSE; };
    }
    del.letGo = [&] {
        return pellix::shared::WriteAsRead(GetSafeHwnd(), pellix::shared::Kind::WordLists, path, read,
                                           [&path] { return ::DeleteFile(CString(path)) != FALSE; });
    };
    // Without a profile no bin is passed. Any outcome other than Deleted leaves the tree and the
    // profile unchanged.
    if (pellix::books::DeleteIntoBin(doc && app ? &doc->m_TrashList : nullptr, del)
        != pellix::books::BinDeleteOutcome::Deleted)
        return FALSE;
    // RemoveItem returns the profile position stored with the item. An emptied card-box folder
    // disappears, and the profile entry is removed only if it is still there.
    const POSITION entry = lists.RemoveItem(hItem);
    if (HTREEITEM root = lists.GetCardBoxRoot(); root && !lists.ItemHasChildren(root))
        lists.RemoveFolder(root);
    if (doc && entry && doc->m_WordLists.Contains(entry))
        doc->m_WordLists.RemoveAtAndDelete(entry);
    // Hint 3 tells the other views that a list is gone.
    if (doc)
        doc->UpdateViews(this, 3);
    return TRUE;
}

BOOL CDiagnoseView::DeleteSelectedWordList()
{
    return DeleteWordList(m_pListTree->GetSelectedItem());
}

void CDiagnoseView::OnDelete()
{
    DeleteSelectedWordList();
}

// --- Other controls ---------------------------------------------------------------------------------

void CDiagnoseView::OnDetails()
{
    HTREEITEM item = m_pListTree->GetSelectedItem();
    CRect rect;
    if (item)
        m_pListTree->GetItemRect(item, &rect, TRUE);
    CPoint where = rect.CenterPoint();
    m_pListTree->ClientToScreen(&where);
    // Shows the details near the centre of the selected row, in screen coordinates.
    m_pListTree->ShowDetails(item, where);
}

void CDiagnoseView::OnColours()
{
    CPellixDoc* doc = GetProfile();
    if (!doc || !m_pCurrentSettings)
        return;
    // The standard colours come from the profile default of the same type, and the last match
    // wins.
    CDiagnoseFarbenDialog dialog(this);
    for (POSITION p = doc->m_DiagDefaults.GetHeadPosition(); p;) {
        const CEinstellungenDialog* defaults = doc->m_DiagDefaults.GetItem(p);
        doc->m_DiagDefaults.GetNext(p);
        if (defaults && defaults->m_eTestType == m_pCurrentSettings->m_eTestType)
            dialog.SetStandard(*defaults);
    }
    dialog = *m_pCurrentSettings;
    if (dialog.DoModal() != IDOK)
        return;
    *m_pCurrentSettings = dialog;
    for (POSITION p = doc->m_DiagSettings.GetHeadPosition(); p;) {
        CEinstellungenDialog* settings = doc->m_DiagSettings.GetItem(p);
        doc->m_DiagSettings.GetNext(p);
        if (settings)
            ApplyColours(*settings, dialog.m_nColour1, dialog.m_nColour2);
    }
    doc->SetModifiedFlag(TRUE);
}

void CDiagnoseView::OnModeChange()
{
    // The distractor depends on the selected mode, so a change of mode enables or disables it
    // again.
    UpdateDistractorEnabling();
}

void CDiagnoseView::OnTabChange(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    if (m_wndTab.GetCurSel() == kTabInstruction) {
        const CFileName file = GetInstructionFile();
        if (file != m_fileInstruction) {
            m_fileInstruction = file;
            if (pellix::panes::FileExists(file))
                m_wndInstruction.LoadRTF(file, 0, 0);
            else
                m_wndInstruction.SetWindowText(CStringEx(kIdsFileNotFound) + "\r\n" + CString(file));
        }
        m_wndInstruction.SetSel(0, 0);
        m_wndInstruction.SetFocus();
        m_wndInstruction.HideCaret();
    }
    ShowControlsForTab();
    RedrawWindow(nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
    *pResult = 0;
}

void CDiagnoseView::OnListSelChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* change = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    CTreeWortListCtrl& lists = *m_pListTree;
    HTREEITEM item = change->itemNew.hItem;
    HTREEITEM parent = item ? lists.GetParentItem(item) : nullptr;
    // A new selection under the same parent changes nothing here. Only a change of folder picks a
    // new distractor and updates the delete switch.
    if (change->itemOld.hItem && item && lists.GetParentItem(change->itemOld.hItem) == parent)
        return;
    // A folder row stands for itself, and a list row stands for its parent.
    HTREEITEM folder = item && lists.IsFolderItem(item) ? item : parent;
    if (m_nViewMode == 0 && m_wndDistractor.GetCount() > 0) {
        std::vector<CString> shown;
        for (int i = 0; i < m_wndDistractor.GetCount(); ++i) {
            CString entry;
            m_wndDistractor.GetLBText(i, entry);
            shown.push_back(entry);
        }
        // In mode 0 the distractor follows the name of the folder. With no match, the last entry
        // is selected.
        const int pick = DistractorForFolder(folder ? lists.GetItemText(folder) : CString(), shown);
        m_wndDistractor.SetCurSel(pick >= 0 ? pick : m_wndDistractor.GetCount() - 1);
    }
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
        // Delete is enabled only for lists inside the card-box folder, the one kind DeleteWordList
        // removes.
        frame->m_bCanDelete = parent && lists.GetItemIcon(parent) == kIconCardBoxFolder ? 1 : 0;
    }
}

void CDiagnoseView::OnSize(UINT nType, int cx, int cy)
{
    CFormViewEx::OnSize(nType, cx, cy);
    // The controls follow the view's new size.
    FollowViewSize();
}

void CDiagnoseView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CFormViewEx::OnHScroll(nSBCode, nPos, pScrollBar);
    // Scrolling moves the form, so the stretched controls are laid out again.
    FollowViewSize();
}

void CDiagnoseView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CFormViewEx::OnVScroll(nSBCode, nPos, pScrollBar);
    // The same layout applies after vertical scrolling.
    FollowViewSize();
}

HBRUSH CDiagnoseView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
    // The view itself and the listed controls are painted white. The -1 at the end of the list
    // stands for id 0xFFFF, so a control with id 0xFFFF is white too.
    bool white = pWnd == this;
    for (int control : kWhiteControls)
        white = white || id == control || (control == -1 && id == 0xFFFF);
    if (!white)
        return CFormViewEx::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetBkColor(RGB(255, 255, 255));
    return static_cast<HBRUSH>(m_brushWhite.GetSafeHandle());
}
