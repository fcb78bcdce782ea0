/*
 * Builds the exercise window's dialog template once, when the library is loaded, keeps the answer
 * keys and the bar's start state in the current user's registry, and drives one CDiagnoseAblauf
 * run. DoModal calls PrepareRun to read the list and create the run, shows the dialog, and then
 * calls FinishRun, which stamps the date, updates the card box and, in a homework, appends the
 * statistics to the task frame. While the dialog is open, a 10 ms timer advances the run, and key
 * presses and the choice buttons feed it answers. OnPaint draws the fixation cross or the word
 * according to the run's phase. OnInitDialog, Refresh and OnPaint use the run without checking for
 * it, so PrepareRun must come first.
 */
#include "DiagnoseFenster.h"

#include "AufgabenDialog.h"
#include "DiagnoseStrings.h"
#include "ScanCodes.h"
#include "Templates_p.h"
#include "boxtree/BoxtreeFrame.h"
#include "platform/base/FileRights.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DC.h"
#include "platform/ui/Gdi.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

using namespace diagnose;

namespace {

constexpr const char* kRegKey = "Software\\Morvath Applications\\Diagnose";
constexpr UINT kDefaultPositive = 0x24; // J
constexpr UINT kDefaultNegative = 0x21; // F
// Other lists read for distractors of other lists: enough words, bounded work.
constexpr int kMaxOtherLists = 20;

// Returns the fallback when the key cannot be opened or the value is missing, so the defaults
// apply until a value has been written.
DWORD ReadUserValue(const char* name, DWORD fallback)
{
    CRegKey key;
    DWORD value = fallback;
    if (key.Open(HKEY_CURRENT_USER, kRegKey, KEY_READ) == ERROR_SUCCESS && key.QueryDWORDValue(name, value) == ERROR_SUCCESS)
        return value;
    return fallback;
}

// Create opens the key or makes it; when that fails nothing is written.
void WriteUserValue(const char* name, DWORD value)
{
    CRegKey key;
    if (key.Create(HKEY_CURRENT_USER, kRegKey) == ERROR_SUCCESS)
        key.SetDWORDValue(name, value);
}

std::filesystem::path DiskPath(const CString& path) { return pellix::ToNativePath(path); }

// Runs during static initialisation and registers the template under IDD. Items without WS_VISIBLE
// start hidden, and ShowBar and Refresh show them. The four choice buttons sit at x 12, 113, 214
// and 315 (12 + i * 101), each 95 units wide.
const bool g_registered = [] {
    using D = CDiagnoseFenster;
    auto t = Template("Wortschatz", 420, 280);
    for (int i = 0; i < 4; ++i)
        t.items.push_back({"BUTTON", {}, D::IDC_CHOICE0 + i, 12 + i * 101, 230, 95, 20, WS_CHILD | WS_TABSTOP});
    t.items.push_back({"EDIT", {}, D::IDC_INPUT, 110, 232, 200, 16, WS_CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL});
    t.items.push_back(Button("Einstellungen", D::IDC_BAR_TOGGLE, 4, 4, 60, 14));
    t.items.push_back(Label(nullptr, 372, 6, 44, 10, D::IDC_PROGRESS, WS_VISIBLE | SS_RIGHT));
    t.items.push_back({"STATIC", {}, D::IDC_KEYS, 12, 262, 396, 10, WS_CHILD | SS_CENTER});
    t.items.push_back({"STATIC", pellix::ui::Text("Wort (ms)"), D::IDC_BAR_WORD_LABEL, 70, 6, 40, 10, WS_CHILD});
    t.items.push_back({"EDIT", {}, D::IDC_BAR_WORD, 110, 4, 36, 14, WS_CHILD | WS_BORDER | WS_TABSTOP});
    t.items.push_back({"STATIC", pellix::ui::Text("Pause (ms)"), D::IDC_BAR_PAUSE_LABEL, 152, 6, 40, 10, WS_CHILD});
    t.items.push_back({"EDIT", {}, D::IDC_BAR_PAUSE, 192, 4, 36, 14, WS_CHILD | WS_BORDER | WS_TABSTOP});
    t.items.push_back({"STATIC", pellix::ui::Text("Schrift (px)"), D::IDC_BAR_FONT_LABEL, 234, 6, 42, 10, WS_CHILD});
    t.items.push_back({"EDIT", {}, D::IDC_BAR_FONT, 276, 4, 36, 14, WS_CHILD | WS_BORDER | WS_TABSTOP});
    t.items.push_back({"BUTTON", pellix::ui::Text("Übernehmen"), D::IDC_BAR_APPLY, 318, 4, 50, 14, WS_CHILD | WS_TABSTOP});
    pellix::ui::RegisterDialogTemplate(DiagnoseModuleHandle(), D::IDD, std::move(t));
    return true;
}();

// The controls that ShowBar shows and hides together. The toggle button is not among them, so the
// bar can always be opened again.
constexpr int kBarIds[] = {CDiagnoseFenster::IDC_BAR_WORD_LABEL,  CDiagnoseFenster::IDC_BAR_WORD,
                           CDiagnoseFenster::IDC_BAR_PAUSE_LABEL, CDiagnoseFenster::IDC_BAR_PAUSE,
                           CDiagnoseFenster::IDC_BAR_FONT_LABEL,  CDiagnoseFenster::IDC_BAR_FONT,
                           CDiagnoseFenster::IDC_BAR_APPLY};

} // namespace

