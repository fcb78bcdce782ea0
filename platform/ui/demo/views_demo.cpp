// The controls of the exercise views on the window layer: an image combo box, an icon list of
// pictures, a list whose labels the user edits, a tree with a tool tip per item, two trees whose
// items are dragged from one to the other, and the print preview of a view. Run it under Xvfb
// for screenshots:
//   xvfb-run -a ./platform_ui_views_demo --screenshot views.png [--preview | --tip | --drag]
// --tip rests the mouse on a book of the tree, --drag stops halfway through a drag; --cursor
// file.png saves the no-drop cursor's picture.
#include "platform/base/Resources.h"
#include "platform/ui/ComboBoxEx.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Print.h"
#include "platform/ui/Capture.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/WinApp.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QPainter>
#include <QCursor>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

enum : int { IDD_VIEWS = 200, IDC_COMBO = 2000, IDC_ICONS = 2001, IDC_WORDS = 2002, IDC_BOOKS = 2003, IDC_LISTS = 2004, IDC_BIN = 2005 };
constexpr UINT kNoDropCursor = 106;

const char* const kWords[] = {"Ball", "Haus", "Baum", "Sonne", "Fisch", "Mond"};
const QColor kColours[] = {QColor(200, 40, 40), QColor(40, 140, 40), QColor(40, 60, 200), QColor(230, 170, 20), QColor(20, 150, 160),
                           QColor(120, 60, 160)};

// A picture card: a coloured shape with the word's first letter.
QImage Picture(int i, int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(kColours[i]);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(size * 0.1, size * 0.1, size * 0.8, size * 0.8));
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(size / 2);
    f.setBold(true);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, QString(QChar(kWords[i][0])));
    return img;
}

void AddPicture(CImageList& list, const QImage& img)
{
    CBitmap bm;
    bm.CreateFromImage(img);
    list.Add(&bm, CLR_NONE);
}

// A view whose print is one page per word.
class WordsView : public CView {
public:
    void OnBeginPrinting(CDC*, CPrintInfo* pInfo) override { pInfo->SetMaxPage(3); }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        CFont font;
        font.CreatePointFont(720, "Arial", pDC); // points on the printer, not the screen
        CFont* old = pDC->SelectObject(&font);
        const char* w = kWords[pInfo->m_nCurPage - 1];
        pDC->TextOut(pInfo->m_rectDraw.left + 400, pInfo->m_rectDraw.top + 600, w, static_cast<int>(std::strlen(w)));
        pDC->SelectObject(old);
    }
};

// A tree whose items are dragged onto a folder of its own or onto the other tree: the drag image
// follows the mouse, the item under it is highlighted, and where nothing takes the drop the
// program's no-drop cursor shows. The drop moves the item; Esc cancels.
class DragTree : public CTreeCtrl {
public:
    CTreeCtrl* other = nullptr;
    HTREEITEM dragged = nullptr;
    CTreeCtrl* target = nullptr;
    std::unique_ptr<CImageList> image;

