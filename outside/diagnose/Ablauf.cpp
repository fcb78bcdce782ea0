/*
 * Runs one exercise as a state machine on the platform clock. Start builds the pass order and
 * clears the statistics. Update moves Fixation or Pause to Word, and Word to Answer, once their
 * times pass. Each accepted answer records one entry and begins the next item. Settings are read
 * from the borrowed dialog object at every step. In the speaking test type each word is spoken
 * once after the speak delay, by a bound speaker or else a lazily made CTalkoraSprecher. Choice
 * mode builds up to four shuffled options for each word.
 */
#include "Ablauf.h"

#include "Sprecher.h"
#include "platform/base/Clock.h"

#include <algorithm>
#include <numeric>

namespace {

// Fewer than this many passes would show nothing; more than this is a broken setting.
constexpr int kMaxPasses = 1000;
constexpr int kChoices = 4; // the word among three distractors

} // namespace

// A seed of 0 is replaced by a random_device value, so only a nonzero seed gives a repeatable
// order and repeatable distractors.
CDiagnoseAblauf::CDiagnoseAblauf(CEinstellungenDialog& settings, std::vector<CString> words, Mode mode, uint32_t seed)
    : m_Settings(settings), m_Words(std::move(words)), m_Mode(mode), m_Rng(seed ? seed : std::random_device{}())
{
}

bool CDiagnoseAblauf::IsFlashType(int type)
{
    return (type >= 0 && type <= 8) || type == 17 || type == 22;
}

uint64_t CDiagnoseAblauf::Now() const { return pellix::GetClock().NowMs(); }

// Before Start, after the last item, or at any other out-of-range index, the static empty string
// is returned, so callers always get a valid reference.
const CString& CDiagnoseAblauf::GetWord() const
{
    static const CString none;
    if (m_nIndex < 0 || m_nIndex >= GetTotal())
        return none;
    return m_Words[static_cast<size_t>(m_Order[static_cast<size_t>(m_nIndex)])];
}

void CDiagnoseAblauf::Start()
{
    // A pass is one word shown. The list is gone through in shuffled rounds until the passes
    // are used up: a long list shows a new choice of its words each run, a short one comes round
    // again, and the count the learner set is the length of the run whatever the list's size.
    m_Order.clear();
    // The pass count is clamped to 1..1000. Example: 7 passes over 3 words takes two full shuffled
    // rounds of 3, then 1 word from a third round. With no words the loop never runs, the order is
    // empty and BeginItem finishes the run at once.
    const size_t passes = static_cast<size_t>(std::clamp(m_Settings.m_nPassCount, 1, kMaxPasses));
    std::vector<int> round(m_Words.size());
    std::iota(round.begin(), round.end(), 0);
    while (!round.empty() && m_Order.size() < passes) {
        std::shuffle(round.begin(), round.end(), m_Rng);
        // Never the same word twice in a row where two rounds meet.
        if (!m_Order.empty() && round.size() > 1 && round.front() == m_Order.back())
            std::swap(round.front(), round.back());
        const size_t take = std::min(round.size(), passes - m_Order.size());
        m_Order.insert(m_Order.end(), round.begin(), round.begin() + static_cast<std::ptrdiff_t>(take));
    }
    m_Statistik = CDiagnoseStatistik();
    m_Statistik.m_nTestType = m_Settings.m_eTestType;
    m_Statistik.m_nRunMode = m_Mode;
    m_Statistik.m_RunGUID = m_Settings.m_RunGUID;
    // -1 so that BeginItem's increment lands on the first item; m_nSide starts at 1, so the first
    // shifted word goes in the positive direction.
    m_nIndex = -1;
    m_nSide = 1;
    BeginItem();
}

void CDiagnoseAblauf::BeginItem()
{
    ++m_nIndex;
    m_Choices.clear();
    if (m_nIndex >= GetTotal()) {
        m_Phase = Finished;
        return;
    }
    // Flash types begin with the fixation mark and the others with the pause; the shift is 0 until
    // the word appears.
    m_Phase = IsFlashType(m_Settings.m_eTestType) ? Fixation : Pause;
    m_PhaseStart = Now();
    m_nShift = 0;
}

