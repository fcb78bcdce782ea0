/*
 * Runs the dialog in which a translator enters the translation of one German text into the
 * application's table. Its template and pick cursor are built in code and registered with the core
 * module during static initialisation. The constructor and OnInitDialog copy the application's
 * settings in, and OK or a silent entry writes the pair back through CWinAppEx. The search box
 * lists matching translations; a left-click pick lists the texts of the window under the pointer
 * and its neighbours, and a right release over another window fills both texts. m_bFilling marks
 * the dialog's own fills, so only typing sets m_bChanged.
 */
#include "core/classes/app/UebersetzungDlg.h"

#include "core/classes/app/Translation.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/StringEx.h"
#include "platform/base/Resources.h"
#include "platform/ui/Capture.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/QtText.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

IMPLEMENT_DYNAMIC(CUebersetzungDlg, CDialog)

BEGIN_MESSAGE_MAP(CUebersetzungDlg, CDialog)
    ON_BN_CLICKED(CUebersetzungDlg::IDC_SILENT_ENTRY, OnSilentEntry)
    ON_BN_CLICKED(CUebersetzungDlg::IDC_KEEP_GERMAN, OnKeepGerman)
    ON_BN_CLICKED(CUebersetzungDlg::IDC_OPEN_AUTOMATICALLY, OnOpenAutomatically)
    ON_BN_CLICKED(CUebersetzungDlg::IDC_SHOW_SILENT, OnShowSilent)
    ON_EN_CHANGE(CUebersetzungDlg::IDC_TRANSLATION, OnTranslationChanged)
    ON_BN_CLICKED(CUebersetzungDlg::IDC_COPY_GERMAN, OnCopyGerman)
    ON_BN_CLICKED(CUebersetzungDlg::IDC_EDIT_AGAIN, OnEditAgain)
    ON_CBN_EDITCHANGE(CUebersetzungDlg::IDC_SEARCH, OnSearchChanged)
    ON_BN_CLICKED(CUebersetzungDlg::IDC_PICK, OnPick)
    ON_BN_CLICKED(CUebersetzungDlg::IDC_CATCH_MOUSE, OnCatchMouse)
    ON_WM_RBUTTONUP()
    ON_MESSAGE(WM_USER + 12, OnSelectFirstHit)
END_MESSAGE_MAP()

