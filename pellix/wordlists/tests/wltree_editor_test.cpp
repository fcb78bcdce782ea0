// The word-list editor pane offscreen on a temporary word-list folder, beside a navigation tree
// with a recycle bin: the lists in their folders, renaming through the rename dialog's target,
// deleting into the recycle bin, the export through the save dialog, dragging between folders
// and onto the bin, the drag's scrolling on the windows' clock, and the tool tips.
#include "core/classes/app/WinAppEx.h"
#include "core/classes/imaging/ImageListEx.h"
#include "core/tests/TestDir.h"
#include "core/tests/UserInput.h"
#include "outside/diagnose/ListDialogs.h"
#include "outside/diagnose/WortListMap.h"
#include "outside/diagnose/WortListe.h"
#include "outside/diagnose/WortListeEditor.h"
#include "pellix/BinFolder.h"
#include "pellix/PellixDoc.h"
#include "pellix/dialogs/RenameObjectDialog.h"
#include "pellix/wordlists/ListEditorView.h"
#include "pellix/wordlists/TreeWortListCtrl.h"
#include "pellix/wordlists/WordListRules.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/SessionEnd.h"
#include "platform/ui/SplitterWnd.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/VirtualClock.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace pellix::wordlists;

namespace {

class CEditorTestApp : public CWinAppEx {
public:
    CFileName m_base;
    CFileName GetBaseDir() override { return m_base; }
    BOOL GetLanguageInstalled(LANGUAGES_TYPE) override { return TRUE; }
};

// The navigation tree on the left (one recycle-bin node), the editor on the right.
class CEditorTestFrame : public CFrameWnd {
public:
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) override
    {
        if (!split.CreateStatic(this, 1, 2) ||
            !split.CreateView(0, 0, RUNTIME_CLASS(CTreeView), CSize(200, 300), ctx) ||
            !split.CreateView(0, 1, CRuntimeClass::FromName("CListEditorView"), CSize(10, 10), ctx))
            return FALSE;
        split.SetColumnInfo(0, 200, 50);
        split.RecalcLayout();
        return TRUE;
    }
    CSplitterWnd split;
};

CString Path(const fs::path& p)
{
    return CString(p.string().c_str());
}

class ListEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = UniqueTestDir("wltree-editor");
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "base");
        fs::create_directories(m_dir / "Dokumente");
        const auto files = pellix::registry::HiveFiles::InFolder(m_dir.string(), 1);
        pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(files));
        m_sink = std::make_unique<pellix::ScopedMessageSink>(&m_messages);
        pellix::ui::SetDialogSink(&m_dialogs);
        m_app = std::make_unique<CEditorTestApp>();
        m_app->m_pszAppName = "PellixTest";
        m_app->m_base = Path(m_dir / "base");
        m_app->m_PathWortlisten = Path(m_dir / "Wortlisten");
        m_app->m_PathDocuments = Path(m_dir / "Dokumente");
        m_app->m_nLanguageKontent = LANGUAGE_GERMAN;
        m_lists = m_dir / "Wortlisten" / m_app->GetLanguageKontentDIC(LANGUAGE_ALL, FALSE).GetString();
        fs::create_directories(m_lists);
        m_doc = std::make_unique<CPellixDoc>();
        m_doc->m_bAutoDelete = FALSE;
        // A delete stores the recycle bin in the profile before the list goes.
        m_doc->SetPathName(Path(m_dir / "LastData.pdt"));
    }
    void TearDown() override
    {
        if (m_frame)
            m_frame->DestroyWindow();
        m_doc.reset();
        m_app.reset();
        pellix::ui::SetDialogSink(nullptr);
        m_sink.reset();
        pellix::registry::SetDefaultStore(nullptr);
        fs::remove_all(m_dir);
    }

    fs::path List(const char* name) const { return m_lists / (std::string(name) + ".wrdlst"); }
    // A list file with its profile entry.
    void AddList(const char* name, std::initializer_list<const char*> words, const char* description = "")
    {
        CWortListeDlg list;
        for (const char* w : words)
            list.AddWort(pellix::FromUtf8(w));
        list.m_strBeschreibung = pellix::FromUtf8(description);
        ASSERT_TRUE(list.OnSaveDocument(Path(List(name)), FALSE));
        AddProfileEntry(name);
    }
    void AddProfileEntry(const char* name)
    {
        CWordListItem item;
        item.m_strName = name;
        m_doc->m_WordLists.AddCopy(item);
    }
    void WriteMap(std::initializer_list<std::pair<const char*, const char*>> entries)
    {
        CWortListMap map;
        for (const auto& [list, folder] : entries)
            map.SetAt(list, folder);
        ASSERT_TRUE(map.OnSaveDocument(Path(m_lists / "Wortlistenordner.map"), FALSE));
    }
    // Lists "Auto", "Baum" at the root, "Tiere" and "Zebra" in "Zoo", "Obst" in "Essen".
    // One of the maker's own lists, with its profile entry.
    void AddMakersList(const char* name)
    {
        CWortListeDlg makers;
        makers.AddWort("Ball");
        makers.m_bGeschuetzt = 1;
        ASSERT_TRUE(makers.OnSaveDocument(Path(List(name)), FALSE));
        AddProfileEntry(name);
    }
    void StandardLists()
    {
        AddList("Zebra", {"Streifen"});
        AddList("Tiere", {"Hund", "Katze"}, "Tiere im Zoo");
        AddList("Baum", {"Ast"});
        AddList("Obst", {"Apfel", "Bär"}, "");
        AddList("Auto", {"Rad"});
        WriteMap({{"Tiere", "Zoo"}, {"Zebra", "Zoo"}, {"Obst", "Essen"}});
    }

    void Make(CSize size = CSize(1000, 650))
    {
        m_frame = new CEditorTestFrame; // deletes itself with its window
        CCreateContext ctx;
        ctx.m_pCurrentDoc = m_doc.get();
        ASSERT_TRUE(m_frame->Create(nullptr, "Pellix", WS_OVERLAPPEDWINDOW, CRect(CPoint(0, 0), size), nullptr,
                                    nullptr, 0, &ctx));
        m_frame->ShowWindow(SW_SHOW);
        m_frame->RecalcLayout();
        // The navigation tree: one recycle-bin node and one other node.
        m_navImages.Create(25, 25, ILC_COLOR32, 2, 1);
        const int bin = m_navImages.AddIcon(kIconTrashEmpty, "", 0);
        const int editor = m_navImages.AddIcon(338, "", 0);
        CTreeCtrl& nav = Navigation();
        nav.SetImageList(&m_navImages, TVSIL_NORMAL);
        m_editorNode = nav.InsertItem("Wortlisten erstellen", editor, editor);
        m_binNode = nav.InsertItem(pellix::FromUtf8("Gelöschte Objekte"), bin, bin);
        Editor()->OnInitialUpdate();
    }
    CListEditorView* Editor() const { return dynamic_cast<CListEditorView*>(m_frame->split.GetPane(0, 1)); }
    CTreeWortListCtrl& Tree() const { return Editor()->GetTree(); }
    CTreeCtrl& Navigation() const { return dynamic_cast<CTreeView*>(m_frame->split.GetPane(0, 0))->GetTreeCtrl(); }

    // The tree as "text" per root item and "folder/text" per child, in display order.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> out;
        CTreeWortListCtrl& t = Tree();
        for (HTREEITEM root = t.GetRootItem(); root; root = t.GetNextSiblingItem(root)) {
            out.emplace_back(t.GetItemText(root).GetString());
            for (HTREEITEM child = t.GetChildItem(root); child; child = t.GetNextSiblingItem(child))
                out.push_back(std::string(t.GetItemText(root).GetString()) + "/" + t.GetItemText(child).GetString());
        }
        return out;
    }
    CString MapEntry(const CWortListMap& map, const char* list) const
    {
        CString folder;
        map.Lookup(list, folder);
        return folder;
    }
    CWortListMap MapOnDisk() const
    {
        CWortListMap map;
        map.OnOpenDocument(Path(m_lists / "Wortlistenordner.map"), FALSE);
        return map;
    }
    // The centre of an item in the tree's client coordinates.
    static CPoint Centre(CTreeCtrl& tree, HTREEITEM item)
    {
        CRect r;
        tree.GetItemRect(item, &r, TRUE);
        return r.CenterPoint();
    }
    // A point of another window in the word-list tree's client coordinates.
    CPoint InTree(CWnd& other, CPoint client) const
    {
        other.ClientToScreen(&client);
        Tree().ScreenToClient(&client);
        return client;
    }
    void BeginDrag(HTREEITEM item)
    {
        NMTREEVIEW nm{};
        nm.hdr.code = TVN_BEGINDRAG;
        nm.itemNew.hItem = item;
        nm.ptDrag = Centre(Tree(), item);
        Tree().NotifyParentNm(&nm.hdr);
    }
    void Mouse(UINT message, CPoint client)
    {
        Tree().SendMessage(message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(client.x, client.y));
    }
    void DragTo(HTREEITEM item, CPoint client)
    {
        BeginDrag(item);
        ASSERT_TRUE(Tree().IsDragging());
        Mouse(WM_MOUSEMOVE, client);
        Mouse(WM_LBUTTONUP, client);
        EXPECT_FALSE(Tree().IsDragging());
    }
    std::vector<CString> ShownTexts() const
    {
        std::vector<CString> texts;
        for (const auto& s : m_messages.shown())
            texts.push_back(s.text);
        return texts;
    }

    fs::path m_dir, m_lists;
    pellix::ScriptedSink m_messages;
    pellix::ui::ScriptedDialogSink m_dialogs;
    std::unique_ptr<pellix::ScopedMessageSink> m_sink;
    std::unique_ptr<CEditorTestApp> m_app;
    std::unique_ptr<CPellixDoc> m_doc;
    CEditorTestFrame* m_frame = nullptr;
    CImageListEx m_navImages;
    HTREEITEM m_editorNode = nullptr, m_binNode = nullptr;
};

} // namespace