    BOOL OnBeginDrag(NMHDR* pNMHDR, LRESULT*)
    {
        auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
        dragged = nm->itemNew.hItem;
        image.reset(CreateDragImage(dragged));
        if (image) {
            image->BeginDrag(0, CPoint(-8, -8));
            CPoint screen = nm->ptDrag;
            ClientToScreen(&screen);
            CImageList::DragEnter(nullptr, screen);
        }
        SetCapture();
        return TRUE;
    }
    afx_msg void OnMouseMove(UINT nFlags, CPoint point)
    {
        if (!dragged)
            return CTreeCtrl::OnMouseMove(nFlags, point);
        CPoint screen = point;
        ClientToScreen(&screen);
        CImageList::DragMove(screen);
        CTreeCtrl* over = nullptr;
        for (CTreeCtrl* t : {static_cast<CTreeCtrl*>(this), other}) {
            CRect r;
            t->GetWindowRect(&r);
            if (r.PtInRect(screen))
                over = t;
        }
        HTREEITEM item = nullptr;
        if (over) {
            CPoint p = screen;
            over->ScreenToClient(&p);
            item = over->HitTest(p);
        }
        if (target && target != over)
            target->SelectDropTarget(nullptr);
        target = item && item != dragged ? over : nullptr;
        if (over)
            over->SelectDropTarget(target ? item : nullptr);
        ::SetCursor(target ? ::LoadCursor(nullptr, IDC_ARROW) : ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kNoDropCursor)));
    }
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point)
    {
        if (!dragged)
            return CTreeCtrl::OnLButtonUp(nFlags, point);
        HTREEITEM onto = target ? target->GetDropHilightItem() : nullptr;
        if (onto) {
            // Into a folder (an item at the top), or beside the item dropped on.
            HTREEITEM folder = target->GetParentItem(onto) ? target->GetParentItem(onto) : onto;
            int image = 0, selected = 0;
            GetItemImage(dragged, image, selected);
            target->InsertItem(GetItemText(dragged), image, selected, folder);
            target->Expand(folder, TVE_EXPAND);
            DeleteItem(dragged);
        }
        End();
    }
    // Esc reaches the tree before the dialog would take it as its cancel key.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (dragged && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
            End();
            return TRUE;
        }
        return CTreeCtrl::PreTranslateMessage(pMsg);
    }
    DECLARE_MESSAGE_MAP()

private:
    void End()
    {
        CImageList::DragLeave(nullptr);
        CImageList::EndDrag();
        ReleaseCapture();
        if (target)
            target->SelectDropTarget(nullptr);
        target = nullptr;
        dragged = nullptr;
        image.reset();
    }
};

BEGIN_MESSAGE_MAP(DragTree, CTreeCtrl)
    ON_NOTIFY_REFLECT_EX(TVN_BEGINDRAG, OnBeginDrag)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

class CViewsDlg : public CDialog {
public:
    CComboBoxEx combo;
    CListCtrl icons, words;
    CTreeCtrl books;
    DragTree lists, bin;
    CImageList small, large;
    std::map<UINT_PTR, std::string> tips; // tool tips of the book tree, by item
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_COMBO, combo);
        DDX_Control(pDX, IDC_ICONS, icons);
        DDX_Control(pDX, IDC_WORDS, words);
        DDX_Control(pDX, IDC_BOOKS, books);
        DDX_Control(pDX, IDC_LISTS, lists);
        DDX_Control(pDX, IDC_BIN, bin);
    }
    // A tip per book and chapter of the tree; the rest of the dialog has none.
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override
    {
        CPoint p = point;
        ClientToScreen(&p);
        CRect r;
        books.GetWindowRect(&r);
        if (!r.PtInRect(p))
            return -1;
        books.ScreenToClient(&p);
        const HTREEITEM item = books.HitTest(p);
        if (!item)
            return -1;
        pTI->hwnd = m_hWnd;
        pTI->uId = reinterpret_cast<UINT_PTR>(item);
        pTI->lpszText = LPSTR_TEXTCALLBACK;
        return static_cast<INT_PTR>(pTI->uId & 0x7FFFFFFF);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        small.Create(16, 16, ILC_COLOR32, 0, 6);
        large.Create(120, 120, ILC_COLOR32, 0, 6);
        for (int i = 0; i < 6; ++i) {
            AddPicture(small, Picture(i, 16));
            AddPicture(large, Picture(i, 120));
        }
        combo.SetImageList(&small);
        icons.SetImageList(&large, LVSIL_NORMAL);
        words.SetImageList(&small, LVSIL_SMALL);
        words.InsertColumn(0, "Wort", LVCFMT_LEFT, 150);
        for (int i = 0; i < 6; ++i) {
            COMBOBOXEXITEM it{};
            it.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
            it.iItem = -1;
            it.pszText = const_cast<LPSTR>(kWords[i]);
            it.iImage = it.iSelectedImage = i;
            combo.InsertItem(&it);
            icons.InsertItem(i, kWords[i], i);
            words.InsertItem(i, kWords[i], i);
        }
        combo.SetCurSel(2);
        icons.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);

        books.SetImageList(&small, TVSIL_NORMAL);
        const char* const titles[] = {"Tiere im Wald", "Am Meer"};
        for (int b = 0; b < 2; ++b) {
            const HTREEITEM book = books.InsertItem(titles[b], b, b);
            tips[reinterpret_cast<UINT_PTR>(book)] = std::string("Buch: ") + titles[b] + "\n" + (b ? "3" : "4") + " Kapitel";
            for (int c = 0; c < 3 + (b ? 0 : 1); ++c) {
                const std::string name = "Kapitel " + std::to_string(c + 1);
                const HTREEITEM chapter = books.InsertItem(name.c_str(), 4, 4, book);
                tips[reinterpret_cast<UINT_PTR>(chapter)] = std::to_string(40 + 17 * c) + " W\xf6rter";
            }
            books.Expand(book, TVE_EXPAND);
        }
        EnableToolTips(TRUE);

        lists.other = &bin;
        bin.other = &lists;
        lists.SetImageList(&small, TVSIL_NORMAL);
        bin.SetImageList(&small, TVSIL_NORMAL);
        const HTREEITEM mine = lists.InsertItem("Meine Listen", 3, 3);
        for (int i = 0; i < 4; ++i)
            lists.InsertItem(kWords[i], i, i, mine);
        lists.Expand(mine, TVE_EXPAND);
        const HTREEITEM box = bin.InsertItem("Karteikasten", 5, 5);
        bin.InsertItem("Mond", 5, 5, box);
        bin.Expand(box, TVE_EXPAND);
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            auto* h = reinterpret_cast<NMHDR*>(lParam);
            if (h->code == LVN_ENDLABELEDIT)
                return TRUE; // every new label is taken
            if (h->code == TTN_NEEDTEXTA) {
                auto* ttt = reinterpret_cast<TOOLTIPTEXTA*>(lParam);
                auto it = tips.find(h->idFrom);
                ttt->lpszText = it == tips.end() ? nullptr : const_cast<LPSTR>(it->second.c_str());
                return 0;
            }
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