namespace {

// The most translations the search box lists; further matches are not examined.
constexpr int kMaxHits = 20;

HINSTANCE CoreModule()
{
    return pellix::RegisterResourceModule("core");
}

pellix::ui::DialogTemplate TranslationTemplate()
{
    using pellix::ui::Text;
    using D = CUebersetzungDlg;
    pellix::ui::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 354;
    t.cy = 218;
    t.caption = Text("Übersetzung eintragen");
    const DWORD child = WS_CHILD | WS_VISIBLE;
    t.items = {
        {"BUTTON", Text("Diesen Dialog automatisch bei fehlenden Texten öffnen"), D::IDC_OPEN_AUTOMATICALLY, 7, 7, 250, 10,
         child | WS_TABSTOP | BS_AUTOCHECKBOX},
        {"BUTTON", Text("Maus fangen"), D::IDC_CATCH_MOUSE, 287, 5, 60, 12, WS_CHILD | WS_TABSTOP},
        {"BUTTON", Text("Stille Einträge zeigen"), D::IDC_SHOW_SILENT, 7, 20, 150, 10, child | WS_TABSTOP | BS_AUTOCHECKBOX},
        {"STATIC", Text("Einträge in Übersetzungstabelle"), -1, 180, 21, 128, 8, child},
        {"EDIT", {}, D::IDC_ENTRY_COUNT, 312, 19, 35, 12, child | WS_BORDER | ES_READONLY},
        {"STATIC", Text("Text in Deutsch"), -1, 7, 36, 100, 8, child},
        {"BUTTON", Text("Deutscher Text in Zwischenablage"), D::IDC_COPY_GERMAN, 215, 32, 132, 14, child | WS_TABSTOP},
        {"EDIT", {}, D::IDC_GERMAN, 7, 48, 340, 38,
         WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL},
        {"STATIC", Text("Übersetzung"), -1, 7, 92, 100, 8, child},
        {"BUTTON", Text("Keine Übersetzung"), D::IDC_KEEP_GERMAN, 215, 91, 132, 10, child | WS_TABSTOP | BS_AUTOCHECKBOX},
        {"EDIT", {}, D::IDC_TRANSLATION, 7, 103, 340, 38,
         child | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN},
        {"STATIC", Text("Eintrag suchen"), -1, 7, 148, 100, 8, child},
        {"COMBOBOX", {}, D::IDC_SEARCH, 7, 158, 200, 100,
         child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL},
        {"STATIC", Text("Treffer"), D::IDC_HITS, 213, 160, 55, 8, child},
        {"BUTTON", Text("Neu bearbeiten"), D::IDC_EDIT_AGAIN, 272, 157, 75, 14, child | WS_TABSTOP},
        {"BUTTON", Text("Neu zu segmentieren anklicken"), D::IDC_PICK, 7, 176, 200, 14, child | WS_TABSTOP},
        {"BUTTON", Text("Stiller Eintrag"), D::IDC_SILENT_ENTRY, 7, 197, 80, 14, child | WS_TABSTOP},
        {"BUTTON", Text("Übersetzung Eintragen"), IDOK, 170, 197, 87, 14, child | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"BUTTON", Text("Schließen Kein Eintrag"), IDCANCEL, 262, 197, 85, 14, child | WS_TABSTOP},
    };
    return t;
}

// A pointing arrow with a small text frame at its tip: "click the text to take".
QImage PickCursorImage()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPoint arrow[] = {{0, 0}, {0, 16}, {4, 12}, {7, 19}, {10, 18}, {7, 11}, {12, 11}};
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawPolygon(arrow, 7);
    p.setBrush(QColor(255, 255, 200));
    p.drawRect(14, 18, 16, 10);
    p.drawLine(17, 21, 27, 21);
    p.drawLine(17, 24, 24, 24);
    p.end();
    // The hot spot is the arrow's tip at (0, 0), so the pick lands where the tip points.
    image.setText("hotX", "0");
    image.setText("hotY", "0");
    return image;
}

// Runs during static initialisation, so the template and the cursor are registered before the
// first CUebersetzungDlg is created.
const bool g_registered = [] {
    pellix::ui::RegisterDialogTemplate(CoreModule(), CUebersetzungDlg::IDD, TranslationTemplate());
    pellix::AddTypedResource<QImage>(CoreModule(), pellix::ResourceKind::Cursor, CUebersetzungDlg::IDC_PICK_CURSOR,
                                     std::make_shared<const QImage>(PickCursorImage()));
    return true;
}();

// While a left-click pick waits, the next left press anywhere in the program goes to the dialog
// and to nobody else.
class PressFilter : public QObject {
public:
    explicit PressFilter(CUebersetzungDlg* dlg) : m_dlg(dlg) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress || !m_dlg->IsPicking())
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // The press becomes a WM_LBUTTONDOWN carrying the global position, which is the screen
        // point PickAt expects.
        MSG msg{};
        msg.hwnd = m_dlg->GetSafeHwnd();
        msg.message = WM_LBUTTONDOWN;
        const QPoint global = mouse->globalPosition().toPoint();
        msg.pt = POINT{global.x(), global.y()};
        // In pick mode PreTranslateMessage calls PickAt and returns TRUE, so the Qt press is
        // swallowed; PickAt clears pick mode, so only the first press is taken.
        return m_dlg->PreTranslateMessage(&msg) != FALSE;
    }

private:
    CUebersetzungDlg* m_dlg;
};

} // namespace

// The settings and the entry count are read here already, so the first exchange shows them.
CUebersetzungDlg::CUebersetzungDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    (void)g_registered;
    if (CWinAppEx* app = AfxGetAppEx()) {
        m_bOpenAutomatically = app->m_bOpenTranslateDlg;
        m_bShowSilent = app->m_bShowSilentEntries;
        m_nEntries = static_cast<int>(app->GetNTranslations());
    }
}

