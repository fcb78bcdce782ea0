/*
 * Builds the combo-box entry lists for the reading pane and translates between a CTextProp and
 * indexes into those lists. Load picks each index by matching a formatted prop value against the
 * entries' text, with a default when nothing matches. Store reads values back by parsing the
 * selected entry's leading number, and writes a field only when its index selects an entry.
 * Segmentation entries arrive separately through SetSegmentations, which has to run before Load
 * because Load matches against m_SegmentationData. LimitSpeedToDelay and LimitDelayToSpeed move
 * one index along its list until DelayFits accepts the pair.
 */
#include "pellix/reading/ReadingSettings.h"

#include "craftbay/AbstractTextCreator.h"
#include "pagewell/LeisteSettings.h"

#include <cstdlib>

namespace pellix::reading {

namespace {

using namespace pellix::literals;

constexpr UINT kSecondsWord = 31098;
constexpr int kSwissLanguage = 23;
constexpr int kDefaultLetters = 42;

// One row of kOffers: the difficulty whose decimal text must occur in the tag data, the
// string-table id of the entry's text, and whether the row is skipped for reading types above 3.
struct OfferRule {
    UINT nDifficulty;
    UINT nStringId;
    bool bOnlyPlainTypes;
};
// The row order here becomes the entry order, so m_Segmentations and m_SegmentationData follow it
// index for index.
constexpr OfferRule kOffers[] = {
    {20, 61236, false}, {30, 61237, false}, {40, 61238, false}, {50, 61239, false},
    {80, 61240, false}, {81, 61274, true},  {100, 61241, false},
};

// True only when index addresses an existing entry; the -1 meaning "nothing chosen" fails the sign
// test before the size_t cast, which would otherwise turn it into a huge value.
bool Selected(const std::vector<CString>& entries, int index)
{
    return index >= 0 && static_cast<size_t>(index) < entries.size();
}

// Keeps a remembered index only while it still addresses an entry: index 5 in a list of three
// becomes -1.
int InRange(const std::vector<CString>& entries, int index)
{
    return Selected(entries, index) ? index : -1;
}

// Prefix rather than whole-text match, so "100 %" finds "100 % eingeblendet" and "10 %" finds "10
// %  " with its trailing spaces; an empty prefix matches the first entry.
int FindPrefix(const std::vector<CString>& entries, const CString& prefix)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].View().substr(0, prefix.View().size()) == prefix.View())
            return static_cast<int>(i);
    return -1;
}

// Whole-text comparison; the first equal entry wins, -1 when none is equal.
int FindExact(const std::vector<CString>& entries, const CString& text)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == text)
            return static_cast<int>(i);
    return -1;
}

// The text under which an entry for a percentage is looked up: the formatted number, a space and
// "%", as in "80 %".
CString Percent(int value)
{
    return ::reading::FormatNumber(value) + " %";
}

// A contrast entry for a percentage, else the first.
int ContrastIndex(const std::vector<CString>& entries, int percent)
{
    // Falls back to the first entry, the 100 % one in both contrast lists; -1 only for an empty
    // list.
    const int found = FindPrefix(entries, Percent(percent));
    return found >= 0 ? found : (entries.empty() ? -1 : 0);
}

// atoi yields 0 when there are no digits, so "0 %   ausgeblendet" and a text without a number both
// store 0.
int LeadingInt(const CString& entry)
{
    return std::atoi(::reading::LeadingNumber(entry).GetString());
}

// Fills only an empty list, so lists already in prop are kept and repeated Store calls add no
// duplicates.
void FillOnce(CStringList& list, const std::vector<CString>& entries)
{
    if (!list.IsEmpty())
        return;
    for (const CString& entry : entries)
        list.AddTail(entry);
}

// The literals are UTF-8 (for example the umlaut in "Durchgänge") and are converted entry by
// entry.
std::vector<CString> Convert(std::initializer_list<const char*> utf8)
{
    std::vector<CString> out;
    out.reserve(utf8.size());
    for (const char* text : utf8)
        out.push_back(FromUtf8(text));
    return out;
}

} // namespace