// The mouse as the user moves it: events to the widget under it (or the one holding it).
void MouseAt(CTreeCtrl& tree, QEvent::Type type, CPoint client, Qt::MouseButtons held)
{
    auto* view = qobject_cast<QTreeWidget*>(tree.GetWidget());
    const QPoint global = view->mapToGlobal(QPoint(client.x, client.y));
    QCursor::setPos(global);
    QWidget* to = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : view->viewport();
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, to->mapFromGlobal(global), global, button, held, Qt::NoModifier);
    QApplication::sendEvent(to, &e);
}

CPoint ItemPoint(CTreeCtrl& tree, HTREEITEM item)
{
    CRect r;
    tree.GetItemRect(item, &r, TRUE);
    return CPoint(r.left + 12, (r.top + r.bottom) / 2);
}

void Hover(CTreeCtrl& tree, HTREEITEM item)
{
    MouseAt(tree, QEvent::MouseMove, ItemPoint(tree, item), Qt::NoButton);
}

// Presses an item, moves it past the drag distance and on over the target item of the other
// tree, and stops there with the button held.
void DragHalfway(CTreeCtrl& from, HTREEITEM item, CTreeCtrl& to, HTREEITEM onto)
{
    const CPoint start = ItemPoint(from, item);
    MouseAt(from, QEvent::MouseButtonPress, start, Qt::LeftButton);
    MouseAt(from, QEvent::MouseMove, start + CPoint(15, 5), Qt::LeftButton);
    CPoint target = ItemPoint(to, onto);
    to.ClientToScreen(&target);
    from.ScreenToClient(&target);
    MouseAt(from, QEvent::MouseMove, target, Qt::LeftButton);
}

class CViewsApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        using pellix::ui::DialogItem;
        static pellix::ResourceModuleRegistration module("platform_ui_views_demo");
        AfxSetResourceHandle(module);
        pellix::ui::DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
        t.cx = 440;
        t.cy = 420;
        t.caption = pellix::ui::Text("Übungsansichten – Steuerelemente");
        t.items = {
            DialogItem("STATIC", "Bild:", -1, 7, 9, 30, 8, WS_VISIBLE),
            DialogItem("ComboBoxEx32", "", IDC_COMBO, 40, 7, 120, 100, WS_VISIBLE | CBS_DROPDOWNLIST | WS_TABSTOP),
            DialogItem("SysListView32", "", IDC_ICONS, 7, 28, 300, 215, WS_VISIBLE | WS_BORDER | LVS_ICON | LVS_SINGLESEL),
            DialogItem("SysListView32", "", IDC_WORDS, 315, 28, 118, 215, WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_EDITLABELS),
            DialogItem("STATIC", pellix::ui::Text("Bücher (ein Tipp je Eintrag):"), -1, 7, 250, 140, 8, WS_VISIBLE),
            DialogItem("SysTreeView32", "", IDC_BOOKS, 7, 262, 140, 151, WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT),
            DialogItem("STATIC", pellix::ui::Text("Listen in den Karteikasten ziehen:"), -1, 155, 250, 278, 8, WS_VISIBLE),
            DialogItem("SysTreeView32", "", IDC_LISTS, 155, 262, 135, 151, WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_LINESATROOT),
            DialogItem("SysTreeView32", "", IDC_BIN, 298, 262, 135, 151, WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_LINESATROOT),
        };
        // The program's no-drop cursor, our own drawing.
        pellix::AddTypedResource<QImage>(module, pellix::ResourceKind::Cursor, kNoDropCursor,
                                         std::make_shared<const QImage>(pellix::ui::NoDropCursorImage()));
        pellix::ui::RegisterDialogTemplate(module, IDD_VIEWS, std::move(t));
        auto* dlg = new CViewsDlg;
        m_dlg.reset(dlg);
        if (!dlg->Create(IDD_VIEWS))
            return FALSE;
        dlg->GetWidget()->move(20, 20);
        m_pMainWnd = dlg;
        bool preview = false, tip = false, drag = false;
        QString file;
        for (int i = 1; i < m_argc; ++i) {
            if (std::strcmp(m_argv[i], "--preview") == 0)
                preview = true;
            else if (std::strcmp(m_argv[i], "--tip") == 0)
                tip = true;
            else if (std::strcmp(m_argv[i], "--drag") == 0)
                drag = true;
            else if (std::strcmp(m_argv[i], "--screenshot") == 0 && i + 1 < m_argc)
                file = QString::fromLocal8Bit(m_argv[++i]);
            else if (std::strcmp(m_argv[i], "--cursor") == 0 && i + 1 < m_argc) {
                const QImage cursor = pellix::ui::NoDropCursorImage();
                cursor.scaled(cursor.size() * 4, Qt::KeepAspectRatio, Qt::FastTransformation).save(QString::fromLocal8Bit(m_argv[++i]));
            }
        }
        // A label being edited shows in the shot.
        if (!tip && !drag)
            QTimer::singleShot(500, [dlg] { dlg->words.EditLabel(3); });
        if (tip)
            QTimer::singleShot(700, [dlg] { Hover(dlg->books, dlg->books.GetChildItem(dlg->books.GetRootItem())); });
        if (drag) {
            QTimer::singleShot(700, [dlg] {
                const HTREEITEM haus = dlg->lists.GetNextSiblingItem(dlg->lists.GetChildItem(dlg->lists.GetRootItem()));
                const HTREEITEM box = dlg->bin.GetRootItem();
                DragHalfway(dlg->lists, haus, dlg->bin, box);
            });
        }
        if (preview) {
            // The preview is modal: it runs from the event loop, over a view inside the dialog.
            QTimer::singleShot(800, [dlg] {
                auto* view = new WordsView;
                view->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), dlg, 1);
                view->OnFilePrintPreview();
                view->DestroyWindow();
            });
        }
        if (!file.isEmpty()) {
            QTimer::singleShot(2500, [file] {
                QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
                shot.save(file);
                QApplication::exit(0);
            });
        }
        return TRUE;
    }
    int ExitInstance() override
    {
        m_dlg.reset();
        return 0;
    }

private:
    std::unique_ptr<CViewsDlg> m_dlg;
};

CViewsApp theApp;

} // namespace

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