TEST_F(ListEditorTest, ShowsTheListsInTheirFoldersFoldersFirst)
{
    StandardLists();
    AddProfileEntry("Fehlt"); // a profile entry whose file is gone still shows
    Make();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Essen", "Essen/Obst", "Zoo", "Zoo/Tiere", "Zoo/Zebra", "Auto", "Baum",
                                                 "Fehlt"}));
    CTreeWortListCtrl& t = Tree();
    HTREEITEM zoo = t.FindItem(nullptr, "Zoo");
    HTREEITEM tiere = t.FindItem(zoo, "Tiere");
    ASSERT_TRUE(zoo && tiere);
    EXPECT_TRUE(t.IsFolderItem(zoo));
    EXPECT_TRUE(t.IsListItem(tiere));
    // The editor shows no practised marks: every list has the plain list icon.
    EXPECT_EQ(t.GetItemIcon(tiere), kIconList);
    EXPECT_EQ(t.GetItemIcon(zoo), kIconFolder);
    EXPECT_EQ(t.GetToolTipText(tiere), pellix::FromUtf8("Tiere im Zoo\n2 Wörter"));
    EXPECT_EQ(t.GetToolTipText(t.FindItem(nullptr, "Obst")), pellix::FromUtf8("2 Wörter"));
    EXPECT_EQ(t.GetToolTipText(t.FindItem(nullptr, "Fehlt")), "");
    EXPECT_EQ(Editor()->GetWindowContextHelpId(), CListEditorView::kHelpId);

    // A click on a folder opens or closes it and selects it.
    const bool open = (t.GetItemState(zoo, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    Mouse(WM_LBUTTONDOWN, Centre(t, zoo));
    Mouse(WM_LBUTTONUP, Centre(t, zoo));
    EXPECT_EQ((t.GetItemState(zoo, TVIS_EXPANDED) & TVIS_EXPANDED) != 0, !open);
    EXPECT_EQ(t.GetSelectedItem(), zoo);
}

TEST_F(ListEditorTest, RenamingThroughTheRenameTarget)
{
    StandardLists();
    Make();
    CRenameTarget* target = Editor();
    CTreeWortListCtrl& t = Tree();
    ASSERT_EQ(target->GetRenameTree(), &t);
    HTREEITEM zoo = t.FindItem(nullptr, "Zoo");
    HTREEITEM tiere = t.FindItem(nullptr, "Tiere");
    EXPECT_TRUE(target->IsRenameFolder(zoo));
    EXPECT_FALSE(target->IsRenameFolder(tiere));

    // A list: file, folder map (on disk) and profile entry take the new name; it stays in "Zoo".
    EXPECT_TRUE(target->RenameTreeItem(tiere, " Haustiere "));
    EXPECT_EQ(t.GetItemText(tiere), "Haustiere");
    EXPECT_FALSE(fs::exists(List("Tiere")));
    EXPECT_TRUE(fs::exists(List("Haustiere")));
    EXPECT_EQ(MapEntry(MapOnDisk(), "Haustiere"), "Zoo");
    EXPECT_EQ(MapEntry(MapOnDisk(), "Tiere"), "");
    EXPECT_TRUE(m_doc->m_WordLists.FindByName("Haustiere", TRUE));
    EXPECT_TRUE(m_doc->IsModified());
    EXPECT_EQ(t.GetParentItem(tiere), zoo);

    // Refused: a taken list name, a name that is no plain file name; nothing moves.
    HTREEITEM autoItem = t.FindItem(nullptr, "Auto");
    for (const char* name : {"Baum", "../Baum", "", ".."}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(target->RenameTreeItem(autoItem, name));
        EXPECT_EQ(t.GetItemText(autoItem), "Auto");
        EXPECT_TRUE(fs::exists(List("Auto")));
    }
    EXPECT_TRUE(m_messages.shown().empty());

    // A folder: the name of another folder is taken (a list's is not, as the rename dialog
    // asks while the name is typed) and refused with a message; a new one is taken by the
    // folder and its lists' entries.
    EXPECT_TRUE(target->IsRenameFolderTaken(" Essen "));
    EXPECT_FALSE(target->IsRenameFolderTaken("Baum"));
    EXPECT_FALSE(target->RenameTreeItem(zoo, "Essen"));
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text, "Dieser Name existiert bereits");
    EXPECT_EQ(m_messages.shown()[0].caption, "Konnte Ordner nicht umbenennen.");
    EXPECT_EQ(t.GetItemText(zoo), "Zoo");
    EXPECT_TRUE(target->RenameTreeItem(zoo, "Tierpark"));
    EXPECT_EQ(t.GetItemText(zoo), "Tierpark");
    EXPECT_EQ(MapEntry(t.GetFolderMap(), "Haustiere"), "Tierpark");
    EXPECT_EQ(MapEntry(t.GetFolderMap(), "Zebra"), "Tierpark");
    EXPECT_EQ(MapEntry(t.GetFolderMap(), "Obst"), "Essen");
    // The folder map on disk follows at once: the stations share it.
    EXPECT_EQ(MapEntry(MapOnDisk(), "Zebra"), "Tierpark");
}

