#pragma once
// The course of one word-list exercise run, without a window: the order of the words over the
// passes, the timing of fixation, word and pause on the platform clock, the answers in the
// three answer modes, the card box and the results. The exercise window only shows what this
// says and hands it keys, clicks and typed text.
//
// Two kinds of showing: "flash" types (0 to 8, 17, 22) show the fixation mark for the fixation
// time, then the word at the fixation point; the others wait the pause, then show the word
// shifted by the jump width, alternately to the right and to the left. The word stays for the
// display time; the answer is taken from the moment the word appears (answers before the input
// delay are ignored).
#include "DiagnoseStatistik.h"
#include "Einstellungen.h"
#include "TalkoraSprecher.h"

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

class CDiagnoseAblauf {
public:
    enum Mode { Supervised = 0, Choice = 1, Typing = 2 };
    enum Phase { Fixation, Pause, Word, Answer, Finished };

    // settings is borrowed and read live, so changes during the run take effect at the next
    // step. seed fixes the order and the distractors (tests); 0 takes a random seed.
    CDiagnoseAblauf(CEinstellungenDialog& settings, std::vector<CString> words, Mode mode, uint32_t seed = 0);

    // Words of other lists, for distractor choice 2.
    void SetOtherWords(std::vector<CString> words) { m_OtherWords = std::move(words); }

    static bool IsFlashType(int type);

    // Starts with the first word. Without words the run is finished at once.
    void Start();
    // Moves the phases on to the clock's time; true when something visible changed.
    bool Update();
    // When Update next has something to do (clock ms); 0 when nothing is due (answer awaited).
    uint64_t NextDue() const;

    // Answers. Each returns true when it was taken (the right phase, after the input delay).
    bool AnswerKey(bool positive);     // supervised
    bool Choose(int index);            // choice: index into GetChoices()
    bool Type(const CString& text);    // typing
    // Escape: the run ends; what was answered counts.
    void Abort();

    Phase GetPhase() const { return m_Phase; }
    Mode GetMode() const { return m_Mode; }
    bool IsFinished() const { return m_Phase == Finished; }
    // The current word and where it stands: 0 at the fixation point, else the shift in pixels.
    const CString& GetWord() const;
    int GetShift() const { return m_nShift; }
    int GetIndex() const { return m_nIndex; }
    int GetTotal() const { return static_cast<int>(m_Order.size()); }
    const std::vector<CString>& GetChoices() const { return m_Choices; }
    const CDiagnoseStatistik& GetStatistic() const { return m_Statistik; }
    CDiagnoseStatistik& GetStatistic() { return m_Statistik; }
    // Words answered right and wrong, in the order answered (each once).
    std::vector<CString> GetWrongWords() const;
    std::vector<CString> GetRightWords() const;

    // Letter-shuffled forms of a word (pseudo-words); never the word itself when it has two
    // different letters.
    static CString ShuffleLetters(const CString& word, std::mt19937& rng);

private:
    void BeginItem();
    void ShowWord();
    void Record(const CString& answer, bool right);
    void MakeChoices();
    // The words answered right or wrong, as GetRightWords and GetWrongWords give them.
    std::vector<CString> WordsAnswered(bool right) const;
    bool AcceptsAnswer() const;
    uint64_t Now() const;

    CEinstellungenDialog& m_Settings;
    std::vector<CString> m_Words;
    std::vector<CString> m_OtherWords;
    Mode m_Mode;
    std::mt19937 m_Rng;
    std::vector<int> m_Order;
    int m_nIndex = -1;
    Phase m_Phase = Finished;
    uint64_t m_PhaseStart = 0;
    uint64_t m_WordShown = 0;
    bool m_bSpoken = false;
    // Speaks type 22's words when no other speaker is bound; made at the first word.
    std::unique_ptr<CTalkoraSprecher> m_pTalkora;
    int m_nShift = 0;
    int m_nSide = 1;
    std::vector<CString> m_Choices;
    CDiagnoseStatistik m_Statistik;
};
