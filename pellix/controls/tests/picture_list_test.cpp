// The story's picture list: captions from the story file, and a double-click that shows only
// collected pictures and asks the parent for a print preview when the dialog ends with OK. And
// the tab control's common minimum width.
#include "core/classes/app/WinAppEx.h"
#include "core/tests/TestDir.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/Messages.h"
#include "pellix/controls/EnTabCtrlEx.h"
#include "pellix/controls/PictureList.h"
#include "pellix/dialogs/ShowPictureDialog.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

// The test application points the base folder at the test directory and reports every language as
// installed, so caption and picture paths resolve there.
class CListTestApp : public CWinAppEx {
public:
    CFileName m_base;
    CFileName GetBaseDir() override { return m_base; }
    BOOL GetLanguageInstalled(LANGUAGES_TYPE) override { return TRUE; }
};

// The list's parent: notes the print requests.
class CListParent : public CWnd {
public:
    // Each print request's code is recorded in arrival order, so the test can check both how many
    // requests came and which codes they carried.
    afx_msg LRESULT OnPrintRequest(WPARAM code, LPARAM)
    {
        requests.push_back(code);
        return 0;
    }
    DECLARE_MESSAGE_MAP()

public:
    std::vector<WPARAM> requests;
};

BEGIN_MESSAGE_MAP(CListParent, CWnd)
    ON_MESSAGE(WM_PRINTREQUEST, OnPrintRequest)
END_MESSAGE_MAP()

class PictureListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = UniqueTestDir("picture-list");
        // Any leftover directory from an earlier run is removed first, so every test starts with
        // no caption or picture files.
        std::filesystem::remove_all(m_dir);
        const auto files = pellix::registry::HiveFiles::InFolder(m_dir.string(), 1);
        // Registry settings go to hive files inside the test directory rather than to a shared
        // store.
        pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(files));
        // The scoped sink holds the program's messages for as long as the test runs.
        m_sink = std::make_unique<pellix::ScopedMessageSink>(&m_messages);
        m_app = std::make_unique<CListTestApp>();
        m_app->m_pszAppName = "PellixTest";
        m_app->m_base = CString((m_dir / "base").string().c_str());
        // German is set as the interface language because LoadCaptions builds its folder from the
        // interface language.
        m_app->m_nLanguageInterface = LANGUAGE_GERMAN;
        m_doc = std::make_unique<CPellixDoc>();
        m_pictures = m_dir / "base" / "Bilder";
        // The language subfolder is created now, so WriteCaptions only has to write the file.
        std::filesystem::create_directories(m_pictures / m_app->GetLanguageKontentDIC(LANGUAGE_GERMAN, FALSE).GetString());

        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(m_list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &m_parent, 50));
        // The list has a single column, so rows need nothing beyond their first cell.
        m_list.InsertColumn(0, "Bild", LVCFMT_LEFT, 100);
    }
    void TearDown() override
    {
        // Windows are destroyed before the document, application and sink they may use. The
        // registry store is reset before the directory is deleted.
        m_parent.DestroyWindow();
        m_doc.reset();
        m_app.reset();
        m_sink.reset();
        pellix::registry::SetDefaultStore(nullptr);
        std::filesystem::remove_all(m_dir);
    }
    void WriteCaptions(const char* story, const std::string& bytes)
    {
        // The file goes where LoadCaptions looks: Bilder, then the German content folder, then
        // "<story>.txt".
        WriteBytes(m_pictures / m_app->GetLanguageKontentDIC(LANGUAGE_GERMAN, FALSE).GetString() / (std::string(story) + ".txt"), bytes);
    }
    void DoubleClick(int row)
    {
        NMLISTVIEW nm{};
        nm.hdr.code = NM_DBLCLK;
        nm.iItem = row;
        // The notification is delivered through the list's own path, so the reflected double-click
        // handler runs as it would for a real click.
        m_list.NotifyParentNm(&nm.hdr);
    }

    std::filesystem::path m_dir, m_pictures;
    pellix::ScriptedSink m_messages;
    std::unique_ptr<pellix::ScopedMessageSink> m_sink;
    std::unique_ptr<CListTestApp> m_app;
    std::unique_ptr<CPellixDoc> m_doc;
    CListParent m_parent;
    CPictureList m_list;
};

