// The recognizer over the engine's stand-ins: binding, call orders, the grammar, the recognition
// loop's posts and boxes, stopping under a blocked read, and the wrapper file.
#include "hearlo/ASR.h"
#include "hearlo/tests/HearloTestSupport.h"

#include "platform/base/Archive.h"
#include "platform/base/Clock.h"
#include "platform/base/File.h"
#include "platform/media/tests/MediaTestClock.h"
#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

using namespace hearlo_test;

namespace {

// Waits until `done` holds, however long a busy machine takes, short of a hang.
bool Eventually(const std::function<bool()>& done)
{
    return pellix::WaitUntil(done, pellix::media::testing::kPatienceMs);
}

// Hidden popup that takes WM_ASR_EVENT posts. WPARAM is the result code and LPARAM points to a
// CASRResultItem, which is copied at once and checked to carry the same code.
class ResultWnd : public CWnd {
public:
    std::vector<CASRResultItem> items;
    bool CreateHidden() { return CreateEx(0, nullptr, "asr", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0) != FALSE; }
    afx_msg LRESULT OnAsr(WPARAM code, LPARAM item)
    {
        auto copy = *reinterpret_cast<const CASRResultItem*>(item);
        EXPECT_EQ(copy.nCode, static_cast<int>(code));
        items.push_back(copy);
        return 0;
    }
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const auto& i : items)
            codes.push_back(i.nCode);
        return codes;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ResultWnd, CWnd)
    ON_MESSAGE(WM_ASR_EVENT, OnAsr)
END_MESSAGE_MAP()

class TestASR : public CASR {
public:
    using CASR::CreateChain;
    using CASR::PostResult;
    using CASR::TeardownChain;
};

// The engine stand-in a test copied into its own engine folder, with its control functions.
struct Double {
    HMODULE module = nullptr;
    const char* (*Log)() = nullptr;
    void (*Reset)() = nullptr;
    void (*Fail)(const char*, long) = nullptr;
    void (*QueueSamples)(DWORD, DWORD, short) = nullptr;
    void (*SetBlocking)(int) = nullptr;
    void (*QueueAdvance)(DWORD, DWORD, DWORD) = nullptr;
    void (*AddUtterance)(const char*, long) = nullptr;
    void (*SetAbnormCondition)(DWORD) = nullptr;
    const char* (*Grammar)() = nullptr;

