// The print station on a profile with a book in its templates folder: the form's options and
// their states, the line spacing, the segmentation combo and its proposal, and the printed
// worksheet as PDF (pages as the layout counts them, header, body and footer on every page, the
// page header's texts, landscape, coloured segments, a chapter without words), the preview, and
// the print requests of the form's button. Every path holds an umlaut, as a demo chapter's does.
#include "core/classes/app/WinAppEx.h"
#include "core/tests/TestDir.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/Messages.h"
#include "pellix/app/PellixApp.h"
#include "pellix/app/tests/UserInput.h"
#include "pellix/print/DruckstationView.h"
#include "pellix/print/tests/ChapterFixture.h"
#include "pellix/print/tests/PdfPages.h"
#include "pellix/reading/TreeBookCtrl.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"
#include "platform/ui/PrintPreview.h"
#include "platform/ui/PrintSetup.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using print_fixture::Chapter;

namespace {

class CPrintTestApp : public CPellixApp {
public:
    CFileName m_templates, m_texts, m_base;
    CFileName GetPathVorlagen(LANGUAGES_TYPE) override { return m_templates; }
    CFileName GetPathTexte(LANGUAGES_TYPE) override { return m_texts; }
    CFileName GetBaseDir() override { return m_base; }
    BOOL GetLanguageInstalled(LANGUAGES_TYPE) override { return TRUE; }
};

CString Native(const fs::path& p)
{
    return pellix::FromUtf8(p.string());
}

constexpr COLORREF kColour1 = RGB(0xD0, 0x20, 0x30);

class PrintStationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An umlaut in every path: the program's paths are Windows-1252, the disk's UTF-8.
        m_dir = UniqueTestDir("druckstätte");
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "base");
        const auto files = pellix::registry::HiveFiles::InFolder((m_dir / "registry").string(), 1);
        pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(files));
        m_sink = std::make_unique<pellix::ScopedMessageSink>(&m_messages);
        pellix::ui::SetDialogSink(&m_dialogs);
        m_app = std::make_unique<CPrintTestApp>();
        m_app->m_templates = Native(m_dir / "Vorlagen");
        m_app->m_texts = Native(m_dir / "Texte");
        m_app->m_base = Native(m_dir / "base");
        m_app->m_nLanguageKontent = LANGUAGE_GERMAN;
        m_app->FillSegmentationNames();
        m_doc = std::make_unique<CPellixDoc>();
        m_doc->m_bAutoDelete = FALSE;
        strcpy(m_doc->m_lfReadingFont.lfFaceName, "Liberation Sans");
        m_doc->m_nFontSize = 200;
        m_doc->m_nPrintSegmentation = 80;
        m_doc->m_strPrintLineSpacing = "1.5";
    }
    void TearDown() override
    {
        if (m_frame)
            m_frame->DestroyWindow();
        pellix::ui::PumpMessages();
        pellix::ui::SetPreviewRunner({});
        pellix::ui::ForgetPrinterSetup();
        m_doc.reset();
        m_app.reset();
        pellix::ui::SetDialogSink(nullptr);
        m_sink.reset();
        pellix::registry::SetDefaultStore(nullptr);
        fs::remove_all(m_dir);
    }

    void WriteBook(const std::vector<Chapter>& chapters, const std::string& description = "Geschichten vom Hund Bello.")
    {
        ASSERT_TRUE(print_fixture::WriteBook(m_dir / "Vorlagen", m_dir / "Texte", "Bello", description, chapters));
    }

    // The station in a frame of its own on the profile, filled by the update that ends a switch.
    CDruckstationView& Open()
    {
        m_frame = new CFrameWnd; // deletes itself with its window
        CCreateContext ctx;
        ctx.m_pNewViewClass = CRuntimeClass::FromName("CDruckstationView");
        ctx.m_pCurrentDoc = m_doc.get();
        EXPECT_NE(ctx.m_pNewViewClass, nullptr);
        EXPECT_TRUE(m_frame->Create(nullptr, "Pellix", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1100, 760), nullptr, nullptr, 0,
                                    &ctx));
        m_frame->ShowWindow(SW_SHOW);
        m_frame->RecalcLayout();
        m_view = dynamic_cast<CDruckstationView*>(m_frame->GetDlgItem(0xE900));
        EXPECT_NE(m_view, nullptr);
        m_doc->UpdateAllViews(nullptr, 0, nullptr);
        return *m_view;
    }

    // Selects chapter i of the first book.
    void SelectChapter(int i)
    {
        CTreeBookCtrl& tree = m_view->GetBookTree();
        HTREEITEM chapter = tree.GetChildItem(tree.GetRootItem());
        for (int k = 0; k < i && chapter; ++k)
            chapter = tree.GetNextSiblingItem(chapter);
        ASSERT_NE(chapter, nullptr);
        tree.SelectItem(chapter);
    }

    // The view's own print request, the print dialog answered with this PDF file.
    void RequestPrint(const fs::path& pdf)
    {
        m_dialogs.printAnswers.push_back(Native(pdf));
        m_view->SendMessage(WM_PRINTREQUEST, ID_FILE_PRINT, 0);
    }

    // Prints through the view's own request into a PDF file; the page count pdfinfo finds.
    print_pdf::Info PrintToPdf(const fs::path& pdf)
    {
        RequestPrint(pdf);
        return print_pdf::ReadInfo(pdf);
    }

    // The segmentation box's entries, top to bottom.
    std::vector<CString> SegmentationEntries()
    {
        auto* combo = static_cast<CComboBox*>(m_view->GetDlgItem(CDruckstationView::kSegmentation));
        std::vector<CString> entries;
        for (int i = 0; i < combo->GetCount(); ++i) {
            CString s;
            combo->GetLBText(i, s);
            entries.push_back(s);
        }
        return entries;
    }

    CButton* Control(UINT id) { return static_cast<CButton*>(m_view->GetDlgItem(id)); }
    void Click(UINT id)
    {
        CButton* b = Control(id);
        b->SetCheck(b->GetCheck() ? BST_UNCHECKED : BST_CHECKED);
        m_view->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(b->m_hWnd));
    }

    fs::path m_dir;
    pellix::ScriptedSink m_messages;
    std::unique_ptr<pellix::ScopedMessageSink> m_sink;
    pellix::ui::ScriptedDialogSink m_dialogs;
    std::unique_ptr<CPrintTestApp> m_app;
    std::unique_ptr<CPellixDoc> m_doc;
    CFrameWnd* m_frame = nullptr;
    CDruckstationView* m_view = nullptr;
};

} // namespace

