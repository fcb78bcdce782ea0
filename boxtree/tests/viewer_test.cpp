// The viewer shows a real tree, and the progress dialog of a save steps once per frame.
#include "boxtree/BoxtreeProgressDlg.h"
#include "boxtree/BoxtreeProgress_p.h"
#include "boxtree/BoxtreeViewTree.h"
#include "boxtree/tests/TreeTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace boxtree_test;
using namespace pellix::literals;

namespace {

// The control's nodes as indented lines: two blanks per level.
void Outline(const CTreeCtrl& tree, HTREEITEM item, int depth, std::vector<std::string>& out)
{
    // Depth-first: each node is written, then its children one level deeper, then the next
    // sibling.
    for (; item != nullptr; item = tree.GetNextSiblingItem(item)) {
        out.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + pellix::ToUtf8(tree.GetItemText(item)));
        Outline(tree, tree.GetChildItem(item), depth + 1, out);
    }
}

std::vector<std::string> Outline(const CTreeCtrl& tree)
{
    std::vector<std::string> out;
    // Starts at the control's first root item at depth 0; the top-level siblings follow it.
    Outline(tree, tree.GetRootItem(), 0, out);
    return out;
}

} // namespace

class BoxtreeViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("boxtree-view-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // The view is a child of the hidden popup host, and its creation has to succeed before any
        // test body runs.
        ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES, CRect(0, 0, 300, 300), &host, 1));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    struct Host : CWnd {
        // Host creates its popup window in its constructor; as the first member it is built before
        // view and destroyed after it.
        Host() { CreateEx(0, nullptr, "host", WS_POPUP, CRect(0, 0, 320, 320), nullptr, 0); }
    } host;
    CBoxtreeViewTree view;
    std::filesystem::path dir;
    pellix::ScriptedSink sink;
    // Declared after sink so that sink outlives the scope routing messages to it; the tests read
    // what was shown from sink.shown().
    pellix::ScopedMessageSink scoped{&sink};
};

TEST_F(BoxtreeViewer, EmptyFrameIsOneNode)
{
    CBoxtreeFrame book;
    book.m_strName = "Book";
    book.m_strType = "Book";
    view.SetDataObject(book);
    // A frame shows as its name followed by its type in brackets, and with no children when it is
    // empty.
    EXPECT_EQ(Outline(view), (std::vector<std::string>{"Book [Book]"}));
}

TEST_F(BoxtreeViewer, ShowsEveryKindOfElement)
{
    CBoxtreeFrame root;
    root.m_strType = "Root";
    root.AddData(2.5, "x");
    root.AddData(-3, "n");
    root.AddData(CString("hallo"), "t");
    CBoxtreeListDouble w;
    for (double v : {1.0, 2.5, -3.0})
        w.m_List.AddTail(v);
    root.AddData(w, "w");
    root.AddData("abc", 3, "r");
    root.AddData(RUNTIME_CLASS(CBoxtreeText), "c");
    CBoxtreeFrame f;
    f.m_strType = "T";
    f.AddData(CString("\xE4"), "u");
    root.AddData(f, "f");
    root.CObList::AddTail(static_cast<CObject*>(nullptr)); // passed over

    // Items show as name and class with their value one level deeper: doubles with four decimals,
    // lists with their length and every value. Raw bytes and class references show no value, the
    // null element is left out, and the unnamed root's line starts with a space.
    view.SetDataObject(root);
    EXPECT_EQ(Outline(view), (std::vector<std::string>{
                                 " [Root]",
                                 "  x (CBoxtreeDouble)",
                                 "    2.5000",
                                 "  n (CBoxtreeInt)",
                                 "    -3",
                                 "  t (CBoxtreeText)",
                                 "    hallo",
                                 "  w (CBoxtreeListDouble) Länge:3",
                                 "    1.0000",
                                 "    2.5000",
                                 "    -3.0000",
                                 "  r (CBoxtreeRawBytes)",
                                 "  c (CBoxtreeRuntimeclass)",
                                 "  f [T]",
                                 "    u (CBoxtreeText)",
                                 "      ä",
                             }));
    // The view's document root still has no parent after the data is shown.
    EXPECT_EQ(view.m_Doc.m_RootFrame.m_pParent, nullptr);
}