    // Loads the library the test copied into its engine folder, the same file the recognizer
    // binds, and looks up its control exports. If the load fails, every pointer stays null.
    explicit Double(const std::string& path)
    {
        module = LoadLibrary(path.c_str());
        if (!module)
            return;
        auto bind = [this](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(reinterpret_cast<void*>(GetProcAddress(module, name)));
        };
        bind(Log, "voconDouble_Log");
        bind(Reset, "voconDouble_Reset");
        bind(Fail, "voconDouble_Fail");
        bind(QueueSamples, "voconDouble_QueueSamples");
        bind(SetBlocking, "voconDouble_SetBlocking");
        bind(QueueAdvance, "voconDouble_QueueAdvance");
        bind(AddUtterance, "voconDouble_AddUtterance");
        bind(SetAbnormCondition, "voconDouble_SetAbnormCondition");
        bind(Grammar, "voconDouble_Grammar");
        Reset();
    }
    ~Double()
    {
        if (module)
            FreeLibrary(module);
    }
    // Splits the call log into one entry per line, so whole call sequences compare as vectors.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(Log());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

class ASRTest : public HearloFixture {
protected:
    // Copies the stand-in variant into a folder of this test and points "SPECHINPUT" at it.
    std::string UseEngine(const char* variant, bool withModel = true)
    {
        // Each call overwrites the library in the same folder, which lets BindingTable try its
        // variants in turn. SPECHINPUT gets the folder in the program's path form, and the model
        // file is written only when asked.
        const auto folder = m_dir / "engine";
        std::filesystem::create_directories(folder);
        const auto lib = folder / "libvocon3200api.so";
        std::filesystem::copy_file(std::filesystem::path(ENGINE_DOUBLES_DIR) / variant / "libvocon3200api.so", lib,
                                   std::filesystem::copy_options::overwrite_existing);
        if (withModel)
            std::ofstream(folder / "vocon3200lngged_compact.dat") << "GERMAN MODEL DATA";
        EXPECT_EQ(m_appKey.SetStringValue("SPECHINPUT", pellix::FromNativePath(folder.string())), ERROR_SUCCESS);
        return lib.string();
    }
    // The engine bound, its model list built and the model loaded.
    static void ReadyEngine(CASR& asr)
    {
        // Load, model list, then initialise is the order the tests rely on. An ASSERT in this
        // helper returns only from the helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(asr.LoadEngine(), 1);
        ASSERT_EQ(asr.BuildModelList(), 0);
        ASSERT_EQ(asr.InitialiseEngine(), 0);
    }
    ResultWnd m_wnd;
};

TEST_F(ASRTest, BindingTable)
{
    struct Case {
        const char* variant;
        int loaded;
        long micMixer;
    } cases[] = {{"complete", 1, 0}, {"nomicmixer", 1, 1000}, {"noclose", 0, 1000}, {"noengine", 0, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        UseEngine(c.variant);
        CASR asr;
        EXPECT_EQ(asr.LoadEngine(), c.loaded);
        EXPECT_EQ(asr.APILoaded(), c.loaded);
        int p = 1;
        DWORD q = 0;
        EXPECT_EQ(asr.EnableMicMixer(1, 0, &p, &q), c.micMixer);
        // An unloaded recognizer keeps the German error text, and its audio-input calls answer
        // 1000 or an empty string.
        if (!c.loaded) {
            EXPECT_EQ(asr.m_strLastError, CString("Spracheingabe kann nicht gestartet werden"));
            DWORD v = 0;
            EXPECT_EQ(asr.audioinGetVersion(&v), 1000);
            EXPECT_EQ(asr.audioinErrorGetString(3), CString());
        }
    }
    // No library in the folder, and a value that is not a string.
    std::filesystem::remove(m_dir / "engine" / "libvocon3200api.so");
    CASR none;
    EXPECT_EQ(none.LoadEngine(), 0);
    EXPECT_EQ(none.m_strLastError, CString("Spracheingabe kann nicht gestartet werden"));
    // A DWORD under SPECHINPUT is refused like a missing path, so the setting must be text.
    ASSERT_EQ(m_appKey.SetDWORDValue("SPECHINPUT", 1), ERROR_SUCCESS);
    CASR number;
    EXPECT_EQ(number.LoadEngine(), 0);
}

TEST_F(ASRTest, CopiesShareOneLibraryReference)
{
    const std::string lib = UseEngine("complete");
    // The original is destroyed and copy unloads, yet assigned still answers, so the library stays
    // loaded while any holder keeps it.
    auto original = std::make_unique<CAbstractAudioinClass>();
    ASSERT_TRUE(original->LoadAPI(pellix::FromNativePath(lib)));
    CAbstractAudioinClass copy(*original);
    CAbstractAudioinClass assigned;
    assigned = copy;
    original.reset();
    DWORD version = 0;
    EXPECT_EQ(copy.audioinGetVersion(&version), 0);
    EXPECT_EQ(version, 0x0302u);
    copy.UnloadAPI();
    EXPECT_EQ(assigned.audioinGetVersion(&version), 0);
}

TEST_F(ASRTest, GrammarTextAndCalls)
{
    // Words come back lowercased, split on '|' and spaces, without duplicates. 'Hund|Katze hund'
    // gives hund and katze, two in all, in any order.
    const std::vector<CString> words = CASR::GrammarWords("Hund|Katze hund");
    EXPECT_EQ(std::set<CString>(words.begin(), words.end()), (std::set<CString>{"hund", "katze"}));
    EXPECT_EQ(words.size(), 2u);

    const std::string lib = UseEngine("complete");
    Double engine(lib);
    CASR asr;
    ASSERT_NO_FATAL_FAILURE(ReadyEngine(asr));
    // The rate is whatever GetFrequency reports, 16000 here.
    EXPECT_EQ(asr.m_nEngineRate, 16000u);
    ASSERT_EQ(asr.CreateGrammar(pellix::FromUtf8("Hund|Bär")), 0);
    EXPECT_EQ(std::string(engine.Grammar()), std::string(asr.GrammarText(pellix::FromUtf8("Hund|Bär"))));
    EXPECT_EQ(std::string(asr.GrammarText("b|a")),
              "#BNF+EM V1.0;\r\n!grammar \"ASR\";\r\n!language \"German\";\r\n!start <Speech>;\r\n<Speech>:b|a;");
    // The 17-byte model file is passed in memory with its size. The lexicon and G2P live only
    // while the grammar is compiled. The grammar length passed is twice the text's length.
    const std::vector<std::string> expected = {
        "lhs_lhs_Initialize(0, GERMAN MODEL DAT, 17, &engine)",
        "lhs_lhs_GetFrequency(engine, &rate)",
        "CreateG2P(engine, &g2p)",
        "CreateLex(engine, &lex)",
        "LexSetG2P(lex, g2p)",
        "CreateGrmFromText(engine, lex, text, " + std::to_string(2 * asr.GrammarText(pellix::FromUtf8("Hund|Bär")).GetLength()) + ", 0, 0, 0, &grammar)",
        "LexClearG2P(lex)",
        "LexClose(&lex)",
        "G2PClose(&g2p)",
        "CreateCtxFromGrammarHandles(engine, &grammar, 1, 0, 0, 0, &context)",
    };
    EXPECT_EQ(engine.Lines(), expected);

    engine.Reset();
    // A failure at LexSetG2P makes CreateGrammar answer 1, and it still closes the lexicon, then
    // the G2P.
    engine.Fail("LexSetG2P", 7);
    EXPECT_EQ(asr.CreateGrammar("a"), 1);
    const auto lines = engine.Lines();
    EXPECT_EQ(lines.back(), "G2PClose(&g2p)");
    EXPECT_EQ(lines[lines.size() - 2], "LexClose(&lex)");
}

TEST_F(ASRTest, LoopPostsResultsAndChainComesDownInOrder)
{
    ASSERT_TRUE(m_wnd.CreateHidden());
    const std::string lib = UseEngine("complete");
    Double engine(lib);
    CASR asr;
    ASSERT_NO_FATAL_FAILURE(ReadyEngine(asr));
    ASSERT_EQ(asr.CreateGrammar("hund|katze"), 0);
    asr.m_pTriggerWnd = &m_wnd;
    engine.Reset();
    // The script: two utterances with their values, abnormal condition 2, a read of 100 samples of
    // 7, a speech event, a result event with an abnormal condition, an empty read, an advance with
    // its second out set, and a timeout read.
    engine.AddUtterance("hund", 5000);
    engine.AddUtterance("k\xE4tzchen", 3000);
    engine.SetAbnormCondition(2);
    engine.QueueSamples(AUDIOIN_DATA, 100, 7);
    engine.QueueAdvance(LH_EVENT_SPEECH, 0, 0);
    engine.QueueAdvance(LH_EVENT_RESULT | LH_EVENT_ABNORMCOND, 0, 1);
    engine.QueueSamples(AUDIOIN_DATA, 0, 0);
    engine.QueueAdvance(0, 1, 0);
    engine.QueueSamples(AUDIOIN_TIMEOUT, 0, 0);

    ASSERT_EQ(asr.StartRecognition(), 1);
    // The run's last post is code 2, so this waits for the loop to finish its timeout path.
    ASSERT_TRUE(Eventually([&] { return !m_wnd.items.empty() && m_wnd.items.back().nCode == 2; }));
    // Queued boxes are shown here, so the sink holds the AUDIOIN_TIMEOUT text afterwards.
    asr.FlushBoxes();
    asr.StopRecognition();

    // The code-12 posts carry the utterances in result order with index and value; the code-9 post
    // carries the abnormal condition's text.
    EXPECT_EQ(m_wnd.Codes(), (std::vector<int>{1, 4, 11, 12, 12, 13, 9, 1, 2}));
    EXPECT_EQ(m_wnd.items[3].strText, CString("hund"));
    EXPECT_EQ(m_wnd.items[3].nValue, 5000);
    EXPECT_EQ(m_wnd.items[3].nIndex, 0);
    EXPECT_EQ(m_wnd.items[4].strText, CString("k\xE4tzchen"));
    EXPECT_EQ(m_wnd.items[4].nIndex, 1);
    EXPECT_EQ(m_wnd.items[6].strText, CString("Signal Too Soft"));
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text, CString("STATUS: AUDIOIN_TIMEOUT"));
    EXPECT_EQ(m_messages.shown()[0].caption, CString("Audioin Status Info"));

    // The chain is built source to fx to jump-back buffer to recognizer before audio opens. The
    // 100 samples of 7 reach SupplyData as 7 and 200, twice the sample count. Each result string
    // is fetched twice, first with a null buffer. At the end, audio closes before context and
    // grammar; then consumers are released from the recognizer back to the source, and each object
    // is closed.
    const std::vector<std::string> expected = {
        "CreateAudioSource(engine, &source)", "CreateFx(engine, &fx)", "CreateJumpBackBuf(engine, &buffer)",
        "CreateRec(engine, &rec)", "FxSetParamList(fx, (0,1) (1,1) (6,1000) 3)", "RecSetParamList(rec, (0,1) 1)",
        "AudioSourceSetConsumer(source, fx)", "FxSetJumpbackConsumer(fx, buffer)",
        "JumpBackBufSetConsumer(buffer, rec)", "RecLoadContext(rec, context, 1, 0, 0)",
        "RecSetAllOptimalValues(rec)", "lhs_audioinOpen(-1, &handle)", "AudioSourceGetFrameSize(source, &frame)",
        "lhs_audioinStart(handle)", "AudioSourceStart(source)", "lhs_audioinGetSamples(handle, 1600)",
        "AudioSourceSupplyData(source, 7, 200)", "AudioSourceAdvance(source)", "AudioSourceAdvance(source)",
        "RecCreateResult(rec, &result)", "ResGetNbrOfUtterances(result, &count)", "ResGetType(result, &type)",
        "ResGetString(result, 0, &value, null, &length)", "ResGetString(result, 0, &value, buffer, &length)",
        "ResGetString(result, 1, &value, null, &length)", "ResGetString(result, 1, &value, buffer, &length)",
        "ResClose(&result)", "FxGetAbnormCondition(fx, &condition)", "lhs_audioinGetSamples(handle, 1600)",
        "AudioSourceNoMoreData(source)", "AudioSourceAdvance(source)", "AudioSourceStart(source)",
        "lhs_audioinGetSamples(handle, 1600)", "AudioSourceBreak(source)", "lhs_audioinStop(handle)",
        "lhs_audioinClose(handle)", "CtxClose(&context)", "GrmClose(&grammar)", "RecUnloadContext(rec, null)",
        "JumpBackBufReleaseConsumer(buffer)", "FxReleaseJumpbackConsumer(fx)", "AudioSourceReleaseConsumer(source)",
        "RecClose(&rec)", "JumpBackBufClose(&buffer)", "FxClose(&fx)", "AudioSourceClose(&source)"};
    const std::vector<std::string> lines = engine.Lines();
    // Compares position by position up to the longer list, filling with empty strings, so a
    // failure names the first differing call and its index.
    for (size_t i = 0; i < std::max(lines.size(), expected.size()); ++i)
        EXPECT_EQ(i < lines.size() ? lines[i] : "", i < expected.size() ? expected[i] : "") << i;
}

TEST_F(ASRTest, ChainTeardownRunsWholeAfterAFailedBuildAndStopsAtAFailingStep)
{
    const std::string lib = UseEngine("complete");
    Double engine(lib);
    TestASR asr;
    ASSERT_NO_FATAL_FAILURE(ReadyEngine(asr));
    const std::vector<std::string> teardown = {
        "RecUnloadContext(rec, null)", "JumpBackBufReleaseConsumer(buffer)", "FxReleaseJumpbackConsumer(fx)",
        "AudioSourceReleaseConsumer(source)", "RecClose(&rec)", "JumpBackBufClose(&buffer)", "FxClose(&fx)",
        "AudioSourceClose(&source)"};
    // The engine's calls after the eleven of a build that got to its last step.
    auto teardownCalls = [&] {
        const std::vector<std::string> lines = engine.Lines();
        return std::vector<std::string>(lines.begin() + std::min<size_t>(lines.size(), 11), lines.end());
    };

    // A build that fails takes the whole chain down, whatever of the teardown fails too.
    engine.Reset();
    // Failing the build's last step makes CreateChain answer 1 and run all eight teardown calls,
    // even though FxReleaseJumpbackConsumer fails on the way.
    engine.Fail("RecSetAllOptimalValues", 5);
    engine.Fail("FxReleaseJumpbackConsumer", 6);
    EXPECT_EQ(asr.CreateChain(), 1);
    EXPECT_EQ(teardownCalls(), teardown);

    // The teardown of a stop ends at its first failing step.
    engine.Reset();
    engine.Fail("FxReleaseJumpbackConsumer", 6);
    ASSERT_EQ(asr.CreateChain(), 0);
    // A direct teardown answers 1 and stops after the failing third call, so the five later calls
    // never happen.
    EXPECT_EQ(asr.TeardownChain(), 1);
    EXPECT_EQ(teardownCalls(), std::vector<std::string>(teardown.begin(), teardown.begin() + 3));
}

TEST_F(ASRTest, StopEndsALoopBlockedInTheAudioInput)
{
    ASSERT_TRUE(m_wnd.CreateHidden());
    const std::string lib = UseEngine("complete");
    Double engine(lib);
    CASR asr;
    ASSERT_EQ(asr.LoadEngine(), 1);
    asr.m_pTriggerWnd = &m_wnd;
    // Reads now block, and the wait below confirms the loop is inside one before stopping.
    engine.SetBlocking(1);
    ASSERT_EQ(asr.StartRecognition(), 1);
    ASSERT_TRUE(Eventually(
        [&] { return std::string(engine.Log()).find("lhs_audioinGetSamples") != std::string::npos; }));
    // A second start while the loop runs answers 0.
    EXPECT_EQ(asr.StartRecognition(), 0);
    // Stop must end the blocked read. The loop still posts its final code 2, and the audio input
    // is closed before the context.
    asr.StopRecognition();
    EXPECT_EQ(asr.IsRunning(), 0);
    ASSERT_TRUE(Eventually([&] { return !m_wnd.items.empty() && m_wnd.items.back().nCode == 2; }));
    const std::string log = engine.Log();
    EXPECT_LT(log.find("lhs_audioinClose"), log.find("CtxClose"));
}

TEST_F(ASRTest, RingOfThirtyAndItemsTravelByValue)
{
    ASSERT_TRUE(m_wnd.CreateHidden());
    TestASR asr;
    // This refused post does not advance the ring, since the first real post moves m_nItemPos from
    // 0 to 1.
    EXPECT_EQ(asr.PostResult(12, "x", 0, 0), 0); // no trigger window
    asr.m_pTriggerWnd = &m_wnd;
    for (int i = 0; i < 31; ++i) {
        EXPECT_EQ(asr.PostResult(12, "w", i, i), 1);
        if (i == 0) {
            EXPECT_EQ(asr.m_nItemPos, 1u);
        }
    }
    // Indices 1..29, 0, then the 31st post takes the first one's again.
    EXPECT_EQ(asr.m_nItemPos, 1u);
    EXPECT_EQ(asr.m_arItems[1].nValue, 30);
    // Pumping delivers all 31 posts in order with values 0 to 30, although slot 1 was overwritten
    // before delivery, so each post carries its own item.
    pellix::ui::PumpMessages();
    ASSERT_EQ(m_wnd.items.size(), 31u);
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(m_wnd.items[i].nValue, i);
}

TEST_F(ASRTest, MicGainThroughTheOpenInput)
{
    const std::string lib = UseEngine("complete");
    Double engine(lib);
    CASR asr;
    ASSERT_EQ(asr.LoadEngine(), 1);
    // Before the input is opened, the gain reads -1 and SaveMicGain answers 0.
    EXPECT_EQ(asr.GetMicGain(), -1);
    EXPECT_EQ(asr.SaveMicGain(kAppKey), 0);
    ASSERT_EQ(asr.audioinOpen(0xFFFFFFFFu), 0);
    ASSERT_EQ(m_appKey.SetDWORDValue("ASRMicGain", 0x12345), ERROR_SUCCESS);
    // The stored 0x12345 comes back as 0x2345, its low 16 bits.
    EXPECT_EQ(asr.ReadMicGain(kAppKey), 1);
    EXPECT_EQ(asr.GetMicGain(), 0x2345);
    EXPECT_EQ(asr.SetMicGain(0x1000), 1);
    EXPECT_EQ(asr.SaveMicGain(kAppKey), 1);
    DWORD stored = 0;
    ASSERT_EQ(m_appKey.QueryDWORDValue("ASRMicGain", stored), ERROR_SUCCESS);
    EXPECT_EQ(stored, 0x1000u);
    engine.Fail("lhs_audioinGetVolume", 4);
    // A failing volume query answers -2, distinct from the -1 of no open input.
    EXPECT_EQ(asr.GetMicGain(), -2);
    asr.audioinClose();
}

TEST_F(ASRTest, WrapperFileRoundTripAndALyingCount)
{
    const CString path = pellix::FromNativePath((m_dir / "asr.dat").string());
    CASR out;
    out.m_pDataBlock = {1, 2, 3, 4, 5};
    // A five-byte data block saved and opened again comes back equal, with its size set.
    ASSERT_TRUE(out.OnSaveDocument(path, FALSE));
    CASR in;
    ASSERT_TRUE(in.OnOpenDocument(path, FALSE));
    EXPECT_EQ(in.m_pDataBlock, out.m_pDataBlock);
    EXPECT_EQ(in.m_nDataSize, 5u);

    // 1, then a count of a gigabyte over five bytes.
    const unsigned char lying[] = {1, 0, 0, 0, 0, 0, 0, 0x40, 9, 9, 9, 9, 9};
    std::ofstream(m_dir / "lying.dat", std::ios::binary).write(reinterpret_cast<const char*>(lying), sizeof lying);
    CASR refused;
    refused.m_pDataBlock = {7};
    // The stated count exceeds the five bytes that follow, so opening fails and the block keeps
    // its earlier {7}.
    EXPECT_FALSE(refused.OnOpenDocument(pellix::FromNativePath((m_dir / "lying.dat").string()), FALSE));
    EXPECT_EQ(refused.m_pDataBlock, std::vector<unsigned char>{7});
}

} // namespace
