/*
 * A review window over CLesenReadOnly2 that loads the text with bExtraData set to 2 and shows a
 * side panel, CLesenDetailsDocDlg, beside the text. Cursor moves from keys, clicks and
 * MoveVertical end in TriggerHandler, which then makes the panel follow the mark under the cursor.
 * Each mark's judgement lives in m_mapWaveTags, built on first use from the statistic's wave and
 * cleared to be rebuilt; marks judged wrong are mirrored in the statistic's wrong-segment list
 * through ListWrong. The panel is destroyed before the marks and the window.
 */
#include "pagewell/LesenDetailsDlg.h"

#include "pagewell/LesenDetailsDocDlg.h"

#include "core/CoreFunctions.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/imaging/EnBitmap.h"
#include "platform/ui/DC.h"
#include "core/classes/values/StringEx.h"

#include <cstdlib>
#include <limits>
#include <set>

namespace {


constexpr LPARAM kSourceReview = -1;
constexpr WPARAM kCommandPlace = 1012;
constexpr WPARAM kCommandRedraw = 4;

} // namespace

IMPLEMENT_DYNAMIC(CLesenDetailsDlg, CLesenReadOnly2)

BEGIN_MESSAGE_MAP(CLesenDetailsDlg, CLesenReadOnly2)
END_MESSAGE_MAP()

CLesenDetailsDlg::CLesenDetailsDlg() : CLesenReadOnly2(nullptr, 1)
{
    // The panel object exists from construction on, but its window only from OnInitDialog; this
    // object deletes it in the destructor.
    m_pDocDlg = new CLesenDetailsDocDlg(&m_Statistik, this);
}

CLesenDetailsDlg::~CLesenDetailsDlg()
{
    // The panel is a child of this window: it goes first, while the marks it shows still exist.
    if (m_pDocDlg && m_pDocDlg->GetSafeHwnd())
        m_pDocDlg->DestroyWindow();
    delete m_pDocDlg;
    m_pDocDlg = nullptr;
    CleanUpMapWaveTags();
    if (m_hWnd)
        DestroyWindow();
}

// --- Loading and running -------------------------------------------------------------------------

int CLesenDetailsDlg::Load(const CString& file, const CTextProp* props)
{
    // A copy, so the caller's properties stay unchanged.
    CTextProp review = props ? *props : CTextProp();
    review.bExtraData = 2;
    const int result = CLesenReadOnly2::Load(file, &review, CString());
    // The draw flags are refreshed only when the base load returns 0.
    if (result == 0)
        SetPhonemDrawFlags(FALSE);
    return result;
}

INT_PTR CLesenDetailsDlg::DoModal(DWORD startWord)
{
    const INT_PTR result = CLesenReadOnly2::DoModal(startWord);
    // The panel's recording state is read after the modal loop, while the panel object still
    // exists.
    m_bHasRecording = m_pDocDlg && m_pDocDlg->HasRecording() ? 1 : 0;
    return result;
}

int CLesenDetailsDlg::StartMultimedia()
{
    return 0;
}

int CLesenDetailsDlg::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    return CLesenReadOnly2::OnCreate(lpCreateStruct);
}

void CLesenDetailsDlg::PaintLoading()
{
    // Paints a loading screen straight onto the window's DC before the base initialisation, which
    // runs under LockWindowUpdate.
    CDC* dc = GetDC();
    if (!dc)
        return;
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(255, 255, 255));
    if (CWinAppEx* app = AfxGetAppEx()) {
        CEnBitmap picture;
        const CFileName path = app->GetBaseDir() ^ CString("LoadData.jpg");
        // The picture is optional; a missing or unreadable file leaves only the text.
        if (::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES && picture.LoadImageA(path)) {
            picture.SetKontrast(20);
            picture.DrawBitmap(dc, CPoint(40, 40), CSize(300, 300));
        }
    }
    CFont font;
    // A 20-point Arial; the old font is put back before the DC is released.
    font.CreatePointFont(200, "Arial");
    CFont* old = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(CStringEx(28738), &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(old);
    ReleaseDC(dc);
}

