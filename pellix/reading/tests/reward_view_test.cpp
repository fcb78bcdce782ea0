// The reward-picture view on a profile with three stories: the combo's icons and selection, the
// point icons, choosing a story for collecting, the pictures (collected ones in full, the others
// as the empty picture) and printing the selected collected pictures one per page.
#include "core/tests/TestDir.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/Messages.h"
#include "pellix/app/PellixApp.h"
#include "pellix/reading/LesenRootView.h"
#include "pellix/reading/RewardRules.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"
#include "platform/ui/FileCommandIds.h"
#include "platform/ui/SplitterWnd.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPrinter>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using namespace pellix::reading;

namespace {

// The view with its printing steps open to the test.
class CRewardProbe : public CLesenRootView {
    DECLARE_DYNCREATE(CRewardProbe)
public:
    using CLesenRootView::OnPreparePrinting;
    using CLesenRootView::OnPrint;
};
IMPLEMENT_DYNCREATE(CRewardProbe, CLesenRootView)

class CLeftStandIn : public CView {
    DECLARE_DYNCREATE(CLeftStandIn)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CLeftStandIn, CView)

class CRewardFrame : public CFrameWnd {
public:
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) override
    {
        return outer.CreateStatic(this, 1, 2) &&
               outer.CreateView(0, 0, RUNTIME_CLASS(CLeftStandIn), CSize(150, 300), ctx) &&
               outer.CreateView(0, 1, RUNTIME_CLASS(CRewardProbe), CSize(10, 10), ctx);
    }
    CSplitterWnd outer;
};

class CRewardTestApp : public CPellixApp {
public:
    CFileName m_base;
    CFileName GetBaseDir() override { return m_base; }
    BOOL GetLanguageInstalled(LANGUAGES_TYPE) override { return TRUE; }
};

const QColor kEmpty(210, 210, 210);
// Picture k of "Zoo" in a colour of its own (never black: black is the list's transparent colour).
QColor PictureColour(int k) { return QColor::fromHsv(k * 60 % 360, 200, 220); }

class RewardViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = UniqueTestDir("reward");
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "base" / "Bilder");
        const auto files = pellix::registry::HiveFiles::InFolder(m_dir.string(), 1);
        pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(files));
        m_sink = std::make_unique<pellix::ScopedMessageSink>(&m_messages);
        m_app = std::make_unique<CRewardTestApp>();
        m_app->m_pszAppName = "PellixTest";
        m_app->m_base = CString((m_dir / "base").c_str());
        m_app->m_nLanguageKontent = LANGUAGE_GERMAN;
        m_doc = std::make_unique<CPellixDoc>();
        m_doc->m_bAutoDelete = FALSE;
        Picture(m_dir / "base" / "EmptyPicture.bmp", kEmpty);
        for (int k = 1; k <= 5; ++k)
            if (k != 1) // picture 1's file is missing
                Picture(m_dir / "base" / "Bilder" / ("Zoo " + std::to_string(k) + ".bmp"), PictureColour(k));
        // Zoo is complete, Wald is collected now, Meer has not begun.
        for (auto [story, count] : {std::pair{"Zoo", 5}, {"Wald", 3}, {"Meer", 2}})
            m_doc->m_mapStoryPictures.SetAt(story, count);
        m_doc->m_mapStoryState.SetAt("Zoo", 2);
        m_doc->m_mapStoryState.SetAt("Wald", 1);
        m_doc->m_strCurrentStory = "Wald";
        for (const char* key : {"Zoo 1", "Zoo 3", "Zoo 5", "Wald 2"})
            m_doc->m_mapCollectedPictures.SetAt(key, 0);
    }
    void TearDown() override
    {
        if (m_frame)
            m_frame->DestroyWindow();
        m_doc.reset();
        m_app.reset();
        m_sink.reset();
        pellix::registry::SetDefaultStore(nullptr);
        fs::remove_all(m_dir);
    }
    static void Picture(const fs::path& file, QColor colour)
    {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "BMP"));
    }
    CRewardProbe* Open()
    {
        m_frame = new CRewardFrame; // deletes itself with its window
        CCreateContext ctx;
        ctx.m_pCurrentDoc = m_doc.get();
        EXPECT_TRUE(m_frame->Create(nullptr, "Pellix", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 700), nullptr, nullptr, 0, &ctx));
        m_frame->ShowWindow(SW_SHOW);
        auto* view = dynamic_cast<CRewardProbe*>(m_frame->outer.GetPane(0, 1));
        m_doc->UpdateViews(nullptr, 0);
        return view;
    }
    static std::map<std::string, UINT> ComboIcons(CLesenRootView* view)
    {
        std::map<std::string, UINT> icons;
        for (int i = 0; i < view->m_comboStory.GetCount(); ++i) {
            char text[64] = {};
            COMBOBOXEXITEM item{};
            item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
            item.iItem = i;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            view->m_comboStory.GetItem(&item);
            EXPECT_EQ(item.iImage, item.iSelectedImage);
            icons[text] = static_cast<UINT>(view->m_imagesStory.GetRessIDFromNItem(item.iImage));
        }
        return icons;
    }
    static void Choose(CLesenRootView* view, int index)
    {
        view->m_comboStory.SetCurSel(index);
        view->SendMessage(WM_COMMAND, MAKEWPARAM(CLesenRootView::kStoryCombo, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(view->m_comboStory.GetSafeHwnd()));
    }
    static int PointsShown(CLesenRootView* view)
    {
        int shown = 0;
        for (CStatic& point : view->m_staticPoints)
            shown += point.IsWindowVisible() ? 1 : 0;
        return shown;
    }
    static QColor Centre(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

    fs::path m_dir;
    pellix::ScriptedSink m_messages;
    std::unique_ptr<pellix::ScopedMessageSink> m_sink;
    std::unique_ptr<CRewardTestApp> m_app;
    std::unique_ptr<CPellixDoc> m_doc;
    CRewardFrame* m_frame = nullptr;
};

} // namespace