TEST_F(ListEditorTest, DeletingMovesTheListIntoTheRecycleBin)
{
    StandardLists();
    AddProfileEntry("Kaputt");
    WriteBytes(List("Kaputt"), "no list in here");
    Make();
    CTreeWortListCtrl& t = Tree();

    // Cancelled: nothing changes.
    t.SelectItem(t.FindItem(nullptr, "Auto"));
    m_messages.QueueAnswer(IDCANCEL);
    Editor()->DeleteSelectedList();
    EXPECT_TRUE(fs::exists(List("Auto")));
    EXPECT_EQ(m_doc->m_TrashList.GetEntryCount(), 0);

    // Confirmed through the frame's delete command: file gone, bin entry, profile entry gone.
    m_messages.Clear();
    t.SelectItem(t.FindItem(nullptr, "Tiere"));
    m_messages.QueueAnswer(IDOK);
    Editor()->SendMessage(WM_COMMAND, 32774, 0);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text, pellix::FromUtf8("Tiere\n\nWollen Sie diese Wortliste wirklich löschen?"));
    EXPECT_EQ(m_messages.shown()[0].caption, "Warnung");
    EXPECT_FALSE(fs::exists(List("Tiere")));
    ASSERT_EQ(m_doc->m_TrashList.GetEntryCount(), 1);
    EXPECT_EQ(m_doc->m_TrashList.GetInfo(m_doc->m_TrashList.GetHeadPosition())->m_strName, "Tiere");
    EXPECT_EQ(m_doc->m_TrashList.GetInfo(m_doc->m_TrashList.GetHeadPosition())->m_strOrigin, Path(m_lists));
    EXPECT_FALSE(m_doc->m_WordLists.FindByName("Tiere", TRUE));
    EXPECT_EQ(t.FindItem(nullptr, "Tiere"), nullptr);
    EXPECT_TRUE(m_doc->IsModified());

    // A list that does not read is kept, on disk, in the tree and in the profile.
    m_messages.Clear();
    t.SelectItem(t.FindItem(nullptr, "Kaputt"));
    m_messages.QueueAnswer(IDOK);
    Editor()->DeleteSelectedList();
    EXPECT_TRUE(fs::exists(List("Kaputt")));
    EXPECT_EQ(m_doc->m_TrashList.GetEntryCount(), 1);
    EXPECT_NE(t.FindItem(nullptr, "Kaputt"), nullptr);
    EXPECT_TRUE(m_doc->m_WordLists.FindByName("Kaputt", TRUE));
    EXPECT_EQ(m_messages.shown().size(), 2u) << "the question, then the reading error";

    // A folder is not deleted.
    m_messages.Clear();
    t.SelectItem(t.FindItem(nullptr, "Zoo"));
    Editor()->DeleteSelectedList();
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text,
              pellix::FromUtf8("Sie können einen Ordner nicht löschen. Wählen Sie eine Wortliste aus."));
}

// A list deleted into a full bin lets the bin's oldest entry go. When that is a book whose
// questions the bin's folder keeps, they go with the profile's next store, as they do on every
// road out of the bin.
TEST_F(ListEditorTest, AListDeletedIntoAFullBinTakesTheOldestBooksQuestionsAlong)
{
    StandardLists();
    CBook oldest;
    oldest.m_Titel = "Tiere";
    oldest.m_ID.CoCreateGuid();
    m_doc->m_TrashList.AddBook(oldest, Path(m_dir), "Eigenes Material\\Eigene Lesetexte");
    for (int i = 0; i < CTrashList::kMaxEntriesBeforeAdd; ++i) {
        CTextContents chapter;
        chapter.m_Titel = ("K" + std::to_string(i)).c_str();
        m_doc->m_TrashList.AddText(chapter, Path(m_dir), "Eigenes Material");
    }
    ASSERT_TRUE(m_doc->DoSave(m_doc->GetPathName()));
    const fs::path kept = pellix::ToNativePath(pellix::books::BinFolderOf(m_doc->GetPathName()) + "/"
                                               + pellix::books::KeptQuestionsName(&oldest));
    WriteBytes(kept, "Fragen zu Tieren");
    Make();
    CTreeWortListCtrl& t = Tree();
    t.SelectItem(t.FindItem(nullptr, "Auto"));
    m_messages.QueueAnswer(IDOK);
    Editor()->SendMessage(WM_COMMAND, 32774, 0);
    ASSERT_FALSE(fs::exists(List("Auto")));
    ASSERT_EQ(m_doc->m_TrashList.GetEntryCount(), CTrashList::kMaxEntriesBeforeAdd + 1);
    EXPECT_EQ(m_doc->m_TrashList.GetInfo(m_doc->m_TrashList.GetHeadPosition())->m_strName, "K0");
    ASSERT_TRUE(m_doc->SaveModified()) << "the end of the run";
    EXPECT_FALSE(fs::exists(kept)) << "the questions of the book the bin let go stayed on disk";
}

