// The single-document template: the virtual calls of new, open and failed open in order, the
// frame's views handed to the next document, a failed open keeping the old document whole, and
// the application's template and document walks, file-open and file-new commands.
#include "platform/base/MessageSink.h"
#include "platform/base/Resources.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/SplitterWnd.h"
#include "platform/ui/WinApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;
bool g_twoPanes = false;
bool g_failNew = false;
bool g_failView = false;
constexpr UINT kIdTemplate = 7301;

class LogDoc : public CDocument {
    DECLARE_DYNCREATE(LogDoc)
public:
    LogDoc() { g_log.push_back("doc+"); }
    ~LogDoc() override { g_log.push_back("doc-"); }
    BOOL OnNewDocument() override
    {
        g_log.push_back("new");
        if (!CDocument::OnNewDocument() || g_failNew)
            return FALSE;
        m_text = "neu";
        return TRUE;
    }
    BOOL OnOpenDocument(LPCTSTR path) override
    {
        g_log.push_back("open");
        return CDocument::OnOpenDocument(path);
    }
    BOOL SaveModified() override
    {
        g_log.push_back("save-modified");
        return TRUE;
    }
    void DeleteContents() override { m_text.Empty(); }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_text;
        else
            ar >> m_text;
    }
    CString m_text;
};
IMPLEMENT_DYNCREATE(LogDoc, CDocument)

class LogView : public CView {
    DECLARE_DYNCREATE(LogView)
public:
    void OnInitialUpdate() override
    {
        g_log.push_back("initial-update");
        CView::OnInitialUpdate();
    }
    void OnDraw(CDC*) override {}
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        g_log.push_back("view-create");
        return g_failView ? -1 : CView::OnCreate(lpcs);
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(LogView, CView)
BEGIN_MESSAGE_MAP(LogView, CView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

class LogFrame : public CFrameWnd {
    DECLARE_DYNCREATE(LogFrame)
public:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override
    {
        g_log.push_back("frame-client");
        if (!g_twoPanes)
            return CFrameWnd::OnCreateClient(lpcs, pContext);
        return m_split.CreateStatic(this, 1, 2) && m_split.CreateView(0, 0, pContext->m_pNewViewClass, CSize(50, 50), pContext)
               && m_split.CreateView(0, 1, pContext->m_pNewViewClass, CSize(50, 50), pContext);
    }
    CSplitterWnd m_split;
};
IMPLEMENT_DYNCREATE(LogFrame, CFrameWnd)

class TemplateTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        g_twoPanes = g_failNew = g_failView = false;
        // The newline-separated fields of this string feed the template: a new document is
        // expected to get the title "Profil", and the filter name and extension come from the
        // fourth and fifth fields; there is no field after ".pdt", which is why the regFileTypeId
        // query further down fails.
        HINSTANCE module = pellix::RegisterResourceModule("doc_template_test");
        pellix::AddStringCp1252(module, kIdTemplate, "Lesen\nProfil\nProfil\nProfile (*.pdt)\n.pdt");
        // mkdtemp rewrites the XXXXXX in place, so the pattern must sit in a writable array, not a
        // string literal.
        char tmpl[] = "/tmp/pellix-doct-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        // A stored CString: length byte, then the text.
        Write("gut.pdt", std::string("\x05Hallo"));
        // The length byte promises more characters than the file holds, so loading runs short and
        // the open fails, as the damaged-file cases expect.
        Write("kaputt.pdt", std::string("\x09Hal"));
        // The runtime classes are what the template instantiates for each document, frame and
        // view, so every creation step shows up in g_log.
        m_template = new CSingleDocTemplate(kIdTemplate, RUNTIME_CLASS(LogDoc), RUNTIME_CLASS(LogFrame), RUNTIME_CLASS(LogView));
        m_app.AddDocTemplate(m_template);
    }
    void TearDown() override
    {
        // The main window is destroyed first, and the quit it posts is drained before the next
        // test starts.
        if (CWnd* w = m_app.m_pMainWnd)
            w->DestroyWindow();
        QCoreApplication::processEvents(); // the quit a main window posts when it goes
        std::system(("rm -rf '" + m_dir + "'").c_str());
    }
    void Write(const std::string& name, const std::string& bytes) const { std::ofstream(m_dir + "/" + name, std::ios::binary) << bytes; }
    CString At(const char* name) const { return CString((m_dir + "/" + name).c_str()); }
    // Returns the template's first document, or null when it has none, and flags a test failure if
    // a second document exists.
    LogDoc* OnlyDoc() const
    {
        POSITION pos = m_template->GetFirstDocPosition();
        auto* doc = static_cast<LogDoc*>(m_template->GetNextDoc(pos));
        EXPECT_EQ(pos, nullptr);
        return doc;
    }
    std::vector<CView*> ViewsOf(CDocument* doc) const
    {
        std::vector<CView*> out;
        for (POSITION pos = doc->GetFirstViewPosition(); pos;)
            out.push_back(doc->GetNextView(pos));
        return out;
    }

