// Every text of the program's dialogs and panes fits its control, and no control lies over
// another, in German and in English, at the screen this test program is started with (CTest
// starts it once per screen size the program is made for).
//
// A dialog is made from each registered template; the dialogs that set their texts as they run
// (a book's question and answers, the reward's buttons, the options' values, a message) are also
// run as the program runs them and measured once shown, and again after a click that changes
// their texts. A pane is made in the real main window, as the tree's view switch makes it. Each
// static text, button, check box and group box is measured with its own font: its text, wrapped
// where the control wraps, must lie inside it, and a control inside a group box clear of its frame;
// a drop list's entries fit beside its arrow, and a dialog's title fits its title bar.
#include "../FrameTestSupport.h"

#include "core/classes/app/Languages.h"
#include "core/classes/app/MonitorDiagonalSelect.h"
#include "core/classes/controls/MessageBoxDontShow.h"
#include "core/classes/controls/MyFontDlg.h"
#include "core/classes/text/TextPropDialog.h"
#include "craftbay/FragenEditor.h"
#include "craftbay/Segmentdialog.h"
#include "outside/diagnose/AufgabenDialog.h"
#include "outside/diagnose/DiagnoseFenster.h"
#include "outside/diagnose/ListDialogs.h"
#include "pagewell/ExportAudioDataDlg.h"
#include "pagewell/FragenDialog.h"
#include "pagewell/LesenBelohnung.h"
#include "pagewell/LesenFarben.h"
#include "pellix/app/AboutDlg.h"
#include "pellix/app/MainFrame.h"
#include "pellix/app/OptionDialog.h"
#include "pellix/books/BookView.h"
#include "pellix/dialogs/ShowPictureDialog.h"
#include "pellix/print/DruckstationView.h"
#include "platform/base/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FormView.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/QtText.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ui.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QImage>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Controls laid over others on purpose; anything else that overlaps is a fault.
struct Overlay {
    const char* where; // dialog id or pane class
    int control;       // the control lying over others (any of the pair)
    const char* reason;
};
const Overlay kOverlays[] = {
    // The word-list pane's instruction and its exercise settings are pages of one tab; the pane
    // shows one page at a time as the tab changes.
    {"dialog 129", 1075, "instruction page over the settings page"},
    {"CDiagnoseView", 1075, "instruction page over the settings page"},
    // The colour preview's line, segment and fixation letter are edits laid over each other.
    {"reading colours", 42, "preview line under its parts"},
    {"reading colours", 43, "preview segment under its fixation letter"},
};

bool IsOverlay(const std::string& where, int a, int b)
{
    for (const Overlay& o : kOverlays)
        if (where == o.where && (o.control == a || o.control == b))
            return true;
    return false;
}

std::string Utf8(const CString& s)
{
    return pellix::Cp1252ToUtf8(std::string(s.View()));
}

// What the control shows of its text: a single '&' marks a mnemonic.
QString Shown(const CString& text, bool prefix)
{
    QString t = pellix::ui::ToQt(text);
    if (!prefix)
        return t;
    QString out;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'&' && i + 1 < t.size())
            ++i;
        out += t[i];
    }
    return out;
}

// The rows a line of text can touch, descenders included (Qt's height rounds the descent down).
int CellHeight(const QFont& font)
{
    const QFontMetricsF exact(font);
    return static_cast<int>(std::ceil(exact.ascent() - 0.01) + std::ceil(exact.descent() - 0.01));
}

// Width and height of text wrapped at width w (no wrapping when w is 0).
QSize TextSize(const QFont& font, const QString& text, int w)
{
    const QFontMetrics fm(font);
    const QRect r = w > 0 ? fm.boundingRect(QRect(0, 0, w, 100000), Qt::TextWordWrap, text)
                          : fm.boundingRect(QRect(0, 0, 100000, 100000), 0, text);
    const int lines = std::max(1, (r.height() + fm.lineSpacing() / 2) / fm.lineSpacing());
    return QSize(r.width(), (lines - 1) * fm.lineSpacing() + CellHeight(font));
}