TEST_F(ListEditorTest, ExportWritesEveryListAsWindowsText)
{
    StandardLists();
    Make();
    const fs::path out = m_dir / "Dokumente" / "Export.txt";
    m_dialogs.fileAnswers.push_back(Path(out));
    Editor()->SendMessage(WM_COMMAND, CListEditorView::kExportButton, 0);
    ASSERT_EQ(m_dialogs.fileRequests.size(), 1u);
    EXPECT_FALSE(m_dialogs.fileRequests[0].open);
    EXPECT_EQ(m_dialogs.fileRequests[0].initialPath, Path(m_dir / "Dokumente" / "DumpWortLists.txt"));
    EXPECT_EQ(ReadBytes(out), "<Ordner>Essen>\r\n"
                              "<Wortliste>Obst>\r\n<Anweisung>\r\nApfel\r\nB\xE4r\r\n</Wortliste>\r\n"
                              "</Ordner>\r\n"
                              "<Ordner>Zoo>\r\n"
                              "<Wortliste>Tiere>\r\n<Anweisung>\r\nHund\r\nKatze\r\n</Wortliste>\r\n"
                              "<Wortliste>Zebra>\r\n<Anweisung>\r\nStreifen\r\n</Wortliste>\r\n"
                              "</Ordner>\r\n"
                              "<Wortliste>Auto>\r\n<Anweisung>\r\nRad\r\n</Wortliste>\r\n"
                              "<Wortliste>Baum>\r\n<Anweisung>\r\nAst\r\n</Wortliste>\r\n");
    // No temporary file is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(m_dir / "Dokumente"))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(ListEditorTest, DraggingMovesListsBetweenFolders)
{
    StandardLists();
    Make();
    CTreeWortListCtrl& t = Tree();
    for (HTREEITEM root = t.GetRootItem(); root; root = t.GetNextSiblingItem(root))
        t.Expand(root, TVE_EXPAND);
    const struct {
        const char* what;
        const char* dragged;
        const char* onto;
        const char* folder; // where the list is afterwards ("" the root)
    } cases[] = {
        {"onto a folder", "Auto", "Zoo", "Zoo"},
        {"onto a list in another folder", "Tiere", "Obst", "Essen"},
        {"onto a root list", "Zebra", "Baum", ""},
        {"onto a list of its own folder", "Obst", "Tiere", "Essen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HTREEITEM dragged = t.FindItem(nullptr, c.dragged);
        HTREEITEM onto = t.FindItem(nullptr, c.onto);
        ASSERT_TRUE(dragged && onto);
        t.SelectItem(dragged);
        DragTo(dragged, Centre(t, onto));
        HTREEITEM moved = t.FindItem(nullptr, c.dragged);
        ASSERT_NE(moved, nullptr);
        HTREEITEM parent = t.GetParentItem(moved);
        EXPECT_EQ(parent ? std::string(t.GetItemText(parent).GetString()) : std::string(), c.folder);
        EXPECT_EQ(MapEntry(MapOnDisk(), c.dragged), c.folder);
        EXPECT_EQ(t.GetSelectedItem(), moved) << "the dragged list stays selected";
        EXPECT_TRUE(fs::exists(List(c.dragged)));
    }
}

TEST_F(ListEditorTest, ADropOnTheRecycleBinDeletesTheList)
{
    StandardLists();
    Make();
    CTreeWortListCtrl& t = Tree();
    HTREEITEM baum = t.FindItem(nullptr, "Baum");
    t.SelectItem(t.FindItem(nullptr, "Auto"));

    // Over another node of the navigation tree nothing happens.
    DragTo(baum, InTree(Navigation(), Centre(Navigation(), m_editorNode)));
    EXPECT_TRUE(m_messages.shown().empty());
    EXPECT_TRUE(fs::exists(List("Baum")));

    m_messages.QueueAnswer(IDOK);
    DragTo(baum, InTree(Navigation(), Centre(Navigation(), m_binNode)));
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text, pellix::FromUtf8("Baum\n\nWollen Sie diese Wortliste wirklich löschen?"));
    EXPECT_FALSE(fs::exists(List("Baum")));
    EXPECT_EQ(m_doc->m_TrashList.GetEntryCount(), 1);
    EXPECT_EQ(t.FindItem(nullptr, "Baum"), nullptr);
    EXPECT_EQ(t.GetItemText(t.GetSelectedItem()), "Auto") << "the selection from before the drag comes back";
    EXPECT_EQ(Navigation().GetDropHilightItem(), nullptr);
}

TEST_F(ListEditorTest, ADragNearTheBottomEdgeScrollsOnTheWindowsClock)
{
    pellix::ui::VirtualClock clock;
    for (int i = 0; i < 60; ++i) {
        const std::string name = "Liste " + std::string(i < 10 ? "0" : "") + std::to_string(i);
        AddList(name.c_str(), {"Wort"});
    }
    Make(CSize(900, 420));
    CTreeWortListCtrl& t = Tree();
    CRect client;
    t.GetClientRect(&client);
    auto top = [&] { return t.HitTest(CPoint(client.left + 30, client.top + 3)); };
    HTREEITEM first = t.GetRootItem();
    ASSERT_EQ(top(), first);

    BeginDrag(first);
    Mouse(WM_MOUSEMOVE, CPoint(client.CenterPoint().x, client.bottom - 5));
    clock.Advance(CTreeWortListCtrl::kScrollMs - 1);
    EXPECT_EQ(top(), first) << "nothing before the timer's first tick";
    clock.Advance(CTreeWortListCtrl::kScrollMs * 3);
    HTREEITEM scrolled = top();
    EXPECT_NE(scrolled, first);

    // In the middle the tree stands still; near the top edge it scrolls back.
    Mouse(WM_MOUSEMOVE, client.CenterPoint());
    clock.Advance(CTreeWortListCtrl::kScrollMs * 3);
    EXPECT_EQ(top(), scrolled);
    Mouse(WM_MOUSEMOVE, CPoint(client.CenterPoint().x, client.top + 5));
    clock.Advance(CTreeWortListCtrl::kScrollMs * 20);
    EXPECT_EQ(top(), first);
    Mouse(WM_LBUTTONUP, CPoint(client.CenterPoint().x, client.top + 5));
    EXPECT_FALSE(t.IsDragging());
}

TEST_F(ListEditorTest, AToolTipShowsTheListsDescriptionAndCount)
{
    pellix::ui::VirtualClock clock;
    StandardLists();
    Make();
    CTreeWortListCtrl& t = Tree();
    HTREEITEM zoo = t.FindItem(nullptr, "Zoo");
    t.Expand(zoo, TVE_EXPAND);
    HTREEITEM tiere = t.FindItem(zoo, "Tiere");
    t.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(Centre(t, tiere).x, Centre(t, tiere).y));
    ASSERT_NE(t.GetTip(), nullptr);
    clock.Advance(150);
    EXPECT_TRUE(t.GetTip()->IsTipShown());
    EXPECT_EQ(t.GetTip()->GetShownText(), pellix::FromUtf8("Tiere im Zoo\n2 Wörter"));
    // Over a folder there is no tip; with tips off none comes.
    t.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(Centre(t, zoo).x, Centre(t, zoo).y));
    EXPECT_EQ(t.GetTip(), nullptr);
    t.EnableTips(FALSE);
    t.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(Centre(t, tiere).x, Centre(t, tiere).y));
    EXPECT_EQ(t.GetTip(), nullptr);
}