CUebersetzungDlg::~CUebersetzungDlg()
{
    // The filter is removed before the unique_ptr deletes it, and only while the Qt application
    // object still exists.
    if (m_pPressFilter && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(m_pPressFilter.get());
}

void CUebersetzungDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SEARCH, m_comboSearch);
    DDX_Control(pDX, IDC_GERMAN, m_editGerman);
    DDX_Text(pDX, IDC_GERMAN, m_strGerman);
    DDX_Text(pDX, IDC_TRANSLATION, m_strTranslation);
    DDX_Text(pDX, IDC_HITS, m_strHits);
    DDX_Check(pDX, IDC_KEEP_GERMAN, m_bKeepGerman);
    DDX_Check(pDX, IDC_OPEN_AUTOMATICALLY, m_bOpenAutomatically);
    DDX_Check(pDX, IDC_SHOW_SILENT, m_bShowSilent);
    DDX_Text(pDX, IDC_ENTRY_COUNT, m_nEntries);
}

INT_PTR CUebersetzungDlg::DoModal()
{
    // Only a modal run makes EnterTranslation end the dialog; a modeless one stays open after each
    // entry.
    m_bModal = 1;
    return CDialog::DoModal();
}

void CUebersetzungDlg::FillControls()
{
    // Filling the translation edit is no edit of the translator's.
    m_bFilling = true;
    // Setting the translation edit sends EN_CHANGE, which OnTranslationChanged ignores while
    // m_bFilling is set.
    UpdateData(FALSE);
    m_bFilling = false;
}

BOOL CUebersetzungDlg::OnInitDialog()
{
    // The base's first exchange fills the controls too.
    m_bFilling = true;
    CDialog::OnInitDialog();
    m_bFilling = false;
    // The translation edit can be used only while "Keine Übersetzung" is unchecked.
    if (CWnd* translation = GetDlgItem(IDC_TRANSLATION))
        translation->EnableWindow(!m_bKeepGerman);
    CWinAppEx* app = AfxGetAppEx();
    if (app) {
        // Read again after the base's exchange has taken the control states into the members;
        // FillControls below pushes them to the controls.
        m_bOpenAutomatically = app->m_bOpenTranslateDlg;
        m_bShowSilent = app->m_bShowSilentEntries;
        CString caption;
        if (auto tmpl = pellix::ui::FindDialogTemplate(IDD))
            caption = tmpl->caption;
        // The caption is the template's caption plus the interface language's name; without a
        // template it starts with " - ".
        SetWindowText(caption + " - " + app->GetLanguageName(app->GetLanguageInterface()));
    }
    FillControls();
    return TRUE;
}

void CUebersetzungDlg::EnterTranslation(bool save)
{
    if (CWinAppEx* app = AfxGetAppEx()) {
        // The pair goes into the application's table and the count is refreshed; only OK writes
        // the table to disk, so a silent entry stays in memory.
        app->SetTranslationItem(m_strGerman, m_strTranslation);
        m_nEntries = static_cast<int>(app->GetNTranslations());
        if (save)
            app->SaveLanguageData();
    }
    FillControls();
    if (m_bModal)
        EndDialog(IDOK);
    m_bChanged = 0;
}

void CUebersetzungDlg::OnOK()
{
    UpdateData(TRUE);
    if (m_bKeepGerman)
        m_strTranslation = pellix::core::kTranslationKeepGerman;
    EnterTranslation(true);
}

void CUebersetzungDlg::OnSilentEntry()
{
    UpdateData(TRUE);
    // The silent marker replaces the typed translation; the pair is entered but not saved.
    m_strTranslation = pellix::core::kTranslationSilent;
    EnterTranslation(false);
}

CString CUebersetzungDlg::TypedWorkQuestion() const
{
    return CStringEx(27461u);
}

CString CUebersetzungDlg::TypedWorkCaption() const
{
    return CStringEx(27462u);
}

void CUebersetzungDlg::OnCancel()
{
    m_bChanged = 0;
    CDialog::OnCancel();
}

void CUebersetzungDlg::OnKeepGerman()
{
    UpdateData(TRUE);
    if (CWnd* translation = GetDlgItem(IDC_TRANSLATION))
        translation->EnableWindow(!m_bKeepGerman);
}

