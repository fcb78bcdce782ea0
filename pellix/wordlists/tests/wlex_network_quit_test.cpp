// A lost server while a word-list exercise runs, in the whole program offscreen: the network
// library's end request reaches the frame while the task dialog's and the exercise window's
// modal loops run. The close it asks for must wait until the run has returned, and the run's
// results must reach the profile that the close saves.
#include "pellix/wordlists/tests/ExerciseFixture.h"

#include "outside/diagnose/AufgabenDialog.h"
#include "outside/diagnose/DiagnoseFenster.h"
#include "pellix/app/MainFrame.h"
#include "pellix/tree/LeftView.h"
#include "pellix/tree/TreeNodes.h"
#include "pellix/wordlists/DiagnoseView.h"
#include "pellix/wordlists/TreeWortListCtrl.h"
#include "platform/base/FileSystem.h"
#include "platform/ui/TypedWork.h"
#include "platform/ui/VirtualClock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

constexpr const char* kLostServer = "Die Verbindung zum Server ist abgebrochen.";

// Answers the task dialog and the exercise window as a learner would; when the exercise window
// first shows, the server "goes away": the frame gets the request the network library posts.
class Bot : public ModalBot {
public:
    CWnd* frame = nullptr;
    int quitsPosted = 0;

protected:
    void Answer(CWnd* active) override
    {
        if (auto* task = dynamic_cast<CAufgabeDialog*>(active)) {
            task->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        } else if (auto* window = dynamic_cast<CDiagnoseFenster*>(active)) {
            if (quitsPosted == 0 && frame && frame->GetSafeHwnd()) {
                ++quitsPosted;
                pellix::ui::PostMessageOwned(frame->GetSafeHwnd(), WM_NETWORKQUIT, 0,
                                             std::make_unique<CString>(kLostServer));
                return;
            }
            CDiagnoseAblauf* run = window->GetAblauf();
            if (run && (run->GetPhase() == CDiagnoseAblauf::Word || run->GetPhase() == CDiagnoseAblauf::Answer)) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_J, Qt::NoModifier);
                QApplication::sendEvent(window->GetWidget(), &press);
            }
        }
    }
};

int LostServerBoxes(const pellix::ScriptedSink& sink)
{
    int n = 0;
    for (const auto& box : sink.shown())
        n += box.text == kLostServer ? 1 : 0;
    return n;
}

} // namespace

class NetworkQuitDuringExercise : public ExerciseFixture<Bot> {};

