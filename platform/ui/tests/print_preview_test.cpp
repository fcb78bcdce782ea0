// Print preview runs the view's print protocol: the pages it shows are the pages a PDF print of the
// same view has, also for views that learn their page count while printing; every redraw of the
// preview runs the protocol again; closing it returns to the view.
#include "platform/ui/DC.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/Print.h"
#include "platform/ui/PrintPreview.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

int PdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return static_cast<int>(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

enum class Count { Known, StopsByPrepareDC, SetMaxPageLate };

class BookView : public CView {
public:
    Count count = Count::Known;
    UINT pages = 3;
    std::vector<UINT> printed;
    bool sawPreview = false;
    int begun = 0, ended = 0;
    void OnBeginPrinting(CDC*, CPrintInfo* pInfo) override
    {
        ++begun;
        sawPreview = pInfo->m_bPreview != FALSE;
        if (count == Count::Known)
            pInfo->SetMaxPage(pages);
    }
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) override
    {
        if (count == Count::StopsByPrepareDC && pInfo)
            pInfo->m_bContinuePrinting = pInfo->m_nCurPage <= pages;
        else
            CView::OnPrepareDC(pDC, pInfo);
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        printed.push_back(pInfo->m_nCurPage);
        // The count is known only once the first page is laid out.
        if (count == Count::SetMaxPageLate && pInfo->m_nCurPage == 1)
            pInfo->SetMaxPage(pages);
        pDC->Rectangle(&pInfo->m_rectDraw);
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { ++ended; }
};

struct PrintPreview : ::testing::Test {
    QTemporaryDir dir;
    void TearDown() override { pellix::ui::SetPreviewRunner({}); }
    QPrinter* Pdf(QPrinter& p, const char* name)
    {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dir.filePath(name));
        return &p;
    }
};

TEST_F(PrintPreview, ShowsThePagesAPdfPrintHas)
{
    const struct {
        const char* name;
        Count count;
        UINT pages;
    } cases[] = {{"known", Count::Known, 3}, {"stops by OnPrepareDC", Count::StopsByPrepareDC, 2}, {"SetMaxPage late", Count::SetMaxPageLate, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BookView printedView;
        printedView.count = c.count;
        printedView.pages = c.pages;
        QPrinter printer(QPrinter::HighResolution);
        CPrintInfo info;
        info.m_bDirect = TRUE;
        printedView.PrintTo(Pdf(printer, "print.pdf"), &info);
        const int printedPages = PdfPages(dir.filePath("print.pdf"));
        EXPECT_EQ(printedPages, static_cast<int>(c.pages));

        // The preview asks for its pages twice, as the dialog does when it opens and on a zoom.
        BookView v;
        v.count = c.count;
        v.pages = c.pages;
        int runs = 0;
        std::vector<int> previewPages;
        pellix::ui::SetPreviewRunner([&](QWidget*, QPrinter*, const std::function<void(QPrinter*)>& paint) {
            ++runs;
            for (int i = 0; i < 2; ++i) {
                const QByteArray name = QStringLiteral("preview%1.pdf").arg(i).toLatin1();
                {
                    QPrinter shown(QPrinter::HighResolution);
                    paint(Pdf(shown, name.constData()));
                } // the file is complete once its printer goes
                previewPages.push_back(PdfPages(dir.filePath(QString::fromLatin1(name))));
            }
        });
        v.OnFilePrintPreview();
        EXPECT_EQ(runs, 1); // closed: back in the view
        EXPECT_EQ(previewPages, (std::vector<int>{printedPages, printedPages}));
        EXPECT_TRUE(v.sawPreview);
        EXPECT_EQ(v.begun, 2);
        EXPECT_EQ(v.ended, 2);
        std::vector<UINT> oneRun;
        for (UINT p = 1; p <= c.pages; ++p)
            oneRun.push_back(p);
        std::vector<UINT> both = oneRun;
        both.insert(both.end(), oneRun.begin(), oneRun.end());
        EXPECT_EQ(v.printed, both);
    }
}

// On a small screen (the offscreen one is 800 pixels wide) the preview still shows every button of
// its tool bar, the print button last, instead of leaving some behind the extension arrow.
TEST_F(PrintPreview, ShowsItsWholeToolBarOnASmallScreen)
{
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    ASSERT_LE(QGuiApplication::primaryScreen()->availableGeometry().width(), 1024);
    BookView v;
    QStringList hidden;
    int buttons = 0;
    bool looked = false;
    std::function<void()> look = [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            QTimer::singleShot(0, look);
            return;
        }
        QApplication::processEvents();
        const QToolBar* bar = dialog->findChild<QToolBar*>();
        if (bar) {
            for (QAction* action : bar->actions()) {
                if (action->isSeparator())
                    continue;
                ++buttons;
                const QWidget* button = bar->widgetForAction(action);
                if (!button || !button->isVisible())
                    hidden << (action->text().isEmpty() ? action->toolTip() : action->text());
            }
        }
        looked = true;
        dialog->reject();
    };
    QTimer::singleShot(0, look);
    v.OnFilePrintPreview();
    ASSERT_TRUE(looked);
    EXPECT_GT(buttons, 10);
    EXPECT_TRUE(hidden.isEmpty()) << hidden.join(QStringLiteral(", ")).toStdString();
}

} // namespace