struct Checker {
    std::vector<std::string> faults;

    void Fault(const std::string& where, CWnd* c, const std::string& what)
    {
        CString text;
        c->GetWindowText(text);
        std::ostringstream s;
        s << where << ", control " << c->GetDlgCtrlID() << " \"" << Utf8(text) << "\": " << what;
        faults.push_back(s.str());
    }

    static CRect RectIn(CWnd* c, CWnd* parent)
    {
        CRect r;
        c->GetWindowRect(&r);
        parent->ScreenToClient(&r);
        return r;
    }

    // The room the text needs in a control of width w, or an empty size for controls whose text
    // is not measured (pictures, owner-drawn controls, edits, lists).
    static std::optional<QSize> Needed(CWnd* c, int w)
    {
        CString text;
        c->GetWindowText(text);
        QWidget* widget = c->GetWidget();
        if (!widget || (text.IsEmpty() && !qobject_cast<QComboBox*>(widget)))
            return std::nullopt;
        const DWORD style = c->GetStyle();
        const QFontMetrics fm(widget->font());
        if (qobject_cast<QGroupBox*>(widget))
            return QSize(fm.horizontalAdvance(Shown(text, true)) + 16, CellHeight(widget->font()));
        if (dynamic_cast<CStatic*>(c)) {
            // Texts that wrap at the control's width; pictures and the like show no text.
            if ((style & SS_TYPEMASK) > SS_RIGHT)
                return std::nullopt;
            return TextSize(widget->font(), Shown(text, true), w);
        }
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo && !combo->isEditable()) {
            // A drop list shows its chosen entry whole beside the arrow: every entry must fit.
            int widest = 0;
            for (int i = 0; i < combo->count(); ++i)
                widest = std::max(widest, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
            if (widest == 0)
                return std::nullopt;
            QStyleOptionComboBox option;
            option.initFrom(combo);
            const QSize room = combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                                QSize(widest, fm.height()), combo);
            return QSize(room.width(), 0);
        }
        if (!dynamic_cast<CButton*>(c))
            return std::nullopt;
        const DWORD type = style & BS_TYPEMASK;
        const QString shown = Shown(text, true);
        const bool multiline = (style & BS_MULTILINE) != 0;
        switch (type) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON: {
            // The frame and the focus mark take a few pixels on each side.
            return TextSize(widget->font(), shown, multiline ? w - 8 : 0) + QSize(8, 4);
        }
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: {
            const int box = widget->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget)
                            + widget->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, widget);
            return TextSize(widget->font(), shown, multiline ? w - box : 0) + QSize(box, 0);
        }
        default: return std::nullopt;
        }
    }

    static bool Visible(CWnd* c) { return c->GetWidget() && !c->GetWidget()->isHidden(); }
    // Group boxes and tabs frame the controls inside them (a dialog may bind a group box to a
    // static object: the window decides).
    static bool IsContainer(CWnd* c)
    {
        return qobject_cast<QGroupBox*>(c->GetWidget()) || dynamic_cast<CTabCtrl*>(c);
    }

    // A window manager cuts a title its bar cannot hold beside the window's icon and buttons.
    void CheckCaption(QWidget* window, const std::string& where)
    {
        const QString caption = window->windowTitle();
        if (caption.isEmpty())
            return;
        // A window manager's title font is bold and about a quarter larger than the dialogs'
        // (openbox's default theme); its bar also holds the window's icon and three buttons.
        QFont font = window->font();
        font.setBold(true);
        constexpr int kIconAndButtons = 100;
        const int needed = QFontMetrics(font).horizontalAdvance(caption) * 5 / 4 + kIconAndButtons;
        if (needed > window->width()) {
            std::ostringstream s;
            s << where << ", title \"" << caption.toStdString() << "\": needs " << needed << ", has "
              << window->width();
            faults.push_back(s.str());
        }
    }
    void CheckCaption(CWnd* window, const std::string& where) { CheckCaption(window->GetWidget(), where); }

    // The children of parent: texts that do not fit, controls outside it, controls on others.
    void Check(CWnd* parent, const std::string& where)
    {
        CRect client;
        parent->GetClientRect(&client);
        std::vector<CWnd*> children;
        for (CWnd* c = parent->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
            if (Visible(c))
                children.push_back(c);
        for (CWnd* c : children) {
            const CRect r = RectIn(c, parent);
            // A pane scrolls to what lies past its edge; a dialog cuts it off.
            if (!dynamic_cast<CScrollView*>(parent) && (r.right > client.right + 1 || r.bottom > client.bottom + 1))
                Fault(where, c, "reaches past its window's edge");
            if (auto need = Needed(c, r.Width())) {
                if (need->width() > r.Width() || need->height() > r.Height()) {
                    std::ostringstream s;
                    s << "needs " << need->width() << "x" << need->height() << ", has " << r.Width() << "x"
                      << r.Height();
                    Fault(where, c, s.str());
                }
            }
            if (dynamic_cast<CDialog*>(c))
                Check(c, where + " > " + std::to_string(c->GetDlgCtrlID()));
        }
        for (size_t i = 0; i < children.size(); ++i)
            for (size_t j = i + 1; j < children.size(); ++j) {
                CWnd *a = children[i], *b = children[j];
                if (IsContainer(a) != IsContainer(b) && !IsOverlay(where, a->GetDlgCtrlID(), b->GetDlgCtrlID())) {
                    // A control inside a group box keeps clear of the box's frame line.
                    CWnd* box = IsContainer(a) ? a : b;
                    CWnd* inside = box == a ? b : a;
                    const CRect frame = RectIn(box, parent), r = RectIn(inside, parent);
                    CRect inner = frame;
                    inner.DeflateRect(2, 0, 2, 3); // the line is the box's last row but one
                    CRect both;
                    if (qobject_cast<QGroupBox*>(box->GetWidget()) && both.IntersectRect(frame, r) &&
                        (r.left < inner.left || r.right > inner.right || r.bottom > inner.bottom))
                        Fault(where, inside, "lies on the frame of group " + std::to_string(box->GetDlgCtrlID()));
                }
                if (IsContainer(a) || IsContainer(b))
                    continue;
                CRect both;
                if (!both.IntersectRect(RectIn(a, parent), RectIn(b, parent)))
                    continue;
                if (IsOverlay(where, a->GetDlgCtrlID(), b->GetDlgCtrlID()))
                    continue;
                Fault(where, a, "lies over control " + std::to_string(b->GetDlgCtrlID()));
            }
    }
};