void CUebersetzungDlg::OnOpenAutomatically()
{
    UpdateData(TRUE);
    // Applied to the application at the click, not at OK, so a cancelled dialog keeps the change;
    // the silent-entries box below works the same way.
    if (CWinAppEx* app = AfxGetAppEx())
        app->m_bOpenTranslateDlg = m_bOpenAutomatically;
}

void CUebersetzungDlg::OnShowSilent()
{
    UpdateData(TRUE);
    if (CWinAppEx* app = AfxGetAppEx())
        app->m_bShowSilentEntries = m_bShowSilent;
}

void CUebersetzungDlg::OnTranslationChanged()
{
    // Only typing marks a change; the dialog's own fills run with m_bFilling set.
    if (!m_bFilling)
        m_bChanged = 1;
}

void CUebersetzungDlg::OnCopyGerman()
{
    // Selected and scrolled to the top so the whole text is seen marked; GetWindowText copies all
    // of it either way.
    m_editGerman.SetSel(0, -1);
    m_editGerman.LineScroll(-m_editGerman.GetLineCount());
    CString text;
    m_editGerman.GetWindowText(text);
    if (QGuiApplication::clipboard())
        QGuiApplication::clipboard()->setText(pellix::ui::ToQt(text));
}

void CUebersetzungDlg::OnEditAgain()
{
    CWinAppEx* app = AfxGetAppEx();
    if (!app)
        return;
    const LANGUAGES_TYPE lang = app->GetLanguageInterface();
    // A German interface has no translation to edit again: a message is shown and nothing else
    // happens.
    if (lang == LANGUAGE_GERMAN || lang == LANGUAGE_SWISS_GERMAN) {
        MessageBox(CStringEx(27463u), nullptr, MB_OK);
        return;
    }
    CString typed;
    m_comboSearch.GetWindowText(typed);
    CString german;
    // The box's text, a translation from the search list, is looked up in m_mapGerman for its
    // German text; when it is not found, nothing changes.
    if (app->m_mapGerman.Lookup(typed, german)) {
        m_strGerman = german;
        m_strTranslation = typed;
        // Set directly under m_bFilling, so the other controls keep their state and no change is
        // counted.
        m_bFilling = true;
        SetDlgItemText(IDC_GERMAN, m_strGerman);
        SetDlgItemText(IDC_TRANSLATION, m_strTranslation);
        m_bFilling = false;
    }
}

void CUebersetzungDlg::OnSearchChanged()
{
    CString typed;
    m_comboSearch.GetWindowText(typed);
    m_comboSearch.ResetContent();
    m_comboSearch.SetWindowText(typed);
    m_comboSearch.SetEditSel(typed.GetLength(), typed.GetLength());
    // Two characters or fewer search nothing and leave the hit count as it was: "Ha" searches
    // nothing, "Hau" searches.
    if (typed.GetLength() <= 2)
        return;
    CWinAppEx* app = AfxGetAppEx();
    if (!app)
        return;
    int hits = 0;
    POSITION pos = app->m_mapTranslate.GetStartPosition();
    // Matches are case-sensitive anywhere in a translation and follow the map's order; the search
    // stops at 20, so which ones appear depends on that order, and the sorted box then reorders
    // them.
    while (pos && hits < kMaxHits) {
        CString german, translation;
        app->m_mapTranslate.GetNextAssoc(pos, german, translation);
        if (translation.Find(typed) >= 0) {
            m_comboSearch.AddString(translation);
            ++hits;
        }
    }
    // What the translator typed meanwhile stays: the controls are read before they are refilled.
    UpdateData(TRUE);
    m_strHits = CStringEx::ltoa(hits);
    FillControls();
}