TEST_F(ListEditorTest, EditingRefusesWhatCannotBeEdited)
{
    StandardLists();
    AddMakersList("Morvath");
    AddProfileEntry("Kaputt");
    WriteBytes(List("Kaputt"), "no list in here");
    Make();
    CTreeWortListCtrl& t = Tree();
    const struct {
        const char* selected; // null: nothing selected
        const char* message;  // null: none
    } cases[] = {
        {nullptr, "Bitte wählen Sie zuerst eine Wortliste aus."},
        {"Zoo", nullptr}, // folders are ignored
        {"Morvath", "Dies ist eine original Morvath Datei und kann nicht verändert werden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected ? c.selected : "nothing");
        m_messages.Clear();
        t.SelectItem(c.selected ? t.FindItem(nullptr, c.selected) : nullptr);
        Editor()->SendMessage(WM_COMMAND, CListEditorView::kEditButton, 0);
        if (!c.message) {
            EXPECT_TRUE(m_messages.shown().empty());
            continue;
        }
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(m_messages.shown()[0].text, pellix::FromUtf8(c.message));
    }
    // A list that does not read is reported and not opened: saving an empty list over it would
    // lose it.
    m_messages.Clear();
    EXPECT_FALSE(Editor()->EditList(t.FindItem(nullptr, "Kaputt")));
    EXPECT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(ReadBytes(List("Kaputt")), "no list in here");
}

// A list whose file does not open (a folder stands in its place) is refused with the file's
// message, in the interface's language; the file's name in it stays as it is.
TEST_F(ListEditorTest, AFilesRefusalIsSaidInTheInterfacesLanguage)
{
    fs::copy_file(fs::path(PELLIX_DATA_DIR) / "en_US.csv", m_dir / "base" / "en_US.csv");
    StandardLists();
    AddProfileEntry("Schrank");
    fs::create_directories(List("Schrank"));
    Make();
    CTreeWortListCtrl& t = Tree();
    const struct {
        LANGUAGES_TYPE language;
        const char* before;
        const char* after;
    } languages[] = {
        {LANGUAGE_GERMAN, "Der Zugriff auf ", " wurde verweigert."},
        {LANGUAGE_ENGLISH, "Access to ", " was denied."},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language == LANGUAGE_ENGLISH ? "English" : "German");
        ASSERT_TRUE(m_app->SetLanguageInterface(l.language));
        m_messages.Clear();
        t.SelectItem(t.FindItem(nullptr, "Schrank"));
        LeftClick(*Editor()->GetDlgItem(CListEditorView::kEditButton));
        ASSERT_EQ(m_messages.shown().size(), 1u);
        const CString text = m_messages.shown()[0].text;
        EXPECT_EQ(text.Left(static_cast<int>(std::strlen(l.before))), l.before) << text.GetString();
        EXPECT_EQ(text.Right(static_cast<int>(std::strlen(l.after))), l.after) << text.GetString();
        EXPECT_NE(text.Find("Schrank.wrdlst"), -1) << text.GetString();
    }
    ASSERT_TRUE(m_app->SetLanguageInterface(LANGUAGE_GERMAN));
}

// One of the maker's own lists keeps its name as it keeps its words: "Umbenennen" is refused
// with the editing's message before the dialog shows, and a rename that reaches the tree anyway
// is refused the same way. A list name longer than a list's may be is refused with the reason.
TEST_F(ListEditorTest, RenamingRefusesTheMakersListsAndTooLongNames)
{
    StandardLists();
    AddMakersList("Animals");
    Make();
    CTreeWortListCtrl& t = Tree();
    HTREEITEM animals = t.FindItem(nullptr, "Animals");
    ASSERT_NE(animals, nullptr);
    const CString makersText = pellix::FromUtf8("Dies ist eine original Morvath Datei und kann nicht verändert werden");

    t.SelectItem(animals);
    CRenameObjectDialog dialog(Editor());
    dialog.m_pTarget = Editor();
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (CWnd* up = CWnd::FromWidget(QApplication::activeModalWidget()); up == &dialog) {
            shown = true;
            dialog.EndDialog(IDOK);
        }
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    QApplication::processEvents();
    EXPECT_FALSE(shown) << "the dialog never shows";
    EXPECT_EQ(ShownTexts(), std::vector<CString>{makersText});

    const struct {
        const char* what;
        HTREEITEM item;
        const char* name;
        CString told;
        const char* stays; // the list file that is still there
    } refusals[] = {
        {"the maker's list", animals, "Tiere und Pflanzen", makersText, "Animals"},
        {"26 characters", t.FindItem(nullptr, "Auto"), "Abcdefghijklmnopqrstuvwxyz",
         pellix::FromUtf8("Bitte geben Sie höchstens 25 Zeichen ein."), "Auto"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        m_messages.Clear();
        EXPECT_FALSE(Editor()->RenameTreeItem(r.item, r.name));
        EXPECT_EQ(ShownTexts(), std::vector<CString>{r.told});
        EXPECT_EQ(t.GetItemText(r.item), r.stays);
        EXPECT_TRUE(fs::exists(List(r.stays)));
    }
    // 25 characters are taken whole.
    m_messages.Clear();
    EXPECT_TRUE(Editor()->RenameTreeItem(t.FindItem(nullptr, "Auto"), "Abcdefghijklmnopqrstuvwxy"));
    EXPECT_TRUE(fs::exists(List("Abcdefghijklmnopqrstuvwxy")));
}

namespace {

// The server's word-lists lock as servane keeps it for the stations: one holder, and a refusal
// that names it as "name*user*computer*since". This program is one station.
struct ListsLockServer {
    static inline std::string holder; // empty: free; "here": this program
    static inline const std::string other = "EDIT_WORTLISTEN*tom*station2*01.02.2026 10:00:00";

    // What another station does while the server keeps this one's ask waiting.
    static inline std::function<void()> whileAsked;

    static int Lock(const char* name, char* buffer, int size)
    {
        EXPECT_STREQ(name, "EDIT_WORTLISTEN");
        if (const auto meanwhile = std::exchange(whileAsked, {}))
            meanwhile();
        if (holder.empty() || holder == "here") {
            holder = "here";
            return 1;
        }
        std::snprintf(buffer, static_cast<size_t>(size), "%s", holder.c_str());
        return 0;
    }
    static int Unlock(const char*)
    {
        if (holder == "here")
            holder.clear();
        return 1;
    }
};

} // namespace

// The lists in a folder the stations share: every change goes through the word-lists lock and
// writes only over what it read.
class SharedListsTest : public ListEditorTest {
protected:
    void SetUp() override
    {
        ListEditorTest::SetUp();
        ListsLockServer::holder.clear();
        m_app->m_pfnLockCommonRessource = &ListsLockServer::Lock;
        m_app->m_pfnUnLockCommonRessource = &ListsLockServer::Unlock;
        m_app->m_bNetworkConnected = 1;
    }
    void TearDown() override
    {
        ListEditorTest::TearDown();
        ListsLockServer::holder.clear();
    }
    // Every file of the word-list folder with its bytes.
    std::map<std::string, std::string> Folder() const
    {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(m_lists))
            files[e.path().filename().string()] = ReadBytes(e.path());
        return files;
    }
    static CDialog* ModalDialog() { return dynamic_cast<CDialog*>(CWnd::FromWidget(QApplication::activeModalWidget())); }
    static void WhenShown(std::function<void()> fn) { QTimer::singleShot(0, std::move(fn)); }
    // Runs fn on the modal dialog that has the control, once one is up (and `ready` holds, when
    // given); fails after many turns of the event loop without one.
    static void WhenDialogWith(int control, std::function<void(CDialog&)> fn, int turns = 10000,
                               std::function<bool()> ready = {})
    {
        QTimer::singleShot(0, [control, fn, turns, ready] {
            if (CDialog* dialog = ModalDialog(); dialog && dialog->GetDlgItem(control) && (!ready || ready()))
                fn(*dialog);
            else if (turns > 0)
                WhenDialogWith(control, fn, turns - 1, ready);
            else
                ADD_FAILURE() << "no dialog with control " << control << " came up";
        });
    }
    // Opens "Auto" in its editor and adds "Zweig" there while another station saves the list
    // with only `theirs` in it; then OK, whose save is refused.
    void AddZweigWhileAnotherStationSaves(const char* theirs)
    {
        WhenDialogWith(CWortListeEditor::IDC_WORDS, [this, theirs](CDialog& editor) {
            CWortListeDlg other;
            other.AddWort(theirs);
            ASSERT_TRUE(other.OnSaveDocument(Path(List("Auto")), FALSE));
            CString words;
            editor.GetDlgItemText(CWortListeEditor::IDC_WORDS, words);
            editor.SetDlgItemText(CWortListeEditor::IDC_WORDS, words + "\r\nZweig");
            editor.SendMessage(WM_COMMAND, IDOK, 0);
        });
        Tree().SelectItem(Tree().FindItem(nullptr, "Auto"));
        Editor()->SendMessage(WM_COMMAND, CListEditorView::kEditButton, 0);
    }
    static std::vector<std::string> Words(const fs::path& file)
    {
        CWortListeDlg list;
        std::vector<std::string> words;
        if (list.OnOpenDocument(Path(file), FALSE))
            for (const CWortObj& word : list.m_Woerter)
                words.emplace_back(word.GetWort().GetString());
        return words;
    }
};