std::vector<SegmentationOffer> SegmentationChoices(const CString& tagData, BYTE bType)
{
    std::vector<SegmentationOffer> offers;
    for (const OfferRule& rule : kOffers) {
        // The type check comes first, so 81 is never offered for types above 3, however the tag
        // data reads.
        if (rule.bOnlyPlainTypes && bType > 3)
            continue;
        // A plain substring search, so a difficulty is also found inside a longer number, for
        // example 20 inside 120.
        if (tagData.Find(::reading::FormatNumber(static_cast<int>(rule.nDifficulty))) >= 0)
            offers.push_back({rule.nStringId, rule.nDifficulty});
    }
    return offers;
}

std::vector<CString> SpeedEntries()
{
    // Entry 0, keyboard only, has no speed; the timed entries follow slowest first, which is the
    // order LimitSpeedToDelay relies on when it steps toward index 0.
    std::vector<CString> entries = Convert({"< nur Tastatursteuerung >", "1 % sehr langsam", "2 %", "5 %", "10 %  "});
    for (int p = 20; p <= 90; p += 10)
        entries.push_back(Percent(p));
    entries.push_back("100 % Normalgeschw.");
    for (int p = 110; p <= 140; p += 10)
        entries.push_back(Percent(p));
    entries.push_back("150 % Sehr schnell");
    for (int p = 160; p <= 200; p += 10)
        entries.push_back(Percent(p));
    for (int p : {225, 250, 275, 300, 350, 400, 450})
        entries.push_back(Percent(p));
    entries.push_back("500 % ");
    entries.push_back("600 %");
    entries.push_back("700 %");
    return entries;
}

std::vector<CString> TextContrastEntries()
{
    return Convert({"100 % eingeblendet", "80 %", "60 %", "40 %", "30 %", "20 %", "15 %", "10 %", "5 %",
                    "0 %   ausgeblendet"});
}

std::vector<CString> CursorContrastEntries()
{
    // Unlike the text contrast list, this one has every tenth from 90 down to 20, including 90, 70
    // and 50.
    std::vector<CString> entries = {"100 % eingeblendet"};
    for (int p = 90; p >= 20; p -= 10)
        entries.push_back(Percent(p));
    for (const char* text : {"15 %", "10 %", "5 %", "0 %   ausgeblendet"})
        entries.push_back(text);
    return entries;
}

std::vector<CString> DelayEntries()
{
    // Entry 0 means off, and the rest ascend, which is the order LimitDelayToSpeed relies on when
    // it steps toward shorter delays.
    return Convert({"<ausgeschaltet>", "0.4 Sekunden", "0.6 Sekunden", "0.8 Sekunden", "1.0 Sekunden", "1.2 Sekunden",
                    "1.5 Sekunden", "2.0 Sekunden", "2.5 Sekunden", "3.0 Sekunden", "4.0 Sekunden", "5.0 Sekunden",
                    "6.0 Sekunden", "8.0 Sekunden", "10.0 Sekunden"});
}

std::vector<CString> PunctuationEntries()
{
    return Convert({"<ausgeschaltet>", "<eingeschaltet>"});
}

std::vector<CString> FocusFrameEntries()
{
    return Convert({"<ausgeschaltet>", "Stufe 1 - Ein Durchgang", "Stufe 2 - Zwei Durchgänge",
                    "Stufe 3 - Graue Hinterlegung"});
}

CReadingSettings::CReadingSettings()
    : m_Speeds(SpeedEntries()), m_TextContrasts(TextContrastEntries()), m_CursorContrasts(CursorContrastEntries()),
      m_Delays(DelayEntries()), m_Punctuation(PunctuationEntries()), m_FocusFrames(FocusFrameEntries())
{
}

// Rebuilds both vectors together, so entry i of m_Segmentations has difficulty
// m_SegmentationData[i]; the old selection keeps its index, not its difficulty, and only while
// that index is still in range.
void CReadingSettings::SetSegmentations(const CString& tagData, BYTE bType)
{
    m_Segmentations.clear();
    m_SegmentationData.clear();
    for (const SegmentationOffer& offer : SegmentationChoices(tagData, bType)) {
        m_Segmentations.push_back(LoadText(offer.nStringId));
        m_SegmentationData.push_back(offer.nDifficulty);
    }
    m_nSegmentation = InRange(m_Segmentations, m_nSegmentation);
}