TEST_F(RewardViewTest, StoriesPointsAndChoosingAStoryToCollect)
{
    m_doc->m_nPoints = 3;
    CLesenRootView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->m_comboStory.IsWindowEnabled());
    EXPECT_EQ(ComboIcons(view), (std::map<std::string, UINT>{
                                    {"Zoo", kIconStoryComplete}, {"Wald", kIconCurrentStory}, {"Meer", kIconStoryNotBegun}}));
    EXPECT_EQ(view->m_comboStory.GetCurSel(), 1); // the current story
    EXPECT_EQ(view->GetSelectedStory(), CString("Wald"));
    EXPECT_TRUE(view->m_btnCollect.IsWindowEnabled());
    EXPECT_EQ(view->m_listPictures.GetItemCount(), 3);
    EXPECT_EQ(view->m_listPictures.GetItemText(0, 0), CString("Wald 1"));
    for (CStatic& point : view->m_staticPoints)
        EXPECT_NE(point.GetBitmap(), nullptr); // each shows the point picture

    for (auto [points, shown] : {std::pair{0, 0}, {3, 3}, {7, 7}, {12, 7}}) {
        m_doc->m_nPoints = points;
        m_doc->UpdateViews(nullptr, 0);
        EXPECT_EQ(PointsShown(view), shown) << points;
        EXPECT_EQ(view->m_staticPoints[0].IsWindowVisible() != FALSE, points > 0) << points;
    }

    // A complete story cannot be chosen for collecting.
    Choose(view, 0);
    EXPECT_FALSE(view->m_btnCollect.IsWindowEnabled());
    EXPECT_EQ(view->m_listPictures.GetItemCount(), 5);
    // A story not begun can; it becomes the current one and the previous goes back to state 0.
    Choose(view, 2);
    EXPECT_TRUE(view->m_btnCollect.IsWindowEnabled());
    view->SendMessage(WM_COMMAND, MAKEWPARAM(CLesenRootView::kCollect, BN_CLICKED), 0);
    EXPECT_EQ(m_doc->m_strCurrentStory, CString("Meer"));
    EXPECT_EQ(ComboIcons(view), (std::map<std::string, UINT>{
                                    {"Zoo", kIconStoryComplete}, {"Wald", kIconStoryNotBegun}, {"Meer", kIconCurrentStory}}));
    EXPECT_EQ(view->GetSelectedStory(), CString("Meer"));

    // With every story complete there is no current one: the last complete story is selected, and
    // the button stays off for it.
    for (const char* story : {"Zoo", "Wald", "Meer"})
        m_doc->m_mapStoryState.SetAt(story, 2);
    m_doc->UpdateViews(nullptr, 0);
    EXPECT_EQ(view->m_comboStory.GetCurSel(), 2);
    EXPECT_FALSE(view->m_btnCollect.IsWindowEnabled());

    // No stories at all: the combo is off and the list empty.
    m_doc->m_mapStoryPictures.RemoveAll();
    m_doc->UpdateViews(nullptr, 0);
    EXPECT_FALSE(view->m_comboStory.IsWindowEnabled());
    EXPECT_EQ(view->m_comboStory.GetCount(), 0);
    EXPECT_EQ(view->m_listPictures.GetItemCount(), 0);
}

