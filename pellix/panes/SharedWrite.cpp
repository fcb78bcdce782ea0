#include "pellix/panes/SharedWrite.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/StringEx.h"
#include "platform/base/MessageSink.h"

namespace pellix::shared {

namespace {

constexpr UINT kIdsTextsLocked = 61569; // "Texte können momentan nicht bearbeitet werden, ..."
constexpr UINT kIdsEditTexts = 22126;   // "Texte bearbeiten"
constexpr UINT kIdsError = 27020;       // "Fehler"
constexpr int kLockBuffer = 1000;

struct KindTexts {
    const char* lockName;
    const char* lockedText; // UTF-8; null: the string kIdsTextsLocked
    const char* lockedCaption; // UTF-8; null: the string kIdsEditTexts
    const char* changedText;   // UTF-8
};

const KindTexts& TextsOf(Kind kind)
{
    static const KindTexts texts{"EDIT_TEXTE", nullptr, nullptr,
                                 "Das Projekt wurde inzwischen an einem anderen Rechner geändert.\n"
                                 "Ihre Änderung wurde nicht gespeichert."};
    static const KindTexts lists{"EDIT_WORTLISTEN",
                                 "Wortlisten können momentan nicht bearbeitet werden,\n"
                                 "da sie von <user> am Rechner <system> zur Bearbeitung geöffnet sind.",
                                 "Wortliste bearbeiten",
                                 "Die Wortliste wurde inzwischen an einem anderen Rechner geändert.\n"
                                 "Ihre Änderung wurde nicht gespeichert."};
    return kind == Kind::Texts ? texts : lists;
}

// Holds of this program per kind that hold the lock now.
int g_holds[2] = {0, 0};

int& HoldsOf(Kind kind)
{
    return g_holds[kind == Kind::Texts ? 0 : 1];
}

// Asks the server for the kind's lock; a refusal is told, naming the holder.
bool AskForLock(HWND owner, Kind kind)
{
    const KindTexts& k = TextsOf(kind);
    char holder[kLockBuffer] = {};
    CWinAppEx* app = AfxGetAppEx();
    if (!app || app->LockRessource(k.lockName, holder, kLockBuffer - 1))
        return true;
    CString user, computer;
    LockHolder(holder, user, computer);
    // A refusal that names no holder (the server is out of reach) says so in its own words; a
    // bare lock name is no reason.
    const CString reason(holder);
    const CString templ = k.lockedText ? Translated(FromUtf8(k.lockedText)) : TranslatedText(kIdsTextsLocked);
    const CString text = reason.Find('*') < 0 && !reason.IsEmpty() && reason != k.lockName
                             ? reason
                             : LockMessage(templ, user, computer);
    const CString caption = k.lockedCaption ? Translated(FromUtf8(k.lockedCaption)) : CString(CStringEx(kIdsEditTexts));
    ::MessageBox(owner, text, caption, MB_OK | MB_ICONINFORMATION);
    return false;
}

// A project saved under the texts lock asks again first: a lock the server let go (a lost
// session) may be another station's by now.
BOOL TextsLockStillHeld()
{
    return AskForLock(nullptr, Kind::Texts) ? TRUE : FALSE;
}

bool Exists(const CString& path)
{
    return ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

SharedLock::SharedLock(HWND owner, Kind kind) : m_kind(kind)
{
    int& holds = HoldsOf(kind);
    if (holds == 0 && !AskForLock(owner, kind))
        return;
    if (++holds == 1 && kind == Kind::Texts)
        CEditorDoc::s_pfnSharedLockHeld = &TextsLockStillHeld;
    m_held = true;
}

SharedLock::~SharedLock()
{
    int& holds = HoldsOf(m_kind);
    if (!m_held || --holds > 0)
        return;
    if (m_kind == Kind::Texts)
        CEditorDoc::s_pfnSharedLockHeld = nullptr;
    if (CWinAppEx* app = AfxGetAppEx())
        app->UnLockRessource(TextsOf(m_kind).lockName);
}

FileStamp StampOf(const CString& path)
{
    return CEditorDoc::StampOfFile(path);
}

void TellChangedElsewhere(HWND owner, Kind kind)
{
    ::MessageBox(owner, Translated(FromUtf8(TextsOf(kind).changedText)), CStringEx(kIdsError),
                 MB_OK | MB_ICONERROR);
}

bool WriteAsRead(HWND owner, Kind kind, const CString& path, const FileStamp& read, const std::function<bool()>& write)
{
    // The server is asked first: while it keeps the answer waiting, a station that took a lock
    // this one lost may save and give it back, which the file shows only after the answer.
    if (HoldsOf(kind) > 0 && !AskForLock(owner, kind))
        return false;
    // Unknown stamps are equal: a file read as missing must still be missing, not one that appeared
    // unreadable under its name.
    const bool asRead = StampOf(path) == read && (read.known || !Exists(path));
    if (!asRead) {
        TellChangedElsewhere(owner, kind);
        return false;
    }
    return write();
}

void LockHolder(const char* buffer, CString& user, CString& computer)
{
    user.Empty();
    computer.Empty();
    if (!buffer)
        return;
    const CString fields(buffer);
    int field = 0;
    CString current;
    for (int i = 0; i <= fields.GetLength(); ++i) {
        if (i == fields.GetLength() || fields[i] == '*') {
            if (field == 1)
                user = current;
            else if (field == 2)
                computer = current;
            ++field;
            current.Empty();
        } else {
            current += fields[i];
        }
    }
}

CString LockMessage(const CString& templ, const CString& user, const CString& computer)
{
    CString text = templ;
    text.Replace("<user>", user);
    text.Replace("<system>", computer);
    return text;
}

} // namespace pellix::shared