// While another station holds the word lists, at a station without its server, and for a guest,
// every change is refused with a message that says why, and nothing in the folder changes: no
// list is edited, made, renamed, moved or deleted, no folder made or renamed.
TEST_F(SharedListsTest, WhileAnotherStationHoldsTheListsOrWithoutTheServerNothingChanges)
{
    StandardLists();
    Make();
    CTreeWortListCtrl& t = Tree();
    for (HTREEITEM root = t.GetRootItem(); root; root = t.GetNextSiblingItem(root))
        t.Expand(root, TVE_EXPAND);
    const std::map<std::string, std::string> before = Folder();
    const struct {
        const char* who;
        std::function<void()> arrange;
        CString told;
    } refusals[] = {
        {"another station holds the lists", [] { ListsLockServer::holder = ListsLockServer::other; },
         pellix::FromUtf8("Wortlisten können momentan nicht bearbeitet werden,\nda sie von tom am Rechner station2 zur "
                          "Bearbeitung geöffnet sind.")},
        {"a guest", [this] { m_app->m_bNetworkConnected = 0; },
         pellix::FromUtf8("Keine Verbindung zum Server: was die Arbeitsplätze teilen, kann jetzt nicht bearbeitet "
                          "werden.")},
        // The server would grant the lock to a station whose learner cancelled the logon.
        {"a guest whose logon was cancelled", [this] {
             ListsLockServer::holder.clear();
             m_app->m_bNetworkConnected = 1;
             m_app->m_nProfileMode = 0;
         },
         pellix::FromUtf8("Sie arbeiten als Gast, Ihre Arbeit wird nicht gespeichert: was die Arbeitsplätze teilen, "
                          "können Sie nicht ändern.")},
    };
    const struct {
        const char* what;
        std::function<void()> act;
    } tries[] = {
        {"Wortliste bearbeiten", [&] {
             t.SelectItem(t.FindItem(nullptr, "Auto"));
             Editor()->SendMessage(WM_COMMAND, CListEditorView::kEditButton, 0);
         }},
        {"Neue Wortliste", [&] { Editor()->SendMessage(WM_COMMAND, CListEditorView::kNewButton, 0); }},
        {"Neuen Ordner anlegen", [&] { Editor()->SendMessage(WM_COMMAND, CListEditorView::kNewFolderButton, 0); }},
        {"Löschen", [&] {
             t.SelectItem(t.FindItem(nullptr, "Baum"));
             m_messages.QueueAnswer(IDOK); // the question
             Editor()->SendMessage(WM_COMMAND, 32774, 0);
         }},
        {"a list renamed", [&] { EXPECT_FALSE(Editor()->RenameTreeItem(t.FindItem(nullptr, "Auto"), "Wagen")); }},
        {"a folder renamed", [&] { EXPECT_FALSE(Editor()->RenameTreeItem(t.FindItem(nullptr, "Zoo"), "Tierpark")); }},
        {"a list dragged into a folder", [&] {
             HTREEITEM baum = t.FindItem(nullptr, "Baum");
             DragTo(baum, Centre(t, t.FindItem(nullptr, "Zoo")));
         }},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.who);
        r.arrange();
        for (const auto& tr : tries) {
            SCOPED_TRACE(tr.what);
            m_messages.Clear();
            bool dialogShown = false;
            WhenShown([&dialogShown] {
                if (CDialog* dialog = ModalDialog()) {
                    dialogShown = true;
                    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
                }
            });
            tr.act();
            QApplication::processEvents();
            EXPECT_FALSE(dialogShown);
            const std::vector<CString> shown = ShownTexts();
            EXPECT_EQ(std::count(shown.begin(), shown.end(), r.told), 1);
            EXPECT_EQ(Folder(), before);
            EXPECT_NE(t.FindItem(nullptr, "Baum"), nullptr);
            EXPECT_NE(t.FindItem(nullptr, "Zoo"), nullptr);
        }
    }
    EXPECT_EQ(m_doc->m_TrashList.GetEntryCount(), 0);
}

