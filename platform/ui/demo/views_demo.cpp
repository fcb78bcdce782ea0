// The controls of the exercise views on the window layer: an image combo box, an icon list of
// pictures, a list whose labels the user edits, and the print preview of a view. Run it under
// Xvfb for screenshots:
//   xvfb-run -a ./platform_ui_views_demo --screenshot views.png [--preview]
#include "platform/base/Resources.h"
#include "platform/ui/ComboBoxEx.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Print.h"
#include "platform/ui/WinApp.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstring>

namespace {

enum : int { IDD_VIEWS = 200, IDC_COMBO = 2000, IDC_ICONS = 2001, IDC_WORDS = 2002 };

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

class CViewsDlg : public CDialog {
public:
    CComboBoxEx combo;
    CListCtrl icons, words;
    CImageList small, large;
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_COMBO, combo);
        DDX_Control(pDX, IDC_ICONS, icons);
        DDX_Control(pDX, IDC_WORDS, words);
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
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == LVN_ENDLABELEDIT)
            return TRUE; // every new label is taken
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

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
        t.cy = 250;
        t.caption = pellix::ui::Text("Übungsansichten – Steuerelemente");
        t.items = {
            DialogItem("STATIC", "Bild:", -1, 7, 9, 30, 8, WS_VISIBLE),
            DialogItem("ComboBoxEx32", "", IDC_COMBO, 40, 7, 120, 100, WS_VISIBLE | CBS_DROPDOWNLIST | WS_TABSTOP),
            DialogItem("SysListView32", "", IDC_ICONS, 7, 28, 300, 215, WS_VISIBLE | WS_BORDER | LVS_ICON | LVS_SINGLESEL),
            DialogItem("SysListView32", "", IDC_WORDS, 315, 28, 118, 215, WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_EDITLABELS),
        };
        pellix::ui::RegisterDialogTemplate(module, IDD_VIEWS, std::move(t));
        auto* dlg = new CViewsDlg;
        m_dlg.reset(dlg);
        if (!dlg->Create(IDD_VIEWS))
            return FALSE;
        dlg->GetWidget()->move(20, 20);
        m_pMainWnd = dlg;
        bool preview = false;
        QString file;
        for (int i = 1; i < m_argc; ++i) {
            if (std::strcmp(m_argv[i], "--preview") == 0)
                preview = true;
            else if (std::strcmp(m_argv[i], "--screenshot") == 0 && i + 1 < m_argc)
                file = QString::fromLocal8Bit(m_argv[++i]);
        }
        // A label being edited shows in the shot.
        QTimer::singleShot(500, [dlg] { dlg->words.EditLabel(3); });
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