TEST_F(RewardViewTest, PicturesAndThePagesOfTheSelectedCollectedOnes)
{
    m_doc->m_mapStoryState.SetAt("Wald", 0);
    m_doc->m_mapStoryState.SetAt("Zoo", 1);
    m_doc->m_strCurrentStory = "Zoo";
    CRewardProbe* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetSelectedStory(), CString("Zoo"));
    ASSERT_NE(view->m_pImagesPictures, nullptr);
    ASSERT_EQ(view->m_pImagesPictures->GetImageCount(), 5);
    // Collected with a file: the picture; collected without a file, or not collected: empty.
    const QColor expected[] = {kEmpty, kEmpty, PictureColour(3), kEmpty, PictureColour(5)};
    for (int i = 0; i < 5; ++i) {
        const QImage image = view->m_pImagesPictures->Image(i);
        EXPECT_EQ(image.size(), QSize(CLesenRootView::kPictureSize, CLesenRootView::kPictureSize)) << i;
        EXPECT_EQ(Centre(image).rgb(), expected[i].rgb()) << i;
    }

    // Nothing selected, or nothing collected among the selection: the box, no printing.
    for (std::vector<int> rows : {std::vector<int>{}, std::vector<int>{1, 3}}) {
        for (int r = 0; r < 5; ++r)
            view->m_listPictures.SetItemState(r, 0, LVIS_SELECTED);
        for (int r : rows)
            view->m_listPictures.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
        m_messages.Clear();
        CPrintInfo info;
        info.m_bDirect = TRUE;
        EXPECT_FALSE(view->OnPreparePrinting(&info)) << rows.size();
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_NE(m_messages.shown()[0].text.Find("gesammeltes Bild"), -1);
        EXPECT_EQ(m_messages.shown()[0].caption, CString("Drucken"));
    }
    // The tree's print request goes the same way.
    m_messages.Clear();
    view->SendMessage(WM_PRINTREQUEST, ID_FILE_PRINT, 0);
    EXPECT_EQ(m_messages.shown().size(), 1u);

    // Pictures 2, 3 and 5 selected, 3 and 5 collected: two pages, picture 3 then picture 5.
    for (int r : {1, 2, 4})
        view->m_listPictures.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    view->m_listPictures.SetItemState(3, 0, LVIS_SELECTED);
    m_messages.Clear();
    CPrintInfo info;
    info.m_bDirect = TRUE;
    ASSERT_TRUE(view->OnPreparePrinting(&info));
    EXPECT_TRUE(m_messages.shown().empty());
    EXPECT_EQ(info.GetMinPage(), 1u);
    EXPECT_EQ(info.GetMaxPage(), 2u);
    for (UINT page : {1u, 2u}) {
        QImage sheet(300, 400, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        CDC dc;
        ASSERT_TRUE(dc.AttachDevice(&sheet, 96, 96, TRUE));
        info.m_nCurPage = page;
        info.m_rectDraw = CRect(0, 0, 300, 400);
        view->OnPrint(&dc, &info);
        dc.ReleaseTarget();
        EXPECT_EQ(Centre(sheet).rgb(), PictureColour(page == 1 ? 3 : 5).rgb()) << page;
    }
    // Printed to a PDF, the same two pages.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((m_dir / "Bilder.pdf").string()));
    CPrintInfo pdf;
    pdf.m_bDirect = TRUE;
    ASSERT_TRUE(view->OnPreparePrinting(&pdf));
    EXPECT_EQ(view->PrintTo(&printer, &pdf), 2);
}
