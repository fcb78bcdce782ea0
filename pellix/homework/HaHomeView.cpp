/*
 * Fills the right-hand pane for a loaded homework and handles its two buttons. OnUpdate reads the
 * current node, the file path and the shared homework document from the navigation tree. It keeps
 * only a weak reference in m_pHomework and fills the prompt, font line, title, file label,
 * instructions and task list from the document. The send-back button is shown only when
 * GetAnswerMail finds an address; SendHomeworkBack mails the tree's homework file, and when no
 * mail program takes it, OfferToSaveInstead lets the learner copy the file elsewhere. Closing and
 * a vanished medium are not handled here: both are posted back to the tree as WM_TREECOMMAND
 * messages.
 */
#include "pellix/homework/HaHomeView.h"

#include "boxtree/BoxtreeDoc.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/controls/MessageBoxDontShow.h"
#include "outside/postlet/IMapi.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/Messages.h"
#include "pellix/homework/HomeworkFile.h"
#include "pellix/homework/HomeworkPaneRules.h"
#include "pellix/panes/ShellAccess.h"
#include "pellix/tree/LeftView.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/ui/QtSink.h"

#include <algorithm>

using namespace pellix::homework;

IMPLEMENT_DYNCREATE(CHaHomeView, CFormView)

BEGIN_MESSAGE_MAP(CHaHomeView, CFormView)
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_BN_CLICKED(CHaHomeView::kClose, OnCloseHomework)
    ON_BN_CLICKED(CHaHomeView::kSendBack, OnSendBack)
END_MESSAGE_MAP()

CHaHomeView::CHaHomeView() : CFormView(static_cast<UINT>(IDD)), m_brushWhite(RGB(255, 255, 255))
{
    // Created once and set on the title static at every update; the size is in tenths of a point,
    // so 120 gives 12 pt.
    m_fontTitle.CreatePointFont(120, "MS SanS Serif");
    // On resizing only the list's bottom edge follows the view.
    m_listTasks.m_bStretchHorz = 0;
}

CHaHomeView::~CHaHomeView() = default;

// Binds the controls to their members and moves m_strPrompt and m_strFontLine into their statics;
// OnUpdate sets both strings before calling UpdateData(FALSE), which runs this outward.
void CHaHomeView::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    DDX_Control(pDX, kViewer, m_treeViewer);
    DDX_Control(pDX, kSendBack, m_btnSendBack);
    DDX_Control(pDX, kClose, m_btnClose);
    DDX_Control(pDX, kInstructions, m_editInstructions);
    DDX_Control(pDX, kTitle, m_staticTitle);
    DDX_Control(pDX, kTasks, m_listTasks);
    DDX_Text(pDX, kPrompt, m_strPrompt);
    DDX_Text(pDX, kFontLine, m_strFontLine);
}

void CHaHomeView::OnUpdate(CView*, LPARAM, CObject*)
{
    CLeftView* tree = GetLeftView();
    // Without a live tree nothing can be read, so the pane keeps what it showed before.
    if (!tree || !tree->GetSafeHwnd())
        return;
    // The template's texts first: the pane shows its buttons in the interface language also when
    // the homework does not open below. What is filled in afterwards is the homework's own.
    if (CWinAppEx* app = AfxGetAppEx()) {
        app->SetWndNoTranslation(nullptr);
        // GetDlgItem returns null for an id the template lacks, and the check below skips such
        // entries.
        for (CWnd* wnd : std::initializer_list<CWnd*>{&m_staticTitle, &m_editInstructions, &m_listTasks,
                                                      GetDlgItem(kFontLine), GetDlgItem(kPrompt), GetDlgItem(kFile),
                                                      &m_treeViewer})
            if (wnd)
                app->SetWndNoTranslation(wnd);
        app->Translate(this);
    }
    HTREEITEM node = tree->GetCurrentItem();
    const CFileName path = tree->GetHomeworkPath();
    if (!pellix::panes::FileExists(path)) {
        // The medium went away: the tree searches again and replaces this pane.
        tree->PostMessage(WM_TREECOMMAND, 0, 0);
        return;
    }
    // The tree owns the document, and the pane stores only a weak pointer to it; SendHomeworkBack
    // locks it again when the button is pressed.
    std::weak_ptr<CBoxtreeDoc> weak;
    tree->GetHomeworkDocument(weak);
    m_pHomework = weak;
    const std::shared_ptr<CBoxtreeDoc> homework = weak.lock();
    // Without a document the pane stops after the translation pass, and the earlier contents stay
    // in place.
    if (!homework)
        return;
    // The profile is optional: without a CPellixDoc, ownFont stays FALSE and the label falls back
    // to "Standard".
    auto* profile = dynamic_cast<CPellixDoc*>(GetDocument());
    if (profile)
        profile->LoadHomeworkFont(homework.get());

    const CString nodeText = tree->GetItemText(node);
    m_strPrompt = PromptText(nodeText);
    CString face;
    BOOL embedded = FALSE;
    // When there is no profile or GetHomeworkFont fails, face stays empty and embedded stays FALSE
    // for FontLineText.
    const BOOL ownFont = profile && profile->GetHomeworkFont(face, embedded);
    // The profile keeps its font label as written ("Standard" by default); it is shown translated.
    CString fontLabel = profile ? profile->m_strFontLabel : CString("Standard");
    if (CWinAppEx* app = AfxGetAppEx())
        app->Translate(fontLabel);
    m_strFontLine = FontLineText(ownFont, face, embedded, fontLabel);
    // Must follow both assignments above, since it pushes m_strPrompt and m_strFontLine into their
    // statics.
    UpdateData(FALSE);

    CString address;
    // The address is only a probe here; SendHomeworkBack runs the same check again before it sends
    // anything.
    m_btnSendBack.ShowWindow(GetAnswerMail(homework->m_RootFrame, address) ? SW_SHOW : SW_HIDE);
    RedrawWindow();

    // Set after the translation pass so the title shows the node text in the 12-point font.
    m_staticTitle.SetFont(&m_fontTitle);
    m_staticTitle.SetWindowText(nodeText);
    // Beside a homework of the same name on another medium, the file names its medium.
    SetDlgItemText(kFile, pellix::TranslatedWithName(pellix::ui::Text("Datei: %1"), tree->GetHomeworkFileLabel(node)));
    // The homework shared_ptr keeps the document alive until this method ends, so the references
    // passed here stay valid.
    m_editInstructions.SetWindowText(InstructionsText(*homework));
    FillTasks(tree, node, *homework);

    // Modal: OnUpdate returns only after the learner dismisses the hint.
    if (ShowsMailHint(path)) {
        CMessageBoxDontShow hint(kIdsMailHint, kIdsNote, nullptr, 0);
        hint.DoModal();
    }
}