void CDiagnoseAblauf::ShowWord()
{
    m_Phase = Word;
    m_PhaseStart = m_WordShown = Now();
    m_bSpoken = false;
    if (!IsFlashType(m_Settings.m_eTestType)) {
        // m_nSide is not reset per item, so with a jump width of 40 the words stand at +40, -40,
        // +40 and so on across the whole run.
        m_nShift = m_nSide * m_Settings.m_nJumpWidthPx;
        m_nSide = -m_nSide;
    }
    if (m_Mode == Choice)
        MakeChoices();
}

uint64_t CDiagnoseAblauf::NextDue() const
{
    const bool speaks = m_Settings.m_eTestType == Test_Speak && !m_bSpoken;
    // The speak delay counts in steps of 100 ms: 5 means 500 ms after the word appeared.
    const uint64_t speakAt = m_WordShown + 100u * m_Settings.m_bySpeakDelay;
    switch (m_Phase) {
    // Negative durations are clamped to 0, which makes the phase due at its own start.
    case Fixation: return m_PhaseStart + static_cast<uint64_t>(std::max(0, m_Settings.m_nFixationTimeMs));
    case Pause: return m_PhaseStart + static_cast<uint64_t>(std::max(0, m_Settings.m_nPauseDurationMs));
    case Word: {
        const uint64_t end = m_PhaseStart + static_cast<uint64_t>(std::max(0, m_Settings.m_nWordDisplayMs));
        // While speaking is pending, the earlier of the display end and the speaking time is due;
        // in Answer only the speaking can still be due.
        return speaks ? std::min(end, speakAt) : end;
    }
    case Answer: return speaks ? speakAt : 0;
    case Finished: return 0;
    }
    return 0;
}

bool CDiagnoseAblauf::Update()
{
    bool changed = false;
    for (;;) {
        const uint64_t now = Now();
        // Speaking is checked before the due time, so it happens in Word or Answer alike, at most
        // once per item, because m_bSpoken is reset only in ShowWord.
        if ((m_Phase == Word || m_Phase == Answer) && m_Settings.m_eTestType == Test_Speak && !m_bSpoken &&
            now >= m_WordShown + 100u * m_Settings.m_bySpeakDelay) {
            m_bSpoken = true;
            IDiagnoseSprecher* speaker = GetDiagnoseSprecher();
            if (!speaker) {
                if (!m_pTalkora)
                    m_pTalkora = std::make_unique<CTalkoraSprecher>();
                speaker = m_pTalkora.get();
            }
            speaker->Sprich(GetWord());
        }
        const uint64_t due = NextDue();
        // Answer never moves on by time; only an accepted answer or Abort ends it. The loop lets
        // several overdue steps pass in one call: with a display time of 0, a finished pause goes
        // to Word and then straight to Answer.
        if (due == 0 || now < due || m_Phase == Answer)
            return changed;
        switch (m_Phase) {
        case Fixation:
        case Pause: ShowWord(); break;
        case Word:
            if (now >= m_PhaseStart + static_cast<uint64_t>(std::max(0, m_Settings.m_nWordDisplayMs)))
                m_Phase = Answer;
            else
                continue; // only the speaking was due
            break;
        default: return changed;
        }
        changed = true;
    }
}

bool CDiagnoseAblauf::AcceptsAnswer() const
{
    // Input counts only while the word is shown or awaited, and only once the input delay has
    // passed since the word appeared.
    return (m_Phase == Word || m_Phase == Answer) &&
           Now() >= m_WordShown + static_cast<uint64_t>(std::max(0, m_Settings.m_nInputDelayMs));
}

void CDiagnoseAblauf::Record(const CString& answer, bool right)
{
    CDiagnoseStatistik::Entry e;
    e.word = GetWord();
    e.answer = answer;
    e.right = right ? 1 : 0;
    // Capped at 0x7FFFFFFF so the millisecond count fits in an int.
    e.reactionMs = static_cast<int>(std::min<uint64_t>(Now() - m_WordShown, 0x7FFFFFFF));
    m_Statistik.Add(e);
    // Recording moves on to the next item, so each item takes exactly one answer.
    BeginItem();
}