void CReadingSettings::Load(const CTextProp& prop)
{
    // The stored byte is used directly as the index: 0 and 1 select entries, any other value gives
    // -1.
    m_nPunctuation = InRange(m_Punctuation, prop.bShowSatzzeichen);
    // The first offer stands when the prop's difficulty is not offered, and -1 when nothing is
    // offered.
    m_nSegmentation = m_Segmentations.empty() ? -1 : 0;
    for (size_t i = 0; i < m_SegmentationData.size(); ++i)
        if (m_SegmentationData[i] == prop.nSchwierigkeit) {
            m_nSegmentation = static_cast<int>(i);
            break;
        }
    m_nSpeed = ::reading::SpeedIndex(m_Speeds, prop.nPhonemTimeoutFactor);
    m_nTextContrast = ContrastIndex(m_TextContrasts, prop.bKontrast);
    m_nCursorContrast = ContrastIndex(m_CursorContrasts, prop.GetCursorKontrast());
    m_bKeyboard = prop.bEnableKeyBoard ? TRUE : FALSE;
    // Matched against the exact text DelayText builds from the stored value and the loaded seconds
    // word; no match falls back to entry 0, off.
    const int delay = FindExact(m_Delays, ::reading::DelayText(prop.bDelayedBeep, LoadText(kSecondsWord)));
    m_nDelay = delay >= 0 ? delay : 0;
    // The focus-frame level is used as the index, so 0 to 3 select entries and anything else gives
    // -1.
    m_nFocusFrame = InRange(m_FocusFrames, prop.m_bUseSecondLoopForPresegments);
}

BOOL CReadingSettings::Store(CTextProp& prop, int language, int lockSettings) const
{
    // A field whose combo has no selection keeps its old value; a selected "60 %" stores 60.
    if (Selected(m_TextContrasts, m_nTextContrast))
        prop.bKontrast = static_cast<BYTE>(LeadingInt(m_TextContrasts[static_cast<size_t>(m_nTextContrast)]));
    if (Selected(m_CursorContrasts, m_nCursorContrast))
        prop.SetCursorKontrast(static_cast<BYTE>(LeadingInt(m_CursorContrasts[static_cast<size_t>(m_nCursorContrast)])));
    if (Selected(m_Speeds, m_nSpeed)) {
        const double factor = ::reading::SpeedFactor(m_Speeds[static_cast<size_t>(m_nSpeed)]);
        prop.nPhonemTimeoutFactor = factor;
        // The timer is on only for a positive factor, so a speed that yields no factor switches it
        // off.
        prop.bEnableTimer = factor > 0 ? 1 : 0;
    }
    // DelaySeconds checks m_nDelay is in range before the index is used here; off or no selection
    // stores 0.
    prop.bDelayedBeep = static_cast<BYTE>(DelaySeconds() > 0 ? ::reading::DelayTenths(m_Delays[static_cast<size_t>(m_nDelay)]) : 0);
    prop.bEnableKeyBoard = m_bKeyboard ? 1 : 0;
    prop.nRecogniserMode = 0;
    if (Selected(m_Segmentations, m_nSegmentation))
        prop.nSchwierigkeit = m_SegmentationData[static_cast<size_t>(m_nSegmentation)];
    // The -1 of "nothing chosen" is stored as 0.
    prop.bShowSatzzeichen = static_cast<BYTE>(m_nPunctuation > 0 ? m_nPunctuation : 0);
    prop.m_bUseSecondLoopForPresegments = m_nFocusFrame > 0 ? m_nFocusFrame : 0;
    prop.m_LoadSwissMode = language == kSwissLanguage ? 1 : 0;
    prop.m_bEinstellungenGesperrt = lockSettings;
    const int letters = SegmentLetters();
    // Without a chosen segmentation, or with one whose text starts with no number, the base stays
    // 0.
    prop.m_nPhonemTimeoutBasis = letters > 0 ? static_cast<int>(CAbstractTextCreator::GetPhonemTimeout(static_cast<UINT>(letters))) : 0;
    FillOnce(prop.m_KontrastListe, m_TextContrasts);
    FillOnce(prop.m_GeschwindigkeitListe, m_Speeds);
    FillOnce(prop.m_VerzoegerungListe, m_Delays);
    // TRUE when the learner can move on by timer or by keyboard.
    return prop.bEnableTimer || prop.bEnableKeyBoard;
}

