// A stand-in of the recognition engine for tests: it logs every call with its arguments and plays
// what the test scripted (samples, events, results, abnormal conditions, failing calls).
#include "hearlo/VoconApi.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Every exported function gets C linkage and default visibility, so a loader that looks symbols up
// by name finds them even when the rest of the library is built hidden.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One scripted reply of lhs_audioinGetSamples: the status it reports and count copies of value,
// cut to the room the caller offers.
struct SampleBlock {
    DWORD status;
    DWORD count;
    short value;
};
// One scripted reply of lhs_lhs_asrAudioSourceAdvance; with none queued the reply is 0 events, 0
// restart and more data 1.
struct Advance {
    DWORD events;
    DWORD restart;
    DWORD moreData;
};
// One entry of the scripted result, read by index through lhs_lhs_asrResGetString; value is handed
// back as given.
struct Utterance {
    std::string text; // Windows-1252
    long value;
};

// All scripted and recorded data, shared by every thread that calls in; each access takes mutex,
// and wake lets a waiting GetSamples see a new block or a stop.
struct State {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::string> log;
    // Holds the text voconDouble_Log returns, so that pointer stays valid until the next Log call
    // rebuilds it; Reset leaves it alone.
    std::string logText;
    // Return code per logged call name; a name absent here makes the call return 0.
    std::map<std::string, long> failures;
    std::deque<SampleBlock> samples;
    std::deque<Advance> advances;
    std::vector<Utterance> result;
    DWORD abnormal = 0;
    // 30000 is the start value, restored by voconDouble_Reset.
    DWORD volume = 30000;
    bool stopped = false;
    bool blocking = false;
    std::string grammar;
};

// A function-local static is built on first use, so an exported call that arrives before any other
// set-up still finds the state constructed.
State& S()
{
    static State state;
    return state;
}

// Objects are named by what they are; the handle carries the name.
LH_OBJ Obj(const char* kind) { return LH_OBJ{const_cast<char*>(kind), const_cast<char*>(kind)}; }
// Reads the kind back from pObj; a handle cleared by Close logs as "null".
std::string Name(LH_OBJ h) { return h.pObj ? static_cast<const char*>(h.pObj) : "null"; }

// Every entry point goes through here: the call is logged under the lock, then the scripted code
// for its name is returned. The log line is written even when the call is made to fail.
long Call(const std::string& name, const std::string& args)
{
    std::lock_guard lock(S().mutex);
    S().log.push_back(name + "(" + args + ")");
    auto it = S().failures.find(name);
    return it == S().failures.end() ? 0 : it->second;
}

// out receives a handle naming kind only on success; on a scripted failure it is left as it was.
long Create(const char* name, LH_OBJ engine, LH_OBJ* out, const char* kind)
{
    const long rc = Call(name, Name(engine) + ", &" + kind);
    if (rc == 0 && out)
        *out = Obj(kind);
    return rc;
}

// The handle is cleared only on success; a failed close leaves it unchanged.
long Close(const char* name, LH_OBJ* h)
{
    const long rc = Call(name, "&" + (h ? Name(*h) : std::string("null")));
    if (rc == 0 && h)
        *h = LH_OBJ{nullptr, nullptr};
    return rc;
}

} // namespace

// --- control for the tests ----------------------------------------------------------------