BOOL CLesenDetailsDlg::OnInitDialog()
{
    // The review moves by keys and clicks only, and never records.
    m_TextPropDetails = m_TextProp;
    // Both property sets are changed; the copy taken above keeps the settings as they came.
    for (CTextProp* props : {&m_TextProp, &m_TextPropEdit}) {
        props->bEnableKeyBoard = 1;
        props->bEnableTimer = 0;
        props->nRecogniserMode = 0;
    }
    PaintLoading();

    LockWindowUpdate();
    CLesenReadOnly2::OnInitDialog();
    KillTimer(999);
    // The window's own measurement takes the review's settings, so that a key does not start a
    // new one (which would end the recording graph the panel measures with).
    if (CStatistik* own = GetAktStatistik())
        own->SetTextProperties(m_TextProp, static_cast<int>(GetNWort()));

    // The marks may have been filled after loading: the map is made from them now.
    CleanUpMapWaveTags();

    m_pDocDlg->m_fnRecording = m_fnRecording;
    if (m_pDocDlg->Create(CLesenDetailsDocDlg::IDD, this)) {
        CRect text;
        m_ctrlText.GetWindowRect(&text);
        ScreenToClient(&text);
        CRect panel;
        m_pDocDlg->GetWindowRect(&panel);
        // The panel keeps its own width and sits 5 px to the right of the text, at the same top, 2
        // px taller than the text.
        m_pDocDlg->MoveWindow(text.right + 5, text.top, panel.Width(), text.Height() + 2);
    }
    SetPhonemDrawFlags(FALSE);

    // The cursor starts at the first mark's word; a first mark at word 0 leaves the cursor where
    // the base put it.
    if (const CWaveTag* first = m_Statistik.GetWave().GetFirstTag(); first && first->m_nWord != 0)
        SetWort(first->m_nWord, 0);

    if (m_pDocDlg->GetSafeHwnd())
        m_pDocDlg->ShowWindow(SW_SHOW);
    UnlockWindowUpdate();
    EnableMouseCursor(1);
    // Posted, so the placement runs after the dialog is shown.
    PostMessage(WM_MYTRIGGER, kCommandPlace, kSourceReview);
    return FALSE;
}

void CLesenDetailsDlg::OnCancel()
{
    UpdateStatistikData();
    // The statistic is updated first; when the panel does not allow closing, the window stays
    // open.
    if (m_pDocDlg && m_pDocDlg->GetSafeHwnd() && !m_pDocDlg->GetCloseAllowed())
        return;
    CLesenReadOnly2::OnCancel();
}

CRect CLesenDetailsDlg::GetPosOfLesefenster()
{
    CRect client;
    GetClientRect(&client);
    // For example, a client 800 wide with margins 20 (horizontal) and 10 (vertical) is deflated to
    // 20..780 and shifted to 10..770.
    client.DeflateRect(m_nRandHorizontal, m_nRandVertikal);
    client.OffsetRect(m_nRandVertikal - client.left, 0);
    return client;
}

BOOL CLesenDetailsDlg::OnHelpInfo(HELPINFO* pHelpInfo)
{
    // Help takes the panel's help id, and the panel is then set as the window that called help.
    if (m_pDocDlg)
        m_nIDHelp = m_pDocDlg->m_nIDHelp;
    const BOOL result = CDialog::OnHelpInfo(pHelpInfo);
    if (CWinAppEx* app = AfxGetAppEx())
        app->SetHelpCallingWindow(m_pDocDlg);
    return result;
}

BOOL CLesenDetailsDlg::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    // Calls CDialog directly, past CLesenReadOnly2's wheel handling.
    return CDialog::OnMouseWheel(nFlags, zDelta, pt);
}

// --- The cursor ------------------------------------------------------------------------------------

int CLesenDetailsDlg::SetWort(UINT word, UINT segment)
{
    // A word out of range gives 0; segment 0 is always allowed, even for a word without segments.
    if (word >= GetNWort())
        return 0;
    const UINT segments = GetWort(static_cast<int>(word)).m_nPhoneme;
    if (segment > 0 && segment >= segments)
        return 0;
    MutableCursor().SetCursor(word, segment);
    if (m_hWnd) {
        MSG queued;
        // Every queued WM_MYTRIGGER for this window is dropped, so a run of SetWort calls ends in
        // a single placement.
        while (::PeekMessage(&queued, m_hWnd, WM_MYTRIGGER, WM_MYTRIGGER, PM_REMOVE)) {
        }
        PostMessage(WM_MYTRIGGER, kCommandPlace, kSourceReview);
    }
    return 1;
}