void CHaHomeView::FillTasks(CLeftView* tree, HTREEITEM homeworkNode, CBoxtreeDoc& homework)
{
    // Rows are cleared on every update, but the columns are added only while the list has none, so
    // repeated updates do not multiply them.
    m_listTasks.DeleteAllItems();
    // All three image slots use the tree's image list, so a row's image index means the same icon
    // as in the tree.
    for (int type : {LVSIL_NORMAL, LVSIL_SMALL, LVSIL_STATE})
        m_listTasks.SetImageList(&tree->m_ImageList, type);
    if (m_listTasks.GetColumnCount() == 0) {
        m_listTasks.AddColumn(-1, kIdsColumnTask, 200);
        m_listTasks.AddColumn(-1, kIdsColumnContent, 150);
        m_listTasks.AddColumn(-1, kIdsColumnProgress, 200);
    }
    CTreeCtrl& nodes = tree->GetTreeCtrl();
    // A null node leaves an empty list that still has its columns.
    if (!homeworkNode)
        return;
    // One row per child of the homework node, in tree order; the child's tree handle is kept as
    // the row's item data.
    for (HTREEITEM child = nodes.GetChildItem(homeworkNode); child; child = nodes.GetNextSiblingItem(child)) {
        const CString name = nodes.GetItemText(child);
        const int image = tree->m_ImageList.GetNItemFromRessID(tree->GetItemIconId(child));
        const int row = m_listTasks.InsertItem(m_listTasks.GetItemCount(), name, image);
        // A failed insert skips only that child and does not end the loop.
        if (row < 0)
            continue;
        m_listTasks.SetItemData(row, reinterpret_cast<DWORD_PTR>(child));
        // The task frame is looked up by the child's text; a child with no matching frame gets
        // blank content and progress columns.
        if (CBoxtreeFrame* task = GetTask(homework.m_RootFrame, name)) {
            m_listTasks.SetItemText(row, 1, TaskContentText(*task));
            m_listTasks.SetItemText(row, 2, TaskProgressText(*task));
        }
    }
}

void CHaHomeView::OnCloseHomework()
{
    // The chosen homework name is cleared before the command is posted, so the tree reads it as
    // empty when it handles the message later.
    if (CLeftView* tree = GetLeftView(); tree && tree->GetSafeHwnd()) {
        tree->m_strChosenHomework.Empty();
        tree->PostMessage(WM_TREECOMMAND, 14, 0);
    }
}

void CHaHomeView::OnSendBack()
{
    SendHomeworkBack();
}

void CHaHomeView::SendHomeworkBack()
{
    SendHomeworkBack(COleDateTime::GetCurrentTime());
}

void CHaHomeView::SendHomeworkBack(const COleDateTime& today)
{
    const std::shared_ptr<CBoxtreeDoc> homework = m_pHomework.lock();
    CLeftView* tree = GetLeftView();
    CString address;
    // These are the same conditions that decide the button's visibility in OnUpdate; if any one
    // fails, the press does nothing.
    if (!homework || !tree || !GetAnswerMail(homework->m_RootFrame, address))
        return;
    // The subject stays alive until Send has returned: the mail keeps only a pointer to it.
    const CString subject = MailSubject(today);
    const CString body = pellix::panes::TranslatedText(kIdsMailBody);
    // The attachment is the file as it is on disk; the document is not saved first.
    const CString path = tree->GetHomeworkPath();
    CIMapi mail;
    mail.To(address);
    mail.Subject(subject);
    mail.Text(body);
    mail.Attach(path, nullptr);
    // On success the learner gets a confirmation; any failure falls through to the offer to save,
    // together with whether a mail program was missing.
    if (mail.Send(0)) {
        MessageBox(pellix::panes::TranslatedText(kIdsMailSent), pellix::panes::TranslatedText(kIdsHomework), MB_OK);
        return;
    }
    OfferToSaveInstead(path, mail.NoMailProgram());
}