EXPORT const char* voconDouble_Log()
{
    // The text is rebuilt from all lines on each call, one line per call made since the last
    // Reset.
    std::lock_guard lock(S().mutex);
    S().logText.clear();
    for (const auto& line : S().log)
        S().logText += line + "\n";
    return S().logText.c_str();
}
// Returns every field but logText to its start value; failures scripted before a Reset are
// forgotten.
EXPORT void voconDouble_Reset()
{
    std::lock_guard lock(S().mutex);
    S().log.clear();
    S().failures.clear();
    S().samples.clear();
    S().advances.clear();
    S().result.clear();
    S().abnormal = 0;
    S().volume = 30000;
    S().stopped = false;
    S().blocking = false;
    S().grammar.clear();
}
EXPORT void voconDouble_Fail(const char* name, long code)
{
    std::lock_guard lock(S().mutex);
    // A later Fail for the same name replaces the code; only Reset removes one.
    S().failures[name] = code;
}
EXPORT void voconDouble_QueueSamples(DWORD status, DWORD count, short value)
{
    std::lock_guard lock(S().mutex);
    S().samples.push_back({status, count, value});
    // Wakes a GetSamples that waits in blocking mode.
    S().wake.notify_all();
}
// With blocking on, GetSamples waits for a queued block or for the input to be stopped.
EXPORT void voconDouble_SetBlocking(int on)
{
    std::lock_guard lock(S().mutex);
    S().blocking = on != 0;
}
EXPORT void voconDouble_QueueAdvance(DWORD events, DWORD restart, DWORD moreData)
{
    std::lock_guard lock(S().mutex);
    S().advances.push_back({events, restart, moreData});
}
EXPORT void voconDouble_AddUtterance(const char* text, long value)
{
    std::lock_guard lock(S().mutex);
    S().result.push_back({text, value});
}
EXPORT void voconDouble_SetAbnormCondition(DWORD condition)
{
    std::lock_guard lock(S().mutex);
    S().abnormal = condition;
}
EXPORT const char* voconDouble_Grammar()
{
    std::lock_guard lock(S().mutex);
    return S().grammar.c_str();
}
EXPORT DWORD voconDouble_Volume()
{
    std::lock_guard lock(S().mutex);
    return S().volume;
}

// --- the engine ---------------------------------------------------------------------------

#ifndef VOCON_DOUBLE_NOENGINE
EXPORT long lhs_lhs_Initialize(void* reserved, const void* data, DWORD size, LH_OBJ* engine)
{
    // At most the first 16 bytes of data are logged, copied as raw bytes; with a size of 4 only 4
    // bytes are read.
    std::string head(static_cast<const char*>(data), std::min<DWORD>(size, 16));
    const long rc = Call("lhs_lhs_Initialize", std::to_string(reinterpret_cast<uintptr_t>(reserved)) + ", " + head +
                                                   ", " + std::to_string(size) + ", &engine");
    // engine is written only on success.
    if (rc == 0)
        *engine = Obj("engine");
    return rc;
}
#endif
EXPORT long lhs_lhs_GetFrequency(LH_OBJ engine, DWORD* rate)
{
    const long rc = Call("lhs_lhs_GetFrequency", Name(engine) + ", &rate");
    // The rate 16000 is written only when the call is not scripted to fail.
    if (rc == 0)
        *rate = 16000;
    return rc;
}
EXPORT long lhs_lhs_UnInitialize(LH_OBJ* engine) { return Close("lhs_lhs_UnInitialize", engine); }