TEST_F(PrintStationTest, OptionsComposeFlagsAndEnableTheirControls)
{
    for (LANGUAGES_TYPE language : {LANGUAGE_GERMAN, LANGUAGE_ENGLISH}) {
        SCOPED_TRACE(language);
        m_app->m_nLanguageKontent = language;
        CDruckstationView& view = Open();
        // The focus frame is an English option only.
        EXPECT_EQ(Control(CDruckstationView::kFocusFrame)->IsWindowVisible(), language == LANGUAGE_ENGLISH);
        EXPECT_FALSE(Control(CDruckstationView::kExtraSpace)->IsWindowEnabled());
        EXPECT_FALSE(Control(CDruckstationView::kColour1)->IsWindowEnabled());

        Click(CDruckstationView::kArcs);
        EXPECT_EQ(m_doc->m_bPrintArcs, 1);
        EXPECT_EQ(view.GetDrawFlags(), 6u);
        EXPECT_EQ(view.GetLayoutFlags(), 1u);
        EXPECT_TRUE(Control(CDruckstationView::kExtraSpace)->IsWindowEnabled());
        EXPECT_TRUE(Control(CDruckstationView::kColouredArcs)->IsWindowEnabled());
        EXPECT_FALSE(Control(CDruckstationView::kRecommendColour)->IsWindowEnabled());

        Click(CDruckstationView::kColouredArcs);
        Click(CDruckstationView::kColouredSegments);
        Click(CDruckstationView::kExtraSpace);
        EXPECT_EQ(view.GetDrawFlags(), 3u);
        EXPECT_EQ(view.GetLayoutFlags(), 3u);
        for (UINT id : {CDruckstationView::kColour1, CDruckstationView::kColour2, CDruckstationView::kRecommendColour,
                        CDruckstationView::kRecommendBlackWhite})
            EXPECT_TRUE(Control(id)->IsWindowEnabled()) << id;

        // Arcs off again: their two options go grey, the colours stay for the segments.
        Click(CDruckstationView::kArcs);
        EXPECT_FALSE(Control(CDruckstationView::kColouredArcs)->IsWindowEnabled());
        EXPECT_TRUE(Control(CDruckstationView::kColour1)->IsWindowEnabled());
        EXPECT_EQ(view.GetDrawFlags(), 1u);

        m_view->SendMessage(WM_COMMAND, MAKEWPARAM(CDruckstationView::kRecommendBlackWhite, BN_CLICKED), 0);
        EXPECT_EQ(m_doc->m_nPrintColour1, 0);
        EXPECT_EQ(m_doc->m_nPrintColour2, 0x5A5A5A);
        m_view->SendMessage(WM_COMMAND, MAKEWPARAM(CDruckstationView::kRecommendColour, BN_CLICKED), 0);
        EXPECT_EQ(m_doc->m_nPrintColour1, 0xD1702E);
        EXPECT_EQ(m_doc->m_nPrintColour2, 0x0532E4);

        // A colour chosen in the dialog goes to the profile; a cancelled one changes nothing.
        m_dialogs.colorAnswers = {kColour1, std::nullopt};
        m_view->SendMessage(WM_COMMAND, MAKEWPARAM(CDruckstationView::kColour1, BN_CLICKED), 0);
        m_view->SendMessage(WM_COMMAND, MAKEWPARAM(CDruckstationView::kColour2, BN_CLICKED), 0);
        EXPECT_EQ(m_doc->m_nPrintColour1, static_cast<int>(kColour1));
        EXPECT_EQ(m_doc->m_nPrintColour2, 0x0532E4);
        m_frame->DestroyWindow();
        m_frame = nullptr;
        m_doc->m_bPrintArcs = m_doc->m_bPrintColouredArcs = m_doc->m_bPrintColouredSegments = 0;
        m_doc->m_bPrintExtraSpace = 0;
    }
}

