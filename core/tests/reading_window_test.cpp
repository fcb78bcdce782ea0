// The reading window's base as a window: its place on the monitor, its text control and what
// that control does with keys, clicks and text updates, and the text-properties command.
#include "core/CoreFunctions.h"
#include "core/classes/controls/EditColour.h"
#include "core/classes/controls/EditEx.h"
#include "core/classes/text/Lesenbase.h"
#include "core/classes/text/TextPropDialog.h"
#include "core/tests/WindowTestFixture.h"
#include "platform/base/Resources.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Wnd.h"

#include <QColor>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <array>
#include <cmath>
#include <vector>

namespace {

// A monitor that does not start at (0, 0).
bool SecondMonitor(pellix::core::MonitorInfo& info)
{
    // The monitor starts at (1600, 200) and is 1280 by 1024 pixels, with scale 1.0. The fixture
    // installs this as the monitor query.
    info.rect = RECT{1600, 200, 1600 + 1280, 200 + 1024};
    info.physicalMm = SIZE{376, 301};
    info.scale = 1.0;
    return true;
}

// Records the reading commands it receives; can consume keys.
class RecordingReader : public CLesenbase {
public:
    int TriggerHandler(WPARAM command, LPARAM source) override
    {
        triggers.push_back({command, source});
        return 0;
    }
    // Calls the base handler first so its trigger is still recorded. Returning 0 for `consumeKey`
    // then marks the key as consumed, and the edit does not act on it.
    int HandleKeyDown(UINT key, UINT repeat, UINT flags) override
    {
        const int base = CLesenbase::HandleKeyDown(key, repeat, flags);
        return key == consumeKey ? 0 : base;
    }
    std::vector<std::pair<WPARAM, LPARAM>> triggers;
    // 0 consumes no key.
    UINT consumeKey = 0;
};

class ReadingWindowFixture : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // Installed before any window is created, so Create places the window on this monitor.
        // TearDown puts back the default query for later tests.
        pellix::core::SetMonitorQuery(&SecondMonitor);
    }
    void TearDown() override
    {
        pellix::core::SetMonitorQuery(nullptr);
        WindowFixture::TearDown();
    }
    static void Key(CWnd& wnd, Qt::Key key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // The key event goes straight to the widget, bypassing focus, so the control's own key
        // handling is tested.
        QApplication::sendEvent(wnd.GetWidget(), &press);
    }
};

TEST_F(ReadingWindowFixture, CoversTheMonitorWithTheTextInsideTheMargin)
{
    RecordingReader reader;
    // With the existing factor, 33 times 1.25 is 41.25, and lround gives 41.
    const int margin = static_cast<int>(std::lround(33 * GetScalingfactor()));
    EXPECT_EQ(margin, 41); // 1280 / 1024 * 33
    ASSERT_TRUE(reader.Create(CLesenbase::IDD));
    // Placed at the monitor's corner with the monitor's size (the offscreen platform draws a
    // 2-pixel frame of its own around even a frameless window, outside that size).
    CRect window, client;
    reader.GetWindowRect(&window);
    reader.GetClientRect(&client);
    // The window's top-left corner is at the monitor's corner, and the client area has the
    // monitor's size.
    EXPECT_EQ(window.TopLeft(), CPoint(1600, 200));
    EXPECT_EQ(client.Size(), CSize(1280, 1024));
    EXPECT_FALSE(reader.GetWidget()->windowFlags() & Qt::WindowStaysOnTopHint);

    ASSERT_TRUE(reader.m_Lesefenster.GetSafeHwnd());
    EXPECT_EQ(reader.m_Lesefenster.GetDlgCtrlID(), 0);
    CRect text;
    reader.m_Lesefenster.GetWindowRect(&text);
    reader.ScreenToClient(&text);
    // The text control is inset by the margin on every side: (41, 41, 1239, 983).
    EXPECT_EQ(text, CRect(margin, margin, 1280 - margin, 1024 - margin));
    EXPECT_TRUE(reader.m_Lesefenster.GetStyle() & WS_BORDER);
    EXPECT_TRUE(reader.m_Lesefenster.GetStyle() & ES_READONLY);
    EXPECT_GT(reader.m_Lesefenster.GetNVisibleLines(), 1);

    // Light grey around the text (the dialog's own colour, reflected to it); the reading cursor
    // is core's own resource.
    const QImage shot = reader.GetWidget()->grab().toImage();
    // This pixel lies halfway into the left margin, at the vertical middle of the 1024-pixel
    // height, outside the text control.
    EXPECT_EQ(QColor(shot.pixel(margin / 2, 512)), QColor(192, 192, 192));
    EXPECT_NE(LoadCursor(AfxFindResourceHandle(MAKEINTRESOURCE(31404), RT_CURSOR), MAKEINTRESOURCE(31404)), nullptr);

    // The editor menu is registered for derived windows, not attached here.
    EXPECT_EQ(reader.GetMenu(), nullptr);
    CMenu menu;
    // Menu 30131 is a resource with four top-level items.
    ASSERT_TRUE(menu.LoadMenu(30131));
    EXPECT_EQ(menu.GetMenuItemCount(), 4u);

    // Saving clears the window's modified state once it exists.
    reader.m_Lesefenster.SetModify(TRUE);
    reader.SetText("Ein Text");
    // Save returns 0 here and clears the modified flag that was set just before.
    ASSERT_EQ(reader.Save((m_dir / "text.qby").c_str()), 0);
    EXPECT_FALSE(reader.m_Lesefenster.GetModify());
    reader.DestroyWindow();
}