// The log uses shortened names such as "CreateG2P", so voconDouble_Fail must be given these, not
// the exported names.
EXPORT long lhs_lhs_asrCreateG2P(LH_OBJ e, LH_OBJ* o) { return Create("CreateG2P", e, o, "g2p"); }
EXPORT long lhs_lhs_asrCreateLex(LH_OBJ e, LH_OBJ* o) { return Create("CreateLex", e, o, "lex"); }
EXPORT long lhs_lhs_asrLexSetG2P(LH_OBJ lex, LH_OBJ g2p) { return Call("LexSetG2P", Name(lex) + ", " + Name(g2p)); }
EXPORT long lhs_lhs_asrCreateGrmFromText(LH_OBJ e, LH_OBJ lex, const LH_CHAR16* text, DWORD bytes, void* a, void* b,
                                         void* c, LH_OBJ* grammar)
{
    std::string narrow;
    // bytes/2 units are read, so an odd byte count drops its last byte. A unit below 256 becomes
    // one char, so 0xE4 stays the single byte 0xE4; any higher unit becomes '?'.
    for (DWORD i = 0; i < bytes / 2; ++i)
        narrow += text[i] < 256 ? static_cast<char>(text[i]) : '?';
    {
        std::lock_guard lock(S().mutex);
        S().grammar = narrow;
    }
    const long rc = Call("CreateGrmFromText", Name(e) + ", " + Name(lex) + ", text, " + std::to_string(bytes) + ", " +
                                                  std::to_string(reinterpret_cast<uintptr_t>(a)) + ", " +
                                                  std::to_string(reinterpret_cast<uintptr_t>(b)) + ", " +
                                                  std::to_string(reinterpret_cast<uintptr_t>(c)) + ", &grammar");
    if (rc == 0)
        *grammar = Obj("grammar");
    return rc;
}
EXPORT long lhs_lhs_asrLexClearG2P(LH_OBJ lex) { return Call("LexClearG2P", Name(lex)); }
EXPORT long lhs_lhs_asrLexClose(LH_OBJ* h) { return Close("LexClose", h); }
EXPORT long lhs_lhs_asrG2PClose(LH_OBJ* h) { return Close("G2PClose", h); }
EXPORT long lhs_lhs_asrCreateCtxFromGrammarHandles(LH_OBJ e, LH_OBJ* grammars, DWORD count, void* a, void* b, void* c,
                                                   LH_OBJ* ctx)
{
    // Only the first grammar handle is named in the log, whatever count says.
    const long rc = Call("CreateCtxFromGrammarHandles",
                         Name(e) + ", &" + Name(*grammars) + ", " + std::to_string(count) + ", " +
                             std::to_string(reinterpret_cast<uintptr_t>(a)) + ", " +
                             std::to_string(reinterpret_cast<uintptr_t>(b)) + ", " +
                             std::to_string(reinterpret_cast<uintptr_t>(c)) + ", &context");
    if (rc == 0)
        *ctx = Obj("context");
    return rc;
}
EXPORT long lhs_lhs_asrCtxClose(LH_OBJ* h) { return Close("CtxClose", h); }
EXPORT long lhs_lhs_asrGrmClose(LH_OBJ* h) { return Close("GrmClose", h); }