TEST_F(PictureListTest, CaptionsFromTheStoryFile)
{
    // The file contains a title line, a caption for 1, a line numbered 0, a line with no number
    // and a caption for 3 that holds a non-ASCII byte.
    WriteCaptions("Maus", "-1 Die kleine Maus\r\n1 Die Maus wacht auf\r\n0 Null wird nicht gelesen\r\n"
                          "kein Bild\r\n3 Die Maus findet K\xe4se\r\n"); // Windows-1252, as the files are
    ASSERT_TRUE(m_list.LoadCaptions("Maus"));
    EXPECT_EQ(m_list.GetStoryTitle(), "Die kleine Maus");
    const std::pair<int, const char*> captions[] = {
        {0, "Die Maus wacht auf"}, {1, "Maus 2"}, {2, "Die Maus findet Käse"}, {-1, "Maus 0"}, {9, "Maus 10"},
    };
    // Index -1 falls back to "Maus 0" because captions are looked up by index plus one.
    for (auto [index, caption] : captions)
        EXPECT_EQ(m_list.GetPictureCaption(index), pellix::FromUtf8(caption)) << index;
    // Only the entries -1, 1 and 3 are stored. The 0 line and the line with no number add nothing.
    EXPECT_EQ(m_list.m_mapCaptions.GetCount(), 3);

    // A story without a file: no captions, the story's name still stands in.
    EXPECT_FALSE(m_list.LoadCaptions("Drache"));
    // The failed load still cleared the previous story's captions.
    EXPECT_EQ(m_list.m_mapCaptions.GetCount(), 0);
    EXPECT_EQ(m_list.GetStoryTitle(), "");
    EXPECT_EQ(m_list.GetPictureCaption(0), "Drache 1");
}

TEST_F(PictureListTest, DoubleClickShowsOnlyCollectedPictures)
{
    WriteCaptions("Maus", "-1 Die kleine Maus\r\n1 Die Maus wacht auf\r\n");
    QImage picture(80, 60, QImage::Format_RGB32);
    picture.fill(Qt::green);
    // The bitmap is named after the collected key "Maus 1", in the Bilder folder directly rather
    // than the language folder.
    ASSERT_TRUE(picture.save(QString::fromStdString((m_pictures / "Maus 1.bmp").string())));
    ASSERT_TRUE(m_list.LoadCaptions("Maus"));
    m_list.InsertItem(0, "1");
    m_list.InsertItem(1, "2");
    CComboBox stories;
    ASSERT_TRUE(stories.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 210, 100, 300), &m_parent, 51));
    CString maus("Maus");
    stories.SetItemDataPtr(stories.AddString("Die kleine Maus"), &maus);
    stories.SetCurSel(0);
    m_list.m_pStoryCombo = &stories;
    m_list.m_pDoc = m_doc.get();
    // Only picture 1 of "Maus" is marked as collected, so row 1 (picture 2) must not open.
    m_doc->m_mapCollectedPictures.SetAt("Maus 1", 1);

    // Not collected yet: nothing opens.
    DoubleClick(1);
    pellix::ui::PumpMessages();
    // With no dialog shown and no request posted, nothing reaches the parent.
    EXPECT_TRUE(m_parent.requests.empty());

    // Collected: the picture shows with the story and its caption; "Drucken" asks for a preview.
    for (int button : {IDCANCEL, IDOK}) {
        CString title, caption;
        // The timer fires inside the modal loop. It reads the dialog's title and caption, then
        // presses the button under test.
        QTimer::singleShot(0, [&] {
            CWnd* dlg = CWnd::FromWidget(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->GetWindowText(title);
            dlg->GetDlgItemText(CShowPictureDialog::kCaption, caption);
            dlg->SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        });
        DoubleClick(0);
        pellix::ui::PumpMessages();
        EXPECT_EQ(title, "Maus");
        EXPECT_EQ(caption, "Die Maus wacht auf");
        // The clicked row becomes the selection mark whether the dialog ends with cancel or with
        // OK.
        EXPECT_EQ(m_list.GetSelectionMark(), 0);
    }
    // Only the OK pass posts a request, so exactly one code arrives.
    EXPECT_EQ(m_parent.requests, std::vector<WPARAM>{57609});
}

// The tab control is checked here as well: a second tab with a long title must widen the first.
TEST(EnTabCtrlEx, EveryTabAsWideAsTheWidest)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, CRect(0, 0, 500, 300), nullptr, 0));
    CEnTabCtrlEx tabs;
    ASSERT_TRUE(tabs.Create(WS_VISIBLE, CRect(0, 0, 400, 200), &parent, 70));
    // Called on a control with no tabs, so the early return is exercised.
    tabs.AdjustMinTabWidth(); // no tabs: nothing to do
    tabs.InsertItem(0, "A");
    tabs.InsertItem(1, pellix::FromUtf8("Aufgabenstellung für heute"));
    CRect narrow, wide;
    ASSERT_TRUE(tabs.GetItemRect(0, &narrow));
    ASSERT_TRUE(tabs.GetItemRect(1, &wide));
    ASSERT_LT(narrow.Width(), wide.Width());
    tabs.AdjustMinTabWidth();
    ASSERT_TRUE(tabs.GetItemRect(0, &narrow));
    // After the adjustment, the short tab takes the long tab's width.
    EXPECT_EQ(narrow.Width(), wide.Width());
    parent.DestroyWindow();
}

} // namespace