TEST_F(PrintStationTest, LineSpacingAsTyped)
{
    Open();
    CComboBox* combo = static_cast<CComboBox*>(m_view->GetDlgItem(CDruckstationView::kLineSpacing));
    const struct {
        const char* typed;
        const char* stored;
        const char* shown;
    } cases[] = {{"1,5", "1.5", "1.5"}, {"2", "2.0", "2.0"}, {"0,5", "1.0", "1.0"}, {"x", "1.0", "1.0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        combo->SetCurSel(-1);
        combo->SetWindowText(c.typed);
        m_view->SendMessage(WM_COMMAND, MAKEWPARAM(CDruckstationView::kLineSpacing, CBN_KILLFOCUS),
                            reinterpret_cast<LPARAM>(combo->m_hWnd));
        EXPECT_EQ(m_doc->m_strPrintLineSpacing, c.stored);
        CString shown;
        combo->GetWindowText(shown);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(PrintStationTest, SegmentationComboAndProposal)
{
    // The chapter has syllables and three letters, not four.
    WriteBook({Chapter{"Ball", 30, {{80, "8B"}, {30, "3B"}, {100, "0B"}}}});
    m_doc->m_nPrintSegmentation = 40;
    CDruckstationView& view = Open();
    CComboBox* combo = static_cast<CComboBox*>(m_view->GetDlgItem(CDruckstationView::kSegmentation));
    // Only the segmentations a worksheet can show, the profile's selected.
    EXPECT_EQ(SegmentationEntries(), (std::vector<CString>{"3 Buchstaben", "4 Buchstaben", "6 Buchstaben", "Silbenweise"}));
    EXPECT_EQ(combo->GetCurSel(), 1);

    SelectChapter(0);
    RequestPrint(m_dir / "refused.pdf");
    // Refused: the box names what the chapter offers and the second offer is proposed, since the
    // first is the syllable one.
    EXPECT_EQ(m_dialogs.printRequests, 0);
    m_dialogs.printAnswers.clear();
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_NE(m_messages.shown()[0].text.Find("Silbenweise\r\n3 Buchstaben\r\n"), -1);
    EXPECT_EQ(m_messages.shown()[0].caption, "Hinweis");
    EXPECT_EQ(m_doc->m_nPrintSegmentation, 30);
    EXPECT_EQ(combo->GetCurSel(), 0);

    // With the proposal taken the chapter prints.
    if (!print_pdf::HasTools())
        GTEST_SKIP() << "poppler-utils missing";
    EXPECT_GE(PrintToPdf(m_dir / "taken.pdf").pages, 1);
    EXPECT_EQ(view.GetPrintWordCount(), 30);
}

// In the English interface the segmentation box shows its names translated. What the learner
// picks there with the keyboard is what prints, the box keeps it after the print, and a chapter
// without it names its segmentations in English and proposes one the box then shows.
TEST_F(PrintStationTest, EnglishInterfacePrintsTheSegmentationPickedInTheBox)
{
    std::ofstream(m_dir / "base" / "en_US.csv", std::ios::binary)
        << "3 Buchstaben;3 letters\r\n4 Buchstaben;4 letters\r\n6 Buchstaben;6 letters\r\nSilbenweise;Syllables\r\n";
    ASSERT_TRUE(m_app->SetLanguageInterface(LANGUAGE_ENGLISH));
    // Each segmentation has a text of its own length: the printed word count tells which printed.
    WriteBook({Chapter{"Ball", 30, {{80, "8B"}, {30, "3B"}}}, Chapter{"Hund", 20, {{80, "8B"}, {40, "4B"}}}});
    ASSERT_TRUE(print_fixture::WriteText(m_dir / "Texte" / "Bello" / "3B" / "Ball.qby", 12));
    m_doc->m_nPrintSegmentation = 80;
    Open();
    CComboBox* combo = static_cast<CComboBox*>(m_view->GetDlgItem(CDruckstationView::kSegmentation));
    ASSERT_EQ(SegmentationEntries(), (std::vector<CString>{"3 letters", "4 letters", "6 letters", "Syllables"}));
    EXPECT_EQ(combo->GetCurSel(), 3);

    SelectChapter(0);
    MakeActive(*m_frame);
    combo->SetFocus();
    PressKey(Qt::Key_Home); // "3 letters"
    EXPECT_EQ(m_doc->m_nPrintSegmentation, 30);
    RequestPrint(m_dir / "three.pdf");
    EXPECT_TRUE(m_messages.shown().empty()) << (m_messages.shown().empty() ? "" : m_messages.shown()[0].text.GetString());
    EXPECT_EQ(m_dialogs.printRequests, 1);
    EXPECT_EQ(m_view->GetPrintWordCount(), 12);
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_EQ(m_doc->m_nPrintSegmentation, 30);

    // "Hund" has syllables and four letters: refused, the four letters proposed and kept.
    SelectChapter(1);
    m_dialogs.printAnswers.clear();
    m_view->SendMessage(WM_PRINTREQUEST, ID_FILE_PRINT, 0);
    EXPECT_EQ(m_dialogs.printRequests, 1);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_NE(m_messages.shown()[0].text.Find("\r\nSyllables\r\n4 letters\r\n"), -1) << m_messages.shown()[0].text.GetString();
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(m_doc->m_nPrintSegmentation, 40);
}

TEST_F(PrintStationTest, WorksheetPagesAsTheLayoutCounts)
{
    if (!print_pdf::HasTools())
        GTEST_SKIP() << "poppler-utils missing";
    WriteBook({Chapter{"Der Garten", 700, {}, {{"Wer sucht den Ball?", "Bello", {"Mimi", "Der Gärtner"}}}}},
              "Eine lange Geschichte vom Hund Bello, der im Garten seinen Ball sucht und dabei viele Tiere trifft.");
    CRegKey machine;
    ASSERT_EQ(machine.Create(HKEY_LOCAL_MACHINE, m_app->GetAppRegistryKey()), ERROR_SUCCESS);
    machine.SetStringValue("Webadresse", "www.pellix.example");
    CDruckstationView& view = Open();
    SelectChapter(0);

    for (bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        if (landscape) {
            QPrinter setup(QPrinter::HighResolution);
            setup.setPageOrientation(QPageLayout::Landscape);
            pellix::ui::RememberPrinterSetup(setup);
        }
        const fs::path pdf = m_dir / (landscape ? "landscape.pdf" : "portrait.pdf");
        const print_pdf::Info info = PrintToPdf(pdf);
        // The page count is the layout's, and the chapter needs several pages.
        EXPECT_EQ(info.pages, view.GetPageCount());
        EXPECT_GE(info.pages, 3);
        EXPECT_EQ(info.width > info.height, landscape);
        EXPECT_EQ(view.GetPrintWordCount(), 700);

        // Header: chapter title and page, book title, the maker's address; footer: the description.
        const std::string first = print_pdf::PageText(pdf, 1), last = print_pdf::PageText(pdf, info.pages);
        const std::string header = first.substr(0, first.find('\n'));
        EXPECT_NE(header.find("Der Garten"), std::string::npos) << first;
        EXPECT_NE(header.find("Seite 1"), std::string::npos);
        EXPECT_NE(last.find("Seite " + std::to_string(info.pages)), std::string::npos);
        EXPECT_NE(first.find("Bello"), std::string::npos);
        EXPECT_NE(first.find("www.pellix.example"), std::string::npos);
        EXPECT_NE(last.find("Tiere trifft."), std::string::npos);
        // The question sheet is made, not printed.
        EXPECT_NE(view.GetQuestionSheet().Find("Frage:\r\nWer sucht den Ball?"), -1);
        EXPECT_EQ(first.find("Wer sucht"), std::string::npos);

        const auto pages = print_pdf::Pages(pdf, 40);
        ASSERT_EQ(static_cast<int>(pages.size()), info.pages);
        for (size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_TRUE(print_pdf::InkInBand(pages[i], 0.0, 0.10)) << "header";
            EXPECT_TRUE(print_pdf::InkInBand(pages[i], 0.15, 0.45)) << "body";
            EXPECT_TRUE(print_pdf::InkInBand(pages[i], 0.80, 1.0)) << "footer";
        }
        // Black print: no colour 1 anywhere.
        EXPECT_EQ(print_pdf::PixelsOfColour(pages[0], QColor(0xD0, 0x20, 0x30), 24), 0);
    }
}

TEST_F(PrintStationTest, ChapterNamedWithUmlautsPrints)
{
    WriteBook({Chapter{"Der verlorene Schlüssel", 40}});
    Open();
    SelectChapter(0);
    RequestPrint(m_dir / "schlüssel.pdf");
    // Printed, not refused for a segmentation the chapter has.
    EXPECT_TRUE(m_messages.shown().empty()) << (m_messages.shown().empty() ? "" : m_messages.shown()[0].text.GetString());
    EXPECT_EQ(m_dialogs.printRequests, 1);
    EXPECT_EQ(m_view->GetPrintWordCount(), 40);
    EXPECT_TRUE(fs::exists(m_dir / "schlüssel.pdf"));
}

// A quotation's opening mark is printed with the word it opens, as the screen shows it, so a
// line never ends with it; a closing mark stays behind its word.
TEST_F(PrintStationTest, AnOpeningQuoteIsPrintedWithTheWordItOpens)
{
    WriteBook({Chapter{"Ruf", 7}});
    CLesenbase text;
    text.SetText("Er rief Komm her Dann ging er");
    ASSERT_EQ(text.m_nWort, 7u);
    const char* const punctuation[] = {" ", ": \"", " ", "!\" ", " ", " ", "."};
    for (UINT i = 0; i < text.m_nWort; ++i)
        text.m_pWort[i].m_Satzzeichen = punctuation[i];
    ASSERT_EQ(text.Save(Native(m_dir / "Texte" / "Bello" / "8B" / "Ruf.qby")), 0);
    Open();
    SelectChapter(0);
    RequestPrint(m_dir / "ruf.pdf");
    ASSERT_EQ(m_view->GetPrintWordCount(), 7);
    const CWortPrint* words = m_view->GetPrintWords();
    EXPECT_EQ(words[1].m_Satzzeichen, ": ");
    EXPECT_EQ(words[2].m_strVorText, "\"");
    EXPECT_EQ(words[3].m_Satzzeichen, "!\" ");
    EXPECT_EQ(words[4].m_strVorText, "");
}

#ifdef DEMO_LIBRARY
// The demo library as the program installs it: "Beim Bäcker" of "Erste Schritte".
TEST_F(PrintStationTest, DemoChapterWithUmlautPrints)
{
    const fs::path image = DEMO_LIBRARY;
    const fs::path books = image / "Vorlagen" / "Lesetexte.book" / "de_DE";
    ASSERT_TRUE(fs::is_directory(books)) << books;
    m_app->m_templates = Native(books);
    m_app->m_texts = Native(image / "Texte" / "de_DE");
    Open();
    CTreeBookCtrl& tree = m_view->GetBookTree();
    // The tree of projects, books and chapters: the chapter is found by its text.
    std::function<HTREEITEM(HTREEITEM)> find = [&](HTREEITEM item) -> HTREEITEM {
        for (; item; item = tree.GetNextSiblingItem(item)) {
            if (tree.GetItemText(item) == "Beim B\xE4""cker")
                return item;
            if (HTREEITEM inner = find(tree.GetChildItem(item)))
                return inner;
        }
        return nullptr;
    };
    HTREEITEM chapter = find(tree.GetRootItem());
    ASSERT_NE(chapter, nullptr);
    tree.SelectItem(chapter);
    RequestPrint(m_dir / "bäcker.pdf");
    EXPECT_TRUE(m_messages.shown().empty()) << (m_messages.shown().empty() ? "" : m_messages.shown()[0].text.GetString());
    EXPECT_EQ(m_dialogs.printRequests, 1);
    EXPECT_GT(m_view->GetPrintWordCount(), 30);
}

// Every chapter of the demo library in both languages, chosen in the tree as the learner does:
// the books lie in a project's folder, their texts in the project's folder under the texts root,
// and the names hold spaces and umlauts. Each prints its words onto pages headed by its title.
TEST_F(PrintStationTest, EveryDemoChapterPrints)
{
    if (!print_pdf::HasTools())
        GTEST_SKIP() << "poppler-utils missing";
    const fs::path image = DEMO_LIBRARY;
    for (const char* language : {"de_DE", "en_US"}) {
        SCOPED_TRACE(language);
        m_app->m_templates = Native(image / "Vorlagen" / "Lesetexte.book" / language);
        m_app->m_texts = Native(image / "Texte" / language);
        Open();
        CTreeBookCtrl& tree = m_view->GetBookTree();
        // The chapters are the leaves: folder, book, chapter.
        std::vector<HTREEITEM> chapters;
        std::function<void(HTREEITEM)> walk = [&](HTREEITEM item) {
            for (; item; item = tree.GetNextSiblingItem(item)) {
                if (HTREEITEM child = tree.GetChildItem(item))
                    walk(child);
                else if (tree.GetParentItem(tree.GetParentItem(item)))
                    chapters.push_back(item);
            }
        };
        walk(tree.GetRootItem());
        EXPECT_GE(chapters.size(), 3u);
        int n = 0;
        for (HTREEITEM chapter : chapters) {
            const std::string title = pellix::ToUtf8(tree.GetItemText(chapter));
            SCOPED_TRACE(title);
            ASSERT_TRUE(tree.SelectItem(chapter));
            const fs::path pdf = m_dir / (std::string(language) + "-" + std::to_string(++n) + ".pdf");
            m_dialogs.printAnswers.clear();
            const print_pdf::Info info = PrintToPdf(pdf);
            EXPECT_GE(info.pages, 1);
            EXPECT_GT(m_view->GetPrintWordCount(), 10);
            EXPECT_NE(print_pdf::PageText(pdf, 1).find(title), std::string::npos);
        }
        EXPECT_TRUE(m_messages.shown().empty())
            << (m_messages.shown().empty() ? "" : m_messages.shown()[0].text.GetString());
        m_frame->DestroyWindow();
        m_frame = nullptr;
    }
}
#endif

TEST_F(PrintStationTest, ColouredSegmentsCarryColourOne)
{
    if (!print_pdf::HasTools())
        GTEST_SKIP() << "poppler-utils missing";
    WriteBook({Chapter{"Farben", 60}});
    m_doc->m_bPrintColouredSegments = 1;
    m_doc->m_nPrintColour1 = static_cast<int>(kColour1);
    m_doc->m_nPrintColour2 = static_cast<int>(RGB(0x10, 0x90, 0x20));
    Open();
    SelectChapter(0);
    const fs::path pdf = m_dir / "colours.pdf";
    ASSERT_EQ(PrintToPdf(pdf).pages, 1);
    const auto pages = print_pdf::Pages(pdf, 100);
    ASSERT_EQ(pages.size(), 1u);
    const QImage body = pages[0].copy(0, pages[0].height() / 8, pages[0].width(), pages[0].height() / 2);
    EXPECT_GT(print_pdf::PixelsOfColour(body, QColor(0xD0, 0x20, 0x30), 24), 50);
    EXPECT_GT(print_pdf::PixelsOfColour(body, QColor(0x10, 0x90, 0x20), 24), 50);
}

TEST_F(PrintStationTest, ChapterWithoutWordsPrintsHeaderAndFooter)
{
    if (!print_pdf::HasTools())
        GTEST_SKIP() << "poppler-utils missing";
    WriteBook({Chapter{"Leer", 0}});
    // A large font with double spacing makes a line taller than a page's body.
    m_doc->m_nFontSize = 1600;
    m_doc->m_strPrintLineSpacing = "2.0";
    CDruckstationView& view = Open();
    SelectChapter(0);
    const fs::path pdf = m_dir / "empty.pdf";
    EXPECT_EQ(PrintToPdf(pdf).pages, 1);
    EXPECT_EQ(view.GetPrintWordCount(), 0);
    const auto pages = print_pdf::Pages(pdf, 40);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(print_pdf::InkInBand(pages[0], 0.0, 0.10));
    EXPECT_FALSE(print_pdf::InkInBand(pages[0], 0.15, 0.75));
    EXPECT_TRUE(print_pdf::InkInBand(pages[0], 0.80, 1.0));
}

TEST_F(PrintStationTest, HugeFontGivesALinePerPage)
{
    if (!print_pdf::HasTools())
        GTEST_SKIP() << "poppler-utils missing";
    WriteBook({Chapter{"Gross", 6}});
    m_doc->m_nFontSize = 2400;
    m_doc->m_strPrintLineSpacing = "2.0";
    CDruckstationView& view = Open();
    SelectChapter(0);
    const print_pdf::Info info = PrintToPdf(m_dir / "huge.pdf");
    EXPECT_EQ(info.pages, view.GetPageCount());
    EXPECT_GE(info.pages, 2);
}

TEST_F(PrintStationTest, PreviewShowsTheSamePagesAndTheSampleShrinks)
{
    if (!print_pdf::HasTools())
        GTEST_SKIP() << "poppler-utils missing";
    WriteBook({Chapter{"Vorschau", 400}});
    CDruckstationView& view = Open();
    SelectChapter(0);
    const int printed = PrintToPdf(m_dir / "printed.pdf").pages;

    // The form's button asks for the preview; the preview's pages are those printed.
    int previews = 0;
    const fs::path previewPdf = m_dir / "preview.pdf";
    pellix::ui::SetPreviewRunner([&](QWidget*, QPrinter* printer, const std::function<void(QPrinter*)>& paint) {
        ++previews;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(previewPdf.string()));
        paint(printer);
    });
    CWnd* button = m_view->GetDlgItem(CDruckstationView::kPrintButton);
    m_view->SendMessage(WM_COMMAND, MAKEWPARAM(CDruckstationView::kPrintButton, BN_CLICKED),
                        reinterpret_cast<LPARAM>(button->m_hWnd));
    pellix::ui::PumpMessages();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(print_pdf::ReadInfo(previewPdf).pages, printed);

    // The real preview dialog, offscreen: it counts the same pages.
    pellix::ui::SetPreviewRunner({});
    int dialogPages = -1;
    std::function<void()> look = [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(0, look);
            return;
        }
        dialogPages = dialog->findChild<QPrintPreviewWidget*>()->pageCount();
        dialog->reject();
    };
    QTimer::singleShot(0, look);
    m_view->SendMessage(WM_PRINTREQUEST, ID_FILE_PRINT_PREVIEW, 0);
    EXPECT_EQ(dialogPages, printed);

    // The sample on the form: the learner's size when it fits, smaller (and said so) when not;
    // printing keeps the learner's size.
    CWnd* label = m_view->GetDlgItem(CDruckstationView::kPreview);
    for (int tenths : {120, 2000}) {
        m_doc->m_nFontSize = tenths;
        m_view->GetWidget()->grab();
        CString text;
        label->GetWindowText(text);
        EXPECT_EQ(text, tenths == 120 ? "Druck-Vorschau" : "Druck-Vorschau - Verkleinerte Darstellung");
        EXPECT_EQ(view.GetPrintPoints(), tenths / 10);
    }
}

TEST_F(PrintStationTest, PrintFromThePreviewGivesThePagesPrintedDirectly)
{
    if (!print_pdf::HasTools())
        GTEST_SKIP() << "poppler-utils missing";
    // Arcs under the syllables and words wrapped at the line's end, on more than one page.
    WriteBook({Chapter{"Wiese am Abend", 300}});
    m_doc->m_bPrintArcs = m_doc->m_bPrintColouredArcs = m_doc->m_bPrintExtraSpace = 1;
    m_doc->m_nPrintColour1 = static_cast<int>(kColour1);
    m_doc->m_nPrintColour2 = static_cast<int>(RGB(0x10, 0x90, 0x20));
    Open();
    SelectChapter(0);
    const fs::path direct = m_dir / "direct.pdf";
    const int printed = PrintToPdf(direct).pages;
    ASSERT_GE(printed, 2);

    // The preview dialog on a PDF printer; while it is open the form paints its sample on the
    // screen, then the dialog's print prints what it shows.
    const fs::path fromPreview = m_dir / "preview.pdf";
    QPrinter setup(QPrinter::HighResolution);
    setup.setOutputFormat(QPrinter::PdfFormat);
    setup.setOutputFileName(QString::fromStdString(fromPreview.string()));
    pellix::ui::RememberPrinterSetup(setup);
    bool printedFromPreview = false;
    std::function<void()> look = [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(0, look);
            return;
        }
        m_view->GetWidget()->grab();
        dialog->findChild<QPrintPreviewWidget*>()->print();
        printedFromPreview = true;
        dialog->reject();
    };
    QTimer::singleShot(0, look);
    m_view->SendMessage(WM_PRINTREQUEST, ID_FILE_PRINT_PREVIEW, 0);
    ASSERT_TRUE(printedFromPreview);

    const auto want = print_pdf::Pages(direct, 50), got = print_pdf::Pages(fromPreview, 50);
    ASSERT_EQ(static_cast<int>(want.size()), printed);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(print_pdf::DifferentPixels(want[i], got[i], 48), 0);
    }
}

