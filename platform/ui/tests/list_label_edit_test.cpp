// A list view's label edits and key notices, on a list a dialog has taken over (the notices must
// reach the dialog through the object that owns the window now): edits accepted, refused and
// cancelled, a start the parent refuses, and keys reaching the parent before the list acts.
#include "platform/base/MessageSink.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {
using pellix::ui::DialogItem;
using pellix::ui::DialogTemplate;

constexpr int kList = 1601;

DialogTemplate OneList()
{
    DialogTemplate t;
    t.style = WS_POPUP;
    t.cx = 200;
    t.cy = 100;
    t.items = {DialogItem("SysListView32", "", kList, 5, 5, 190, 90, WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS)};
    return t;
}

struct Notice {
    UINT code;
    int item;
    std::optional<std::string> text; // label notices: the text carried (nullopt: null pointer)
    int key;                         // LVN_KEYDOWN: the virtual key
    bool operator==(const Notice&) const = default;
};

class ListDlg : public CDialog {
public:
    CListCtrl list;
    std::vector<Notice> notices;
    std::function<LRESULT(const NMHDR*)> answer;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, kList, list); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_NOTIFY)
            return CDialog::WindowProc(message, wParam, lParam);
        const auto* h = reinterpret_cast<const NMHDR*>(lParam);
        Notice n{h->code, -1, std::nullopt, 0};
        if (h->code == LVN_BEGINLABELEDIT || h->code == LVN_ENDLABELEDIT) {
            const auto* d = reinterpret_cast<const NMLVDISPINFO*>(h);
            n.item = d->item.iItem;
            if (d->item.pszText)
                n.text = d->item.pszText;
        } else if (h->code == LVN_KEYDOWN) {
            n.key = reinterpret_cast<const NMLVKEYDOWN*>(h)->wVKey;
        } else {
            return 0; // selection and the like are not what these tests look at
        }
        notices.push_back(n);
        return answer ? answer(h) : 0;
    }
};

CString TextOf(const CWnd* w)
{
    CString s;
    w->GetWindowText(s);
    return s;
}

void Key(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    QCoreApplication::processEvents(); // Qt ends an edit on Enter through a posted call
}

struct ListLabelEdit : ::testing::Test {
    pellix::ScriptedSink sink;
    pellix::ScopedMessageSink scoped{&sink};
    ListDlg dlg;
    void SetUp() override
    {
        ASSERT_TRUE(dlg.CreateIndirect(OneList()));
        dlg.list.InsertItem(0, "Hund");
        dlg.list.InsertItem(1, "Katze");
        dlg.list.SetItemData(1, 77);
    }
    void TearDown() override { dlg.DestroyWindow(); }
};

enum class End { Enter, Esc, FocusLeaves };