class LayoutFit : public FrameTestBase, public ::testing::WithParamInterface<LANGUAGES_TYPE> {
protected:
    void SetUp() override
    {
        FrameTestBase::SetUp();
        std::filesystem::copy_file(std::filesystem::path(PELLIX_DATA_DIR) / "en_US.csv", m_base / "en_US.csv");
        m_app->SetLanguageInterface(GetParam());
        m_screen = QGuiApplication::primaryScreen()->geometry().size();
    }

    std::string Language() const { return GetParam() == LANGUAGE_ENGLISH ? "English" : "German"; }

    void Report(const Checker& checker)
    {
        std::ostringstream s;
        for (const std::string& f : checker.faults)
            s << "\n  " << f;
        EXPECT_TRUE(checker.faults.empty()) << Language() << " at " << m_screen.width() << "x" << m_screen.height()
                                            << ":" << s.str();
    }

    // Under a window manager with PELLIX_TEST_SHOTS naming a folder: the screen as it is now, for
    // a person to look at the titles and texts the measures cannot judge.
    void Shot(const std::string& name) const
    {
        const char* folder = std::getenv("PELLIX_TEST_SHOTS");
        if (!folder || !*folder)
            return;
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        const std::string file = std::string(folder) + "/" + Language() + "-" + name + ".png";
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(file));
    }

    // The main window on the profile, shown; null when it could not be made. It deletes itself
    // with its window.
    CMainFrame* ShowMainFrame(CCreateContext& context)
    {
        auto* frame = new CMainFrame;
        context.m_pCurrentDoc = m_doc.get();
        if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context))
            return nullptr;
        m_app->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        return frame;
    }

    // A pane of this class made in the frame's right side in place of the one there.
    static CView* MakePane(CMainFrame& frame, CRuntimeClass* cls, CCreateContext& context)
    {
        frame.m_wndSplitter.DeleteView(0, 1);
        if (!frame.m_wndSplitter.CreateView(0, 1, cls, CSize(100, 100), &context))
            return nullptr;
        frame.m_wndSplitter.RecalcLayout();
        return dynamic_cast<CView*>(frame.m_wndSplitter.GetPane(0, 1));
    }

    QSize m_screen;
};

