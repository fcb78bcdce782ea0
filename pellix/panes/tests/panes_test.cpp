// The right-hand panes and the language strip in the main window's layout in small: made by
// class name on a profile document, painted offscreen, the strip's marking and the frame command
// of a click and the buttons' tips, the welcome pane's centring, and printing a picture fitted to the page.
#include "core/classes/app/WinAppEx.h"
#include "core/tests/TestDir.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/Messages.h"
#include "pellix/panes/AbstractRightView.h"
#include "pellix/panes/Home.h"
#include "pellix/panes/LanguageStrip.h"
#include "pellix/panes/LockOnlyHAView.h"
#include "pellix/panes/SprachSelectorView.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"
#include "platform/ui/SplitterWnd.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Test application whose base folder is the test's temporary folder, and for which every language
// counts as installed.
class CPaneTestApp : public CWinAppEx {
public:
    CFileName m_base;
    CFileName GetBaseDir() override { return m_base; }
    BOOL GetLanguageInstalled(LANGUAGES_TYPE) override { return TRUE; }
};

// Tree over the language strip on the left, the exchangeable pane on the right; notes the frame
// commands the panes post.
class CPaneTestFrame : public CFrameWnd {
public:
    // Builds a one-row, two-column outer splitter. Its cell (0,0) holds an inner two-row splitter
    // with the tree above the strip. The right pane is made from the runtime class named in
    // rightClass. If any step fails, creation of the frame fails.
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) override
    {
        if (!outer.CreateStatic(this, 1, 2) ||
            !inner.CreateStatic(&outer, 2, 1, WS_CHILD | WS_VISIBLE, outer.IdFromRowCol(0, 0)) ||
            !inner.CreateView(0, 0, RUNTIME_CLASS(CTreeView), CSize(200, 300), ctx) ||
            !inner.CreateView(1, 0, CRuntimeClass::FromName("CSprachSelectorView"), CSize(200, 150), ctx) ||
            !outer.CreateView(0, 1, CRuntimeClass::FromName(rightClass), CSize(10, 10), ctx))
            return FALSE;
        // Column 0 is 200 wide with a minimum of 50; both splitters are laid out again so the
        // panes get their sizes.
        outer.SetColumnInfo(0, 200, 50);
        outer.RecalcLayout();
        inner.RecalcLayout();
        return TRUE;
    }
    // Only records each command's code and value; nothing is switched, so the tests drive the
    // follow-up themselves.
    afx_msg LRESULT OnFrameCommand(WPARAM code, LPARAM value)
    {
        commands.emplace_back(code, value);
        return 0;
    }
    DECLARE_MESSAGE_MAP()

public:
    // The welcome pane unless a test names another class before creation.
    const char* rightClass = "CHome";
    CSplitterWnd outer, inner;
    std::vector<std::pair<WPARAM, LPARAM>> commands;
};

BEGIN_MESSAGE_MAP(CPaneTestFrame, CFrameWnd)
    ON_MESSAGE(WM_FRAMECOMMAND, OnFrameCommand)
END_MESSAGE_MAP()

