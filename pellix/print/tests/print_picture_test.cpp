// Reward pictures printed one a page through the right-hand views' picture printer, looked at
// as PDF: a page per picture, each picture fitted and centred, nothing for a picture that does
// not load; the reading view prints the one picture its reading left.
#include "core/tests/TestDir.h"
#include "pellix/PellixDoc.h"
#include "pellix/panes/AbstractRightView.h"
#include "pellix/reading/LesenView.h"
#include "pellix/reading/TreeBookCtrl.h"
#include "pellix/print/tests/PdfPages.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPrinter>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A view that prints one picture a page, as the reward view prints the selected ones.
class PicturePages : public CView, public CAbstractRightView {
public:
    std::vector<CString> pictures;
    CWnd* GetView() override { return this; }
    void OnDraw(CDC*) override {}
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        pInfo->SetMaxPage(static_cast<UINT>(pictures.size()));
        return TRUE;
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        PrintPicture(pDC, pInfo, pictures[pInfo->m_nCurPage - 1]);
    }
};

} // namespace

TEST(PrintPicture, OnePagePerPictureInkAtTheCentre)
{
    if (!print_pdf::HasTools())
        GTEST_SKIP() << "poppler-utils missing";
    const fs::path dir = UniqueTestDir("print-picture");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const struct {
        const char* name;
        QSize size;
        QColor colour;
    } pictures[] = {{"wide.jpg", {300, 120}, QColor(200, 30, 30)}, {"tall.bmp", {90, 240}, QColor(30, 30, 200)}};
    PicturePages view;
    for (const auto& p : pictures) {
        QImage image(p.size, QImage::Format_RGB32);
        image.fill(p.colour);
        ASSERT_TRUE(image.save(QString::fromStdString((dir / p.name).string())));
        view.pictures.push_back(CString((dir / p.name).string().c_str()));
    }
    view.pictures.push_back(CString((dir / "missing.jpg").string().c_str()));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(300);
    const fs::path pdf = dir / "pictures.pdf";
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    CPrintInfo info;
    ASSERT_TRUE(view.OnPreparePrinting(&info));
    EXPECT_EQ(view.PrintTo(&printer, &info), 3);

    ASSERT_EQ(print_pdf::ReadInfo(pdf).pages, 3);
    const auto pages = print_pdf::Pages(pdf, 30);
    ASSERT_EQ(pages.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(pictures[i].name);
        const QImage& page = pages[i];
        const QColor centre = page.pixelColor(page.width() / 2, page.height() / 2);
        EXPECT_NEAR(centre.red(), pictures[i].colour.red(), 12);
        EXPECT_NEAR(centre.blue(), pictures[i].colour.blue(), 12);
    }
    // The wide picture fills the width and leaves paper above and below; the tall one the
    // height, with paper left and right.
    EXPECT_EQ(qGray(pages[0].pixel(pages[0].width() / 2, pages[0].height() / 8)), 255);
    EXPECT_EQ(qGray(pages[1].pixel(pages[1].width() / 8, pages[1].height() / 2)), 255);
    // The picture that does not load leaves its page empty.
    EXPECT_FALSE(print_pdf::InkInBand(pages[2], 0.0, 1.0));
    fs::remove_all(dir);
}

TEST(PrintPicture, TheReadingViewPrintsThePictureItsReadingLeft)
{
    if (!print_pdf::HasTools())
        GTEST_SKIP() << "poppler-utils missing";
    const fs::path dir = UniqueTestDir("print-reading-picture");
    fs::remove_all(dir);
    fs::create_directories(dir);
    QImage image(QSize(160, 120), QImage::Format_RGB32);
    image.fill(QColor(20, 160, 40));
    ASSERT_TRUE(image.save(QString::fromStdString((dir / "Bild3.jpg").string())));

    CPellixDoc doc;
    doc.m_bAutoDelete = FALSE;
    auto* frame = new CFrameWnd; // deletes itself with its window
    CCreateContext ctx;
    ctx.m_pNewViewClass = CRuntimeClass::FromName("CLesenView");
    ctx.m_pCurrentDoc = &doc;
    ASSERT_NE(ctx.m_pNewViewClass, nullptr);
    ASSERT_TRUE(frame->Create(nullptr, "Pellix", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 600), nullptr, nullptr, 0, &ctx));
    auto* view = dynamic_cast<CLesenView*>(frame->GetDlgItem(0xE900));
    ASSERT_NE(view, nullptr);
    view->GetBookTree().m_strPrintPicture = CString((dir / "Bild3.jpg").string().c_str());

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(300);
    const fs::path pdf = dir / "reward.pdf";
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    CPrintInfo info;
    info.m_bDirect = TRUE;
    CView* asView = view;
    ASSERT_TRUE(asView->OnPreparePrinting(&info));
    EXPECT_EQ(view->PrintTo(&printer, &info), 1);
    frame->DestroyWindow();

    ASSERT_EQ(print_pdf::ReadInfo(pdf).pages, 1);
    const auto pages = print_pdf::Pages(pdf, 30);
    ASSERT_EQ(pages.size(), 1u);
    const QColor centre = pages[0].pixelColor(pages[0].width() / 2, pages[0].height() / 2);
    EXPECT_NEAR(centre.green(), 160, 12);
    EXPECT_NEAR(centre.red(), 20, 12);
    fs::remove_all(dir);
}