TEST_P(LayoutFit, EveryDialogTemplateFitsItsTexts)
{
    Checker checker;
    std::set<UINT> seen;
    for (HINSTANCE module : pellix::ResourceChain()) {
        for (UINT id : pellix::ModuleResourceIds(module, pellix::ResourceKind::Dialog)) {
            auto found = pellix::FindTypedResource<pellix::ui::DialogTemplate>(module, pellix::ResourceKind::Dialog, id);
            if (!found || !seen.insert(id).second)
                continue;
            // A page or form is measured as a window of its own.
            pellix::ui::DialogTemplate t = *found;
            t.style = (t.style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
            CDialog dialog;
            ASSERT_TRUE(dialog.CreateIndirect(t, nullptr)) << id;
            m_app->Translate(&dialog);
            checker.Check(&dialog, "dialog " + std::to_string(id));
            if ((found->style & WS_CAPTION) == WS_CAPTION && !(found->style & WS_CHILD))
                checker.CheckCaption(&dialog, "dialog " + std::to_string(id));
            dialog.DestroyWindow();
        }
    }
    EXPECT_GT(seen.size(), 50u);
    Report(checker);
}

// A dialog as the program runs it, and the clicks after which it shows other texts.
struct RunningDialog {
    std::string name;
    std::unique_ptr<CDialog> dialog;
    std::vector<std::pair<std::string, std::function<void(CDialog&)>>> then;
};

TEST_P(LayoutFit, EveryDialogFitsItsTextsOnceShown)
{
    // A reading's question with a long answer.
    CTextFrage question;
    question.m_strTextVorher = pellix::FromUtf8("Was steht am Ende am Himmel, als die Sonne kommt?");
    for (const char* answer : {"ein bunter Bogen", "ein Flugzeug mit langen Flügeln", "der Mond"})
        question.antworten.AddTail(pellix::FromUtf8(answer));
    question.m_strAntwortRichtig = pellix::FromUtf8("ein bunter Bogen");
    // A collected picture of a story.
    const std::filesystem::path picture = m_base / "Bilder" / "Die kleine Maus 5.bmp";
    std::filesystem::create_directories(picture.parent_path());
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(QString::fromStdString(picture.string())));
    const CString picturePath(picture.string().c_str());
    LOGFONTA font{};
    font.lfHeight = -27;
    std::strcpy(font.lfFaceName, "Arial");
    CMapStringToString userSegments;
    const CMapStringToPtr folders;

    std::vector<RunningDialog> dialogs;
    auto add = [&](std::string name, CDialog* dialog) -> RunningDialog& {
        dialogs.push_back({std::move(name), std::unique_ptr<CDialog>(dialog), {}});
        return dialogs.back();
    };
    auto click = [](int id) {
        return [id](CDialog& d) {
            d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(d.GetDlgItem(id)->GetSafeHwnd()));
        };
    };
    auto* asked = new CFragenDialog(&question, nullptr, 2, 3);
    asked->m_strFontFace = "Arial";
    add("question", asked).then.emplace_back("answered", click(static_cast<int>(CFragenDialog::kFirstAnswer)));
    add("question bars", new CLesenBelohnung(nullptr, 12, 3, 15));
    auto* reward = new CShowPictureDialog(nullptr, picturePath);
    reward->m_strTitle = "Die kleine Maus";
    add("reward picture", reward);
    auto* large = new CShowPictureDialog(nullptr, picturePath);
    large->m_strTitle = "Die kleine Maus";
    large->m_strCaption = pellix::FromUtf8("Am Abend sitzt sie am Feuer unter den Sternen.");
    add("large picture", large);
    add("options", new COptionDialog(m_doc.get()));
    add("font", new CMyFontDlg(&font, 8, 72));
    add("answer key", new CInputScancodeDialog(nullptr, 0x39))
        .then.emplace_back("key pressed", [](CDialog& d) { static_cast<CInputScancodeDialog&>(d).TakeKey(VK_RETURN, 0); });
    add("about", new CAboutDlg);
    add("reading colours", new CLesenFarben(nullptr));
    add("text properties", new CTextPropDialog(0));
    add("screen size", new CMonitorDiagonalSelect(nullptr));
    add("audio export", new CExportAudioDataDlg(nullptr));
    add("question editor", new CEditFrage(&question, nullptr));
    add("answer editor", new CEditAntwortText(nullptr));
    add("segments", new CSegmentdialog(pellix::FromUtf8("Der verlorene Schlüssel"), nullptr, &userSegments, nullptr));
    add("new list folder", new CNewListFolderDlg(nullptr, folders));
    add("new word list", new CNewWortlisteDialog(nullptr));
    auto* details = new CWortListDetailsDlg(nullptr, "", CPoint(0, 0), nullptr, nullptr, 0, "");
    details->m_Liste.m_strBeschreibung = pellix::FromUtf8("Zahlwörter von eins bis zwölf für Kinder, die Zahlen lesen lernen");
    details->m_Liste.m_strAnweisung = pellix::FromUtf8("Lies das Wort und zeige die Zahl mit den Fingern.");
    add("word-list details", details);
    // The word-list exercises' instructions.
    add("task 1", new CAufgabeDialogT1T5(nullptr, nullptr));
    add("task 2", new CAufgabeDialogT2T6(nullptr, nullptr));
    add("task 3", new CAufgabeDialogT3T7(nullptr, nullptr));
    add("task 4", new CAufgabeDialogT4(nullptr, nullptr));
    add("task 8", new CAufgabeDialogT8(nullptr, nullptr));
    // The word-list exercise window while it waits for an answer, then with its settings bar open.
    const std::filesystem::path list = m_base / "Tiere.wrdlst";
    {
        CWortListeDlg words;
        for (const char* w : {"Hase", "Igel", "Fuchs"})
            words.AddWort(w);
        ASSERT_TRUE(words.OnSaveDocument(CString(list.string().c_str()), FALSE));
    }
    auto* exercise = new CDiagnoseFenster(nullptr, "Wortschatz", list.string().c_str(), "", "", "", 0, 1);
    add("exercise window", exercise).then.emplace_back("settings bar", click(CDiagnoseFenster::IDC_BAR_TOGGLE));
    for (UINT message : {21401u, 61532u}) {
        auto* box = new CMessageBoxDontShow(message, 27033, nullptr, 1);
        box->m_strMessage.Replace("%s", "256");
        add("message " + std::to_string(message), box);
    }

    Checker checker;
    HangBreaker breaker;
    for (RunningDialog& running : dialogs) {
        CDialog& dialog = *running.dialog;
        bool shown = false;
        InModal([&] {
            shown = true;
            pellix::ui::PumpMessages();
            Shot(running.name);
            checker.Check(&dialog, running.name);
            for (auto& [change, act] : running.then) {
                act(dialog);
                pellix::ui::PumpMessages();
                checker.Check(&dialog, running.name + ", " + change);
            }
            dialog.EndDialog(IDCANCEL);
        });
        dialog.DoModal();
        EXPECT_TRUE(shown) << running.name;
    }
    Report(checker);
}