TEST_F(NetworkQuitDuringExercise, TheProgramEndsAfterTheRunWithItsResultsSaved)
{
    {
        CWortListeDlg list;
        for (const char* w : {"Hase", "Igel", "Fuchs"})
            list.AddWort(pellix::FromUtf8(w));
        ASSERT_TRUE(list.OnSaveDocument(pellix::FromNativePath((m_lists / "Tiere.wrdlst").string()), FALSE));
    }
    ASSERT_TRUE(Start());
    CPellixDoc* doc = Profile();
    ASSERT_NE(doc, nullptr);
    doc->m_nPasses = 1;
    doc->m_nInputPauseMs = 0;
    doc->m_nFixationMs = 20;
    const fs::path profile = pellix::ToNativePath(m_app->m_strProfilePath);
    CLeftView* tree = m_app->GetLeftView();
    ASSERT_NE(tree, nullptr);

    // A supervised word-list exercise of the profile.
    const auto root = static_cast<HTREEITEM>(doc->m_hTreeItems[pellix::tree::kSlotExerciseRoot]);
    HTREEITEM node = nullptr;
    CEinstellungenDialog* settings = nullptr;
    for (HTREEITEM n = tree->GetTreeCtrl().GetChildItem(root); n && !settings; n = tree->GetTreeCtrl().GetNextSiblingItem(n)) {
        const POSITION pos = tree->GetItemPosition(n);
        if (doc->m_DiagSettings.IsValidPosition(pos)) {
            node = n;
            settings = doc->m_DiagSettings.GetItem(pos);
        }
    }
    ASSERT_NE(settings, nullptr);
    settings->m_eTestType = static_cast<Test_enum_type>(4);
    settings->SetRunParameters(0, 3);
    ASSERT_TRUE(tree->GetTreeCtrl().SelectItem(node));
    for (int i = 0; i < 3; ++i)
        pellix::ui::PumpMessages();
    auto* view = dynamic_cast<CDiagnoseView*>(tree->GetRightPane());
    ASSERT_NE(view, nullptr);
    HTREEITEM list = view->GetListTree().FindItem(nullptr, "Tiere");
    ASSERT_NE(list, nullptr);
    view->GetListTree().SelectItem(list);
    pellix::ui::PumpMessages();

    m_bot.frame = m_app->m_pMainWnd;
    m_bot.Start();
    m_clock.RunWhenIdle(true);
    view->SendMessage(WM_COMMAND, MAKEWPARAM(CDiagnoseView::IDC_START, BN_CLICKED), 0);
    for (int i = 0; i < 3; ++i)
        pellix::ui::PumpMessages();
    m_clock.RunWhenIdle(false);

    // The run went to its end under the request: pane and frame are there, the results are in
    // the profile, and nothing was said yet.
    ASSERT_EQ(m_bot.quitsPosted, 1);
    ASSERT_NE(m_app->m_pMainWnd, nullptr);
    EXPECT_EQ(tree->GetRightPane(), view);
    EXPECT_EQ(doc->m_strLastWordList, CString("Tiere"));
    EXPECT_EQ(doc->m_bExerciseRunning, 0);
    EXPECT_EQ(m_app->m_bNoModalDialog, 1);
    EXPECT_EQ(LostServerBoxes(m_messages), 0);

    // Dialog-free again, the program says why and closes; the profile it saves holds the run.
    m_messages.QueueAnswer(IDOK);
    m_clock.Advance(1000);
    pellix::ui::PumpMessages();
    EXPECT_EQ(LostServerBoxes(m_messages), 1);
    EXPECT_EQ(m_app->m_pMainWnd, nullptr) << "the frame is closed";
    std::ifstream in(profile, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("Tiere"), std::string::npos) << "the last word list is saved";
    // The frame's end asked Qt to quit; one turn of the application loop takes that back.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// A lost server with no modal loop closes the frame at once: what a window that the close takes
// down holds typed goes to the end's file of the user's own data before the close.
TEST_F(NetworkQuitDuringExercise, TheCloseForALostServerKeepsTypedWork)
{
    struct Typed : pellix::ui::TypedWorkHolder {
        bool TypedChanges() const override { return true; }
        CString TypedWorkText() const override { return "Der Igel schnauft im Laub.\r\n"; }
    };
    ASSERT_TRUE(Start());
    const fs::path kept = pellix::ui::KeptTypedWorkFolder();
    std::error_code ec;
    fs::remove_all(kept, ec);
    auto typed = std::make_unique<Typed>();

    m_messages.QueueAnswer(IDOK);
    pellix::ui::PostMessageOwned(m_app->m_pMainWnd->GetSafeHwnd(), WM_NETWORKQUIT, 0,
                                 std::make_unique<CString>(kLostServer));
    for (int i = 0; i < 3; ++i)
        pellix::ui::PumpMessages();
    EXPECT_EQ(LostServerBoxes(m_messages), 1);
    EXPECT_EQ(m_app->m_pMainWnd, nullptr) << "the frame is closed";
    typed.reset();

    std::string found;
    if (fs::is_directory(kept))
        for (const auto& entry : fs::directory_iterator(kept))
            if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                found += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            }
    EXPECT_NE(found.find("Der Igel schnauft im Laub."), std::string::npos) << "kept in " << kept;
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}
