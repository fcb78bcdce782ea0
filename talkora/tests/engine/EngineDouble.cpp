// A stand-in for the outside synthesis engine: every entry point the speech object resolves,
// doing nothing but answering. Built twice: whole, and (TALKORA_ENGINE_PARTIAL) without the
// error-text and parameter-list entry points.
#include <cstdio>

// C linkage and default visibility export each function under its plain, unmangled name, so it can
// be found by the names the speech object resolves.
#define ENGINE_EXPORT extern "C" __attribute__((visibility("default")))

// Each entry point ignores its arguments and returns 0.
ENGINE_EXPORT long lhs_UnInitialize(void**) { return 0; }
ENGINE_EXPORT long lhs_InitializeEx(void*, void*, void*, void*) { return 0; }
ENGINE_EXPORT long lhs_GetEngineListA(void*, void*, void*, void*) { return 0; }
ENGINE_EXPORT long lhs_GetLanguageListA(void*, void*, void*, void*) { return 0; }
#ifndef TALKORA_ENGINE_PARTIAL
// The text lives in one static buffer, so each call overwrites the previous result, and snprintf
// cuts it at 63 characters.
ENGINE_EXPORT const char* lhs_ErrorGetStringA(long code)
{
    static char text[64];
    std::snprintf(text, sizeof text, "Engine error %ld", code);
    return text;
}
ENGINE_EXPORT long lhs_ttsSetParamListA(void*, void*, long) { return 0; }
ENGINE_EXPORT long lhs_ttsGetParamListA(void*, void*, long) { return 0; }
#endif
// The entry points from here on are built in both variants, so the partial build exports all but
// the three guarded names.
ENGINE_EXPORT long lhs_ttsOpenA(void*, void*, void*, void*) { return 0; }
ENGINE_EXPORT long lhs_ttsClose(void*) { return 0; }
ENGINE_EXPORT long lhs_ttsGetVoiceListA(void*, void*, void*, void*, void*) { return 0; }
ENGINE_EXPORT long lhs_ttsSetTextA(void*, const char*, long, long) { return 0; }
ENGINE_EXPORT long lhs_ttsSpeak(void*, long) { return 0; }
ENGINE_EXPORT long lhs_ttsPause(void*) { return 0; }
ENGINE_EXPORT long lhs_ttsResume(void*) { return 0; }
ENGINE_EXPORT long lhs_ttsStop(void*) { return 0; }
ENGINE_EXPORT long lhs_ttsSetOutDevice(void*, void*) { return 0; }
ENGINE_EXPORT long lhs_ttsGetInstStatus(void*, long*) { return 0; }
ENGINE_EXPORT long lhs_ttsForward(void*, long, long) { return 0; }
ENGINE_EXPORT long lhs_ttsBackward(void*, long, long) { return 0; }
ENGINE_EXPORT long lhs_ttsGenPhoneticStringA(void*, const char*, long, char*, long*) { return 0; }
ENGINE_EXPORT long lhs_ttsGetLipSyncInfo(void*, void*, void*) { return 0; }