// Another account or a start without the server wrote the list while its editor was up (no lock
// kept it out), or a station that took the lock this one lost saved it while the server kept
// OK's ask for the lock waiting: OK writes over nothing, says so, and offers to keep the typed
// words in a text file or on the clipboard. The same for a new list
// whose name another one took meanwhile. With nobody in between, the list is saved and the lock
// given back.
TEST_F(SharedListsTest, AListChangedWhileItsEditorWasUpIsNotWrittenOver)
{
    StandardLists();
    Make();
    CTreeWortListCtrl& t = Tree();
    const CString changed = pellix::FromUtf8("Die Wortliste wurde inzwischen an einem anderen Rechner geändert.\n"
                                             "Ihre Änderung wurde nicht gespeichert.");
    enum Other { Nobody, WhileUp, WhileOkAsksTheServer };
    const struct {
        const char* what;
        const char* list;  // the list edited; null: a new one of the name
        const char* name;  // the file's name
        Other other;
        std::vector<std::string> after;
    } cases[] = {
        {"another wrote the list", "Auto", "Auto", WhileUp, {"Reifen"}},
        {"another made a list of the new name", nullptr, "Neu", WhileUp, {"Reifen"}},
        {"another wrote the list while the server answered", "Tiere", "Tiere", WhileOkAsksTheServer, {"Reifen"}},
        {"another made the new list while the server answered", nullptr, "Neu2", WhileOkAsksTheServer, {"Reifen"}},
        {"nobody in between", "Baum", "Baum", Nobody, {"Ast", "Zweig"}},
        {"a new list, nobody in between", nullptr, "Frisch", Nobody, {"Zweig"}},
    };
    const std::vector<CString> kept = {
        changed,
        pellix::FromUtf8("Ihre Eingaben können nicht gespeichert werden. Möchten Sie sie als Textdatei an einem "
                         "anderen Ort sichern?\n\nMit „Nein“ werden sie in die Zwischenablage kopiert."),
        pellix::FromUtf8("Ihre Eingaben wurden in die Zwischenablage kopiert.")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_messages.Clear();
        QGuiApplication::clipboard()->clear();
        // The first refusal keeps the typed words in a text file, the others on the clipboard.
        const bool toFile = c.other != Nobody && &c == &cases[0];
        const fs::path keptFile = m_dir / "Dokumente" / "Auto.txt";
        if (c.other != Nobody) {
            m_messages.QueueAnswer(IDOK);
            m_messages.QueueAnswer(toFile ? IDYES : IDNO);
            if (toFile)
                m_dialogs.fileAnswers.push_back(Path(keptFile));
        }
        std::string heldWhileUp;
        WhenDialogWith(CWortListeEditor::IDC_WORDS, [&](CDialog& editor) {
            heldWhileUp = ListsLockServer::holder;
            const auto theirs = [this, &c] {
                CWortListeDlg list;
                list.AddWort("Reifen");
                ASSERT_TRUE(list.OnSaveDocument(Path(List(c.name)), FALSE));
            };
            if (c.other == WhileUp)
                theirs();
            else if (c.other == WhileOkAsksTheServer)
                ListsLockServer::whileAsked = theirs;
            CString words;
            editor.GetDlgItemText(CWortListeEditor::IDC_WORDS, words);
            editor.SetDlgItemText(CWortListeEditor::IDC_WORDS, words + "\r\nZweig");
            editor.SendMessage(WM_COMMAND, IDOK, 0);
        });
        if (c.list) {
            t.SelectItem(t.FindItem(nullptr, c.list));
            Editor()->SendMessage(WM_COMMAND, CListEditorView::kEditButton, 0);
        } else {
            WhenDialogWith(CNewWortlisteDialog::IDC_NAME, [&](CDialog& naming) {
                naming.SetDlgItemText(CNewWortlisteDialog::IDC_NAME, c.name);
                naming.SendMessage(WM_COMMAND, IDOK, 0);
            });
            Editor()->SendMessage(WM_COMMAND, CListEditorView::kNewButton, 0);
        }
        EXPECT_EQ(heldWhileUp, "here");
        EXPECT_EQ(ListsLockServer::holder, "") << "given back";
        EXPECT_EQ(Words(List(c.name)), c.after);
        // A refused OK keeps what was typed: the words, as the editor takes them back.
        if (toFile) {
            EXPECT_EQ(ShownTexts(), (std::vector<CString>{kept[0], kept[1], pellix::FromUtf8("Ihre Eingaben wurden gespeichert.")}));
            EXPECT_EQ(ReadBytes(keptFile), "Rad\r\nZweig\r\n");
        } else {
            EXPECT_EQ(ShownTexts(), c.other != Nobody ? kept : std::vector<CString>{});
            EXPECT_EQ(QGuiApplication::clipboard()->text().contains(QStringLiteral("Zweig\r\n")), c.other != Nobody);
        }
    }
}

// After a lost server the program ends once the learner has finished: a refused OK then asks
// nothing and keeps the typed words in a file of the user's own data (named there and at the next
// start), never on a clipboard that goes with the program.
TEST_F(SharedListsTest, AfterALostServerARefusedSaveKeepsTheWordsInTheUsersData)
{
    StandardLists();
    Make();
    const char* before = std::getenv("XDG_DATA_HOME");
    const std::string saved = before ? before : "";
    ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
    {
        pellix::ui::SessionEndNotices notices;
        pellix::ui::ProgramWillEnd(); // as the lost server's notice says
        m_messages.Clear();
        QGuiApplication::clipboard()->setText("vorher");
        AddZweigWhileAnotherStationSaves("Reifen");
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(m_dir / "data"))
        if (e.path().extension() == ".txt")
            files.push_back(e.path());
    if (before)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ReadBytes(files[0]), "Rad\nZweig\n");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("vorher")) << "the clipboard is not offered";
    const std::vector<CString> shown = ShownTexts();
    ASSERT_EQ(shown.size(), 2u) << "the refusal and where the words are, nothing asked";
    EXPECT_GE(shown[1].Find(pellix::FromUtf8(files[0].string()).GetString()), 0);
    EXPECT_EQ(Words(List("Auto")), std::vector<std::string>{"Reifen"});
}

// Answers the offer to keep typed work with what onOffer gives, every other box as scripted.
class OfferSink : public pellix::ScriptedSink {
public:
    std::function<int()> onOffer;
    int MessageBox(HWND owner, const CString& text, const CString& caption, UINT type) override
    {
        if ((type & MB_TYPEMASK) == MB_YESNOCANCEL && onOffer)
            QueueAnswer(onOffer());
        return ScriptedSink::MessageBox(owner, text, caption, type);
    }
};