// ---- CAbstractDiagnoseFenster

IMPLEMENT_DYNAMIC(CAbstractDiagnoseFenster, CDialog)

CAbstractDiagnoseFenster::CAbstractDiagnoseFenster(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {}

CAbstractDiagnoseFenster::~CAbstractDiagnoseFenster() = default;

// On success PrepareRun uses this list as it is instead of reading the list file.
int CAbstractDiagnoseFenster::GetWortlistFromFrame(CBoxtreeFrame& frame)
{
    if (!m_Liste.GetFromFrame(frame))
        return 0;
    m_bListFromFrame = true;
    return 1;
}

// ---- CDiagLeiste

BOOL CDiagLeiste::GetOpenAtStartup() { return ReadUserValue("LeisteBeiStart", 0) ? TRUE : FALSE; }
// Stored as 1 or 0; GetOpenAtStartup takes any nonzero value as open.
void CDiagLeiste::SetOpenAtStartup(BOOL open) { WriteUserValue("LeisteBeiStart", open ? 1 : 0); }

// All or nothing: one value out of range leaves all three settings unchanged, so a word time of 40
// ms also rejects a valid pause and font size.
bool CDiagLeiste::Apply(CEinstellungenDialog& settings, int wordMs, int pauseMs, int fontPx)
{
    if (wordMs < 50 || wordMs > 1000 || pauseMs < 0 || pauseMs > 1000 || fontPx < 5 || fontPx > 500)
        return false;
    settings.m_nWordDisplayMs = wordMs;
    settings.m_nPauseDurationMs = pauseMs;
    settings.m_nFontSizePx = fontPx;
    return true;
}

// ---- CDiagnoseFenster

IMPLEMENT_DYNAMIC(CDiagnoseFenster, CAbstractDiagnoseFenster)

BEGIN_MESSAGE_MAP(CDiagnoseFenster, CAbstractDiagnoseFenster)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_BN_CLICKED(CDiagnoseFenster::IDC_CHOICE0, OnChoice0)
    ON_BN_CLICKED(CDiagnoseFenster::IDC_CHOICE0 + 1, OnChoice1)
    ON_BN_CLICKED(CDiagnoseFenster::IDC_CHOICE0 + 2, OnChoice2)
    ON_BN_CLICKED(CDiagnoseFenster::IDC_CHOICE0 + 3, OnChoice3)
    ON_BN_CLICKED(CDiagnoseFenster::IDC_BAR_APPLY, OnBarApply)
    ON_BN_CLICKED(CDiagnoseFenster::IDC_BAR_TOGGLE, OnBarToggle)
END_MESSAGE_MAP()

CDiagnoseFenster::CDiagnoseFenster(CWnd* pParent, const char* title, const char* listPath, const char*, const char*,
                                   const char*, int swiss, int)
    : CAbstractDiagnoseFenster(IDD, pParent), m_bSwiss(swiss != 0)
{
    (void)g_registered;
    // A null title or path leaves the string empty.
    if (title)
        m_strTitel = title;
    if (listPath)
        m_strListPath = listPath;
    // The face name OnPaint uses when SetFont is never called.
    std::strcpy(m_Font.lfFaceName, "Arial");
}

CDiagnoseFenster::~CDiagnoseFenster() = default;

// A null font is ignored. The last character of the face name is zeroed so the name always ends
// inside its array, and m_bHasFont makes OnPaint keep the caller's weight.
void CDiagnoseFenster::SetFont(const LOGFONTA* font)
{
    if (!font)
        return;
    m_Font = *font;
    m_Font.lfFaceName[LF_FACESIZE - 1] = 0;
    m_bHasFont = true;
}

// Only the path is stored; FinishRun reads and writes the file.
void CDiagnoseFenster::OpenZettelKastenFile(const CString& path)
{
    m_strCardBox = path;
}

// Read from the registry on every call, with J and F as the defaults.
UINT CDiagnoseFenster::GetScancode(int positive)
{
    return positive ? ReadUserValue("PositiveTaste", kDefaultPositive) : ReadUserValue("NegativeTaste", kDefaultNegative);
}

void CDiagnoseFenster::SetScancode(int positive, UINT scan)
{
    WriteUserValue(positive ? "PositiveTaste" : "NegativeTaste", scan);
}

CDiagnoseStatistik* CDiagnoseFenster::GetStatistic()
{
    return m_pAblauf ? &m_pAblauf->GetStatistic() : nullptr;
}

// Collects the words of the other lists in the own list's folder that have the list extension. The
// own file is skipped, and only lists that open count toward the limit of 20.
std::vector<CString> CDiagnoseFenster::OtherListWords() const
{
    std::vector<CString> words;
    if (m_strListPath.IsEmpty())
        return words;
    const std::filesystem::path own = DiskPath(m_strListPath);
    const std::string ext = Str(kIdListExtension).GetString();
    std::error_code ec;
    int lists = 0;
    // An iteration error ends the loop, and directory order decides which lists are read when
    // there are more than 20.
    for (std::filesystem::directory_iterator it(own.parent_path(), ec), end; !ec && it != end && lists < kMaxOtherLists;
         it.increment(ec)) {
        if (it->path() == own || it->path().extension() != ext)
            continue;
        CWortListeDlg other;
        if (!other.OnOpenDocument(pellix::FromNativePath(it->path().string()), FALSE))
            continue;
        ++lists;
        for (const CWortObj& w : other.m_Woerter)
            words.push_back(w.GetWort());
    }
    return words;
}

// Returns false without creating a run when the list file cannot be read; a run from an earlier
// call stays in place.
bool CDiagnoseFenster::PrepareRun(uint32_t seed)
{
    if (!m_bListFromFrame && !m_Liste.OnOpenDocument(m_strListPath, FALSE))
        return false;
    std::vector<CString> words;
    for (const CWortObj& w : m_Liste.m_Woerter) {
        CString word = w.GetWort();
        // Either the window's flag or the list's own flag makes each word have that character
        // replaced by "ss".
        if (m_bSwiss || m_Liste.m_bSchweiz)
            word.Replace("\xDF", "ss");
        words.push_back(word);
    }
    const int type = m_Settings.m_eTestType;
    // GetRunParameters clamps the stored selection to the number of modes the type offers, and
    // DiagnoseRunMode maps it to a mode. With two modes, for example, a stored selection of 3
    // becomes 1.
    const int entries = static_cast<int>(DiagnoseModeStrings(type).size());
    const auto mode = static_cast<CDiagnoseAblauf::Mode>(DiagnoseRunMode(type, m_Settings.GetRunParameters(entries)));
    m_pAblauf = std::make_unique<CDiagnoseAblauf>(m_Settings, std::move(words), mode, seed);
    // The folder is scanned only for a choice run with distractor index 2.
    if (mode == CDiagnoseAblauf::Choice && m_Settings.m_nDistractorIndex == 2)
        m_pAblauf->SetOtherWords(OtherListWords());
    // The list title may be empty, in which case FinishRun uses the file name.
    m_pAblauf->GetStatistic().m_strList = m_Liste.m_strTitel;
    // Cleared so that FinishRun acts once for each prepared run.
    m_bFinished = false;
    return true;
}

void CDiagnoseFenster::FinishRun()
{
    // Does nothing without a run, and nothing on a second call for the same run.
    if (!m_pAblauf || m_bFinished)
        return;
    m_bFinished = true;
    CDiagnoseStatistik& stat = m_pAblauf->GetStatistic();
    // A list at lists/Tiere.wrdlst, for example, is recorded as "Tiere".
    if (stat.m_strList.IsEmpty())
        stat.m_strList = pellix::FromNativePath(DiskPath(m_strListPath).stem().string());
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Local time, formatted as day.month.year hour:minute.
    localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%d.%m.%Y %H:%M", &local);
    stat.m_strDate = date;

    // The card box is touched only when a path is set and at least one word was answered.
    if (!m_strCardBox.IsEmpty() && stat.GetNEntries() > 0) {
        CWortListeDlg box(nullptr, "", 0, m_bSwiss);
        const std::filesystem::path disk = DiskPath(m_strCardBox);
        std::error_code ec;
        // An error while checking whether the file exists counts as absent, so a new box with the
        // default title is started.
        const bool existed = std::filesystem::exists(disk, ec);
        if (existed && !box.OnOpenDocument(m_strCardBox, FALSE))
            return; // a card box that cannot be read is left as it is
        if (!existed)
            box.m_strTitel = Str(kIdCardBoxDefault);
        // Words answered right are dropped from the box, and wrong words not already in it are
        // added after the kept ones. For example, a box of {Hund, Katze} with right {Hund} and
        // wrong {Maus, Katze} becomes {Katze, Maus}.
        const std::vector<CString> right = m_pAblauf->GetRightWords();
        std::vector<CWortObj> kept;
        for (const CWortObj& w : box.m_Woerter)
            if (std::find(right.begin(), right.end(), w.GetWort()) == right.end())
                kept.push_back(w);
        for (const CString& wrong : m_pAblauf->GetWrongWords())
            if (std::none_of(kept.begin(), kept.end(), [&](const CWortObj& w) { return w.GetWort() == wrong; }))
                kept.emplace_back(wrong);
        box.m_Woerter = std::move(kept);
        // An emptied box deletes the existing file instead of saving an empty list. A new box that
        // ends up empty is never written.
        if (box.m_Woerter.empty()) {
            if (existed)
                std::filesystem::remove(disk, ec);
        } else {
            // Creates the box's folder in case it does not exist yet.
            pellix::MakeFolders(disk.parent_path().string());
            box.OnSaveDocument(m_strCardBox, FALSE);
        }
    }

    // A run ended before the first answer leaves the task as it was (no "Daten", not done).
    if (m_nRunContext == 3 && m_pTaskFrame && stat.GetNEntries() > 0) {
        // The first "Daten" frame; an item of that name (written by the other edition) is not
        // ours and stays where it is, our frame goes after it.
        CBoxtreeFrame* data = nullptr;
        // GetNext moves pos on before the cast, and items that are not frames are passed over.
        for (POSITION pos = m_pTaskFrame->GetHeadPosition(); pos && !data;) {
            auto* frame = dynamic_cast<CBoxtreeFrame*>(m_pTaskFrame->CObList::GetNext(pos));
            if (frame && frame->m_strName == "Daten")
                data = frame;
        }
        // Without a "Daten" frame an empty one is appended, and the frame is fetched from the list
        // at the position AddData returns.
        if (!data) {
            const POSITION added = m_pTaskFrame->AddData(CBoxtreeFrame(), "Daten");
            data = dynamic_cast<CBoxtreeFrame*>(m_pTaskFrame->CObList::GetAt(added));
        }
        // Each homework run appends another results frame, and earlier results stay.
        if (data) {
            CBoxtreeFrame results;
            stat.SetToFrame(results);
            data->AddData(results, CDiagnoseStatistik::FrameName());
        }
    }
}

// Returns -1 without showing the window when the list cannot be read. FinishRun follows both the
// timer's OK and Escape's Cancel, so a run's answers are always processed.
INT_PTR CDiagnoseFenster::DoModal()
{
    if (!PrepareRun())
        return -1;
    const INT_PTR result = CAbstractDiagnoseFenster::DoModal();
    FinishRun();
    return result;
}

// Needs a prepared run. The keys are read here, so a change to them during the run is not seen.
// Start comes before SetTimer, so the first tick already finds a started run.
BOOL CDiagnoseFenster::OnInitDialog()
{
    CAbstractDiagnoseFenster::OnInitDialog();
    diagnose::TranslateWindow(this);
    // The caller's title is German like every text of the program: shown in the learner's language.
    if (!m_strTitel.IsEmpty())
        SetWindowText(pellix::Translated(m_strTitel));
    m_nPositive = GetScancode(1);
    m_nNegative = GetScancode(0);
    // A supervised run waits for the answer keys at every word: the window names them.
    if (m_pAblauf->GetMode() == CDiagnoseAblauf::Supervised) {
        CString hint = pellix::Translated(Str(kIdKeyHint));
        // The placeholders are filled with the names of the two keys.
        hint.Replace("%1", CAbstractAufgabenDialog::GetScanText(m_nPositive));
        hint.Replace("%2", CAbstractAufgabenDialog::GetScanText(m_nNegative));
        SetDlgItemText(IDC_KEYS, hint);
        if (CWnd* keys = GetDlgItem(IDC_KEYS))
            keys->ShowWindow(SW_SHOW);
    }
    // The bar's fields show the current settings.
    SetDlgItemInt(IDC_BAR_WORD, static_cast<UINT>(m_Settings.m_nWordDisplayMs));
    SetDlgItemInt(IDC_BAR_PAUSE, static_cast<UINT>(m_Settings.m_nPauseDurationMs));
    SetDlgItemInt(IDC_BAR_FONT, static_cast<UINT>(m_Settings.m_nFontSizePx));
    ShowBar(CDiagLeiste::GetOpenAtStartup() != FALSE);
    m_pAblauf->Start();
    // The timer polls the run, so a phase change is noticed at the next tick.
    SetTimer(kTimerId, 10);
    Refresh();
    return TRUE;
}

void CDiagnoseFenster::ShowBar(bool show)
{
    m_bBarOpen = show;
    for (int id : kBarIds)
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CDiagnoseFenster::OnBarToggle() { ShowBar(!m_bBarOpen); }

void CDiagnoseFenster::OnBarApply()
{
    BOOL ok1 = FALSE, ok2 = FALSE, ok3 = FALSE;
    // The ok flags are FALSE when a field does not hold a number, and then nothing is taken.
    const int word = static_cast<int>(GetDlgItemInt(IDC_BAR_WORD, &ok1));
    const int pause = static_cast<int>(GetDlgItemInt(IDC_BAR_PAUSE, &ok2));
    const int font = static_cast<int>(GetDlgItemInt(IDC_BAR_FONT, &ok3));
    if (!(ok1 && ok2 && ok3) || !CDiagLeiste::Apply(m_Settings, word, pause, font))
        Say(this, "Wort 50 bis 1000 ms, Pause 0 bis 1000 ms, Schrift 5 bis 500 Pixel.", MB_ICONEXCLAMATION);
}

void CDiagnoseFenster::Refresh()
{
    // Choice buttons show only during the answer phase of a choice run, and only as many as there
    // are choices.
    const CDiagnoseAblauf& run = *m_pAblauf;
    const bool answering = run.GetPhase() == CDiagnoseAblauf::Answer;
    const auto& choices = run.GetChoices();
    for (int i = 0; i < 4; ++i) {
        CWnd* button = GetDlgItem(IDC_CHOICE0 + i);
        const bool show = answering && run.GetMode() == CDiagnoseAblauf::Choice && i < static_cast<int>(choices.size());
        if (show)
            button->SetWindowText(choices[static_cast<size_t>(i)]);
        button->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
    CString progress;
    // The index is capped at the total, so after the last of 30 words the label reads "30 / 30",
    // not "31 / 30".
    progress.Format("%d / %d", std::min(run.GetIndex() + 1, run.GetTotal()), run.GetTotal());
    SetDlgItemText(IDC_PROGRESS, progress);
    CWnd* input = GetDlgItem(IDC_INPUT);
    const bool typing = answering && run.GetMode() == CDiagnoseAblauf::Typing;
    // The field is cleared and focused only when it becomes visible, so text typed during an
    // answer phase is kept until it ends.
    if (typing && !input->IsWindowVisible()) {
        input->SetWindowText("");
        input->ShowWindow(SW_SHOW);
        input->SetFocus();
    } else if (!typing) {
        input->ShowWindow(SW_HIDE);
    }
    // Repaints so that OnPaint shows the new phase.
    Invalidate();
}

void CDiagnoseFenster::OnTimer(UINT_PTR nIDEvent)
{
    // Ignores other timers and ticks without a run.
    if (nIDEvent != kTimerId || !m_pAblauf)
        return;
    if (m_pAblauf->Update())
        Refresh();
    if (m_pAblauf->IsFinished()) {
        // Killed before the message box, whose message loop would otherwise keep delivering ticks
        // into this handler.
        KillTimer(kTimerId);
        // The run came to its end (Escape ends it elsewhere): the learner sees how it went.
        const CDiagnoseStatistik& stat = m_pAblauf->GetStatistic();
        if (stat.GetNEntries() > 0) {
            CString format = Str(kIdRunResult);
            pellix::TranslateText(format);
            CString result;
            // Fills the format with the right and total counts, for example 7 of 10.
            result.Format(format, stat.GetNRight(), stat.GetNEntries());
            MessageBox(result, pellix::Translated(m_strTitel), MB_OK | MB_ICONINFORMATION);
        }
        EndDialog(IDOK);
    }
}

void CDiagnoseFenster::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // White background; any phase other than fixation or word shows nothing else.
    dc.FillSolidRect(&rc, 0xFFFFFF);
    const CPoint centre(rc.Width() / 2, rc.Height() / 2);
    const CDiagnoseAblauf::Phase phase = m_pAblauf->GetPhase();
    if (phase == CDiagnoseAblauf::Fixation) {
        CPen pen(PS_SOLID, 3, m_Settings.m_nColour2);
        CPen* old = dc.SelectObject(&pen);
        // LineTo leaves out its end point, so -12 to +13 gives both arms 25 pixels centred on the
        // middle.
        dc.MoveTo(centre.x - 12, centre.y);
        dc.LineTo(centre.x + 13, centre.y);
        dc.MoveTo(centre.x, centre.y - 12);
        dc.LineTo(centre.x, centre.y + 13);
        dc.SelectObject(old);
    } else if (phase == CDiagnoseAblauf::Word) {
        LOGFONTA lf = m_Font;
        // A negative height asks for the character height in pixels.
        lf.lfHeight = -m_Settings.m_nFontSizePx;
        lf.lfWidth = 0;
        // Without a caller's font the weight is normal; a caller's font keeps its own weight.
        if (!m_bHasFont)
            lf.lfWeight = FW_NORMAL;
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* old = dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(m_Settings.m_nColour1);
        CRect text(rc);
        // The run's shift moves the word horizontally.
        text.OffsetRect(m_pAblauf->GetShift(), 0);
        dc.DrawText(m_pAblauf->GetWord(), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        dc.SelectObject(old);
    }
}

BOOL CDiagnoseFenster::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && m_pAblauf) {
        const UINT vk = static_cast<UINT>(pMsg->wParam);
        // Escape ends the run in every mode.
        if (vk == VK_ESCAPE) {
            OnCancel();
            return TRUE;
        }
        bool taken = false;
        if (m_pAblauf->GetMode() == CDiagnoseAblauf::Supervised) {
            // Only the two answer keys count. If both are the same key, it answers positive.
            const UINT scan = ScanCodeOf(vk, HIWORD(pMsg->lParam));
            if (scan == m_nPositive || scan == m_nNegative)
                taken = m_pAblauf->AnswerKey(scan == m_nPositive);
        } else if (m_pAblauf->GetMode() == CDiagnoseAblauf::Typing && vk == VK_RETURN) {
            CString typed;
            GetDlgItemText(IDC_INPUT, typed);
            taken = m_pAblauf->Type(typed);
        } else if (m_pAblauf->GetMode() == CDiagnoseAblauf::Choice && vk >= '1' && vk <= '4') {
            // Keys 1 to 4 pick choices 0 to 3, so '3' picks index 2.
            taken = m_pAblauf->Choose(static_cast<int>(vk - '1'));
        }
        // Return is consumed even when the run did not take it, so it never reaches the dialog.
        // Other keys go on, which lets typing reach the input field.
        if (taken || vk == VK_RETURN) {
            if (taken)
                Refresh();
            return TRUE;
        }
    }
    return CAbstractDiagnoseFenster::PreTranslateMessage(pMsg);
}

void CDiagnoseFenster::OnOK() {} // Return answers; it never ends the run

void CDiagnoseFenster::OnCancel()
{
    // Escape: the run ends, what was answered counts.
    if (m_pAblauf)
        m_pAblauf->Abort();
    // Killing the timer stops ticks after Abort. DoModal then runs FinishRun, so the words
    // answered so far still count.
    KillTimer(kTimerId);
    EndDialog(IDCANCEL);
}

// Each button passes its index, and Refresh runs only when the run accepted the choice.
void CDiagnoseFenster::OnChoice0() { if (m_pAblauf->Choose(0)) Refresh(); }
void CDiagnoseFenster::OnChoice1() { if (m_pAblauf->Choose(1)) Refresh(); }
void CDiagnoseFenster::OnChoice2() { if (m_pAblauf->Choose(2)) Refresh(); }
void CDiagnoseFenster::OnChoice3() { if (m_pAblauf->Choose(3)) Refresh(); }
