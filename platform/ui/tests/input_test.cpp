// Qt input events become window messages: keys with virtual-key codes, characters, mouse
// buttons with positions and flags, the cursor question, and default processing.
#include "platform/base/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <algorithm>
#include <vector>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each handler appends one line to log, so a test can compare the exact messages and their order
// against an expected list.
class InputWnd : public CWnd {
public:
    std::vector<std::string> log;
    afx_msg void OnKeyDown(UINT c, UINT rep, UINT flags)
    {
        // Bit 14 of the key flags is the previous-key-state bit, which is set for an auto-repeated
        // key; a key sent with repeat true shows " repeat".
        log.push_back("down " + std::to_string(c) + " " + std::to_string(rep) + ((flags & 0x4000) ? " repeat" : ""));
    }
    afx_msg void OnChar(UINT c, UINT, UINT) { log.push_back("char " + std::to_string(c)); }
    afx_msg void OnLButtonDown(UINT flags, CPoint p)
    {
        log.push_back("ldown " + std::to_string(p.x) + "," + std::to_string(p.y) + ((flags & MK_CONTROL) ? " ctrl" : ""));
    }
    afx_msg void OnMouseMove(UINT, CPoint p) { log.push_back("move " + std::to_string(p.x) + "," + std::to_string(p.y)); }
    afx_msg BOOL OnSetCursor(CWnd*, UINT hit, UINT msg)
    {
        log.push_back("cursor " + std::to_string(hit) + " " + std::to_string(msg));
        // Setting the hand cursor and returning TRUE tells the caller the cursor has been chosen,
        // so no default cursor replaces it; the test then reads it back through GetCursor.
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(InputWnd, CWnd)
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

TEST(Input, KeysAndMouseArriveAsMessages)
{
    InputWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "input", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    QWidget* q = w.GetWidget();
    struct Key {
        int qtKey;
        Qt::KeyboardModifiers mods;
        QString text;
        bool repeat;
    } keys[] = {{Qt::Key_Space, Qt::NoModifier, " ", false},
                {Qt::Key_Right, Qt::NoModifier, "", true},
                {Qt::Key_4, Qt::KeypadModifier, "4", false},
                {Qt::Key_A, Qt::ShiftModifier, "A", false},
                {Qt::Key_Pause, Qt::NoModifier, "", false}};
    // Traced against the expected log: Space gives key 32 and char 32. Right, repeated and without
    // text, gives 39 with the repeat mark and no char. Keypad 4 gives the numeric-pad key 100 and
    // char 52. Shift+A gives 65 and char 65. Pause gives only key 19.
    for (const Key& k : keys) {
        QKeyEvent e(QEvent::KeyPress, k.qtKey, k.mods, k.text, k.repeat);
        QApplication::sendEvent(q, &e);
    }
    // Before the move is logged, the window is asked for its cursor with hit code 1 and mouse
    // message 512, as the "cursor 1 512" entry shows. The press logs the client position with the
    // Control flag.
    QMouseEvent move(QEvent::MouseMove, QPointF(7, 9), q->mapToGlobal(QPointF(7, 9)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(q, &move);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 40), q->mapToGlobal(QPointF(30, 40)), Qt::LeftButton,
                      Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(q, &press);
    std::vector<std::string> want = {
        "down 32 1", "char 32", "down 39 1 repeat", "down 100 1", "char 52", "down 65 1", "char 65", "down 19 1",
        "cursor 1 512", "move 7,9", "ldown 30,40 ctrl",
    };
    EXPECT_EQ(w.log, want);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
    EXPECT_EQ(pellix::ui::QtCursorOf(GetCursor()).shape(), Qt::PointingHandCursor);
}

// A subclassed edit that swallows digits: handlers that do not call the base class stop
// Qt's default processing; calling it lets the key through.
class NoDigitsEdit : public CEdit {
public:
    afx_msg void OnKeyDown(UINT c, UINT rep, UINT flags)
    {
        // Returning before the base call skips Qt's default processing, so a digit never reaches
        // the text.
        if (c >= '0' && c <= '9')
            return;
        CEdit::OnKeyDown(c, rep, flags);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(NoDigitsEdit, CEdit)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

TEST(Input, DefaultProcessingRunsOnlyWhenTheHandlerAsksForIt)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, CRect(0, 0, 200, 50), nullptr, 0));
    NoDigitsEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER, CRect(0, 0, 150, 20), &parent, 5));
    // Of the keys 1, b, 2, c only the letters get through, which leaves "bc".
    for (auto [key, text] : {std::pair{Qt::Key_1, "1"}, std::pair{Qt::Key_B, "b"}, std::pair{Qt::Key_2, "2"}, std::pair{Qt::Key_C, "c"}}) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
        QApplication::sendEvent(edit.GetWidget(), &e);
    }
    CString s;
    edit.GetWindowText(s);
    EXPECT_EQ(s, "bc");
}

