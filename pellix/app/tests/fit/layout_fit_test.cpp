// Every text of the program's dialogs and panes fits its control, and no control lies over
// another, in German and in English, at the screen this test program is started with (CTest
// starts it once per screen size the program is made for).
//
// A dialog is made from each registered template; a pane is made in the real main window, as
// the tree's view switch makes it. Each static text, button, check box and group box is measured
// with its own font: its text, wrapped where the control wraps, must lie inside it.
#include "../FrameTestSupport.h"

#include "core/classes/app/Languages.h"
#include "pellix/app/MainFrame.h"
#include "platform/base/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FormView.h"
#include "platform/ui/QtText.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ui.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>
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
        if (text.IsEmpty() || !widget)
            return std::nullopt;
        const DWORD style = c->GetStyle();
        const QFontMetrics fm(widget->font());
        if (dynamic_cast<CStatic*>(c)) {
            // Texts that wrap at the control's width; pictures and the like show no text.
            if ((style & SS_TYPEMASK) > SS_RIGHT)
                return std::nullopt;
            return TextSize(widget->font(), Shown(text, true), w);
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
        case BS_GROUPBOX: return QSize(fm.horizontalAdvance(shown) + 16, CellHeight(widget->font()));
        default: return std::nullopt;
        }
    }

    static bool Visible(CWnd* c) { return c->GetWidget() && !c->GetWidget()->isHidden(); }
    // Group boxes and tabs frame the controls inside them.
    static bool IsContainer(CWnd* c)
    {
        return (dynamic_cast<CButton*>(c) && (c->GetStyle() & BS_TYPEMASK) == BS_GROUPBOX) || dynamic_cast<CTabCtrl*>(c);
    }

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
            dialog.DestroyWindow();
        }
    }
    EXPECT_GT(seen.size(), 50u);
    Report(checker);
}

TEST_P(LayoutFit, EveryPaneFitsItsTexts)
{
    auto* frame = new CMainFrame; // deletes itself with its window
    CCreateContext context;
    context.m_pCurrentDoc = m_doc.get();
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context));
    m_app->m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    pellix::ui::PumpMessages();
    Checker checker;
    for (const char* pane : {"CHome", "CLockOnlyHAView", "CHaHomeView", "CHausaufgabeView", "CHausaufgabeDammagedView",
                             "CInvalidHausaufgabe", "CLesenRootView", "CLesenView", "CListEditorView", "CDiagnoseView",
                             "CDruckstationView", "CTexteEditView", "CBookView", "CTrashFormView"}) {
        CRuntimeClass* cls = CRuntimeClass::FromName(pane);
        ASSERT_NE(cls, nullptr) << pane;
        frame->m_wndSplitter.DeleteView(0, 1);
        ASSERT_TRUE(frame->m_wndSplitter.CreateView(0, 1, cls, CSize(100, 100), &context)) << pane;
        frame->m_wndSplitter.RecalcLayout();
        auto* view = dynamic_cast<CView*>(frame->m_wndSplitter.GetPane(0, 1));
        ASSERT_NE(view, nullptr) << pane;
        view->OnInitialUpdate();
        m_doc->UpdateAllViews(nullptr, 0, nullptr);
        pellix::ui::PumpMessages();
        checker.Check(view, pane);
    }
    checker.Check(frame->GetSprachSelectorView(), "language strip");
    Report(checker);
    frame->DestroyWindow();
    m_app->m_pMainWnd = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Languages, LayoutFit, ::testing::Values(LANGUAGE_GERMAN, LANGUAGE_ENGLISH),
                         [](const auto& info) { return info.param == LANGUAGE_ENGLISH ? "English" : "German"; });

} // namespace
