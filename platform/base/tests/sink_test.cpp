#include "platform/base/MessageSink.h"

#include <gtest/gtest.h>

TEST(MessageSink, DefaultButtonFollowsTheType)
{
    struct Case {
        UINT type;
        int answer;
    };
    // Each answer is the button that the MB_DEFBUTTONn flag names, counted in the set's own order,
    // and the first button when no flag is given. For example, MB_ABORTRETRYIGNORE with
    // MB_DEFBUTTON2 names the second button, Retry.
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON3, IDYES}, // beyond the buttons: the first
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(pellix::DefaultButton(c.type), c.answer);
    }
}

TEST(MessageSink, ScriptedSinkAnswersInOrderAndRecords)
{
    pellix::ScriptedSink sink;
    sink.QueueAnswer(IDNO);
    {
        // While scope lives, AfxMessageBox, MessageBox and the wait-cursor calls in this block
        // reach sink, so the queued IDNO answers the first box.
        pellix::ScopedMessageSink scope(&sink);
        EXPECT_EQ(AfxMessageBox("Speichern?", MB_YESNO), IDNO);
        EXPECT_EQ(MessageBox(nullptr, "Text", "Titel", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL); // queue empty
        AfxBeginWaitCursor();
        AfxBeginWaitCursor();
        AfxEndWaitCursor();
        // Two begins and one end leave the depth at 1. WaitCursorCount counts begins, so it reads
        // 2 at the end.
        EXPECT_EQ(sink.WaitCursorDepth(), 1);
        AfxEndWaitCursor();
    }
    EXPECT_NE(&pellix::GetMessageSink(), &sink); // restored after the scope
    ASSERT_EQ(sink.shown().size(), 2u);
    EXPECT_EQ(sink.shown()[0].text, "Speichern?");
    EXPECT_EQ(sink.shown()[0].answer, IDNO);
    EXPECT_EQ(sink.shown()[1].caption, "Titel");
    EXPECT_EQ(sink.shown()[1].type, MB_OKCANCEL | MB_DEFBUTTON2);
    EXPECT_EQ(sink.WaitCursorDepth(), 0);
    EXPECT_EQ(sink.WaitCursorCount(), 2);
}

TEST(MessageSink, HeadlessSinkAnswersTheDefault)
{
    pellix::HeadlessSink sink;
    // In a Yes/No/Cancel box, MB_DEFBUTTON2 names No.
    EXPECT_EQ(sink.MessageBox(nullptr, "x", "y", MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
}
