/*
 * Declares the engine's binary interface for binding at run time: the handle and parameter
 * structs, the event bits, function-pointer types whose signatures must match the exports, and the
 * table of export names. The header only declares; it loads and resolves nothing.
 */
#pragma once
// The entry points of the outside recognition engine, as the engine exports them. Engine objects
// are 16-byte handles passed by value, created through an out-pointer and closed through a pointer;
// every call answers 0 on success.
#include "core/classes/audio/AudioinApi.h"

#include <cstdint>

struct LH_OBJ {
    void* pObj;
    void* pIf;
};
// Two pointers make 16 bytes only where pointers are 8 bytes. A handle of another size passed by
// value would not match the engine's, so other builds stop here.
static_assert(sizeof(LH_OBJ) == 16);

// One id/value setting. Arrays of these go to PFN_lhs_SetParamList with their count, as in (0,1)
// (1,1) (6,1000) with a count of 3.
struct LH_PARAM_PAIR {
    long id;
    long value;
};

// Event bits of lhs_lhs_asrAudioSourceAdvance.
enum : DWORD {
    LH_EVENT_SPEECH = 0x01,
    LH_EVENT_RESULT = 0x08,
    LH_EVENT_ABNORMCOND = 0x20,
};

// Engine text is in 16-bit units, so the grammar length handed to the engine is twice the text's
// length.
typedef uint16_t LH_CHAR16;

extern "C" {
typedef long (*PFN_lhs_Initialize)(void*, const void*, DWORD, LH_OBJ*);
typedef long (*PFN_lhs_GetFrequency)(LH_OBJ, DWORD*);
typedef long (*PFN_lhs_UnInitialize)(LH_OBJ*);
typedef long (*PFN_lhs_Create)(LH_OBJ, LH_OBJ*);
typedef long (*PFN_lhs_Close)(LH_OBJ*);
typedef long (*PFN_lhs_Link)(LH_OBJ, LH_OBJ);
typedef long (*PFN_lhs_One)(LH_OBJ);
typedef long (*PFN_lhs_CreateGrmFromText)(LH_OBJ, LH_OBJ, const LH_CHAR16*, DWORD, void*, void*, void*, LH_OBJ*);
typedef long (*PFN_lhs_CreateCtxFromGrammarHandles)(LH_OBJ, LH_OBJ*, DWORD, void*, void*, void*, LH_OBJ*);
typedef long (*PFN_lhs_SetParamList)(LH_OBJ, const LH_PARAM_PAIR*, DWORD);
typedef long (*PFN_lhs_RecLoadContext)(LH_OBJ, LH_OBJ, DWORD, void*, void*);
typedef long (*PFN_lhs_GetDword)(LH_OBJ, DWORD*);
typedef long (*PFN_lhs_SupplyData)(LH_OBJ, const short*, DWORD);
typedef long (*PFN_lhs_Advance)(LH_OBJ, DWORD*, DWORD*, DWORD*);
// The result string is fetched twice: first with a null buffer to learn its length, then with a
// buffer.
typedef long (*PFN_lhs_ResGetString)(LH_OBJ, DWORD, long*, LH_CHAR16*, DWORD*);
// Unlike the other entry points, this one returns text for a status code rather than a status.
typedef const char* (*PFN_lhs_ErrGetString)(long);
}

// The engine's 45 names in binding order.
inline constexpr const char* kVoconNames[45] = {
    "lhs_lhs_Initialize", "lhs_lhs_GetFrequency", "lhs_lhs_UnInitialize",
    "lhs_lhs_asrCreateG2P", "lhs_lhs_asrCreateLex", "lhs_lhs_asrLexSetG2P", "lhs_lhs_asrCreateGrmFromText",
    "lhs_lhs_asrLexClearG2P", "lhs_lhs_asrLexClose", "lhs_lhs_asrG2PClose", "lhs_lhs_asrCreateCtxFromGrammarHandles",
    "lhs_lhs_asrCtxClose", "lhs_lhs_asrGrmClose",
    "lhs_lhs_asrCreateAudioSource", "lhs_lhs_asrCreateFx", "lhs_lhs_asrCreateJumpBackBuf", "lhs_lhs_asrCreateRec",
    "lhs_lhs_asrFxSetParamList", "lhs_lhs_asrRecSetParamList", "lhs_lhs_asrAudioSourceSetConsumer",
    "lhs_lhs_asrFxSetJumpbackConsumer", "lhs_lhs_asrJumpBackBufSetConsumer", "lhs_lhs_asrRecLoadContext",
    "lhs_lhs_asrRecSetAllOptimalValues", "lhs_lhs_asrRecUnloadContext", "lhs_lhs_asrJumpBackBufReleaseConsumer",
    "lhs_lhs_asrFxReleaseJumpbackConsumer", "lhs_lhs_asrAudioSourceReleaseConsumer", "lhs_lhs_asrRecClose",
    "lhs_lhs_asrJumpBackBufClose", "lhs_lhs_asrFxClose", "lhs_lhs_asrAudioSourceClose",
    "lhs_lhs_asrAudioSourceGetFrameSize", "lhs_lhs_asrAudioSourceStart", "lhs_lhs_asrAudioSourceSupplyData",
    "lhs_lhs_asrAudioSourceNoMoreData", "lhs_lhs_asrAudioSourceAdvance", "lhs_lhs_asrAudioSourceBreak",
    "lhs_lhs_asrRecCreateResult", "lhs_lhs_asrResGetNbrOfUtterances", "lhs_lhs_asrResGetType",
    "lhs_lhs_asrResGetString", "lhs_lhs_asrResClose", "lhs_lhs_asrFxGetAbnormCondition",
    "lhs_lhs_asrErrGetString",
};