int CLesenDetailsDlg::TriggerHandler(WPARAM command, LPARAM source)
{
    int result = 0;
    // For a click, the page's words are searched from last to first, and each word's segments in
    // turn, for the first rectangle holding the click point; a click on no segment gives 0 and
    // leaves the panel as it was.
    if (source == CPagewellCtrl2::kSourceLeftClick || source == CPagewellCtrl2::kSourceRightClick) {
        CPoint point = m_ptLastClick;
        if (m_ctrlText.m_hWnd)
            m_ctrlText.ScreenToClient(&point);
        const int page = m_ctrlText.GetPrintPageFromWord(static_cast<int>(GetAktWord()));
        const int first = GetStartIndexFromPage(page);
        bool found = false;
        for (int word = GetStopIndexFromPage(page); word >= first && !found; --word) {
            // A word without segments is tested once, as segment 0.
            const UINT segments = std::max<UINT>(1, GetWort(word).m_nPhoneme);
            for (UINT segment = 0; segment < segments; ++segment) {
                if (GetCursorClientRect(word, static_cast<int>(segment)).PtInRect(point)) {
                    MutableCursor().SetCursor(static_cast<UINT>(word), segment);
                    found = true;
                    break;
                }
            }
        }
        if (!found)
            return 0;
        result = CLesenReadOnly2::TriggerHandler(kCommandPlace, kSourceReview);
    } else {
        result = CLesenReadOnly2::TriggerHandler(command, source);
    }
    // The panel follows every command but the placement; a click counts by its own command, not by
    // the placement sent for it.
    if (command != kCommandPlace)
        PanelFollows();
    return result;
}

void CLesenDetailsDlg::PanelFollows()
{
    if (!m_pDocDlg || !m_pDocDlg->GetSafeHwnd())
        return;
    const UINT word = GetAktWord();
    const UINT segment = GetAktPhonem();
    m_pDocDlg->SetAktSegment(word, segment);
    m_pDocDlg->UpdateTabText();
    POSITION pos = nullptr;
    CWaveTag* tag = m_Statistik.GetWave().GetTag(static_cast<int>(word), static_cast<int>(segment), pos);
    if (!tag) {
        // With no mark at the cursor, the panel's status button is cleared.
        m_pDocDlg->ShowStatusButton(nullptr);
        return;
    }
    m_pDocDlg->SetPlayerPositionToTag(tag);
    m_pDocDlg->ShowTag(tag);
}

int CLesenDetailsDlg::HandleKeyDown(UINT key, UINT repeat, UINT flags)
{
    switch (key) {
    case VK_CONTROL:
        // No tool bar in the review.
        return 0;
    case VK_UP:
        MoveVertical(-1);
        return 0;
    case VK_DOWN:
        MoveVertical(1);
        return 0;
    default:
        // Any other key forgets the remembered x, so the next vertical move measures it again.
        m_bXRemembered = 0;
        return CLesenReadOnly2::HandleKeyDown(key, repeat, flags);
    }
}

