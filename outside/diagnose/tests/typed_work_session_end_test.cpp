// A logout (SIGTERM) while the word-list editor holds typed words: nothing is asked, and the
// words outlive the end in a file of the user's own data folder, which the next start names.
#include "outside/diagnose/ListDialogs.h"
#include "outside/diagnose/WortListeEditor.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Paths.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/SessionEnd.h"
#include "platform/ui/TypedWork.h"
#include "core/tests/UserInput.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace {

// Drives a logout through the word-list dialog. It points XDG_DATA_HOME at a temporary folder,
// sends message boxes to a scripted sink, and opens the list dialog with one word. From a
// zero-delay timer it types two more words into the editor and raises SIGTERM. After the modal
// loop returns, it checks that no box was shown, that some file below the temporary folder holds
// all three words in order, and that the kept-work folder lies inside it. A second sink then
// records the next-start notice, and the variable is restored at the end.
TEST(TypedWorkAtSessionEnd, WordsTypedIntoTheListEditorOutliveALogout)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    // The old value is copied into saved before setenv runs, because the pointer getenv returned
    // need not survive the change.
    const char* before = std::getenv("XDG_DATA_HOME");
    const std::string saved = before ? before : "";
    ::setenv("XDG_DATA_HOME", data.path().toLocal8Bit().constData(), 1);
    pellix::ScriptedSink boxes;
    {
        pellix::ScopedMessageSink scoped(&boxes);
        pellix::ui::SessionEndNotices notices; // as the program listens
        CWortListeDlg list(nullptr, "", 0, 0);
        list.AddWort("Hase");
        bool typed = false;
        // A zero-delay timer fires only once DoModal's event loop is turning, so the modal editor
        // already exists when the lambda looks for it.
        QTimer::singleShot(0, [&] {
            auto* editor = dynamic_cast<CDialog*>(CWnd::FromWidget(QApplication::activeModalWidget()));
            ASSERT_NE(editor, nullptr);
            CWnd* words = editor->GetDlgItem(CWortListeEditor::IDC_WORDS);
            MakeActive(*editor);
            words->SetFocus();
            // Up to 200 rounds of event processing give focus time to arrive; keys sent before it
            // does would go to another widget.
            for (int i = 0; i < 200 && QApplication::focusWidget() != words->GetWidget(); ++i)
                QApplication::processEvents();
            // Ctrl+End puts the caret after the existing "Hase", so the typed lines are appended
            // and the kept file must read Hase, Igel, Fuchs in that order.
            QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
            QApplication::sendEvent(words->GetWidget(), &end);
            for (const QChar ch : QStringLiteral("Igel\nFuchs")) {
                // The newline becomes a Return key with no text; each letter goes out with key
                // code 0 and only its character as text.
                QKeyEvent key(QEvent::KeyPress, ch == '\n' ? Qt::Key_Return : 0, Qt::NoModifier,
                              ch == '\n' ? QString() : QString(ch));
                QApplication::sendEvent(QApplication::focusWidget(), &key);
            }
            typed = true;
            std::raise(SIGTERM); // the desktop session ends
        });
        EXPECT_EQ(list.DoModal(0), 2) << "the end cancels the editor";
        // A failed ASSERT inside the lambda returns from the lambda only, so typed stays false and
        // this line stops the test.
        ASSERT_TRUE(typed);
        EXPECT_TRUE(pellix::ui::SessionEnding());
        EXPECT_TRUE(boxes.shown().empty()) << "nobody is there to answer";
    }
    QString kept;
    for (QDirIterator it(data.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            kept += QString::fromUtf8(file.readAll());
    }
    EXPECT_TRUE(kept.contains("Hase\nIgel\nFuchs")) << kept.toStdString();
    EXPECT_TRUE(QString::fromStdString(pellix::ui::KeptTypedWorkFolder()).startsWith(data.path()))
        << "the user's own data, never the shared documents";

    // A fresh scope on the same sink, after the first one has ended, so the single expected box
    // comes from the next-start notice alone.
    pellix::ScopedMessageSink scoped(&boxes);
    pellix::ui::NameKeptTypedWork(); // the next start
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.Find("Eingaben "), -1) << "the file is named";
    if (before)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

} // namespace
