// The question dialog (answer order, hidden buttons, the first click deciding by the answer
// behind the button, the end a second later) and the reward dialog (bars stepped to their
// targets, closing five seconds later), on the virtual clock.
#include <tuple>

#include "core/classes/values/RandomizedList.h"
#include "pagewell/FragenDialog.h"
#include "pagewell/LesenBelohnung.h"
#include "pagewell/tests/PagewellTestSupport.h"
#include "platform/ui/VirtualClock.h"
#include "platform/ui/ui.h"

#include <QApplication>
#include <QColor>
#include <QMouseEvent>
#include <QImage>
#include <QPlainTextEdit>
#include <QWidget>
#include <gtest/gtest.h>

using pagewell_test::Click;
using pagewell_test::RunModal;

namespace {

// A deterministic linear generator: each call advances the seed and returns 15 bits of it
// (0–32767), so a seed always gives the same answer order.
unsigned g_seed = 0;
int FixedRand()
{
    g_seed = g_seed * 1103515245u + 12345u;
    return static_cast<int>((g_seed >> 8) & 0x7FFF);
}

// While alive, the randomized list draws from FixedRand, starting at the given seed. The
// destructor resets the function to nullptr.
class FixedOrder {
public:
    explicit FixedOrder(int seed)
    {
        g_seed = static_cast<unsigned>(seed);
        CRandomizedListWithPosInt::SetRandFunction(&FixedRand);
    }
    ~FixedOrder() { CRandomizedListWithPosInt::SetRandFunction(nullptr); }
};

CTextFrage Question(std::initializer_list<const char*> answers, const CString& right)
{
    CTextFrage q;
    q.m_strTextVorher = pellix::ui::Text("Wohin läuft der Hase?");
    for (const char* a : answers)
        q.antworten.AddTail(pellix::ui::Text(a));
    q.m_strAntwortRichtig = right;
    return q;
}

// A left click as the mouse gives it, in the middle of the window.
void MouseClick(CWnd* wnd)
{
    // Sends a real press and release at the button's centre through Qt, so the test goes through
    // the mouse path rather than a posted command.
    QWidget* w = wnd->GetWidget();
    const QPoint at = w->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

bool Shown(CWnd* wnd)
{
    // A null window counts as not shown; otherwise only the WS_VISIBLE style decides.
    return wnd && (wnd->GetStyle() & WS_VISIBLE);
}

TEST(QuestionDialog, TheAnswerBehindTheButtonDecides)
{
    // The decision follows the list entry behind the clicked button, not the caption. In Swiss
    // mode "Straße" and "Strasse" look the same, yet only the entry that equals the right answer
    // counts.
    const struct Case {
        std::initializer_list<const char*> answers;
        const char* right;
        int swiss;
        const char* clicked; // the answer clicked
        int korrekt;
    } cases[] = {
        {{"In den Wald", "Zum Bach", "Nach Hause"}, "Zum Bach", 0, "Zum Bach", 1},
        {{"In den Wald", "Zum Bach", "Nach Hause"}, "Zum Bach", 0, "In den Wald", 0},
        {{"Zum Bach", "zum Bach", "Nach Hause"}, "Zum Bach", 0, "zum Bach", 0}, // case differs
        {{"Straße", "Strasse", "Weg"}, "Straße", 1, "Straße", 1}, // shown as "Strasse"
        {{"Straße", "Strasse", "Weg"}, "Straße", 1, "Strasse", 0},
    };
    for (const Case& c : cases) {
        FixedOrder order(7);
        pellix::ui::VirtualClock clock;
        CTextFrage q = Question(c.answers, pellix::ui::Text(c.right));
        // Question 2 of 5, which gives the caption checked below.
        CFragenDialog dialog(&q, nullptr, 2, 5);
        dialog.m_bSwissMode = c.swiss;
        const CString clicked = pellix::ui::Text(c.clicked);
        const INT_PTR result = RunModal(dialog, [&] {
            // Three answers: the last two buttons are hidden.
            EXPECT_FALSE(Shown(dialog.GetDlgItem(6003)));
            EXPECT_FALSE(Shown(dialog.GetDlgItem(6004)));
            CString caption;
            dialog.GetWindowText(caption);
            EXPECT_EQ(caption, pellix::ui::Text("Verständnisfrage zum Text - 2 / 5"));
            // The question has the focus but shows no caret: it is read, not edited.
            auto* question = qobject_cast<QPlainTextEdit*>(dialog.GetDlgItem(CFragenDialog::kQuestionText)->GetWidget());
            ASSERT_NE(question, nullptr);
            EXPECT_EQ(question->cursorWidth(), 0);
            int button = -1;
            const auto& shown = dialog.GetShownAnswers();
            ASSERT_EQ(shown.size(), 3u);
            for (size_t i = 0; i < shown.size(); ++i) {
                CString caption;
                dialog.GetDlgItem(6000 + static_cast<int>(i))->GetWindowText(caption);
                EXPECT_EQ(caption.Find('\xDF'), c.swiss ? -1 : caption.Find('\xDF'));
                // shown[i] is the index in the question's answer list of the answer on button i.
                // This finds the button carrying the answer to click.
                POSITION pos = q.antworten.FindIndex(shown[i]);
                if (q.antworten.GetAt(pos) == clicked)
                    button = static_cast<int>(i);
            }
            ASSERT_GE(button, 0);
            MouseClick(dialog.GetDlgItem(6000 + button));
            EXPECT_EQ(dialog.m_bKorrekt, c.korrekt) << c.clicked;
            auto* field = static_cast<CButtonColour*>(dialog.GetDlgItem(6000 + button));
            EXPECT_EQ(field->GetBackGroundColour(), c.korrekt ? CFragenDialog::kRight : CFragenDialog::kWrong);
            EXPECT_TRUE(field->GetStyle() & BS_OWNERDRAW);
            // The field shows its colour (green right, red wrong) for the second until the end.
            const QColor expected = c.korrekt ? QColor(0, 255, 0) : QColor(255, 0, 0);
            for (int wait : {0, 500}) {
                clock.Advance(wait);
                const QImage shot = field->GetWidget()->grab().toImage();
                EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, shot.height() / 2)), expected) << c.clicked;
                EXPECT_EQ(QColor(shot.pixel(shot.width() / 4, shot.height() / 3)), expected) << c.clicked;
            }
            // A second click, on any button, changes nothing; Enter does nothing.
            Click(dialog, 6000 + (button + 1) % 3);
            dialog.SendMessage(WM_COMMAND, IDOK, 0);
            EXPECT_EQ(dialog.m_bKorrekt, c.korrekt);
            // The colour waits 0 + 500 + 499 = 999 ms with the dialog still visible; one more
            // millisecond closes it.
            clock.Advance(499);
            EXPECT_TRUE(dialog.IsWindowVisible());
            clock.Advance(1);
            EXPECT_FALSE(dialog.IsWindowVisible());
        });
        EXPECT_EQ(result, IDOK) << c.clicked;
    }
}