int CLesenDetailsDlg::MoveVertical(int direction)
{
    const int word = static_cast<int>(GetAktWord());
    if (word < 0 || static_cast<UINT>(word) >= GetNWort())
        return 0;
    // The x position is kept over successive up and down moves, so passing through a short line
    // does not pull the cursor to the left.
    if (!m_bXRemembered) {
        m_ptRemembered = GetCursorClientRect(word, static_cast<int>(GetAktPhonem())).CenterPoint();
        m_bXRemembered = 1;
    }
    const int page = m_ctrlText.GetPrintPageFromWord(word);
    const int line = m_ctrlText.GetLineFromWord(word);
    auto lastLine = [this](int p) {
        int last = 0;
        for (int i = GetStartIndexFromPage(p); i <= GetStopIndexFromPage(p); ++i)
            last = std::max(last, m_ctrlText.GetLineFromWord(i));
        return last;
    };
    int targetPage = page;
    int targetLine = line + direction;
    if (direction < 0 && line == 0) {
        if (page < 2 || m_ctrlText.GetFirstWordFromPage(page - 1) < 0)
            return 0;
        targetPage = page - 1;
        targetLine = lastLine(targetPage);
    } else if (direction > 0 && line >= lastLine(page)) {
        if (m_ctrlText.GetFirstWordFromPage(page + 1) < 0)
            return 0;
        targetPage = page + 1;
        targetLine = 0;
    }
    int best = -1;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = GetStartIndexFromPage(targetPage); i <= GetStopIndexFromPage(targetPage); ++i) {
        if (m_ctrlText.GetLineFromWord(i) != targetLine)
            continue;
        // Picks the word on the target line whose centre is nearest the remembered x; on a tie the
        // earlier word stays.
        const int distance = std::abs(GetCursorClientRect(i, -1).CenterPoint().x - m_ptRemembered.x);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    if (best < 0)
        return 0;
    MutableCursor().SetCursor(static_cast<UINT>(best), 0);
    // The target may lie on another page, so the whole page is redrawn.
    MutableCursor().m_bPageRedraw = 1;
    TriggerHandler(kCommandRedraw, kSourceReview);
    return 1;
}

// --- Marks and judgements ------------------------------------------------------------------------

void CLesenDetailsDlg::CleanUpMapWaveTags()
{
    // Only cleared here; TagMap builds the map again on its next use.
    m_mapWaveTags.Clear();
}

CLesenDetailsTagMap& CLesenDetailsDlg::TagMap()
{
    // Built from the wave whenever the map is empty.
    if (m_mapWaveTags.IsEmpty())
        m_mapWaveTags.Build(m_Statistik.GetWave());
    return m_mapWaveTags;
}

const std::vector<CWaveTag*>* CLesenDetailsDlg::GetWaveTagList(DWORD word, DWORD segment)
{
    return TagMap().GetList(word, segment);
}

int CLesenDetailsDlg::GetRichtigFalschStatus(CWaveTag* tag)
{
    return TagMap().GetStatus(tag);
}

namespace {
// The segment's text as the statistic's wrong list holds it; empty beyond the text.
CString SegmentText(const CLesenDetailsDlg& review, const CWaveTag* tag)
{
    // Marks beyond the words or beyond the word's segments give empty text, which ListWrong
    // ignores.
    if (!tag || tag->m_nWord >= review.GetNWort())
        return {};
    const CWort& word = review.GetWort(static_cast<int>(tag->m_nWord));
    if (tag->m_nSegment >= word.m_nPhoneme)
        return {};
    return word.m_pPhonem[tag->m_nSegment];
}

// Puts the mark's segment into the statistic's wrong list or takes it out; nothing for a mark
// beyond the text.
void ListWrong(CLesenDetailsDlg& review, const CWaveTag* tag, bool wrong)
{
    const CString text = SegmentText(review, tag);
    if (text.IsEmpty())
        return;
    if (wrong)
        review.m_Statistik.AddSegmentWrong(text);
    else
        review.m_Statistik.RemoveSegmentWrong(text);
}
} // namespace

int CLesenDetailsDlg::SetRichtigFalschStatus(CWaveTag* tag, int status)
{
    // SetStatus tells whether the wrong list must change; any other result leaves it as it is.
    switch (TagMap().SetStatus(tag, status)) {
    case CLesenDetailsTagMap::WrongList::Remove:
        ListWrong(*this, tag, false);
        break;
    case CLesenDetailsTagMap::WrongList::Add:
        ListWrong(*this, tag, true);
        break;
    default:
        break;
    }
    return 0;
}

void CLesenDetailsDlg::SetFlagWrongMark(CWaveTag* tag, BOOL wrong)
{
    if (!tag)
        return;
    // Sets the flag, refreshes the draw flags of all marks, updates the wrong list, and redraws.
    tag->SetFlagWrongMark(wrong ? 1 : 0);
    SetPhonemDrawFlags(FALSE);
    ListWrong(*this, tag, wrong != FALSE);
    Redraw();
}