TEST_F(ListLabelEdit, EndsAcceptedRefusedOrCancelled)
{
    struct Case {
        const char* name;
        End end;
        LRESULT endAnswer;
        const char* wantText;              // the row's text afterwards
        std::optional<std::string> endText; // what LVN_ENDLABELEDIT carried
    };
    const Case cases[] = {
        {"Enter, taken", End::Enter, TRUE, "Maus", "Maus"},
        {"Enter, refused", End::Enter, FALSE, "Katze", "Maus"},
        {"focus leaves, taken", End::FocusLeaves, TRUE, "Maus", "Maus"},
        {"Esc cancels whatever the answer", End::Esc, TRUE, "Katze", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.list.SetItemText(1, 0, "Katze");
        dlg.notices.clear();
        LPARAM seenParam = 0;
        dlg.answer = [&](const NMHDR* h) -> LRESULT {
            const auto* d = reinterpret_cast<const NMLVDISPINFO*>(h);
            seenParam = d->item.lParam;
            return h->code == LVN_ENDLABELEDIT ? c.endAnswer : 0;
        };
        CEdit* edit = dlg.list.EditLabel(1);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(dlg.list.GetEditControl(), edit);
        EXPECT_EQ(TextOf(edit), "Katze");
        edit->SetWindowText("Maus");
        switch (c.end) {
        case End::Enter: Key(edit->GetWidget(), Qt::Key_Return); break;
        case End::Esc: Key(edit->GetWidget(), Qt::Key_Escape); break;
        case End::FocusLeaves: {
            QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
            QApplication::sendEvent(edit->GetWidget(), &out);
            break;
        }
        }
        EXPECT_EQ(dlg.list.GetEditControl(), nullptr);
        EXPECT_EQ(dlg.list.GetItemText(1, 0), c.wantText);
        EXPECT_EQ(seenParam, 77);
        const std::vector<Notice> want = {{LVN_BEGINLABELEDIT, 1, "Katze", 0}, {LVN_ENDLABELEDIT, 1, c.endText, 0}};
        EXPECT_EQ(dlg.notices, want);
    }
}

TEST_F(ListLabelEdit, ParentRefusesTheStartOrShapesTheEdit)
{
    dlg.answer = [](const NMHDR*) -> LRESULT { return TRUE; };
    EXPECT_EQ(dlg.list.EditLabel(0), nullptr);
    EXPECT_EQ(dlg.list.GetEditControl(), nullptr);
    EXPECT_EQ(dlg.notices, (std::vector<Notice>{{LVN_BEGINLABELEDIT, 0, "Hund", 0}}));
    EXPECT_EQ(dlg.list.EditLabel(7), nullptr);

    // The edit control exists while the parent answers the start: it may limit or fill it.
    dlg.notices.clear();
    dlg.answer = [&](const NMHDR* h) -> LRESULT {
        if (h->code == LVN_BEGINLABELEDIT) {
            CEdit* e = dlg.list.GetEditControl();
            EXPECT_NE(e, nullptr);
            if (e)
                e->SetWindowText("Hunde");
        }
        return h->code == LVN_ENDLABELEDIT;
    };
    CEdit* edit = dlg.list.EditLabel(0);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(TextOf(edit), "Hunde");
    Key(edit->GetWidget(), Qt::Key_Return);
    EXPECT_EQ(dlg.list.GetItemText(0, 0), "Hunde");
}

// The answer to the end deletes the row being edited: nothing is written to a row that is gone.
TEST_F(ListLabelEdit, AnswerDeletingTheRowIsSafe)
{
    dlg.answer = [&](const NMHDR* h) -> LRESULT {
        if (h->code != LVN_ENDLABELEDIT)
            return 0;
        dlg.list.DeleteItem(reinterpret_cast<const NMLVDISPINFO*>(h)->item.iItem);
        return TRUE;
    };
    CEdit* edit = dlg.list.EditLabel(0);
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText("Wolf");
    Key(edit->GetWidget(), Qt::Key_Return);
    ASSERT_EQ(dlg.list.GetItemCount(), 1);
    EXPECT_EQ(dlg.list.GetItemText(0, 0), "Katze");
    // A second edit after that works as the first did.
    ASSERT_NE(dlg.list.EditLabel(0), nullptr);
}

// Qt's warnings for as long as it lives.
class QtWarnings {
public:
    QtWarnings() : m_previous(qInstallMessageHandler(Collect)) { s_list = &m_list; }
    ~QtWarnings()
    {
        qInstallMessageHandler(m_previous);
        s_list = nullptr;
    }
    const std::vector<std::string>& List() const { return m_list; }

private:
    static void Collect(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && s_list)
            s_list->push_back(text.toStdString());
    }
    static inline std::vector<std::string>* s_list = nullptr;
    std::vector<std::string> m_list;
    QtMessageHandler m_previous;
};

// F2 edits the label of the focus row, whichever of its cells has the focus. A parent that fills
// the list again while it answers the end (as a rename does) leaves no editor open, Qt has
// nothing to complain about, and the next F2 edits again.
TEST_F(ListLabelEdit, F2StartsAnEditAndARefillAnsweringItsEndIsClean)
{
    const QtWarnings warnings;
    dlg.list.DeleteAllItems();
    dlg.list.InsertColumn(0, "Name", LVCFMT_LEFT, 80);
    dlg.list.InsertColumn(1, "Info", LVCFMT_LEFT, 80);
    dlg.list.InsertItem(0, "Hund");
    dlg.list.InsertItem(1, "Katze");
    auto* w = qobject_cast<QTreeWidget*>(dlg.list.GetWidget());
    ASSERT_NE(w, nullptr);
    w->setCurrentIndex(w->model()->index(1, 1));
    dlg.answer = [&](const NMHDR* h) -> LRESULT {
        if (h->code == LVN_ENDLABELEDIT) {
            dlg.list.DeleteAllItems();
            dlg.list.InsertItem(0, "Hund");
            dlg.list.InsertItem(1, "Maus");
        }
        return 0;
    };
    Key(w, Qt::Key_F2);
    CEdit* edit = dlg.list.GetEditControl();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(TextOf(edit), "Katze");
    edit->SetWindowText("Maus");
    Key(edit->GetWidget(), Qt::Key_Return);
    EXPECT_EQ(dlg.list.GetEditControl(), nullptr);
    EXPECT_EQ(dlg.list.GetItemText(1, 0), "Maus");

    dlg.notices.clear();
    dlg.answer = nullptr;
    w->setCurrentIndex(w->model()->index(0, 1));
    Key(w, Qt::Key_F2);
    edit = dlg.list.GetEditControl();
    ASSERT_NE(edit, nullptr);
    Key(edit->GetWidget(), Qt::Key_Escape);

    EXPECT_EQ(dlg.notices, (std::vector<Notice>{{LVN_KEYDOWN, -1, std::nullopt, VK_F2},
                                                 {LVN_BEGINLABELEDIT, 0, "Hund", 0},
                                                 {LVN_ENDLABELEDIT, 0, std::nullopt, 0}}));
    EXPECT_EQ(warnings.List(), std::vector<std::string>{});
}