bool CDiagnoseAblauf::AnswerKey(bool positive)
{
    if (m_Mode != Supervised || !AcceptsAnswer())
        return false;
    Record(positive ? "+" : "-", positive);
    return true;
}

bool CDiagnoseAblauf::Choose(int index)
{
    if (m_Mode != Choice || !AcceptsAnswer() || index < 0 || index >= static_cast<int>(m_Choices.size()))
        return false;
    // Copied because Record calls BeginItem, which clears m_Choices.
    const CString chosen = m_Choices[static_cast<size_t>(index)];
    Record(chosen, chosen == GetWord());
    return true;
}

bool CDiagnoseAblauf::Type(const CString& text)
{
    if (m_Mode != Typing || !AcceptsAnswer())
        return false;
    CString typed = text;
    // Leading and trailing blanks are dropped before the exact comparison with the word.
    typed.Trim();
    Record(typed, typed == GetWord());
    return true;
}

void CDiagnoseAblauf::Abort()
{
    m_Phase = Finished;
    // The statistics and the index are left as they are, so the entries answered so far remain.
    m_Choices.clear();
}

CString CDiagnoseAblauf::ShuffleLetters(const CString& word, std::mt19937& rng)
{
    std::string letters(word.GetString(), static_cast<size_t>(word.GetLength()));
    const std::string original = letters;
    // Up to 8 shuffles; if all of them give back the word, swapping the ends changes it unless
    // those two letters match. For example, "aab" becomes "baa", while "aa" stays as it is.
    for (int attempt = 0; attempt < 8 && letters == original; ++attempt)
        std::shuffle(letters.begin(), letters.end(), rng);
    if (letters == original && letters.size() > 1)
        std::swap(letters.front(), letters.back()); // still the same only when those two are equal
    return CString(letters.c_str(), static_cast<int>(letters.size()));
}

void CDiagnoseAblauf::MakeChoices()
{
    const CString& word = GetWord();
    std::vector<CString> pool;
    auto addPool = [&](const std::vector<CString>& from) {
        for (const CString& w : from)
            if (w != word && std::find(pool.begin(), pool.end(), w) == pool.end())
                pool.push_back(w);
    };
    // Distractor choice 0 takes the run's own words and 2 takes the other lists; any other value
    // leaves the pool empty, so only pseudo-words are used. The target word and duplicates are
    // left out.
    if (m_Settings.m_nDistractorIndex == 0)
        addPool(m_Words);
    else if (m_Settings.m_nDistractorIndex == 2)
        addPool(m_OtherWords);
    std::shuffle(pool.begin(), pool.end(), m_Rng);
    if (pool.size() > kChoices - 1)
        pool.resize(kChoices - 1);
    // Pseudo-words fill up what the chosen source could not give.
    for (int attempt = 0; pool.size() < kChoices - 1 && attempt < 32; ++attempt) {
        const CString pseudo = ShuffleLetters(word, m_Rng);
        if (pseudo != word && std::find(pool.begin(), pool.end(), pseudo) == pool.end())
            pool.push_back(pseudo);
    }
    m_Choices = std::move(pool);
    m_Choices.push_back(word);
    std::shuffle(m_Choices.begin(), m_Choices.end(), m_Rng);
}

std::vector<CString> CDiagnoseAblauf::WordsAnswered(bool right) const
{
    std::vector<CString> out;
    // Kept in order of first answer, each word once; a word answered both right and wrong appears
    // in both lists.
    for (const auto& e : m_Statistik.m_Entries)
        if ((e.right != 0) == right && std::find(out.begin(), out.end(), e.word) == out.end())
            out.push_back(e.word);
    return out;
}

std::vector<CString> CDiagnoseAblauf::GetWrongWords() const { return WordsAnswered(false); }

std::vector<CString> CDiagnoseAblauf::GetRightWords() const { return WordsAnswered(true); }