void CUebersetzungDlg::BeginPick(bool emptyList)
{
    m_bPickMode = 1;
    // The cursor in force is kept, to be restored when the pick ends.
    m_hCursorBeforePick = ::SetCursor(::LoadCursor(CoreModule(), MAKEINTRESOURCE(IDC_PICK_CURSOR)));
    SetCapture();
    if (emptyList)
        m_comboSearch.ResetContent();
    // The filter is installed once and stays until the dialog is destroyed; it acts only while the
    // dialog reports picking.
    if (!m_pPressFilter && QCoreApplication::instance()) {
        m_pPressFilter = std::make_unique<PressFilter>(this);
        QCoreApplication::instance()->installEventFilter(m_pPressFilter.get());
    }
}

void CUebersetzungDlg::OnPick()
{
    BeginPick(true);
}

void CUebersetzungDlg::StartWindowPick()
{
    // A pick that keeps what the list already holds.
    BeginPick(false);
}

void CUebersetzungDlg::OnCatchMouse()
{
    // With the capture, a right release over another window still reaches OnRButtonUp.
    SetCapture();
}

BOOL CUebersetzungDlg::PreTranslateMessage(MSG* pMsg)
{
    if (m_bPickMode && pMsg->message == WM_LBUTTONDOWN) {
        PickAt(CPoint(pMsg->pt.x, pMsg->pt.y));
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CUebersetzungDlg::PickAt(CPoint screen)
{
    // Pick mode ends first, so later presses go their usual way.
    m_bPickMode = 0;
    CWnd* picked = CWnd::FromHandle(::WindowFromPoint(screen));
    if (!picked)
        return;
    CString text;
    picked->GetWindowText(text);
    // The picked window's own text is added even when empty and without a handle; its children, or
    // its siblings when it has none, follow with their handles as item data, and empty texts are
    // skipped.
    m_comboSearch.AddString(text);
    CWnd* owner = picked;
    if (!picked->GetWindow(GW_CHILD) && picked->GetParent())
        owner = picked->GetParent();
    for (CWnd* child = owner->GetWindow(GW_CHILD); child; child = child->GetNextWindow(GW_HWNDNEXT)) {
        CString childText;
        child->GetWindowText(childText);
        if (childText.IsEmpty())
            continue;
        const int index = m_comboSearch.AddString(childText);
        if (index >= 0)
            m_comboSearch.SetItemData(index, reinterpret_cast<DWORD_PTR>(child->GetSafeHwnd()));
    }
    ::ReleaseCapture();
    ::SetCursor(m_hCursorBeforePick);
    // Posted, so the first entry is selected after this message is done; with the sorted list,
    // entry 0 is the alphabetically first text, not necessarily the picked one.
    PostMessage(WM_USER + 12);
}

void CUebersetzungDlg::OnRButtonUp(UINT nFlags, CPoint point)
{
    CPoint screen = point;
    ClientToScreen(&screen);
    CWnd* picked = CWnd::FromHandle(::WindowFromPoint(screen));
    // The dialog and its own controls are never taken; on another window, the child under the
    // point is used when there is one.
    if (picked && picked != this && picked->GetParent() != this) {
        CPoint local = screen;
        picked->ScreenToClient(&local);
        if (CWnd* child = CWnd::FromHandle(::ChildWindowFromPoint(picked->GetSafeHwnd(), local)))
            picked = child;
        CString text;
        picked->GetWindowText(text);
        CString german;
        CWinAppEx* app = AfxGetAppEx();
        // A text found in m_mapGerman is a translation and is shown with its German text; any
        // other text becomes the German text with an empty translation.
        if (app && app->m_mapGerman.Lookup(text, german)) {
            m_strGerman = german;
            m_strTranslation = text;
        } else {
            m_strGerman = text;
            m_strTranslation.Empty();
        }
        FillControls();
    }
    ::ReleaseCapture();
    SetFocus();
    CDialog::OnRButtonUp(nFlags, point);
}

LRESULT CUebersetzungDlg::OnSelectFirstHit(WPARAM, LPARAM)
{
    m_comboSearch.SetCurSel(0);
    return 0;
}

void CUebersetzungDlg::SetTranslationText(CString text)
{
    m_strTranslation = text;
    // The keep-German box follows the text, but the controls show it only at the next
    // FillControls.
    m_bKeepGerman = text == pellix::core::kTranslationKeepGerman ? 1 : 0;
    m_bChanged = 0;
}