    CWinApp m_app{"Vorlagen"};
    pellix::ScriptedSink m_boxes;
    // Declared after m_boxes so the sink it routes message boxes to already exists; for the
    // fixture's lifetime, failures are recorded in m_boxes instead of being shown.
    pellix::ScopedMessageSink m_scoped{&m_boxes};
    CSingleDocTemplate* m_template = nullptr; // the application's
    std::string m_dir;
};

using Log = std::vector<std::string>;

// A first document has no frame yet, so the frame and its views are built before the document's
// new or open step runs, and initial updates come last, one per view.
TEST_F(TemplateTest, FirstDocumentMakesTheFrameThenRunsItsStepsInOrder)
{
    struct {
        const char* name;
        const char* file; // null: a new document
        bool twoPanes;
        Log expected;
        const char* text; // the document's contents after; null: no document
        bool failView = false;
        // Counts message boxes shown; a view that cannot be created fails before the open step,
        // and the table expects no box in that case.
        size_t boxes = 1; // failures reported
    } cases[] = {
        {"new", nullptr, false, {"doc+", "frame-client", "view-create", "new", "initial-update"}, "neu"},
        {"open", "gut.pdt", false, {"doc+", "frame-client", "view-create", "open", "initial-update"}, "Hallo"},
        {"open into two panes", "gut.pdt", true,
         {"doc+", "frame-client", "view-create", "view-create", "open", "initial-update", "initial-update"}, "Hallo"},
        {"damaged file", "kaputt.pdt", false, {"doc+", "frame-client", "view-create", "open", "doc-"}, nullptr},
        {"missing file", "fehlt.pdt", false, {"doc+", "frame-client", "view-create", "open", "doc-"}, nullptr},
        {"a view that cannot be made", "gut.pdt", false, {"doc+", "frame-client", "view-create", "doc-"}, nullptr, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_log.clear();
        g_twoPanes = c.twoPanes;
        g_failView = c.failView;
        m_boxes.Clear();
        // OnFileNew returns nothing, so the comma operator runs it and then fetches the document
        // it left in the template.
        CDocument* doc = c.file ? m_app.OpenDocumentFile(At(c.file)) : (m_app.OnFileNew(), OnlyDoc());
        EXPECT_EQ(g_log, c.expected);
        if (!c.text) {
            EXPECT_EQ(doc, nullptr);
            EXPECT_EQ(OnlyDoc(), nullptr);
            EXPECT_EQ(m_app.m_pMainWnd, nullptr); // the frame went with the failure
            EXPECT_EQ(m_boxes.shown().size(), c.boxes); // a failed open was reported once
            continue;
        }
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc, OnlyDoc());
        EXPECT_EQ(doc->GetDocTemplate(), m_template);
        EXPECT_STREQ(static_cast<LogDoc*>(doc)->m_text, c.text);
        // A new document has an empty path, and its title is taken from the template string rather
        // than from a file name.
        EXPECT_STREQ(doc->GetPathName(), c.file ? At(c.file).GetString() : "");
        EXPECT_STREQ(doc->GetTitle(), c.file ? c.file : "Profil");
        auto* frame = dynamic_cast<LogFrame*>(m_app.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(ViewsOf(doc).size(), c.twoPanes ? 2u : 1u);
        ASSERT_NE(frame->GetActiveView(), nullptr);
        EXPECT_EQ(frame->GetActiveView()->GetDocument(), doc);
        // Closing the frame closes the document, and the template forgets it.
        g_log.clear();
        // Destroying the frame must delete the document, leaving only "doc-" in the log and no
        // document in the template.
        frame->DestroyWindow();
        EXPECT_EQ(g_log, Log{"doc-"});
        EXPECT_EQ(OnlyDoc(), nullptr);
    }
}

TEST_F(TemplateTest, NextDocumentTakesOverTheViewsOnlyWhenItLoads)
{
    g_twoPanes = true;
    auto* first = static_cast<LogDoc*>(m_app.OpenDocumentFile(At("gut.pdt")));
    ASSERT_NE(first, nullptr);
    CFrameWnd* frame = dynamic_cast<CFrameWnd*>(m_app.m_pMainWnd);
    const std::vector<CView*> views = ViewsOf(first);
    // Edited and flagged as modified, so each failed replacement below can prove the old document
    // was left untouched; SaveModified always returns TRUE, so nothing blocks the attempt.
    first->m_text = "bearbeitet";
    first->SetModifiedFlag();

    // Failures: the old document stays with its views, contents, path and modified flag.
    struct {
        const char* file; // null: a new document
        Log expected;
    } failures[] = {
        {"kaputt.pdt", {"save-modified", "doc+", "open", "doc-"}},
        {"fehlt.pdt", {"save-modified", "doc+", "open", "doc-"}},
        {nullptr, {"save-modified", "doc+", "new", "doc-"}},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.file ? f.file : "new");
        g_log.clear();
        // Only the new-document case forces failure through LogDoc::OnNewDocument, which logs
        // "new" before returning FALSE.
        g_failNew = f.file == nullptr;
        // The new-document path goes through the template directly, because only its
        // OpenDocumentFile returns the document (null here on failure).
        EXPECT_EQ(f.file ? m_app.OpenDocumentFile(At(f.file)) : m_template->OpenDocumentFile(nullptr), nullptr);
        EXPECT_EQ(g_log, f.expected);
        EXPECT_EQ(OnlyDoc(), first);
        EXPECT_EQ(ViewsOf(first), views);
        EXPECT_STREQ(first->m_text, "bearbeitet");
        EXPECT_STREQ(first->GetPathName(), At("gut.pdt"));
        EXPECT_TRUE(first->IsModified());
        EXPECT_EQ(m_app.m_pMainWnd, frame);
    }
    g_failNew = false;

    // Success: a new object gets the same frame and views; the old one is closed; each view
    // gets its initial update once.
    Write("zwei.pdt", std::string("\x04Zwei"));
    g_log.clear();
    auto* second = static_cast<LogDoc*>(m_app.OpenDocumentFile(At("zwei.pdt")));
    ASSERT_NE(second, nullptr);
    // The new document is created and loaded before the old one is deleted, and only then does
    // each of the two panes get its initial update; a failed load therefore never disturbs the old
    // document.
    EXPECT_EQ(g_log, (Log{"save-modified", "doc+", "open", "doc-", "initial-update", "initial-update"}));
    EXPECT_EQ(OnlyDoc(), second);
    EXPECT_EQ(ViewsOf(second), views);
    for (CView* v : views)
        EXPECT_EQ(v->GetDocument(), second);
    EXPECT_STREQ(second->m_text, "Zwei");
    EXPECT_EQ(m_app.m_pMainWnd, frame);

    // File new reaches the template through the application.
    g_log.clear();
    m_app.OnFileNew();
    // OnFileNew follows the same order as opening a file: the new document replaces the old one
    // inside the existing frame.
    EXPECT_EQ(g_log, (Log{"save-modified", "doc+", "new", "doc-", "initial-update", "initial-update"}));
    EXPECT_STREQ(OnlyDoc()->m_text, "neu");
}