TEST_F(BoxtreeViewer, EachDataObjectAddsATopLevelNode)
{
    CBoxtreeFrame a;
    a.m_strName = "a";
    CBoxtreeFrame b;
    b.m_strName = "b";
    view.SetDataObject(a);
    view.SetDataObject(b);
    // The second call adds a node beside the first instead of replacing it.
    EXPECT_EQ(Outline(view), (std::vector<std::string>{"a []", "b []"}));
}

TEST_F(BoxtreeViewer, DamagedFileIsReportedAndStillShown)
{
    CBoxtreeDoc doc;
    doc.m_RootFrame.AddData(5, "n");
    const CString path((dir / "damaged.hal").string().c_str());
    ASSERT_TRUE(doc.OnSaveDocument(path, FALSE, FALSE)); // stored sum 0 does not match
    // A checksum mismatch makes LoadFile return false and shows one message, yet the tree is still
    // filled.
    EXPECT_FALSE(view.LoadFile(path));
    ASSERT_EQ(sink.shown().size(), 1u);
    EXPECT_EQ(sink.shown()[0].caption, "Prüfsummenfehler"_cp1252);
    EXPECT_EQ(Outline(view), (std::vector<std::string>{" []", "  n (CBoxtreeInt)", "    5"}));

    // Saved with the checksum set this time, the file loads into a fresh view without any further
    // message.
    ASSERT_TRUE(doc.OnSaveDocument(path, TRUE, FALSE));
    CBoxtreeViewTree second;
    ASSERT_TRUE(second.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &host, 2));
    EXPECT_TRUE(second.LoadFile(path));
    EXPECT_EQ(sink.shown().size(), 1u);
}

TEST_F(BoxtreeViewer, ProgressDialogStepsByOne)
{
    CBoxtreeProgressDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    // Four steps over the range 0..4 end at its top.
    dlg.m_Progress.SetRange32(0, 4);
    for (int i = 0; i < 4; ++i)
        dlg.m_Progress.StepIt();
    EXPECT_EQ(dlg.m_Progress.GetPos(), 4);
    dlg.DestroyWindow();

    // A save with the dialog writes the same file as one without.
    CBoxtreeDoc doc;
    CBoxtreeFrame nested;
    nested.AddData(CBoxtreeFrame(), "inner");
    doc.m_RootFrame.AddData(nested, "outer");
    const CString with((dir / "with.hal").string().c_str());
    const CString without((dir / "without.hal").string().c_str());
    // The hook below captures nothing so that it can be a plain function pointer; it reaches the
    // real stepper and the log only because they are static.
    static boxtree::ProgressStepFn realStep = nullptr;
    static std::vector<int> positions;
    realStep = boxtree::GetProgressStepper();
    positions.clear();
    boxtree::SetProgressStepper([](CProgressCtrl* p) {
        realStep(p);
        int lower = 0, upper = 0;
        p->GetRange(lower, upper);
        // Packs range and position into one number: 301 means upper bound 3 and position 1.
        positions.push_back(upper * 100 + p->GetPos());
    });
    ASSERT_TRUE(doc.OnSaveDocument(with, TRUE, TRUE));
    // The real stepper is put back before the next save.
    boxtree::SetProgressStepper(realStep);
    // Two nested frames and the root: range 0 .. 3, stepped by one after each frame's record.
    EXPECT_EQ(positions, (std::vector<int>{301, 302, 303}));
    ASSERT_TRUE(doc.OnSaveDocument(without, TRUE, FALSE));
    std::ifstream a(dir / "with.hal", std::ios::binary), b(dir / "without.hal", std::ios::binary);
    // Both files are compared byte for byte.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
    // The progress control pointer is cleared once the save is over.
    EXPECT_EQ(doc.m_RootFrame.m_pProgress, nullptr);
}