// A print to file is proposed under the chapter's name: in the documents folder the first
// time, then in the folder the last print to file went to.
TEST_F(PrintStationTest, PrintToFileProposesTheChapterInTheLastFolderUsed)
{
    // The documents folder as the desktop names it, under this test's folder.
    const fs::path config = m_dir / "config", documents = m_dir / "Dokumente", other = m_dir / "Arbeitsblätter";
    fs::create_directories(config);
    fs::create_directories(documents);
    fs::create_directories(other);
    std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << documents.string() << "\"\n";
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string keptConfig = oldConfig ? oldConfig : "";
    setenv("XDG_CONFIG_HOME", config.string().c_str(), 1);

    WriteBook({Chapter{"Beim Bäcker", 40}});
    Open();
    SelectChapter(0);
    const CString empty; // the proposal taken as it is
    m_dialogs.printAnswers = {empty, Native(other / "eigener Name.pdf"), empty};
    for (int i = 0; i < 3; ++i)
        m_view->SendMessage(WM_PRINTREQUEST, ID_FILE_PRINT, 0);
    if (oldConfig)
        setenv("XDG_CONFIG_HOME", keptConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");

    ASSERT_EQ(m_dialogs.printProposals.size(), 3u);
    EXPECT_EQ(m_dialogs.printProposals[0], Native(documents / "Beim Bäcker.pdf"));
    EXPECT_EQ(m_dialogs.printProposals[1], Native(documents / "Beim Bäcker.pdf"));
    EXPECT_EQ(m_dialogs.printProposals[2], Native(other / "Beim Bäcker.pdf"));
    EXPECT_TRUE(fs::exists(documents / "Beim Bäcker.pdf"));
    EXPECT_TRUE(fs::exists(other / "eigener Name.pdf"));
    EXPECT_TRUE(fs::exists(other / "Beim Bäcker.pdf"));
}

// At every line spacing the syllable arcs stay clear of the letters: of the descenders above them
// and of the capitals' umlaut dots and the ascenders of the next line; and each spacing chosen in
// the station's box pitches the lines by its own factor, so the chapter takes more pages the wider
// it is. Letters print black and arcs in colour, so the page's pixels tell which is which.
TEST_F(PrintStationTest, ArcsKeepClearOfTheLettersAtEverySpacing)
{
    if (!print_pdf::HasTools())
        GTEST_SKIP() << "poppler-utils missing";
    WriteBook({Chapter{"Äpfel", 1}});
    {
        // Words with descenders, capital umlauts and ascenders, line after line.
        std::string words;
        for (int i = 0; i < 60; ++i)
            words += "Äp|fel Ö|li|ge gpy Ü|ber|gang hol|pe|rig ";
        CLesenbase text;
        text.SetText(CString(pellix::FromUtf8(words)));
        ASSERT_EQ(text.Save(Native(m_dir / "Texte" / "Bello" / "8B" / "Äpfel.qby")), 0);
    }
    m_doc->m_bPrintArcs = m_doc->m_bPrintColouredArcs = 1;
    m_doc->m_nPrintColour1 = static_cast<int>(RGB(0xFF, 0, 0));
    m_doc->m_nPrintColour2 = static_cast<int>(RGB(0, 0, 0xFF));
    Open();
    SelectChapter(0);
    CComboBox* spacing = static_cast<CComboBox*>(m_view->GetDlgItem(CDruckstationView::kLineSpacing));

    int pagesBefore = 0;
    for (const char* chosen : {"1.0", "1.5", "2.0"}) {
        SCOPED_TRACE(chosen);
        ASSERT_GE(spacing->SelectString(-1, chosen), 0);
        const fs::path pdf = m_dir / (std::string("arcs-") + chosen + ".pdf");
        const int pages = PrintToPdf(pdf).pages;
        EXPECT_GT(pages, pagesBefore) << "the wider spacing takes more pages";
        pagesBefore = pages;
        const auto rendered = print_pdf::Pages(pdf, 150);
        ASSERT_FALSE(rendered.empty());
        const QImage& page = rendered[0];

        auto arc = [&](int x, int y) {
            const QColor c = page.pixelColor(x, y);
            const int hi = std::max({c.red(), c.green(), c.blue()}), lo = std::min({c.red(), c.green(), c.blue()});
            return hi - lo > 100;
        };
        auto letter = [&](int x, int y) {
            const QColor c = page.pixelColor(x, y);
            const int hi = std::max({c.red(), c.green(), c.blue()}), lo = std::min({c.red(), c.green(), c.blue()});
            return hi - lo < 40 && hi < 110;
        };
        int arcPixels = 0, letterPixels = 0, touching = 0;
        for (int y = 1; y + 1 < page.height(); ++y)
            for (int x = 1; x + 1 < page.width(); ++x) {
                letterPixels += letter(x, y);
                if (!arc(x, y))
                    continue;
                ++arcPixels;
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx)
                        near = letter(x + dx, y + dy);
                touching += near;
            }
        EXPECT_GT(arcPixels, 1000);
        EXPECT_GT(letterPixels, 1000);
        EXPECT_EQ(touching, 0);
    }
}
