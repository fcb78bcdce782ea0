// A question nobody answered, because the session ended while it was up or before it was asked,
// takes the answer that changes nothing: never a default "Yes" (a rename, a delete carried out
// unconfirmed).
#include "platform/base/MessageSink.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/SessionEnd.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(SessionEndQuestions, AnUnansweredQuestionChangesNothing)
{
    pellix::ui::QtMessageSink boxes;
    pellix::ScopedMessageSink scoped(&boxes);
    const struct {
        const char* name;
        UINT type;
        int answer;
    } kinds[] = {
        {"yes/no, yes the default", MB_YESNO | MB_ICONQUESTION, IDNO},
        {"yes/no, no the default", MB_YESNO | MB_DEFBUTTON2, IDNO},
        {"yes/no/cancel", MB_YESNOCANCEL, IDCANCEL},
        {"ok/cancel", MB_OKCANCEL, IDCANCEL},
        {"retry/cancel", MB_RETRYCANCEL, IDCANCEL},
        {"abort/retry/ignore", MB_ABORTRETRYIGNORE, IDABORT},
        {"a notice", MB_OK, IDOK},
    };
    for (const bool upAtTheSignal : {true, false}) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(kind.name) + (upAtTheSignal ? ", up at the signal" : ", asked after it"));
            pellix::ui::SessionEndNotices notices;
            if (upAtTheSignal)
                QTimer::singleShot(0, [] { std::raise(SIGTERM); }); // delivered by the box's own loop
            else
                pellix::ui::EndSession();
            const int answer = ::MessageBox(nullptr, "Wirklich umbenennen?", "Frage", kind.type);
            EXPECT_TRUE(pellix::ui::SessionEnding());
            EXPECT_EQ(answer, kind.answer);
        }
    }
}

} // namespace