class PaneTest : public ::testing::Test {
protected:
    // Each test gets a fresh folder and a registry store kept in hive files inside it. It also
    // gets a sink that collects the program's messages, an application with a "base" subfolder and
    // German content, and a document.
    void SetUp() override
    {
        m_dir = UniqueTestDir("panes");
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "base");
        const auto files = pellix::registry::HiveFiles::InFolder(m_dir.string(), 1);
        pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(files));
        m_sink = std::make_unique<pellix::ScopedMessageSink>(&m_messages);
        m_app = std::make_unique<CPaneTestApp>();
        m_app->m_pszAppName = "PellixTest";
        m_app->m_base = CString((m_dir / "base").string().c_str());
        m_app->m_nLanguageKontent = LANGUAGE_GERMAN;
        m_doc = std::make_unique<CPellixDoc>();
        // The unique_ptr owns the document, so the document must not delete itself when its views
        // close.
        m_doc->m_bAutoDelete = FALSE;
    }
    void TearDown() override
    {
        // The window goes first, while the document, application and registry store its views use
        // still exist; the folder is removed last.
        if (m_frame)
            m_frame->DestroyWindow();
        m_doc.reset();
        m_app.reset();
        m_sink.reset();
        pellix::registry::SetDefaultStore(nullptr);
        std::filesystem::remove_all(m_dir);
    }
    // Replaces any earlier frame, so one test can build several layouts.
    void Make(const char* rightClass, CSize size = CSize(900, 600))
    {
        if (m_frame)
            m_frame->DestroyWindow();
        // Not deleted by the fixture; destroying the window frees it.
        m_frame = new CPaneTestFrame; // deletes itself with its window
        m_frame->rightClass = rightClass;
        CCreateContext ctx;
        ctx.m_pCurrentDoc = m_doc.get();
        // The context carries the document, so every view the frame creates is attached to it.
        ASSERT_TRUE(m_frame->Create(nullptr, "Pellix", WS_OVERLAPPEDWINDOW, CRect(CPoint(0, 0), size), nullptr,
                                    nullptr, 0, &ctx));
        m_frame->ShowWindow(SW_SHOW);
        m_frame->RecalcLayout();
        // Only the strip and the right pane get their initial update here; for the strip this sets
        // up and marks the buttons.
        for (CWnd* pane : {m_frame->inner.GetPane(1, 0), m_frame->outer.GetPane(0, 1)})
            if (auto* view = dynamic_cast<CView*>(pane))
                view->OnInitialUpdate();
    }
    CView* Right() const { return dynamic_cast<CView*>(m_frame->outer.GetPane(0, 1)); }
    // Null when the pane is not of the expected class.
    CSprachSelectorView* Strip() const { return dynamic_cast<CSprachSelectorView*>(m_frame->inner.GetPane(1, 0)); }
    // A picture file beside the program, one colour.
    void WritePicture(const char* name, QSize size, QColor colour = QColor(200, 0, 0))
    {
        // Qt picks the file format from the name's suffix, so the same helper writes the JPEG and
        // BMP files.
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString((m_dir / "base" / name).string())));
    }
    // Grabbing the widget paints it offscreen, so the pixels can be checked without showing
    // anything.
    static QImage Shot(CWnd* wnd) { return wnd->GetWidget()->grab().toImage(); }

    std::filesystem::path m_dir;
    pellix::ScriptedSink m_messages;
    std::unique_ptr<pellix::ScopedMessageSink> m_sink;
    std::unique_ptr<CPaneTestApp> m_app;
    std::unique_ptr<CPellixDoc> m_doc;
    CPaneTestFrame* m_frame = nullptr;
};

TEST_F(PaneTest, EachPaneIsMadeByClassNameAndPaints)
{
    // The pictures written in the second pass are the only difference between the two rounds.
    for (bool pictures : {false, true}) {
        SCOPED_TRACE(pictures ? "with the pictures beside the program" : "without pictures");
        if (pictures) {
            WritePicture("Hausaufgabe.jpg", QSize(64, 64));
            WritePicture("LoadData.jpg", QSize(64, 64));
        }
        // The strip's class also serves as a right pane here, so it must paint white on its own.
        for (const char* name : {"CHome", "CLockOnlyHAView", "CSprachSelectorView"}) {
            SCOPED_TRACE(name);
            ASSERT_NE(CRuntimeClass::FromName(name), nullptr);
            Make(name);
            ASSERT_NE(Right(), nullptr);
            EXPECT_STREQ(Right()->GetRuntimeClass()->m_lpszClassName, name);
            EXPECT_EQ(Right()->GetDocument(), m_doc.get());
            const QImage shot = Shot(Right());
            ASSERT_FALSE(shot.isNull());
            // Every pane is white behind its controls.
            EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() - 3), QColor(Qt::white));
            if (std::string(name) == "CLockOnlyHAView") {
                // The homework picture at (10,10) in 400 x 400, faded toward white; none without it.
                const QColor at = shot.pixelColor(100, 100);
                if (pictures) {
                    EXPECT_GT(at.red(), at.green());
                    EXPECT_GT(at.green(), 150); // faded, not the full red
                } else {
                    EXPECT_EQ(at, QColor(Qt::white));
                }
                auto* lock = dynamic_cast<CAbstractRightView*>(Right());
                ASSERT_NE(lock, nullptr);
                EXPECT_EQ(lock->GetView(), Right());
                EXPECT_EQ(lock->HasLoadingPicture(), pictures ? TRUE : FALSE);
                // Loading on and off paints and unlocks without fault, with or without the picture.
                lock->ShowLoading(TRUE);
                lock->ShowLoading(FALSE);
                EXPECT_FALSE(Shot(Right()).isNull());
            }
        }
    }
}

TEST_F(PaneTest, WelcomePaneKeepsItsControlsCentred)
{
    // Centring is checked at several widths, so a fixed layout would fail at least one of them.
    for (int width : {700, 1000, 1600}) {
        SCOPED_TRACE(width);
        Make("CHome", CSize(width, 700));
        CView* home = Right();
        CRect client;
        home->GetClientRect(&client);
        for (UINT id : {CHome::kPicture, CHome::kWelcome, CHome::kHint, CHome::kDescription, CHome::kTitle,
                        CHome::kEdition, CHome::kMaker}) {
            CWnd* control = home->GetDlgItem(id);
            ASSERT_NE(control, nullptr) << id;
            CRect r;
            control->GetWindowRect(&r);
            home->ScreenToClient(&r);
            // Centred means left plus right equals the client width within one pixel: in a
            // 1000-wide client a control from 400 to 600 gives 1000.
            EXPECT_LE(std::abs(r.left + r.right - client.Width()), 1) << id;
        }
    }
}