EXPORT long lhs_lhs_asrCreateAudioSource(LH_OBJ e, LH_OBJ* o) { return Create("CreateAudioSource", e, o, "source"); }
EXPORT long lhs_lhs_asrCreateFx(LH_OBJ e, LH_OBJ* o) { return Create("CreateFx", e, o, "fx"); }
EXPORT long lhs_lhs_asrCreateJumpBackBuf(LH_OBJ e, LH_OBJ* o) { return Create("CreateJumpBackBuf", e, o, "buffer"); }
EXPORT long lhs_lhs_asrCreateRec(LH_OBJ e, LH_OBJ* o) { return Create("CreateRec", e, o, "rec"); }
// Each pair is logged as "(id,value) " followed by the count; pairs (1,5) and (2,0) give "(1,5)
// (2,0) 2".
static std::string Pairs(const LH_PARAM_PAIR* pairs, DWORD count)
{
    std::string s;
    for (DWORD i = 0; i < count; ++i)
        s += "(" + std::to_string(pairs[i].id) + "," + std::to_string(pairs[i].value) + ") ";
    return s + std::to_string(count);
}
EXPORT long lhs_lhs_asrFxSetParamList(LH_OBJ fx, const LH_PARAM_PAIR* p, DWORD n)
{
    return Call("FxSetParamList", Name(fx) + ", " + Pairs(p, n));
}
EXPORT long lhs_lhs_asrRecSetParamList(LH_OBJ rec, const LH_PARAM_PAIR* p, DWORD n)
{
    return Call("RecSetParamList", Name(rec) + ", " + Pairs(p, n));
}
EXPORT long lhs_lhs_asrAudioSourceSetConsumer(LH_OBJ a, LH_OBJ b)
{
    return Call("AudioSourceSetConsumer", Name(a) + ", " + Name(b));
}
EXPORT long lhs_lhs_asrFxSetJumpbackConsumer(LH_OBJ a, LH_OBJ b)
{
    return Call("FxSetJumpbackConsumer", Name(a) + ", " + Name(b));
}
EXPORT long lhs_lhs_asrJumpBackBufSetConsumer(LH_OBJ a, LH_OBJ b)
{
    return Call("JumpBackBufSetConsumer", Name(a) + ", " + Name(b));
}
EXPORT long lhs_lhs_asrRecLoadContext(LH_OBJ rec, LH_OBJ ctx, DWORD n, void* a, void* b)
{
    return Call("RecLoadContext", Name(rec) + ", " + Name(ctx) + ", " + std::to_string(n) + ", " +
                                      std::to_string(reinterpret_cast<uintptr_t>(a)) + ", " +
                                      std::to_string(reinterpret_cast<uintptr_t>(b)));
}
EXPORT long lhs_lhs_asrRecSetAllOptimalValues(LH_OBJ rec) { return Call("RecSetAllOptimalValues", Name(rec)); }
EXPORT long lhs_lhs_asrRecUnloadContext(LH_OBJ rec, LH_OBJ ctx)
{
    return Call("RecUnloadContext", Name(rec) + ", " + Name(ctx));
}
EXPORT long lhs_lhs_asrJumpBackBufReleaseConsumer(LH_OBJ h) { return Call("JumpBackBufReleaseConsumer", Name(h)); }
EXPORT long lhs_lhs_asrFxReleaseJumpbackConsumer(LH_OBJ h) { return Call("FxReleaseJumpbackConsumer", Name(h)); }
EXPORT long lhs_lhs_asrAudioSourceReleaseConsumer(LH_OBJ h) { return Call("AudioSourceReleaseConsumer", Name(h)); }
EXPORT long lhs_lhs_asrRecClose(LH_OBJ* h) { return Close("RecClose", h); }
EXPORT long lhs_lhs_asrJumpBackBufClose(LH_OBJ* h) { return Close("JumpBackBufClose", h); }
EXPORT long lhs_lhs_asrFxClose(LH_OBJ* h) { return Close("FxClose", h); }
EXPORT long lhs_lhs_asrAudioSourceClose(LH_OBJ* h) { return Close("AudioSourceClose", h); }

EXPORT long lhs_lhs_asrAudioSourceGetFrameSize(LH_OBJ h, DWORD* frame)
{
    // On success the frame size is 320.
    const long rc = Call("AudioSourceGetFrameSize", Name(h) + ", &frame");
    if (rc == 0)
        *frame = 320;
    return rc;
}
EXPORT long lhs_lhs_asrAudioSourceStart(LH_OBJ h) { return Call("AudioSourceStart", Name(h)); }
EXPORT long lhs_lhs_asrAudioSourceSupplyData(LH_OBJ h, const short* samples, DWORD bytes)
{
    // Only the first sample and the byte count are logged; with 0 bytes, samples is not read.
    return Call("AudioSourceSupplyData", Name(h) + ", " + std::to_string(bytes ? samples[0] : 0) + ", " +
                                             std::to_string(bytes));
}
EXPORT long lhs_lhs_asrAudioSourceNoMoreData(LH_OBJ h) { return Call("AudioSourceNoMoreData", Name(h)); }
EXPORT long lhs_lhs_asrAudioSourceAdvance(LH_OBJ h, DWORD* events, DWORD* restart, DWORD* more)
{
    // A call scripted to fail still uses up one queued reply and still writes it to the out
    // parameters.
    const long rc = Call("AudioSourceAdvance", Name(h));
    std::lock_guard lock(S().mutex);
    // With nothing queued the reply says no events, no restart and more data to come.
    Advance next{0, 0, 1};
    if (!S().advances.empty()) {
        next = S().advances.front();
        S().advances.pop_front();
    }
    *events = next.events;
    *restart = next.restart;
    *more = next.moreData;
    return rc;
}
EXPORT long lhs_lhs_asrAudioSourceBreak(LH_OBJ h) { return Call("AudioSourceBreak", Name(h)); }

