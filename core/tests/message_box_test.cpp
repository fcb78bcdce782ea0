// The message box the user can silence, and the modal-dialog guard around the system's dialogs.
#include "core/classes/app/ModalDialogGuard.h"
#include "core/classes/controls/MessageBoxDontShow.h"
#include "core/tests/WindowTestFixture.h"
#include "platform/base/Registry.h"

#include <QKeyEvent>

namespace {

constexpr UINT kMessage = 27033; // "Warnung"
constexpr UINT kOther = 27144;   // "Hinweis"

class MessageBoxFixture : public WindowFixture {
protected:
    // Runs a box; `act` drives it once shown (nothing: the box must not appear at all).
    INT_PTR Run(CMessageBoxDontShow& box, std::function<void(CMessageBoxDontShow&)> act, bool* shown)
    {
        *shown = false;
        // The watchdog closes a box that stays open. When `act` is null and the box appears
        // anyway, only the watchdog ends it, and the watchdog check below then sets `*shown`, so a
        // caller's EXPECT_FALSE(shown) catches a box that was meant to be silenced.
        ModalWatchdog watchdog;
        // `act` runs inside DoModal's message loop once the box is on screen, so it must end the
        // box itself or the watchdog fires.
        if (act)
            WhenShown([&] {
                *shown = true;
                act(box);
            });
        // A silenced box returns IDOK from DoModal without ever being shown, which is why the
        // callers can compare the result even when `act` is null.
        const INT_PTR result = box.DoModal();
        EXPECT_FALSE(watchdog.fired) << "a box was left open";
        if (watchdog.fired)
            *shown = true;
        return result;
    }
    // Ticks control 1230 and then clicks OK. The first test shows that this pair stores a marker
    // named after the message ID, and that later boxes for that ID are skipped.
    static void CheckAndOk(CMessageBoxDontShow& box)
    {
        box.CheckDlgButton(1230, BST_CHECKED);
        box.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    // Reports whether a value with this name exists under the box's key, whatever its type. A
    // missing key counts as no value.
    static bool HasValue(const char* name)
    {
        CRegKey key;
        if (key.Open(HKEY_CURRENT_USER, CMessageBoxDontShow::KeyPath(), KEY_READ) != ERROR_SUCCESS)
            return false;
        DWORD type = 0;
        ULONG size = 0;
        // Passing a null data buffer with size 0 only asks for the type and size, so success means
        // only that the value exists.
        return key.QueryValue(name, &type, nullptr, &size) == ERROR_SUCCESS;
    }
};

TEST_F(MessageBoxFixture, AFreshUserSeesTheMessageOnceItIsChecked)
{
    // Every registry check in these tests opens this per-user path.
    EXPECT_EQ(CMessageBoxDontShow::KeyPath(), "SOFTWARE\\Morvath Applications\\PellixTest\\MessageBoxDontShow");
    // State 1 is what a user with no key at all reads. The third test shows that SetShowState(1)
    // deletes the key.
    EXPECT_EQ(CMessageBoxDontShow::GetShowState(), 1);
    bool shown = false;
    CString caption, message;
    // The second argument picks the caption. Here 0xFFFFFFFF gives "Meldung", while 0 in the boxes
    // below gives "PellixTest". The last argument 1 keeps Cancel visible.
    CMessageBoxDontShow first(kMessage, 0xFFFFFFFF, nullptr, 1);
    EXPECT_EQ(Run(first,
                  [&](CMessageBoxDontShow& box) {
                      box.GetWindowText(caption);
                      box.GetDlgItemText(1229, message);
                      // Cancel is visible because the last constructor argument is 1. The fourth
                      // test passes 0 and Cancel is hidden.
                      EXPECT_TRUE(box.GetDlgItem(IDCANCEL)->IsWindowVisible());
                      CheckAndOk(box);
                  },
                  &shown),
              IDOK);
    EXPECT_TRUE(shown);
    EXPECT_EQ(caption, "Meldung");
    EXPECT_EQ(message, "Warnung");
    // The key was created with the switch 0, and the marker written.
    EXPECT_EQ(CMessageBoxDontShow::GetShowState(), 2);
    EXPECT_TRUE(HasValue("27033"));

    // The marker now exists, so DoModal returns IDOK without showing the box and `act` stays null.
    CMessageBoxDontShow again(kMessage, 0, nullptr, 1);
    EXPECT_EQ(Run(again, nullptr, &shown), IDOK);
    EXPECT_FALSE(shown);
    // Another message still shows; without the check nothing is stored.
    CMessageBoxDontShow other(kOther, 0, nullptr, 1);
    // A second message ID has no marker and shows. Closing it with Cancel returns IDCANCEL and
    // writes nothing.
    EXPECT_EQ(Run(other,
                  [&](CMessageBoxDontShow& box) {
                      box.GetWindowText(caption);
                      box.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                  },
                  &shown),
              IDCANCEL);
    EXPECT_TRUE(shown);
    // With 0 as the second argument, the caption is "PellixTest", not "Meldung".
    EXPECT_EQ(caption, "PellixTest");
    EXPECT_FALSE(HasValue("27144"));
}

TEST_F(MessageBoxFixture, OnlyADwordMarkerSilencesAMessage)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, CMessageBoxDontShow::KeyPath()), ERROR_SUCCESS);
    // Sets the key's default value to 0, so only the named values differ between the two messages
    // below.
    key.SetDWORDValue(nullptr, 0);
    // A string value "0" under the message's name does not count as a marker, so this box still
    // shows.
    key.SetStringValue("27033", "0");
    key.SetDWORDValue("27144", 7); // any DWORD data counts
    key.Close();
    bool shown = false;
    CMessageBoxDontShow text(kMessage, 0, nullptr, 1);
    // The result is ignored; OK only ends the shown box.
    Run(text, [](CMessageBoxDontShow& box) { box.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }, &shown);
    EXPECT_TRUE(shown);
    CMessageBoxDontShow dword(kOther, 0, nullptr, 1);
    // Any DWORD under the name silences the box, whatever its data; here the data is 7.
    EXPECT_EQ(Run(dword, nullptr, &shown), IDOK);
    EXPECT_FALSE(shown);
}

