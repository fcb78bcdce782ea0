// Message boxes and common dialogs through the replaceable sinks, and the Qt box itself.
#include "platform/base/MessageSink.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <array>

namespace {

TEST(Sink, AScriptedBoxAnswersAndRecordsWhatWasShown)
{
    pellix::ScriptedSink sink;
    pellix::ScopedMessageSink scoped(&sink);
    sink.QueueAnswer(IDNO);
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "owner", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    EXPECT_EQ(w.MessageBox("Speichern?", "Frage", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(w.MessageBox("Fertig"), IDOK); // nothing queued: the default button
    ASSERT_EQ(sink.shown().size(), 2u);
    EXPECT_EQ(sink.shown()[0].owner, w.m_hWnd);
    EXPECT_EQ(sink.shown()[0].caption, "Frage");
    EXPECT_EQ(sink.shown()[0].type, MB_YESNO | MB_ICONQUESTION);
    {
        CWaitCursor wait;
        EXPECT_EQ(sink.WaitCursorDepth(), 1);
    }
    EXPECT_EQ(sink.WaitCursorDepth(), 0);
}

TEST(Sink, TheQtBoxMapsButtonsToTheirIds)
{
    pellix::ui::QtMessageSink sink;
    struct Case {
        UINT type;
        QString press;
        int want;
    } cases[] = {
        {MB_YESNO, "Nein", IDNO},
        {MB_YESNO | MB_DEFBUTTON2, "Ja", IDYES},
        {MB_RETRYCANCEL | MB_ICONERROR, "Wiederholen", IDRETRY},
        {MB_OKCANCEL, "Abbrechen", IDCANCEL},
        {MB_OK | MB_ICONINFORMATION, "OK", IDOK},
    };
    for (const Case& c : cases) {
        QString seenTitle;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seenTitle = box->windowTitle();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == c.press)
                    b->click();
        });
        EXPECT_EQ(sink.MessageBox(nullptr, "Text", pellix::ui::Text("Lesen üben"), c.type), c.want) << c.press.toStdString();
        EXPECT_EQ(seenTitle, QString::fromUtf8("Lesen üben"));
    }
}

TEST(Sink, FileAndColorDialogsAreAnsweredByTheDialogSink)
{
    pellix::ui::ScriptedDialogSink sink;
    pellix::ui::SetDialogSink(&sink);
    sink.fileAnswers.push_back(CString("/home/kind/Hausaufgabe.hal"));
    CFileDialog open(TRUE, "hal", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, "Hausaufgaben|*.hal||");
    EXPECT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathName(), "/home/kind/Hausaufgabe.hal");
    EXPECT_EQ(open.GetFileName(), "Hausaufgabe.hal");
    EXPECT_EQ(open.GetFileTitle(), "Hausaufgabe");
    EXPECT_EQ(open.GetFileExt(), "hal");
    ASSERT_EQ(sink.fileRequests.size(), 1u);
    EXPECT_TRUE(sink.fileRequests[0].open);
    EXPECT_EQ(sink.fileRequests[0].filter, "Hausaufgaben|*.hal||");
    EXPECT_TRUE(sink.fileRequests[0].flags & OFN_FILEMUSTEXIST);

    CFileDialog save(FALSE, "pdt");
    EXPECT_EQ(save.DoModal(), IDCANCEL); // nothing queued: cancelled

    sink.colorAnswers.push_back(RGB(1, 2, 3));
    CColorDialog color(RGB(200, 0, 0), CC_FULLOPEN);
    EXPECT_EQ(color.DoModal(), IDOK);
    EXPECT_EQ(color.GetColor(), RGB(1, 2, 3));

    // The caller's custom colours travel in and the user's changes come back, also on Cancel.
    COLORREF custom[16] = {};
    custom[0] = RGB(9, 9, 9);
    std::array<COLORREF, 16> changed{};
    changed[15] = RGB(0, 0, 255);
    sink.colorCustomAnswers.push_back(changed);
    CColorDialog cancelled(RGB(1, 1, 1));
    cancelled.m_cc.lpCustColors = custom;
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    ASSERT_EQ(sink.colorCustomSeen.size(), 2u);
    EXPECT_EQ(sink.colorCustomSeen[1][0], RGB(9, 9, 9));
    EXPECT_EQ(custom[0], 0u);
    EXPECT_EQ(custom[15], RGB(0, 0, 255));
    pellix::ui::SetDialogSink(nullptr);
}

TEST(Sink, TheQtColourDialogCarriesTheCustomColoursBothWays)
{
    COLORREF custom[16] = {};
    for (int i = 0; i < 16; ++i)
        custom[i] = RGB(i, 2 * i, 3 * i);
    QColor seen;
    QTimer::singleShot(0, [&] {
        // What the dialog shows, then a "user" who changes one custom colour and accepts.
        seen = QColorDialog::customColor(5);
        QColorDialog::setCustomColor(7, QColor(10, 20, 30));
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dlg->accept();
    });
    pellix::ui::QtDialogSink qt;
    auto answer = qt.ColorDialog(nullptr, RGB(1, 2, 3), "Farbe", custom);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, RGB(1, 2, 3));
    EXPECT_EQ(seen, QColor(5, 10, 15));
    EXPECT_EQ(custom[7], RGB(10, 20, 30));
    EXPECT_EQ(custom[8], RGB(8, 16, 24));
}

} // namespace