TEST_F(PaneTest, StripMarksTheClickedLanguageAndAsksTheFrame)
{
    Make("CHome");
    CSprachSelectorView* strip = Strip();
    ASSERT_NE(strip, nullptr);
    // A button counts as marked when its second colour is kCurrentColour, the colour LookOf gives
    // the current button.
    auto marked = [&](UINT id) {
        COLORREF first = 0, second = 0;
        strip->GetButton(id)->GetColors(first, second);
        return second == pellix::panes::kCurrentColour;
    };
    for (const auto& b : pellix::panes::kStripButtons) {
        ASSERT_NE(strip->GetButton(b.nId), nullptr);
        EXPECT_EQ(strip->GetButton(b.nId)->GetData(), static_cast<DWORD>(b.language));
        // With German content only 21423 starts marked, and nothing is selected in the tree, so
        // all buttons are enabled.
        EXPECT_EQ(marked(b.nId), b.nId == 21423) << b.nId;
        EXPECT_TRUE(strip->GetButton(b.nId)->IsWindowEnabled());
    }

    // "Deutsch (CH)": marked at once, and the frame is asked for language 23.
    strip->SendMessage(WM_COMMAND, MAKEWPARAM(21426, BN_CLICKED), reinterpret_cast<LPARAM>(strip->GetButton(21426)->GetSafeHwnd()));
    EXPECT_TRUE(marked(21426));
    EXPECT_FALSE(marked(21423));
    pellix::ui::PumpMessages();
    ASSERT_EQ(m_frame->commands.size(), 1u);
    EXPECT_EQ(m_frame->commands[0], (std::pair<WPARAM, LPARAM>{200, 23}));

    // The frame switched the language and updated the views: the same button stays marked.
    m_app->m_nLanguageKontent = LANGUAGE_SWISS_GERMAN;
    // Hint 6 only re-marks from the content language, which now matches the clicked button.
    m_doc->UpdateAllViews(nullptr, 6, nullptr);
    EXPECT_TRUE(marked(21426));
    // Italian has no button: German is marked.
    m_app->m_nLanguageKontent = LANGUAGE_ITALIAN;
    // Hint 7 also sets the buttons up again before re-marking.
    m_doc->UpdateAllViews(nullptr, 7, nullptr);
    EXPECT_TRUE(marked(21423));
    EXPECT_FALSE(marked(21426));
}

TEST_F(PaneTest, StripButtonsNameTheirLanguageInTheirTips)
{
    Make("CHome");
    CSprachSelectorView* strip = Strip();
    ASSERT_NE(strip, nullptr);
    const struct {
        UINT button;
        const char* german;
        const char* english;
    } cases[] = {
        {21423, "Deutsch", "German"}, {21426, "Deutsch (CH)", "German (CH)"}, {21425, "English", "English"},
        {21424, "Español", "Español"}, {21427, "Português", "Português"},
    };
    // No translation table exists yet, so the tips show the German names.
    for (const auto& c : cases)
        EXPECT_EQ(pellix::ui::ToolTipTextFor(strip->GetButton(c.button)), pellix::FromUtf8(c.german)) << c.button;
    // The tips follow the interface language.
    std::ofstream(m_dir / "base" / "en_US.csv", std::ios::binary) << "Wert;Value\r\nDeutsch;German\r\nDeutsch (CH);German (CH)\r\n";
    ASSERT_TRUE(m_app->SetLanguageInterface(LANGUAGE_ENGLISH));
    for (const auto& c : cases)
        EXPECT_EQ(pellix::ui::ToolTipTextFor(strip->GetButton(c.button)), pellix::FromUtf8(c.english)) << c.button;
}