// The print station beside the tree: its options and preview end inside the pane, so that no
// scroll bar hides the preview's right part and its sample phrase shows whole.
void CheckPreviewInsidePane(CDruckstationView& view, Checker& checker)
{
    CRect client;
    view.GetClientRect(&client);
    if (view.GetTotalSize().cx > client.Width() || view.GetScrollPosition().x != 0)
        checker.faults.push_back("CDruckstationView: scrolls sideways, " + std::to_string(view.GetTotalSize().cx) +
                                 " wide in " + std::to_string(client.Width()));
    CWnd* preview = view.GetDlgItem(CDruckstationView::kPreview);
    CRect frame;
    if (preview) {
        preview->GetWindowRect(&frame);
        view.ScreenToClient(&frame);
    }
    if (!preview || frame.left < client.left || frame.right > client.right)
        checker.faults.push_back("CDruckstationView: the preview " + std::to_string(frame.left) + ".." +
                                 std::to_string(frame.right) + " lies outside the pane 0.." +
                                 std::to_string(client.right));
}

TEST_P(LayoutFit, EveryPaneFitsItsTexts)
{
    CCreateContext context;
    CMainFrame* frame = ShowMainFrame(context);
    ASSERT_NE(frame, nullptr);
    pellix::ui::PumpMessages();
    Checker checker;
    for (const char* pane : {"CHome", "CLockOnlyHAView", "CHaHomeView", "CHausaufgabeView", "CHausaufgabeDammagedView",
                             "CInvalidHausaufgabe", "CLesenRootView", "CLesenView", "CListEditorView", "CDiagnoseView",
                             "CDruckstationView", "CTexteEditView", "CBookView", "CTrashFormView"}) {
        CRuntimeClass* cls = CRuntimeClass::FromName(pane);
        ASSERT_NE(cls, nullptr) << pane;
        CView* view = MakePane(*frame, cls, context);
        ASSERT_NE(view, nullptr) << pane;
        view->OnInitialUpdate();
        m_doc->UpdateAllViews(nullptr, 0, nullptr);
        pellix::ui::PumpMessages();
        Shot(pane);
        checker.Check(view, pane);
        if (auto* station = dynamic_cast<CDruckstationView*>(view))
            CheckPreviewInsidePane(*station, checker);
    }
    checker.Check(frame->GetSprachSelectorView(), "language strip");
    Report(checker);
    frame->DestroyWindow();
    m_app->m_pMainWnd = nullptr;
}