TEST_F(ReadingWindowFixture, KeysBecomeReadingCommandsAndAConsumedKeyMovesNoCaret)
{
    const struct {
        UINT vk;
        WPARAM command;
        LPARAM source;
    } keys[] = {{VK_PAUSE, 1009, 2}, {VK_SPACE, 1001, 1}, {VK_PRIOR, 1007, 1},
                {VK_NEXT, 1006, 1},  {VK_LEFT, 1004, 1},  {VK_RIGHT, 1003, 1}};
    RecordingReader reader;
    ASSERT_TRUE(reader.Create(CLesenbase::IDD));
    for (const auto& k : keys) {
        reader.triggers.clear();
        // A reading key returns 1 from HandleKeyDown.
        EXPECT_EQ(reader.HandleKeyDown(k.vk, 1, 0), 1);
        // Triggers are checked only after pumping messages, so they may arrive posted rather than
        // during the call.
        pellix::ui::PumpMessages();
        ASSERT_EQ(reader.triggers.size(), 1u) << k.vk;
        EXPECT_EQ(reader.triggers[0], std::make_pair(k.command, k.source)) << k.vk;
    }
    reader.triggers.clear();
    // A letter is not a reading key and gives no trigger.
    reader.HandleKeyDown('A', 1, 0);
    pellix::ui::PumpMessages();
    EXPECT_TRUE(reader.triggers.empty());

    // In the text control: Right moves the caret unless the reading window consumes it.
    CEditColour& edit = reader.m_Lesefenster;
    edit.SetWindowText("Hallo Welt");
    // Without consuming, Right moves the caret from 0 to 1. When the reader consumes VK_RIGHT, the
    // caret stays at 0. Both runs still record trigger 1003.
    for (UINT consume : {0u, static_cast<UINT>(VK_RIGHT)}) {
        reader.consumeKey = consume;
        reader.triggers.clear();
        edit.SetSel(0, 0);
        Key(edit, Qt::Key_Right);
        pellix::ui::PumpMessages();
        int start = -1, end = -1;
        edit.GetSel(start, end);
        EXPECT_EQ(end, consume ? 0 : 1);
        ASSERT_EQ(reader.triggers.size(), 1u);
        EXPECT_EQ(reader.triggers[0].first, 1003u);
    }
    reader.DestroyWindow();
}