TEST_F(PaneTest, PrintPictureFitsAndCentres)
{
    Make("CLockOnlyHAView");
    auto* view = dynamic_cast<CAbstractRightView*>(Right());
    ASSERT_NE(view, nullptr);
    WritePicture("wide.bmp", QSize(100, 50));
    QImage page(200, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    CDC dc;
    // The device context draws straight into the page image.
    ASSERT_TRUE(dc.AttachImage(&page));
    CPrintInfo info;
    info.m_rectDraw = CRect(0, 0, 200, 200);
    view->PrintPicture(&dc, &info, CString((m_dir / "base" / "wide.bmp").string().c_str()));
    // A missing file draws nothing.
    view->PrintPicture(&dc, &info, CString((m_dir / "base" / "missing.bmp").string().c_str()));
    // Released before reading pixels, so everything drawn has reached the image.
    dc.ReleaseTarget();
    // 100 x 50 fills the width: 200 x 100 centred, rows 50 to 149.
    EXPECT_EQ(page.pixelColor(100, 20), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(100, 60).red(), 200);
    // Pixel (5,140) is near the left edge yet red, so the picture spans the full width of the
    // page.
    EXPECT_EQ(page.pixelColor(5, 140).red(), 200);
    EXPECT_EQ(page.pixelColor(100, 180), QColor(Qt::white));
}

TEST_F(PaneTest, HomeworkLockTextsAreWholeBesideThePictureAndAboveTheButtons)
{
    // The English texts as the program's table has them: they wrap to more lines than the German.
    std::ofstream(m_dir / "base" / "en_US.csv", std::ios::binary)
        << "Wert;Value\r\nEine Hausaufgabe ist geladen.;A homework assignment is loaded.\r\n"
        << "Es kann momentan nur diese\\r\\nHausaufgabe bearbeitet werden.\\r\\n\\r\\nBitte w\xe4hlen Sie eine der"
           "\\r\\nfolgenden M\xf6glichkeiten:;Only this homework assignment\\r\\ncan be worked on at the moment."
           "\\r\\n\\r\\nPlease choose one of\\r\\nthe following options:\r\n";
    // Panes as the main window gives them on screens 1280 and 1024 pixels wide, beside a tree of
    // a fifth of the screen and of a third.
    const struct {
        LANGUAGES_TYPE language;
        int screen;
        int tree;
    } cases[] = {
        {LANGUAGE_GERMAN, 1280, 256}, {LANGUAGE_GERMAN, 1024, 204}, {LANGUAGE_GERMAN, 1024, 341},
        {LANGUAGE_ENGLISH, 1280, 426}, {LANGUAGE_ENGLISH, 1024, 204}, {LANGUAGE_ENGLISH, 1024, 341},
    };
    // Each case sets the interface language first, then builds the layout, so the lock pane's
    // texts are placed in that language.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen) + (c.language == LANGUAGE_ENGLISH ? " English" : " German") +
                     ", tree " + std::to_string(c.tree));
        ASSERT_TRUE(m_app->SetLanguageInterface(c.language));
        Make("CLockOnlyHAView", CSize(c.screen, 700));
        // The tree column is set after creation and the layout redone, so the lock pane gets the
        // case's width.
        m_frame->outer.SetColumnInfo(0, c.tree, 50);
        m_frame->outer.RecalcLayout();
        auto* lock = dynamic_cast<CLockOnlyHAView*>(Right());
        ASSERT_NE(lock, nullptr);
        CRect client, later, workOn;
        lock->GetClientRect(&client);
        lock->GetDlgItem(CLockOnlyHAView::kLater)->GetWindowRect(&later);
        lock->ScreenToClient(&later);
        lock->GetDlgItem(CLockOnlyHAView::kWorkOn)->GetWindowRect(&workOn);
        lock->ScreenToClient(&workOn);
        CClientDC dc(lock);
        int below = 0;
        // Each placed text comes with its font, format and rectangle; the loop checks fit, bounds
        // and top-to-bottom order.
        for (const auto& place : lock->PlaceTexts(&dc)) {
            SCOPED_TRACE(place.text.GetString());
            // The text in its font and format takes no more than its place.
            CFont* old = dc.SelectObject(place.font);
            // A zero-height rectangle at the place's top; DT_CALCRECT grows it to what the text
            // needs, which must stay inside the place.
            CRect need(place.rect.left, place.rect.top, place.rect.right, place.rect.top);
            dc.DrawText(place.text, &need, place.format | DT_CALCRECT);
            dc.SelectObject(old);
            EXPECT_LE(need.right, place.rect.right);
            EXPECT_LE(need.bottom, place.rect.bottom);
            EXPECT_LE(place.rect.right, client.right);
            EXPECT_GE(place.rect.left, 410); // right of the homework picture
            EXPECT_GE(place.rect.top, below);
            // Remembers the bottom edge, so the next text must begin at or below it.
            below = place.rect.bottom;
        }
        EXPECT_LE(below, later.top) << "the texts run under the buttons";
        EXPECT_LT(later.bottom, workOn.top) << "the buttons keep their order and do not overlap";
        EXPECT_LE(workOn.bottom, client.bottom);
    }
    // Leaves the interface in German once the cases are done.
    ASSERT_TRUE(m_app->SetLanguageInterface(LANGUAGE_GERMAN));
}

} // namespace