// A delete's question, shown by the toolkit's message box: the box is as wide as its text, so a
// question in the title would be cut by the window manager.
TEST_P(LayoutFit, DeleteConfirmationFitsItsBox)
{
    CCreateContext context;
    CMainFrame* frame = ShowMainFrame(context);
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<CBookView*>(MakePane(*frame, RUNTIME_CLASS(CBookView), context));
    ASSERT_NE(view, nullptr);
    static_cast<CView*>(view)->OnInitialUpdate();
    pellix::ui::PumpMessages();
    CListCtrl& chapters = view->m_TextList;
    if (chapters.GetHeaderCtrl() && chapters.GetHeaderCtrl()->GetItemCount() == 0)
        chapters.InsertColumn(0, "Kapitel", LVCFMT_LEFT, 200);
    chapters.InsertItem(0, "Bello");
    chapters.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    chapters.SetSelectionMark(0);
    view->UpdateButtons();

    pellix::ui::QtMessageSink boxes;
    pellix::ScopedMessageSink shownBoxes(&boxes);
    Checker checker;
    bool asked = false;
    HangBreaker breaker;
    InModal([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        asked = true;
        pellix::ui::PumpMessages();
        Shot("chapter delete");
        EXPECT_TRUE(box->text().contains(QStringLiteral("Bello"))) << box->text().toStdString();
        checker.CheckCaption(box, "chapter delete");
        box->reject();
    });
    auto* remove = qobject_cast<QAbstractButton*>(view->GetDlgItem(CBookView::kDeleteChapter)->GetWidget());
    ASSERT_NE(remove, nullptr);
    ASSERT_TRUE(remove->isEnabled());
    remove->click();
    EXPECT_TRUE(asked);
    Report(checker);
    frame->DestroyWindow();
    m_app->m_pMainWnd = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Languages, LayoutFit, ::testing::Values(LANGUAGE_GERMAN, LANGUAGE_ENGLISH),
                         [](const auto& info) { return info.param == LANGUAGE_ENGLISH ? "English" : "German"; });

} // namespace