TEST_F(ListLabelEdit, KeysReachTheParentBeforeTheList)
{
    auto* w = qobject_cast<QTreeWidget*>(dlg.list.GetWidget());
    ASSERT_NE(w, nullptr);
    dlg.list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The parent deletes the selected row on Delete, as a recycle bin does.
    dlg.answer = [&](const NMHDR* h) -> LRESULT {
        if (h->code == LVN_KEYDOWN && reinterpret_cast<const NMLVKEYDOWN*>(h)->wVKey == VK_DELETE)
            dlg.list.DeleteItem(dlg.list.GetNextItem(-1, LVNI_SELECTED));
        return 0;
    };
    Key(w, Qt::Key_Delete);
    Key(w, Qt::Key_Down);
    EXPECT_EQ(dlg.notices, (std::vector<Notice>{{LVN_KEYDOWN, -1, std::nullopt, VK_DELETE}, {LVN_KEYDOWN, -1, std::nullopt, VK_DOWN}}));
    ASSERT_EQ(dlg.list.GetItemCount(), 1);
    EXPECT_EQ(dlg.list.GetItemText(0, 0), "Katze");
    // Keys typed into a label edit are the edit's, not the list's.
    dlg.notices.clear();
    dlg.answer = nullptr;
    CEdit* edit = dlg.list.EditLabel(0);
    ASSERT_NE(edit, nullptr);
    Key(edit->GetWidget(), Qt::Key_Delete);
    EXPECT_EQ(dlg.notices, (std::vector<Notice>{{LVN_BEGINLABELEDIT, 0, "Katze", 0}}));
}

// The edit sits on the label, right of the row's picture, in a list and in a tree: it covered
// the picture of a book being renamed.
TEST_F(ListLabelEdit, TheEditStartsRightOfThePicture)
{
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 1, 1));
    ASSERT_EQ(images.Add(picture), 0);
    dlg.list.InsertColumn(0, "Buchtitel", LVCFMT_LEFT, 150);
    dlg.list.SetImageList(&images, LVSIL_SMALL);
    dlg.list.SetItemImage(0, 0);
    CRect row;
    ASSERT_TRUE(dlg.list.GetItemRect(0, &row, LVIR_BOUNDS));
    CEdit* edit = dlg.list.EditLabel(0);
    ASSERT_NE(edit, nullptr);
    CRect at;
    edit->GetWindowRect(&at);
    dlg.list.ScreenToClient(&at);
    EXPECT_GE(at.left, row.left + 16);
    EXPECT_LE(at.right, row.left + 150 + 1);
    Key(edit->GetWidget(), Qt::Key_Escape);

    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_EDITLABELS, CRect(0, 0, 200, 100), &dlg, 1602));
    tree.SetImageList(&images, TVSIL_NORMAL);
    HTREEITEM node = tree.InsertItem("Ordner", 0, 0);
    CRect nodeRect;
    ASSERT_TRUE(tree.GetItemRect(node, &nodeRect, FALSE));
    ASSERT_TRUE(tree.EditLabel(node));
    ASSERT_NE(tree.GetEditControl(), nullptr);
    tree.GetEditControl()->GetWindowRect(&at);
    tree.ScreenToClient(&at);
    EXPECT_GE(at.left, nodeRect.left + 16);
    tree.DestroyWindow();
}

} // namespace