// The program learns that it ends while the offer to keep the words is up: the session's end
// closes the question unanswered, or the server is lost and the learner then takes the clipboard,
// which goes with the program. The words are kept in a file of the user's own data either way.
TEST_F(SharedListsTest, AnEndThatComesWhileTheOfferIsUpStillKeepsTheWords)
{
    StandardLists();
    Make();
    // The user's data folder, put back however the test ends.
    struct DataHome {
        const char* before = std::getenv("XDG_DATA_HOME");
        std::string saved = before ? before : "";
        ~DataHome()
        {
            if (before)
                ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
            else
                ::unsetenv("XDG_DATA_HOME");
        }
    } home;
    const struct {
        const char* what;
        bool sessionEnds; // else the server is lost
        int answer;       // what the box returns once the end came
        const char* theirs;
        const char* kept;
    } cases[] = {
        {"the session ends, the question closed unanswered", true, IDCANCEL, "Reifen", "Rad\nZweig\n"},
        {"the server is lost, the learner takes the clipboard", false, IDNO, "Sattel", "Reifen\nZweig\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path data = m_dir / (std::string("data-") + c.theirs);
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        OfferSink boxes;
        pellix::ScopedMessageSink scoped(&boxes);
        {
            pellix::ui::SessionEndNotices notices;
            boxes.onOffer = [&] {
                if (c.sessionEnds)
                    pellix::ui::EndSession();
                else
                    pellix::ui::ProgramWillEnd(); // the lost server's notice, delivered by the box's loop
                return c.answer;
            };
            AddZweigWhileAnotherStationSaves(c.theirs);
        }
        std::vector<fs::path> files;
        if (fs::exists(data))
            for (const auto& e : fs::recursive_directory_iterator(data))
                if (e.path().extension() == ".txt")
                    files.push_back(e.path());
        ASSERT_EQ(files.size(), 1u) << "the words are kept";
        EXPECT_EQ(ReadBytes(files[0]), c.kept);
        EXPECT_EQ(Words(List("Auto")), std::vector<std::string>{c.theirs});
    }
}

// A refused save whose offer to keep the words is cancelled does not throw them away: the editor
// comes back with them, and its Esc and its "Abbrechen" ask before they go.
TEST_F(SharedListsTest, ACancelledOfferBringsTheEditorBackWithTheWords)
{
    StandardLists();
    Make();
    const CString discard = pellix::FromUtf8("Beim Abbrechen gehen Ihre Eingaben verloren.\n\n"
                                             "Möchten Sie Ihre Eingaben verwerfen?");
    m_messages.QueueAnswer(IDOK);     // the list changed elsewhere: nothing written
    m_messages.QueueAnswer(IDCANCEL); // the offer to keep the words
    m_messages.QueueAnswer(IDNO);     // Esc: the words stay
    m_messages.QueueAnswer(IDYES);    // "Abbrechen": now they may go
    bool back = false;
    CString wordsBack;
    bool stayedAfterEsc = false;
    WhenDialogWith(CWortListeEditor::IDC_WORDS, [&](CDialog& editor) {
        CWortListeDlg other;
        other.AddWort("Reifen");
        ASSERT_TRUE(other.OnSaveDocument(Path(List("Auto")), FALSE));
        CString words;
        editor.GetDlgItemText(CWortListeEditor::IDC_WORDS, words);
        editor.SetDlgItemText(CWortListeEditor::IDC_WORDS, words + "\r\nZweig");
        // The editor once the refusal and the offer were shown.
        WhenDialogWith(
            CWortListeEditor::IDC_WORDS,
            [&](CDialog& again) {
                back = true;
                again.GetDlgItemText(CWortListeEditor::IDC_WORDS, wordsBack);
                MakeActive(again);
                PressKey(Qt::Key_Escape);
                QApplication::processEvents();
                stayedAfterEsc = ModalDialog() == &again;
                LeftClick(*again.GetDlgItem(IDCANCEL));
            },
            10000, [this] { return m_messages.shown().size() >= 2; });
        editor.SendMessage(WM_COMMAND, IDOK, 0);
    });
    Tree().SelectItem(Tree().FindItem(nullptr, "Auto"));
    LeftClick(*Editor()->GetDlgItem(CListEditorView::kEditButton));
    ASSERT_TRUE(back) << "the editor comes back after the cancelled offer";
    EXPECT_NE(wordsBack.Find("Zweig"), -1) << wordsBack.GetString();
    EXPECT_TRUE(stayedAfterEsc);
    const std::vector<CString> texts = ShownTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2], discard);
    EXPECT_EQ(texts[3], discard);
    EXPECT_EQ(ModalDialog(), nullptr);
    EXPECT_EQ(Words(List("Auto")), std::vector<std::string>{"Reifen"}) << "theirs is not written over";
    EXPECT_EQ(ListsLockServer::holder, "") << "given back";
}

// The folder map is the stations' too: a change made here goes to the map as it is on disk now,
// and keeps what another station changed in it since this pane read it.
TEST_F(SharedListsTest, AFolderChangeKeepsWhatAnotherStationChangedInTheMap)
{
    StandardLists();
    Make();
    CTreeWortListCtrl& t = Tree();
    WriteMap({{"Tiere", "Zoo"}, {"Zebra", "Zoo"}, {"Obst", "Essen"}, {"Baum", "Wald"}});
    const struct {
        const char* what;
        std::function<void()> act;
        std::vector<std::pair<const char*, const char*>> map; // list, folder ("" none) after it
    } changes[] = {
        {"a list dragged into a folder", [&] { DragTo(t.FindItem(nullptr, "Auto"), Centre(t, t.FindItem(nullptr, "Essen"))); },
         {{"Auto", "Essen"}, {"Baum", "Wald"}}},
        {"a folder renamed", [&] { EXPECT_TRUE(Editor()->RenameTreeItem(t.FindItem(nullptr, "Zoo"), "Tierpark")); },
         {{"Tiere", "Tierpark"}, {"Zebra", "Tierpark"}, {"Baum", "Wald"}}},
        {"a list renamed", [&] { EXPECT_TRUE(Editor()->RenameTreeItem(t.FindItem(nullptr, "Obst"), "Obstkorb")); },
         {{"Obstkorb", "Essen"}, {"Obst", ""}, {"Baum", "Wald"}}},
        {"a list renamed that the other station moved", [&] { EXPECT_TRUE(Editor()->RenameTreeItem(t.FindItem(nullptr, "Baum"), "Linde")); },
         {{"Linde", "Wald"}, {"Baum", ""}, {"Obstkorb", "Essen"}}},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.act();
        const CWortListMap onDisk = MapOnDisk();
        for (const auto& [list, folder] : c.map)
            EXPECT_EQ(MapEntry(onDisk, list), folder) << list;
    }
    EXPECT_TRUE(m_messages.shown().empty());
}

// Another station renamed the list the pane shows: opening it says the file is not there, and the
// pane shows the lists as they are now, the list under its new name in its folder.
TEST_F(SharedListsTest, AListRenamedElsewhereIsShownAnewOnceOpeningFindsItGone)
{
    StandardLists();
    Make();
    fs::rename(List("Tiere"), List("Schulwoerter"));
    WriteMap({{"Schulwoerter", "Zoo"}, {"Zebra", "Zoo"}, {"Obst", "Essen"}});
    CTreeWortListCtrl& t = Tree();
    ASSERT_TRUE(t.SelectItem(t.FindItem(nullptr, "Tiere")));
    Editor()->SendMessage(WM_COMMAND, CListEditorView::kEditButton, 0);
    ASSERT_EQ(ShownTexts().size(), 1u);
    EXPECT_GE(ShownTexts()[0].Find("Tiere.wrdlst"), 0) << ShownTexts()[0].GetString();
    const std::vector<std::string> shown = Shown();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Zoo/Schulwoerter"), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "Zoo/Tiere"), shown.end());
    EXPECT_FALSE(m_doc->m_WordLists.FindByName("Tiere", TRUE));
    EXPECT_TRUE(m_doc->m_WordLists.FindByName("Schulwoerter", TRUE));
}

// A list another station made shows once the pane is filled again; those the profile knows keep
// their entries.
TEST_F(SharedListsTest, AListAnotherStationMadeShowsWhenThePaneOpensAgain)
{
    StandardLists();
    Make();
    CWortListeDlg theirs;
    theirs.AddWort("Reifen");
    ASSERT_TRUE(theirs.OnSaveDocument(Path(List("Fahrrad")), FALSE));
    const POSITION autoEntry = m_doc->m_WordLists.FindByName("Auto", TRUE);
    EXPECT_EQ(Tree().FindItem(nullptr, "Fahrrad"), nullptr);
    m_doc->UpdateAllViews(nullptr);
    EXPECT_NE(Tree().FindItem(nullptr, "Fahrrad"), nullptr);
    EXPECT_TRUE(m_doc->m_WordLists.FindByName("Fahrrad", TRUE));
    EXPECT_EQ(m_doc->m_WordLists.FindByName("Auto", TRUE), autoEntry);
    EXPECT_EQ(m_doc->m_WordLists.GetCount(), 6);
}