TEST_F(MessageBoxFixture, TheThreeStatesReadBackAndDeleteMarkerTakesOneValue)
{
    bool shown = false;
    // State 0 silences every message, even without any marker.
    CMessageBoxDontShow::SetShowState(0);
    EXPECT_EQ(CMessageBoxDontShow::GetShowState(), 0);
    CMessageBoxDontShow suppressed(kMessage, 0, nullptr, 1);
    EXPECT_EQ(Run(suppressed, nullptr, &shown), IDOK);
    EXPECT_FALSE(shown);

    // State 2 reads markers per message, so the DWORD values written next decide what is silenced.
    CMessageBoxDontShow::SetShowState(2);
    EXPECT_EQ(CMessageBoxDontShow::GetShowState(), 2);
    CRegKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, CMessageBoxDontShow::KeyPath()), ERROR_SUCCESS);
    key.SetDWORDValue("27033", 0);
    key.SetDWORDValue("27144", 0);
    key.Close();
    CMessageBoxDontShow marked(kMessage, 0, nullptr, 1);
    EXPECT_EQ(Run(marked, nullptr, &shown), IDOK);
    EXPECT_FALSE(shown);

    // DeleteMarker removes the value for one message ID only; the other marker and the state stay.
    CMessageBoxDontShow::DeleteMarker(kMessage);
    EXPECT_FALSE(HasValue("27033"));
    EXPECT_TRUE(HasValue("27144"));
    EXPECT_EQ(CMessageBoxDontShow::GetShowState(), 2);

    // Going back to state 1 deletes the whole key, as the failed open below checks.
    CMessageBoxDontShow::SetShowState(1);
    EXPECT_EQ(CMessageBoxDontShow::GetShowState(), 1);
    ASSERT_NE(key.Open(HKEY_CURRENT_USER, CMessageBoxDontShow::KeyPath(), KEY_READ), ERROR_SUCCESS);
    // A state outside 0 to 2 is ignored and the stored state stays 1.
    CMessageBoxDontShow::SetShowState(5); // nothing
    EXPECT_EQ(CMessageBoxDontShow::GetShowState(), 1);
}

TEST_F(MessageBoxFixture, WithoutCancelEscapeStillGivesOkAndStoresNothing)
{
    bool shown = false;
    bool cancelVisible = true;
    // The last argument 0 hides Cancel.
    CMessageBoxDontShow box(kMessage, 0, nullptr, 0);
    EXPECT_EQ(Run(box,
                  [&](CMessageBoxDontShow& b) {
                      cancelVisible = b.GetDlgItem(IDCANCEL)->IsWindowVisible();
                      // The check is ticked, but Escape instead of an OK click ends the box. It
                      // still returns IDOK, yet no marker is written.
                      b.CheckDlgButton(1230, BST_CHECKED);
                      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                      // The key press goes to the check box's widget, so the test covers Escape
                      // arriving at a child control.
                      QApplication::sendEvent(b.GetDlgItem(1230)->GetWidget(), &press);
                  },
                  &shown),
              IDOK);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(cancelVisible);
    EXPECT_FALSE(HasValue("27033"));
}

TEST_F(MessageBoxFixture, NestedDialogsLeaveTheFlagClearedUntilTheOuterOneEnds)
{
    CWinAppEx* app = AfxGetAppEx();
    // At rest the application's flag is 1. While any box is modal it must read 0.
    ASSERT_EQ(app->m_bNoModalDialog, 1);
    int duringOuter = -1, duringInner = -1, afterInner = -1;
    bool shown = false;
    CMessageBoxDontShow outer(kMessage, 0, nullptr, 1);
    Run(outer,
        [&](CMessageBoxDontShow& box) {
            duringOuter = app->m_bNoModalDialog;
            // The inner box has the outer box as its parent. Its own WhenShown is registered
            // inside the outer `act`, so it runs within the nested DoModal.
            CMessageBoxDontShow inner(kOther, 0, &box, 1);
            WhenShown([&] {
                duringInner = app->m_bNoModalDialog;
                inner.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            });
            inner.DoModal();
            // Ending the inner box must not set the flag back to 1 while the outer box is still
            // open.
            afterInner = app->m_bNoModalDialog;
            box.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        },
        &shown);
    EXPECT_EQ(duringOuter, 0);
    EXPECT_EQ(duringInner, 0);
    EXPECT_EQ(afterInner, 0);
    // Only the end of the outermost box restores the value found before it.
    EXPECT_EQ(app->m_bNoModalDialog, 1);

    // The guard alone: it puts back whatever it found.
    app->m_bNoModalDialog = 7;
    {
        pellix::core::ModalDialogGuard guard;
        EXPECT_EQ(app->m_bNoModalDialog, 0);
    }
    EXPECT_EQ(app->m_bNoModalDialog, 7);
}

} // namespace
