#pragma once
// Message boxes and the wait cursor go through one replaceable sink. The window layer installs
// its Qt sink (QMessageBox, override cursor); without it a headless sink logs the box to stderr
// and answers the default button; tests install a ScriptedSink that answers from a queue and
// records what was shown.
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <atomic>
#include <deque>
#include <vector>

// Buttons
inline constexpr UINT MB_OK = 0x00000000u;
inline constexpr UINT MB_OKCANCEL = 0x00000001u;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002u;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003u;
inline constexpr UINT MB_YESNO = 0x00000004u;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005u;
inline constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006u;
inline constexpr UINT MB_TYPEMASK = 0x0000000Fu;
// Icons
inline constexpr UINT MB_ICONHAND = 0x00000010u;
inline constexpr UINT MB_ICONQUESTION = 0x00000020u;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030u;
inline constexpr UINT MB_ICONASTERISK = 0x00000040u;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONMASK = 0x000000F0u;
// Default button
inline constexpr UINT MB_DEFBUTTON1 = 0x00000000u;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100u;
inline constexpr UINT MB_DEFBUTTON3 = 0x00000200u;
inline constexpr UINT MB_DEFBUTTON4 = 0x00000300u;
inline constexpr UINT MB_DEFMASK = 0x00000F00u;
// Modality and placement
inline constexpr UINT MB_APPLMODAL = 0x00000000u;
inline constexpr UINT MB_SYSTEMMODAL = 0x00001000u;
inline constexpr UINT MB_TASKMODAL = 0x00002000u;
inline constexpr UINT MB_HELP = 0x00004000u;
inline constexpr UINT MB_SETFOREGROUND = 0x00010000u;
inline constexpr UINT MB_DEFAULT_DESKTOP_ONLY = 0x00020000u;
inline constexpr UINT MB_TOPMOST = 0x00040000u;
inline constexpr UINT MB_RIGHT = 0x00080000u;

// Results
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDCLOSE = 8;
inline constexpr int IDHELP = 9;
inline constexpr int IDTRYAGAIN = 10;
inline constexpr int IDCONTINUE = 11;

namespace pellix {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // A modal box; returns the ID of the button chosen (IDOK, IDYES, ...). Texts are
    // Windows-1252. An empty caption means the application's name.
    virtual int MessageBox(HWND hOwner, const CString& text, const CString& caption, UINT nType) = 0;
    // Nested: only the outermost End restores the cursor.
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // While a wait is begun, shows the wait cursor again after something else (a box, another
    // window) changed the cursor. Sinks that show no cursor have nothing to restore.
    virtual void RestoreWaitCursor() {}
};

// The buttons of an MB_ type in order, and the one MB_DEFBUTTONn chooses (the first when n is
// beyond the buttons).
std::vector<int> MessageBoxButtons(UINT nType);
int DefaultButton(UINT nType);

// Logs every box to stderr (UTF-8) and answers its default button.
class HeadlessSink : public MessageSink {
public:
    int MessageBox(HWND hOwner, const CString& text, const CString& caption, UINT nType) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    int WaitCursorDepth() const { return m_nWaitDepth.load(); }

private:
    // Workers without a window layer may ask for the cursor too.
    std::atomic<int> m_nWaitDepth{0};
};

// For tests: answers from a queue (the default button when the queue is empty) and records
// every box shown and the wait-cursor calls.
class ScriptedSink : public MessageSink {
public:
    struct Shown {
        HWND owner;
        CString text;
        CString caption;
        UINT type;
        int answer;
    };

    void QueueAnswer(int id) { m_answers.push_back(id); }
    const std::vector<Shown>& shown() const { return m_shown; }
    void Clear() { m_shown.clear(); m_answers.clear(); }
    int WaitCursorDepth() const { return m_nWaitDepth; }
    int WaitCursorCount() const { return m_nWaitBegins; }

    int MessageBox(HWND hOwner, const CString& text, const CString& caption, UINT nType) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

private:
    std::deque<int> m_answers;
    std::vector<Shown> m_shown;
    int m_nWaitDepth = 0;
    int m_nWaitBegins = 0;
};

// Message box buttons are labelled from the application's string table, at IDS_BOX_BUTTON_BASE
// plus the button's id (IDOK, IDYES ...), through the text translator. A box whose labels the
// table lacks shows the toolkit's own.
inline constexpr UINT IDS_BOX_BUTTON_BASE = 0xEF00;

// Where the platform sends texts it loaded from the string table to be shown; the application
// installs its translation. Null (the default) leaves texts as loaded.
using TextTranslator = void (*)(CString& text);
void SetTextTranslator(TextTranslator translator);
void TranslateText(CString& text);
// The text, or the string table's text of that id, in the interface's language.
CString Translated(CString text);
CString TranslatedText(UINT id);
// Translated only on the thread that installed the translator (the window thread, whose table it
// reads); another thread gets the text as it is.
CString TranslatedHere(CString text);
// Translated first, then each "%1" replaced by the name (a file or profile name): no table holds
// the message with the name in it, and a name is never translated.
CString TranslatedWithName(CString text, const CString& name);

// The sink in force (never null) and its replacement (borrowed; nullptr restores the
// headless sink). Use from the user-interface thread.
MessageSink& GetMessageSink();
void SetMessageSink(MessageSink* sink);

// Installs a sink for one scope, restoring the previous one after.
class ScopedMessageSink {
public:
    explicit ScopedMessageSink(MessageSink* sink);
    ~ScopedMessageSink();
    ScopedMessageSink(const ScopedMessageSink&) = delete;
    ScopedMessageSink& operator=(const ScopedMessageSink&) = delete;

private:
    MessageSink* m_previous;
};

// Counts the program's modal windows (boxes, dialogs, file and print dialogs) while they run.
// Their loops deliver posted messages; what would pull a window from under the code that opened
// one (a lost server's end) waits while ModalRunning() says one is up.
class ModalScope {
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};
bool ModalRunning();

} // namespace pellix

// Box with the application's name as caption, owned by no window.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The text is the string resource nIDPrompt (through CString::LoadString).
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));
// The platform's box call for code outside a window.
int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType);
void AfxBeginWaitCursor();
void AfxEndWaitCursor();
