// A stand-in for the syllable library with scripted answers: every word is cut after each
// second letter ("banane" -> "ba|na|ne"). It notes the words it was asked for, so a test can
// see what went to the library. Built once complete and once without "IsInitialized2".
#include "platform/base/String.h"

#include <string>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::string g_asked;
int g_initialized = 0;
} // namespace

FAKE_EXPORT int InitializeHyphora2(LPCSTR) { return g_initialized = 1; }
FAKE_EXPORT int InitializeHyphoraAsynchron(LPCSTR) { return 1; }
#ifndef FAKE_WITHOUT_IS_INITIALIZED
FAKE_EXPORT int IsInitialized2() { return g_initialized; }
#endif
FAKE_EXPORT int UnInitialize2()
{
    g_initialized = 0;
    return 1;
}
FAKE_EXPORT int SetSilbenTrennung(LPCSTR, char) { return 1; }

FAKE_EXPORT int GetWortSegmentierung2(CString& out, LPCSTR word, int type)
{
    const std::string text(word ? word : "");
    g_asked += text + ",";
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && i % 2 == 0)
            result += type == 0 ? '=' : '|';
        result += text[i];
    }
    out = CString(result);
    return 1;
}

// The words asked since the last call, each followed by ",".
FAKE_EXPORT const char* FakeTakeAsked()
{
    static std::string last;
    last = g_asked;
    g_asked.clear();
    return last.c_str();
}
