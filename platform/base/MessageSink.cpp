/*
 * Routes message boxes and wait cursors to one process-wide sink, falling back to a headless sink
 * that answers with the default button and logs to stderr; a scripted sink replays queued answers
 * and records each box. Text translation goes through one installed function pointer, and a
 * modal-depth counter tells whether a box is showing.
 */
#include "platform/base/MessageSink.h"

#include <atomic>
#include <cstdio>
#include <thread>

namespace pellix {

namespace {

HeadlessSink& Headless()
{
    static HeadlessSink sink;
    return sink;
}

// Read by any thread that asks for a box (the window layer's sink marshals it).
std::atomic<MessageSink*> g_sink{nullptr};
std::atomic<int> g_modalDepth{0};
std::atomic<TextTranslator> g_translator{nullptr};
std::atomic<std::thread::id> g_translatorThread{};

} // namespace

void SetTextTranslator(TextTranslator translator)
{
    // TranslatedHere translates only on the thread stored here, returning the text unchanged on
    // any other; TranslateText itself uses the function from any thread.
    g_translatorThread.store(std::this_thread::get_id());
    g_translator.store(translator);
}

CString TranslatedHere(CString text)
{
    if (g_translatorThread.load() == std::this_thread::get_id())
        TranslateText(text);
    return text;
}

void TranslateText(CString& text)
{
    if (TextTranslator translate = g_translator.load())
        translate(text);
}

CString Translated(CString text)
{
    TranslateText(text);
    return text;
}

CString TranslatedText(UINT id)
{
    return Translated(LoadText(id));
}

CString TranslatedWithName(CString text, const CString& name)
{
    TranslateText(text);
    text.Replace("%1", name.GetString());
    return text;
}

std::vector<int> MessageBoxButtons(UINT nType)
{
    switch (nType & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {IDOK};
    }
}

int DefaultButton(UINT nType)
{
    const std::vector<int> buttons = MessageBoxButtons(nType);
    // The default-button field counts from 0: a field of 1 with MB_YESNO gives IDNO, while a field
    // past the end, such as 2 with two buttons, falls back to the first button.
    const size_t n = (nType & MB_DEFMASK) >> 8;
    return n < buttons.size() ? buttons[n] : buttons.front();
}

int HeadlessSink::MessageBox(HWND, const CString& text, const CString& caption, UINT nType)
{
    const int answer = DefaultButton(nType);
    std::fprintf(stderr, "[message box] %s: %s -> %d\n", ToUtf8(caption).c_str(), ToUtf8(text).c_str(), answer);
    return answer;
}

void HeadlessSink::BeginWaitCursor() { ++m_nWaitDepth; }
void HeadlessSink::EndWaitCursor()
{
    // Decrements with compare-and-swap so that concurrent ends never drive the depth below zero;
    // an end without a begin leaves it at 0.
    int depth = m_nWaitDepth.load();
    while (depth > 0 && !m_nWaitDepth.compare_exchange_weak(depth, depth - 1)) {
    }
}

int ScriptedSink::MessageBox(HWND hOwner, const CString& text, const CString& caption, UINT nType)
{
    int answer = DefaultButton(nType);
    // Queued answers are used in order, one per box, and the default button stands in once the
    // queue is empty; every box is recorded with the answer it got.
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    m_shown.push_back(Shown{hOwner, text, caption, nType, answer});
    return answer;
}

void ScriptedSink::BeginWaitCursor()
{
    ++m_nWaitDepth;
    ++m_nWaitBegins;
}

void ScriptedSink::EndWaitCursor()
{
    if (m_nWaitDepth > 0)
        --m_nWaitDepth;
}

MessageSink& GetMessageSink()
{
    MessageSink* sink = g_sink.load();
    return sink ? *sink : Headless();
}

void SetMessageSink(MessageSink* sink) { g_sink = sink; }

// Installs the sink and restores whatever was installed before on destruction, so nested scopes
// must end in reverse order of creation.
ScopedMessageSink::ScopedMessageSink(MessageSink* sink) : m_previous(g_sink.exchange(sink)) {}
ScopedMessageSink::~ScopedMessageSink() { g_sink = m_previous; }

ModalScope::ModalScope() { ++g_modalDepth; }
ModalScope::~ModalScope() { --g_modalDepth; }
bool ModalRunning() { return g_modalDepth.load() > 0; }

} // namespace pellix

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT)
{
    // The modal scope lasts for the whole box, so ModalRunning is true while the sink is
    // answering.
    pellix::ModalScope modal;
    return pellix::GetMessageSink().MessageBox(nullptr, CString(lpszText ? lpszText : ""), CString(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT)
{
    CString text;
    text.LoadString(nIDPrompt);
    pellix::ModalScope modal;
    return pellix::GetMessageSink().MessageBox(nullptr, text, CString(), nType);
}

int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType)
{
    pellix::ModalScope modal;
    return pellix::GetMessageSink().MessageBox(hWnd, CString(lpText ? lpText : ""), CString(lpCaption ? lpCaption : ""),
                                               uType);
}

void AfxBeginWaitCursor() { pellix::GetMessageSink().BeginWaitCursor(); }
void AfxEndWaitCursor() { pellix::GetMessageSink().EndWaitCursor(); }
