// A line edit's limit said in a real box: keys and text set by code, and what the box's own loop
// may do to the field while it is up.
#include "platform/base/MessageSink.h"
#include "platform/ui/Controls.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The boxes the real sink opens, each closed by the test as soon as it is up.
struct SeenBoxes {
    std::vector<QString> texts;
    std::function<void()> whileUp;
};

struct EditLimitBox : ::testing::Test {
    pellix::ui::QtMessageSink boxes;
    pellix::ScopedMessageSink scoped{&boxes};
    CWnd parent;
    std::unique_ptr<CEdit> edit = std::make_unique<CEdit>();
    SeenBoxes seen;
    QTimer watch;

    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, CRect(0, 0, 300, 100), nullptr, 0));
        ASSERT_TRUE(edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(5, 5, 200, 25), &parent, 100));
        edit->SetLimitText(3);
        parent.ShowWindow(SW_SHOW);
        edit->GetWidget()->setFocus();
        // Polls from inside any loop, the box's too: notes a box that is up, lets the test act
        // while it is, then closes it.
        QObject::connect(&watch, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            seen.texts.push_back(box->text());
            if (seen.whileUp)
                std::exchange(seen.whileUp, nullptr)();
            box->reject();
        });
        watch.start(1);
    }
    static void Key(QWidget* to, QChar c)
    {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(to, &release);
    }
    // Every wait is bounded: the posted calls run, then a few turns of the loop.
    static void Settle()
    {
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

// The field and its window go while the box says the limit (destroyed from the box's own loop,
// as a timer may): the box closes, nothing of them is touched afterwards, and the keys of the
// burst brought one box.
TEST_F(EditLimitBox, TheFieldMayGoWhileItsBoxIsUp)
{
    QWidget* field = edit->GetWidget();
    for (QChar c : QStringLiteral("abcde"))
        Key(field, c);
    seen.whileUp = [this] { parent.DestroyWindow(); edit.reset(); };
    Settle();
    ASSERT_EQ(seen.texts.size(), 1u);
    EXPECT_EQ(seen.texts[0], QString::fromUtf8("Bitte geben Sie höchstens 3 Zeichen ein."));
    EXPECT_EQ(edit, nullptr);
}

// Text the program puts in is not limited (as the Windows control does not limit it) and is no
// refusal to say. A text past the limit (set by code, or before the limit was, as a heading of an
// older chapter) may be shortened key by key; only a key that makes it longer is refused.
TEST_F(EditLimitBox, ATextPastTheLimitMayBeShortenedButNotLengthened)
{
    const struct {
        const char* what;
        bool limitFirst;
    } cases[] = {{"set by code under the limit", true}, {"the limit set after the text", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seen.texts.clear();
        edit->SetLimitText(c.limitFirst ? 3 : 0);
        edit->SetWindowText("Waldtiere");
        edit->SetLimitText(3);
        Settle();
        EXPECT_TRUE(seen.texts.empty()) << "no box without a key";
        QWidget* field = edit->GetWidget();
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
        QApplication::sendEvent(field, &end);
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(field, &back);
        Settle();
        CString text;
        edit->GetWindowText(text);
        EXPECT_EQ(text, "Waldtier");
        EXPECT_TRUE(seen.texts.empty()) << "a deletion is no refusal";

        edit->SetWindowText("Waldtiere");
        Key(field, 'x');
        Settle();
        edit->GetWindowText(text);
        EXPECT_EQ(text, "Waldtiere");
        EXPECT_EQ(seen.texts.size(), 1u) << "a key that lengthens it is refused and said";
    }
}

// Input composed by an input method is refused whole when its committed text passes the limit,
// as a paste is; what is being composed is not yet text and says nothing.
TEST_F(EditLimitBox, ComposedInputPastTheLimitIsRefusedWhole)
{
    QWidget* field = edit->GetWidget();
    Key(field, 'a');
    QInputMethodEvent composing(QStringLiteral("ëëë"), {});
    QApplication::sendEvent(field, &composing);
    Settle();
    EXPECT_TRUE(seen.texts.empty());
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("ëëë"));
    QApplication::sendEvent(field, &commit);
    Settle();
    CString text;
    edit->GetWindowText(text);
    EXPECT_EQ(text, "a");
    EXPECT_EQ(seen.texts.size(), 1u);
}

} // namespace