TEST(QuestionDialog, AtMostFiveAnswersWithTheRightOneAmongThem)
{
    // Seven answers on five buttons: for every seed from 1 to 12 the right answer (index 5, "f")
    // must be among those shown.
    for (int seed = 1; seed <= 12; ++seed) {
        FixedOrder order(seed);
        CTextFrage q = Question({"a", "b", "c", "d", "e", "f", "g"}, "f");
        CFragenDialog dialog(&q, nullptr, 1, 1);
        ASSERT_TRUE(dialog.Create(CFragenDialog::IDD));
        const auto& shown = dialog.GetShownAnswers();
        ASSERT_EQ(shown.size(), 5u);
        EXPECT_NE(std::find(shown.begin(), shown.end(), 5), shown.end()) << "seed " << seed;
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(Shown(dialog.GetDlgItem(6000 + i)));
        dialog.DestroyWindow();
    }
    // Without more answers than buttons the shown order is the list's random order.
    FixedOrder order(3);
    CRandomizedListWithPosInt expected(4, FALSE, TRUE);
    expected.GetFirst();
    FixedOrder again(3);
    CTextFrage q = Question({"a", "b", "c", "d"}, "c");
    CFragenDialog dialog(&q, nullptr, 1, 1);
    ASSERT_TRUE(dialog.Create(CFragenDialog::IDD));
    EXPECT_EQ(dialog.GetShownAnswers(), expected.GetList());
    dialog.DestroyWindow();
}

TEST(QuestionDialog, SwissModeText)
{
    // SetTextMode works without a question; only the Swiss switch changes its output.
    CFragenDialog dialog(nullptr, nullptr, 1, 1);
    EXPECT_EQ(dialog.SetTextMode(pellix::ui::Text("Straße")), pellix::ui::Text("Straße"));
    dialog.m_bSwissMode = 1;
    EXPECT_EQ(dialog.SetTextMode(pellix::ui::Text("Straße")), "Strasse");
}

TEST(RewardDialog, NothingToShowEndsAtOnce)
{
    // Zero right and zero wrong, or a count of 0: DoModal returns IDCANCEL at once and leaves no
    // window.
    for (auto [right, wrong, count] : {std::tuple{0, 0, 3}, std::tuple{2, 1, 0}}) {
        CLesenBelohnung reward(nullptr, right, wrong, count);
        EXPECT_EQ(reward.DoModal(), IDCANCEL);
        EXPECT_EQ(reward.GetSafeHwnd(), nullptr);
    }
}

TEST(RewardDialog, BarsFillToTheirTargetsThenCloseFiveSecondsLater)
{
    pellix::ui::VirtualClock clock;
    // One right and two wrong out of three.
    CLesenBelohnung reward(nullptr, 1, 2, 3);
    const INT_PTR result = RunModal(reward, [&] {
        CString number;
        reward.GetDlgItemText(CLesenBelohnung::kRightCount, number);
        EXPECT_EQ(number, "1");
        // Both bars gain one step every 12 ms, so 120 ms gives 10.
        clock.Advance(12 * 10);
        EXPECT_EQ(reward.m_barRight.GetPos(), 10);
        EXPECT_EQ(reward.m_barWrong.GetPos(), 10);
        // One of three: 33.3 % is reached by the step to 34; two of three by the step to 67.
        clock.Advance(12 * 57);
        EXPECT_EQ(reward.m_barRight.GetPos(), 34);
        EXPECT_EQ(reward.m_barWrong.GetPos(), 67);
        // The dialog stays 4999 ms after the last bar reached its target and closes at exactly
        // 5000 ms, with the bars unchanged.
        clock.Advance(4999);
        EXPECT_TRUE(reward.IsWindowVisible());
        EXPECT_EQ(reward.m_barRight.GetPos(), 34);
        clock.Advance(1);
        EXPECT_FALSE(reward.IsWindowVisible());
    });
    EXPECT_EQ(result, IDCANCEL);
}

} // namespace