void CLesenDetailsDlg::SetPhonemDrawFlags(BOOL redraw)
{
    const CLesenDetailsTagMap& map = TagMap();
    const CLesenDetailsSwitches& shown = m_pDocDlg->m_switches;
    const CWaveWithTags& wave = m_Statistik.GetWave();
    for (POSITION pos = wave.GetTagHeadPosition(); pos;) {
        CWaveTag* tag = wave.GetNextTag(pos);
        // Each mark is drawn with the panel's three switches and the map's mixed flag for that
        // mark.
        m_ctrlText.SetPhonemDrawFlags(tag, shown.m_bShowGelesen, shown.m_bShowFalsch, shown.m_bShowZuFrueh,
                                      map.GetMixedFlag(tag));
    }
    if (redraw && m_ctrlText.m_hWnd)
        m_ctrlText.Invalidate(FALSE);
}

void CLesenDetailsDlg::UpdateStatistikData()
{
    // The wrong list is rebuilt from scratch, from the marks whose wrong flag is set.
    m_Statistik.ResetSegmentWortStatistik();
    const CWaveWithTags& wave = m_Statistik.GetWave();
    for (POSITION pos = wave.GetTagHeadPosition(); pos;) {
        const CWaveTag* tag = wave.GetNextTag(pos);
        if (tag->GetFlagWrongMark())
            ListWrong(*this, tag, true);
    }
}

// --- What the panel and callers ask ---------------------------------------------------------------

LOGFONTA* CLesenDetailsDlg::GetLogFont()
{
    // nullptr until the font has been created.
    return m_bFontCreated ? &m_lfFont : nullptr;
}

int CLesenDetailsDlg::GetStartIndexFromPage(int page) const
{
    return m_ctrlText.GetStartIndexFromPage(page);
}

int CLesenDetailsDlg::GetStopIndexFromPage(int page) const
{
    return m_ctrlText.GetStopIndexFromPage(page);
}

CRect CLesenDetailsDlg::GetPhonemFrame(int word, int segment) const
{
    return m_ctrlText.GetPhonemFrame(word, segment);
}

CSize CLesenDetailsDlg::GetScreenSize() const
{
    const CSize screen = ::GetScreenSize();
    // Half the screen's width, its full height.
    return CSize(screen.cx / 2, screen.cy);
}

int CLesenDetailsDlg::GetScreenSize(RECT& rect) const
{
    const CSize size = GetScreenSize();
    rect = RECT{0, 0, size.cx, size.cy};
    // 1 only when both sides are positive.
    return size.cx > 0 && size.cy > 0 ? 1 : 0;
}

double CLesenDetailsDlg::GetScalingfactor() const
{
    // A monitor that does not tell its size counts as the 17-inch reference.
    const UINT diagonal = MonitorDiagonal();
    // For example, a 24-inch diagonal multiplies the base factor by 24 / 17, about 1.41; a
    // diagonal of 0 leaves it unchanged.
    return ::GetScalingfactor() / (17.0 / (diagonal ? diagonal : 17));
}

void CLesenDetailsDlg::Redraw()
{
    // Redraws now, children included, so the panel is repainted as well.
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

std::vector<UINT> CLesenDetailsDlg::GetSentenceStarts() const
{
    // Sentence numbers run up to the last word's; a number the text lacks adds nothing new.
    std::set<UINT> starts;
    const int last = GetNSaetze();
    // The set sorts the starts and drops duplicates, so the result is ascending with each start
    // once.
    for (int s = 0; s <= last; ++s)
        starts.insert(static_cast<UINT>(GetStartindexFromSatz(static_cast<DWORD>(s))));
    return {starts.begin(), starts.end()};
}

bool CLesenDetailsDlg::GetSegments(UINT word, std::vector<CString>& segments) const
{
    if (word >= GetNWort())
        return false;
    const CWort& w = GetWort(static_cast<int>(word));
    segments.clear();
    for (UINT k = 0; k < w.m_nPhoneme; ++k)
        segments.push_back(w.m_pPhonem[k]);
    // A word without segments gives its whole text as its one segment; false only for a word out
    // of range.
    if (segments.empty())
        segments.push_back(w.m_strText);
    return true;
}