TEST(Input, CursorsComeFromStandardShapesOrResources)
{
    EXPECT_EQ(pellix::ui::QtCursorOf(LoadCursor(nullptr, IDC_WAIT)).shape(), Qt::WaitCursor);
    // Loading the same standard cursor twice yields the same handle.
    EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), LoadCursor(nullptr, IDC_ARROW));
    // With no module, an id that is not a standard shape gives no cursor; after the image is
    // registered under the module, the same id loads as a bitmap cursor.
    EXPECT_EQ(LoadCursor(nullptr, reinterpret_cast<LPCSTR>(31404)), nullptr);
    HINSTANCE mod = pellix::RegisterResourceModule("ui-test-cursors");
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::red);
    pellix::AddTypedResource<QImage>(mod, pellix::ResourceKind::Cursor, 31404, std::make_shared<const QImage>(img));
    HCURSOR c = LoadCursor(mod, reinterpret_cast<LPCSTR>(31404));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(pellix::ui::QtCursorOf(c).shape(), Qt::BitmapCursor);
    pellix::UnregisterResourceModule(mod);
}

TEST(Input, WindowsAreFoundByPointAndEnumerated)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "lookup", WS_POPUP | WS_VISIBLE, CRect(50, 50, 250, 150), nullptr, 0));
    CButton enabled, hidden;
    ASSERT_TRUE(enabled.Create("a", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 40), &top, 1));
    ASSERT_TRUE(hidden.Create("b", WS_CHILD | WS_DISABLED, CRect(100, 10, 150, 40), &top, 2));

    struct Case {
        POINT pt;
        HWND want;
    } cases[] = {{{20, 20}, enabled.m_hWnd}, {{120, 20}, hidden.m_hWnd}, {{180, 80}, top.m_hWnd}, {{500, 20}, nullptr}};
    for (const Case& k : cases)
        EXPECT_EQ(ChildWindowFromPoint(top.m_hWnd, k.pt), k.want) << k.pt.x << "," << k.pt.y;

    QApplication::processEvents();
    // With top at 50,50 on screen, the screen point 70,70 is client 20,20, inside the enabled
    // button.
    POINT inButton{70, 70};
    EXPECT_EQ(WindowFromPoint(inButton), enabled.m_hWnd);
    enabled.EnableWindow(FALSE);
    // The point 5,5 lies left of and above top, which starts at 50,50.
    EXPECT_EQ(WindowFromPoint(inButton), top.m_hWnd); // a disabled control gives its parent
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), nullptr);

    std::vector<HWND> seen;
    EnumWindows([](HWND h, LPARAM l) -> BOOL { reinterpret_cast<std::vector<HWND>*>(l)->push_back(h); return TRUE; },
                reinterpret_cast<LPARAM>(&seen));
    EXPECT_NE(std::find(seen.begin(), seen.end(), top.m_hWnd), seen.end());
    EXPECT_EQ(std::find(seen.begin(), seen.end(), enabled.m_hWnd), seen.end()); // children are not top-level
    int calls = 0;
    // Returning FALSE stops the enumeration after the first window, so exactly one call is
    // counted.
    EnumWindows([](HWND, LPARAM l) -> BOOL { ++*reinterpret_cast<int*>(l); return FALSE; }, reinterpret_cast<LPARAM>(&calls));
    EXPECT_EQ(calls, 1);
    top.DestroyWindow();
}

TEST(Input, RegisteredClassesNameWindowsOnce)
{
    WNDCLASS wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = "PellixUniqueTestClass";
    EXPECT_NE(RegisterClass(&wc), 0);
    EXPECT_EQ(RegisterClass(&wc), 0); // once only
    EXPECT_TRUE(AfxRegisterClass(&wc)); // accepts the registered one
    WNDCLASS got{};
    // The lookup spells the class name in lower case, so class names match regardless of case.
    ASSERT_TRUE(GetClassInfo(nullptr, "pellixuniquetestclass", &got));
    EXPECT_EQ(got.style, wc.style);
    EXPECT_EQ(got.hCursor, wc.hCursor);

    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, "PellixUniqueTestClass", "Pellix", WS_POPUP, CRect(0, 0, 20, 20), nullptr, 0));
    // The class name alone finds the window; adding a caption that does not match finds nothing.
    EXPECT_EQ(FindWindow("PellixUniqueTestClass", nullptr), w.m_hWnd);
    EXPECT_EQ(FindWindow("PellixUniqueTestClass", "other"), nullptr);
    w.DestroyWindow();

    EXPECT_TRUE(UnregisterClass("PellixUniqueTestClass", nullptr));
    // After the class is unregistered, lookups fail and a second unregister fails too.
    EXPECT_FALSE(GetClassInfo(nullptr, "PellixUniqueTestClass", &got));
    EXPECT_FALSE(UnregisterClass("PellixUniqueTestClass", nullptr));
}

} // namespace