TEST_F(TemplateTest, ApplicationWalksTemplatesAndOpensThroughTheFileDialog)
{
    POSITION pos = m_app.GetFirstDocTemplatePosition();
    ASSERT_NE(pos, nullptr);
    // Exactly one template is registered, so a single step ends the walk with a null position.
    EXPECT_EQ(m_app.GetNextDocTemplate(pos), m_template);
    EXPECT_EQ(pos, nullptr);
    EXPECT_EQ(m_template->GetFirstDocPosition(), nullptr);
    CString s;
    EXPECT_TRUE(m_template->GetDocString(s, CDocTemplate::filterExt));
    EXPECT_STREQ(s, ".pdt");
    // Fails because the template string has no field for this index.
    EXPECT_FALSE(m_template->GetDocString(s, CDocTemplate::regFileTypeId));

    pellix::ui::ScriptedDialogSink dialogs;
    pellix::ui::SetDialogSink(&dialogs);
    // A nullopt answer plays a cancelled dialog: no document and no frame may appear.
    dialogs.fileAnswers.push_back(std::nullopt); // cancelled: nothing happens
    m_app.OnFileOpen();
    EXPECT_EQ(OnlyDoc(), nullptr);
    dialogs.fileAnswers.push_back(At("gut.pdt"));
    m_app.OnFileOpen();
    pellix::ui::SetDialogSink(nullptr);
    ASSERT_EQ(dialogs.fileRequests.size(), 2u);
    EXPECT_TRUE(dialogs.fileRequests[0].open);
    // The filter is built from the template's filter name and extension, followed by an all-files
    // entry and a closing "||".
    EXPECT_STREQ(dialogs.fileRequests[0].filter, "Profile (*.pdt)|*.pdt|Alle Dateien (*.*)|*.*||");
    ASSERT_NE(OnlyDoc(), nullptr);
    EXPECT_STREQ(OnlyDoc()->m_text, "Hallo");
    EXPECT_NE(m_app.m_pMainWnd, nullptr);
}

} // namespace