// No mail program took the mail (none set up, or it failed): the learner hears so and where the
// homework is, and may save it somewhere, a stick or a folder, to send it another way.
void CHaHomeView::OfferToSaveInstead(const CString& path, bool noMailProgram)
{
    const CString caption = pellix::panes::TranslatedText(kIdsHomework);
    const CString why = noMailProgram
                            ? pellix::Translated(pellix::ui::Text("Auf diesem Rechner ist kein E-Mail-Programm eingerichtet."))
                            : pellix::Translated(pellix::ui::Text("Die Hausaufgabe konnte keinem E-Mail-Programm übergeben werden. "
                                                                  "Auf diesem Rechner ist wohl keines eingerichtet."));
    const CString where = pellix::TranslatedWithName(pellix::ui::Text("Die Hausaufgabe liegt hier:\r\n%1"),
                                                     path);
    if (MessageBox(why + "\r\n\r\n" + where + "\r\n\r\n"
                       + pellix::Translated(pellix::ui::Text("Möchten Sie die Hausaufgabe stattdessen speichern, um sie "
                                                             "selbst zu verschicken?")),
                   caption, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    // The name starts after the last slash of either kind. For "/media/x/Aufgabe.hx", slash is 8,
    // name is "Aufgabe.hx", dot is 7 and ext is "hx"; with no slash at all, the whole path is the
    // name.
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    const CString name = path.Mid(slash + 1);
    const int dot = name.ReverseFind('.');
    // Because the test is dot > 0, a name that only begins with a dot counts as having no
    // extension.
    const CString ext = dot > 0 ? name.Mid(dot + 1) : CString();
    CString filter = pellix::Translated(pellix::ui::Text("Hausaufgabe"));
    // The filter is a description and pattern pair separated by '|' and ended by '||', e.g.
    // "Hausaufgabe (*.hx)|*.hx||"; without an extension the pattern is *.*.
    filter += ext.IsEmpty() ? CString("|*.*||") : " (*." + ext + ")|*." + ext + "||";
    // FALSE makes this a save dialog; it proposes the original name and extension and asks before
    // overwriting a file.
    CFileDialog dialog(FALSE, ext.IsEmpty() ? nullptr : ext.GetString(), name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       filter, this);
    if (dialog.DoModal() != IDOK)
        return;
    const CString target = dialog.GetPathName();
    // The copy is written beside the target and renamed into place: never a half-written file.
    // Chosen as the file itself, it is already there.
    if (!CopyFile(path, target, FALSE) && GetLastError() != ERROR_SHARING_VIOLATION) {
        MessageBox(pellix::Translated(pellix::ui::Text("Die Hausaufgabe konnte dort nicht gespeichert werden.")), caption, MB_OK | MB_ICONERROR);
        return;
    }
    MessageBox(pellix::Translated(pellix::ui::Text("Die Hausaufgabe wurde gespeichert.")), caption, MB_OK | MB_ICONINFORMATION);
}

// The handle check lets size and scroll messages arrive before the list is bound without touching
// it.
void CHaHomeView::AdaptList()
{
    if (m_listTasks.GetSafeHwnd())
        m_listTasks.AdaptSizeToView(TRUE);
}

// The size handler and both scroll handlers let the base class move the form first and then refit
// the list.
void CHaHomeView::OnSize(UINT nType, int cx, int cy)
{
    CFormView::OnSize(nType, cx, cy);
    AdaptList();
}

void CHaHomeView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CFormView::OnHScroll(nSBCode, nPos, pScrollBar);
    AdaptList();
}

void CHaHomeView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CFormView::OnVScroll(nSBCode, nPos, pScrollBar);
    AdaptList();
}

HBRUSH CHaHomeView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // The view itself and a null window both map to id 0 and get white; the listed statics get
    // white by id, and every other control keeps the base colours.
    const int id = pWnd && pWnd != this ? pWnd->GetDlgCtrlID() : 0;
    switch (id) {
    case kTitle:
    case kInstructions:
    case kPrompt:
    case kFontLine:
    case kTaskLabel:
    case -1: // the statics without an id
    case 0xFFFF:
    case 0: // the view itself
        // The text background is made white so it matches the returned brush.
        pDC->SetBkColor(RGB(255, 255, 255));
        return m_brushWhite;
    default:
        return CFormView::OnCtlColor(pDC, pWnd, nCtlColor);
    }
}

// The platform's form view does not ask the colour handler for its own background.
BOOL CHaHomeView::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillRect(&client, &m_brushWhite);
    return TRUE;
}