TEST_F(ReadingWindowFixture, ALeftClickGoesToTheReadingWindowNotTheEdit)
{
    RecordingReader reader;
    ASSERT_TRUE(reader.Create(CLesenbase::IDD));
    CEditColour& edit = reader.m_Lesefenster;
    edit.SetWindowText("Hallo Welt");
    edit.SetSel(0, 0);
    auto* plain = qobject_cast<QPlainTextEdit*>(edit.GetWidget());
    ASSERT_NE(plain, nullptr);
    QWidget* viewport = plain->viewport();
    const QPoint at(40, 10);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Mouse events go to the viewport, where the plain-text widget takes them.
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    pellix::ui::PumpMessages();
    ASSERT_EQ(reader.triggers.size(), 1u);
    // The click becomes command 1000 with source 4. The point is kept in screen coordinates, and
    // the caret stays at 0, so the edit does not handle the click.
    EXPECT_EQ(reader.triggers[0], std::make_pair(WPARAM(1000), LPARAM(4)));
    const QPoint screen = viewport->mapToGlobal(at);
    EXPECT_EQ(reader.m_ClickPoint.x, screen.x());
    EXPECT_EQ(reader.m_ClickPoint.y, screen.y());
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    reader.DestroyWindow();
}

// An edit in a plain window, for the text-update and line-count tests.
class EditHost {
public:
    // A 600 by 400 popup holds the edit with a 10-pixel inset and the given height. Create uses
    // the edit's own style and placement, with control ID 1.
    explicit EditHost(int height)
    {
        owner.CreateEx(0, nullptr, "host", WS_POPUP, CRect(0, 0, 600, 400), nullptr, 0);
        edit.m_rcPlacement = CRect(10, 10, 590, 10 + height);
        edit.Create(edit.m_dwWindowStyle, edit.m_rcPlacement, &owner, 1);
    }
    CWnd owner;
    CEditColour edit;
};

TEST_F(ReadingWindowFixture, UpdateWindowTextChangesOnlyWhatDiffers)
{
    const struct {
        const char* before;
        const char* after;
        int from;    // where the document changed (Qt positions), -1: no change at all
        int removed; // -1: the whole text replaced
        int added;
    } cases[] = {
        {"Hallo", "Hallo Welt", 5, 0, 5},
        {"a\r\nb", "a\r\nbc", 3, 0, 1},
        {"Hallo Welt", "Hallo", 5, 5, 0},
        {"Hallo", "Ballo", 0, -1, -1},
        {"Hallo", "Hallo", -1, 0, 0},
        {"Hallo", "Welt und mehr", 0, -1, -1},
    };
    EditHost host(200);
    auto* doc = qobject_cast<QPlainTextEdit*>(host.edit.GetWidget())->document();
    for (const auto& c : cases) {
        host.edit.SetWindowText(c.before);
        // A selection is set so that the check below can prove the update clears it.
        host.edit.SetSel(1, 2);
        std::vector<std::array<int, 3>> changes;
        // Connected only around this update, so `changes` holds this case's signals alone. The
        // last signal is the one checked.
        auto conn = QObject::connect(doc, &QTextDocument::contentsChange,
                                     [&](int from, int removed, int added) { changes.push_back({from, removed, added}); });
        host.edit.UpdateWindowText(c.after);
        QObject::disconnect(conn);
        CString now;
        host.edit.GetWindowText(now);
        EXPECT_EQ(now, c.after) << c.before << " -> " << c.after;
        if (c.from < 0) {
            EXPECT_TRUE(changes.empty()) << c.before;
        } else {
            ASSERT_FALSE(changes.empty()) << c.before;
            EXPECT_EQ(changes.back()[0], c.from) << c.before << " -> " << c.after;
            if (c.removed >= 0) {
                EXPECT_EQ(changes.back()[1], c.removed) << c.before << " -> " << c.after;
                EXPECT_EQ(changes.back()[2], c.added) << c.before << " -> " << c.after;
            }
        }
        int start = -1, end = -1;
        host.edit.GetSel(start, end);
        EXPECT_EQ(start, end) << "the selection is gone: " << c.after;
    }
}

TEST_F(ReadingWindowFixture, VisibleLinesAreAtLeastOneAndZeichenSizeStopsAtTheEnd)
{
    const struct {
        int height;
        bool one;
    } cases[] = {{0, true}, {8, true}, {300, false}};
    for (const auto& c : cases) {
        EditHost host(c.height);
        if (c.one)
            EXPECT_EQ(host.edit.GetNVisibleLines(), 1) << c.height;
        else
            EXPECT_GT(host.edit.GetNVisibleLines(), 3) << c.height;
    }
    EditHost host(300);
    host.edit.SetWindowText("Hallo Welt");
    const CSize two = host.edit.GetZeichenSize(0, 2);
    EXPECT_GT(two.cx, 0);
    EXPECT_GT(two.cy, 0);
    // Position 10 is the end of "Hallo Welt", so no width is left to measure. Position 40 past the
    // end also gives 0.
    EXPECT_EQ(host.edit.GetZeichenSize(10, 3).cx, 0); // at the end
    EXPECT_EQ(host.edit.GetZeichenSize(40, 1).cx, 0); // past it
    // The string overload measures the given text.
    EXPECT_GT(host.edit.GetZeichenSize(CString("Hallo")).cx, 0);
}