int CReadingSettings::SegmentLetters() const
{
    if (!Selected(m_Segmentations, m_nSegmentation))
        return 0;
    // An entry starting with digits yields them; an entry starting with a word yields 0.
    return std::atoi(m_Segmentations[static_cast<size_t>(m_nSegmentation)].GetString());
}

double CReadingSettings::SpeedPercent() const
{
    if (!Selected(m_Speeds, m_nSpeed))
        return 0;
    const double factor = ::reading::SpeedFactor(m_Speeds[static_cast<size_t>(m_nSpeed)]);
    // The percentage is the reciprocal of the factor: 0.5 gives 200 %, 2 gives 50 %.
    return factor > 0 ? 100.0 / factor : 0;
}

double CReadingSettings::DelaySeconds() const
{
    if (!Selected(m_Delays, m_nDelay))
        return 0;
    return ::reading::DelaySeconds(m_Delays[static_cast<size_t>(m_nDelay)]);
}

bool CReadingSettings::DelayFits(double seconds, double speedPercent) const
{
    // An off delay or a keyboard-only speed sets no limit.
    if (seconds == 0 || speedPercent == 0)
        return true;
    const int letters = SegmentLetters();
    // kDefaultLetters stands in for the letter count when the segmentation gives none.
    const UINT baseMs = CAbstractTextCreator::GetPhonemTimeout(static_cast<UINT>(letters > 0 ? letters : kDefaultLetters));
    // The step factor is the reverse of the percentage: 200 % gives 0.5.
    return !::reading::DelayTooLong(seconds, 100.0 / speedPercent, static_cast<int>(baseMs));
}

void CReadingSettings::LimitSpeedToDelay()
{
    const double delay = DelaySeconds();
    if (delay == 0 || SpeedPercent() == 0)
        return;
    // SpeedPercent is worked out again at each step; when no timed speed fits, the loop can end on
    // index 0, keyboard only, where DelayFits always holds.
    while (m_nSpeed > 0 && !DelayFits(delay, SpeedPercent()))
        --m_nSpeed;
}

void CReadingSettings::LimitDelayToSpeed()
{
    const double speed = SpeedPercent();
    if (speed == 0 || DelaySeconds() == 0 || DelayFits(DelaySeconds(), speed))
        return;
    // Searches shorter delays, starting just below the current one: if 2.0 seconds does not fit
    // but 1.5 seconds does, the index moves from 7 to 6.
    int index = m_nDelay - 1;
    while (index > 0 && !DelayFits(::reading::DelaySeconds(m_Delays[static_cast<size_t>(index)]), speed))
        --index;
    // When even index 1 does not fit, the loop reaches 0, so the delay is switched off.
    m_nDelay = index > 0 ? index : 0;
}

bool CReadingSettings::PunctuationAllowed() const
{
    // With no segmentation chosen, punctuation is allowed; otherwise difficulties 20 to 40 forbid
    // it.
    return !Selected(m_Segmentations, m_nSegmentation) || m_SegmentationData[static_cast<size_t>(m_nSegmentation)] >= 50;
}

void CReadingSettings::SpreadColours(const CTextProp& from, CTextPropList& textProps)
{
    for (POSITION pos = textProps.GetHeadPosition(); pos;) {
        // GetNext moves pos on before the element is handled, so a skipped null entry does not
        // stop the walk.
        CTextProp* prop = textProps.Element(textProps.GetNext(pos));
        if (prop == nullptr)
            continue;
        // Only entries 0 and 2 of nHintergrundfarbe are copied; entry 1 stays per setting.
        prop->nHintergrundfarbe[0] = from.nHintergrundfarbe[0];
        prop->nHintergrundfarbe[2] = from.nHintergrundfarbe[2];
        prop->nTextFarbeLesefenster = from.nTextFarbeLesefenster;
        prop->nHintergrundfarbeLesefenster = from.nHintergrundfarbeLesefenster;
    }
}

} // namespace pellix::reading