EXPORT long lhs_lhs_asrRecCreateResult(LH_OBJ rec, LH_OBJ* res)
{
    const long rc = Call("RecCreateResult", Name(rec) + ", &result");
    if (rc == 0)
        *res = Obj("result");
    return rc;
}
EXPORT long lhs_lhs_asrResGetNbrOfUtterances(LH_OBJ res, DWORD* count)
{
    // The count is the number of added utterances and is written whatever the scripted code is.
    const long rc = Call("ResGetNbrOfUtterances", Name(res) + ", &count");
    std::lock_guard lock(S().mutex);
    *count = static_cast<DWORD>(S().result.size());
    return rc;
}
EXPORT long lhs_lhs_asrResGetType(LH_OBJ res, DWORD* type)
{
    // The type written is 0 on every call.
    const long rc = Call("ResGetType", Name(res) + ", &type");
    *type = 0;
    return rc;
}
// Two-step use: with a null buffer only the needed length is reported; with a buffer of at least
// that length the text is copied too. An index past the result returns 15 before value or length
// is touched; a buffer that is too short returns 16 with value written and length unchanged.
EXPORT long lhs_lhs_asrResGetString(LH_OBJ res, DWORD index, long* value, LH_CHAR16* buffer, DWORD* length)
{
    const long rc = Call("ResGetString", Name(res) + ", " + std::to_string(index) + ", &value, " +
                                             (buffer ? "buffer" : "null") + ", &length");
    std::lock_guard lock(S().mutex);
    if (index >= S().result.size())
        return 15;
    const Utterance& u = S().result[index];
    *value = u.value;
    // The length counts the terminating zero.
    const DWORD needed = static_cast<DWORD>(u.text.size() + 1);
    if (buffer) {
        if (*length < needed)
            return 16;
        for (size_t i = 0; i < u.text.size(); ++i)
            buffer[i] = static_cast<unsigned char>(u.text[i]);
        buffer[u.text.size()] = 0;
    }
    *length = needed;
    // The scripted code is returned only after the copy, so a call made to fail still fills the
    // buffer.
    return rc;
}
EXPORT long lhs_lhs_asrResClose(LH_OBJ* h) { return Close("ResClose", h); }
EXPORT long lhs_lhs_asrFxGetAbnormCondition(LH_OBJ fx, DWORD* condition)
{
    const long rc = Call("FxGetAbnormCondition", Name(fx) + ", &condition");
    std::lock_guard lock(S().mutex);
    *condition = S().abnormal;
    return rc;
}
EXPORT const char* lhs_lhs_asrErrGetString(long code)
{
    // The text returned is one literal, the same for every code.
    Call("ErrGetString", std::to_string(code));
    return "engine error";
}

// --- audio input --------------------------------------------------------------------------