TEST_F(ReadingWindowFixture, EditingThePropertiesKeepsWhatTheDialogDoesNotShow)
{
    RecordingReader reader;
    ASSERT_TRUE(reader.Create(CLesenbase::IDD));
    CTextProp& props = reader.m_TextProp;
    props.m_Name = "Geschichte";
    props.m_Filename = "/tmp/geschichte.prp";
    // These fields are not in the dialog. The test checks that OK leaves them unchanged.
    props.bDelayedBeep = 5;
    props.bShowSatzzeichen = 1;
    props.bKontrastCursor = 30;
    props.nRecogniserMode = 0x200;
    props.nFontPoints = 180;
    props.m_bEinstellungenGesperrt = 1;
    props.m_KontrastListe.AddTail("50");
    reader.m_Lesefenster.SetModify(FALSE);
    int flagWhileOpen = -1;
    WhenShown([&] {
        flagWhileOpen = AfxGetAppEx()->m_bNoModalDialog;
        // The dialog is found as the application's active modal widget while it is shown.
        CWnd* dialog = CWnd::FromWidget(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Field 31042 holds the font size. 20.5 is stored as 205, in tenths of a point.
        dialog->SetDlgItemText(31042, "20.5");
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    ModalWatchdog watchdog;
    // SendMessage returns only after the dialog has closed, so everything below sees the final
    // state.
    reader.SendMessage(WM_COMMAND, 4020, 0);
    EXPECT_FALSE(watchdog.fired);
    EXPECT_EQ(flagWhileOpen, 0);
    EXPECT_EQ(AfxGetAppEx()->m_bNoModalDialog, 1);
    EXPECT_EQ(props.nFontPoints, 205);
    EXPECT_EQ(props.m_Name, "Geschichte");
    EXPECT_EQ(props.m_Filename, "/tmp/geschichte.prp");
    EXPECT_EQ(props.bDelayedBeep, 5);
    EXPECT_EQ(props.bShowSatzzeichen, 1);
    EXPECT_EQ(props.bKontrastCursor, 30);
    EXPECT_EQ(props.nRecogniserMode, 0x200u);
    EXPECT_EQ(props.m_bEinstellungenGesperrt, 1);
    EXPECT_EQ(props.m_KontrastListe.GetCount(), 1);
    // Confirming the dialog marks the text as modified, though it was set unmodified before.
    EXPECT_TRUE(reader.m_Lesefenster.GetModify());
    reader.DestroyWindow();
}

TEST_F(ReadingWindowFixture, NewTextEmptiesTheWindowAndNamesIt)
{
    RecordingReader reader;
    ASSERT_TRUE(reader.Create(CLesenbase::IDD));
    reader.SetText("Ein kurzer Text");
    reader.m_strFileName = "alt.qby";
    reader.m_nHeaderMark = 1;
    CString text = "Ein kurzer Text";
    reader.SetTextToLesefenster(text);
    // Command 4005 empties the control and resets the word index and header mark. The file name
    // becomes "noname.qby", and the title is the editor's name followed by that file name.
    reader.SendMessage(WM_COMMAND, 4005, 0);
    CString shown, title;
    reader.m_Lesefenster.GetWindowText(shown);
    reader.GetWindowText(title);
    EXPECT_TRUE(shown.IsEmpty());
    EXPECT_EQ(reader.m_nWort, 0u);
    EXPECT_EQ(reader.m_nHeaderMark, 0);
    EXPECT_EQ(reader.m_strFileName, "noname.qby");
    EXPECT_EQ(title, "Quenby Editor - noname.qby");
    reader.DestroyWindow();
}

} // namespace