EXPORT long lhs_audioinGetSamplingFrequency(HAUDIOIN h, DWORD* rate)
{
    // The rate is written whatever the scripted code is.
    const long rc = Call("lhs_audioinGetSamplingFrequency", h ? "handle" : "null");
    *rate = 16000;
    return rc;
}
EXPORT long lhs_audioinOpen(DWORD device, HAUDIOIN* h)
{
    // device is logged as a signed 32-bit number, so 0xFFFFFFFF shows as -1.
    const long rc = Call("lhs_audioinOpen", std::to_string(static_cast<long>(static_cast<int32_t>(device))) + ", &handle");
    if (rc == 0) {
        *h = const_cast<char*>("audioin");
        std::lock_guard lock(S().mutex);
        // Opening clears stopped, so after a reopen a blocking GetSamples waits again.
        S().stopped = false;
    }
    return rc;
}
#ifndef VOCON_DOUBLE_NOCLOSE
EXPORT long lhs_audioinClose(HAUDIOIN h) { return Call("lhs_audioinClose", h ? "handle" : "null"); }
#endif
EXPORT long lhs_audioinStart(HAUDIOIN h) { return Call("lhs_audioinStart", h ? "handle" : "null"); }
EXPORT long lhs_audioinStop(HAUDIOIN h)
{
    const long rc = Call("lhs_audioinStop", h ? "handle" : "null");
    std::lock_guard lock(S().mutex);
    // stopped is set even when the call is scripted to fail, and notify_all releases any
    // GetSamples that is waiting.
    S().stopped = true;
    S().wake.notify_all();
    return rc;
}
EXPORT long lhs_audioinGetSamples(HAUDIOIN h, DWORD* count, void* buffer, _AUDIOIN_INFO* info)
{
    // On entry *count is the room in buffer, counted in samples.
    const long rc = Call("lhs_audioinGetSamples", std::string(h ? "handle" : "null") + ", " + std::to_string(*count));
    std::unique_lock lock(S().mutex);
    // The wait has no timeout; a stop with nothing queued falls through to the empty reply below.
    if (S().blocking)
        S().wake.wait(lock, [] { return S().stopped || !S().samples.empty(); });
    // With nothing queued the reply is AUDIOIN_DATA with zero samples.
    SampleBlock block{AUDIOIN_DATA, 0, 0};
    if (!S().samples.empty()) {
        block = S().samples.front();
        S().samples.pop_front();
    }
    // A block larger than the room is cut and the rest is dropped, not kept: a block of 500 with
    // room for 320 copies 320 and loses 180.
    const DWORD n = std::min(block.count, *count);
    auto* samples = static_cast<short*>(buffer);
    for (DWORD i = 0; i < n; ++i)
        samples[i] = block.value;
    *count = n;
    // info is zeroed, so eStatus is the only field that carries a value.
    std::memset(info, 0, sizeof *info);
    info->eStatus = block.status;
    return rc;
}
EXPORT long lhs_audioinGetVersion(DWORD* version)
{
    // The version written is fixed and is set even when the call is scripted to fail.
    const long rc = Call("lhs_audioinGetVersion", "&version");
    *version = 0x0302;
    return rc;
}
EXPORT long lhs_audioinGetVolume(HAUDIOIN h, DWORD* volume)
{
    const long rc = Call("lhs_audioinGetVolume", h ? "handle" : "null");
    std::lock_guard lock(S().mutex);
    *volume = S().volume;
    return rc;
}
EXPORT long lhs_audioinSetVolume(HAUDIOIN h, DWORD volume)
{
    const long rc = Call("lhs_audioinSetVolume", std::string(h ? "handle" : "null") + ", " + std::to_string(volume));
    // The volume changes only on success, so after a failed set GetVolume still reports the old
    // value.
    if (rc == 0) {
        std::lock_guard lock(S().mutex);
        S().volume = volume;
    }
    return rc;
}
EXPORT const char* lhs_audioinErrorGetString(long code)
{
    Call("lhs_audioinErrorGetString", std::to_string(code));
    return "audio input error";
}
#ifndef VOCON_DOUBLE_NOMICMIXER
EXPORT long lhs_audioinEnableMicMixer(int a, int b, int* p, DWORD* q)
{
    // Each pointer is logged by the value it points to, or by -1 or 0 when it is null.
    return Call("lhs_audioinEnableMicMixer", std::to_string(a) + ", " + std::to_string(b) + ", " +
                                                 std::to_string(p ? *p : -1) + ", " + std::to_string(q ? *q : 0));
}
#endif
EXPORT long lhs_audioinEnableLineMixer(int n, int* q, DWORD* p, int* q2)
{
    return Call("lhs_audioinEnableLineMixer", std::to_string(n) + ", " + std::to_string(q ? *q : -1) + ", " +
                                                  std::to_string(p ? *p : 0) + ", " + std::to_string(q2 ? *q2 : -1));
}
