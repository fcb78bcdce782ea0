/*
 * Answers whether the recorded voice or the synthesis engine is installed, and prepares the
 * recorded voice by choosing its folder and loading its index files into the string maps. The
 * registry's application key is read first: its "TTSWave" value or a shipped voice picks the
 * folder, and its "TTS" value names the engine library. SetExtraSegmentation clears the maps and
 * fills them through LoadReferenzFile and ReadReferenzText. GetWaveFileName, GetWaveSegments and
 * GetTrasscription only answer after that load. The static engine handle and the instance count
 * are shared by all objects, and every failure passes through CreateErrorMessage, which can also
 * append it to a log file.
 */
#include "talkora/TTS.h"

#include "core/classes/app/CompanyKey.h"
#include "talkora/Volume.h"
#include "core/classes/app/WinAppEx.h"
#include "platform/base/Archive.h"
#include "platform/base/Codepage.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/Registry.h"
#include "platform/ui/WinApp.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

IMPLEMENT_SERIAL(CTTS, CObject, 1)

void* CTTS::s_hEngineInstance = nullptr;
// Counts the live objects: the constructor adds one and the destructor uninitializes shared state
// only when the count drops to zero.
int CTTS::s_nInstances = 0;

const char* const CTTS::kEngineNames[21] = {
    "_lhs_UnInitialize@4",        "_lhs_InitializeEx@16",        "_lhs_GetEngineListA@16",
    "_lhs_GetLanguageListA@16",   "_lhs_ErrorGetStringA@4",      "_lhs_ttsOpenA@16",
    "_lhs_ttsSetParamListA@12",   "_lhs_ttsGetParamListA@12",    "_lhs_ttsClose@4",
    "_lhs_ttsGetVoiceListA@20",   "_lhs_ttsSetTextA@16",         "_lhs_ttsSpeak@8",
    "_lhs_ttsPause@4",            "_lhs_ttsResume@4",            "_lhs_ttsStop@4",
    "_lhs_ttsSetOutDevice@8",     "_lhs_ttsGetInstStatus@8",     "_lhs_ttsForward@12",
    "_lhs_ttsBackward@12",        "_lhs_ttsGenPhoneticStringA@20", "_lhs_ttsGetLipSyncInfo@12",
};

namespace {

// Positions in kEngineNames and m_pfnEngine; each value must equal that name's place in the table,
// e.g. 4 is the fifth name, "_lhs_ErrorGetStringA@4".
enum EngineEntry {
    kUnInitialize = 0,
    kErrorGetString = 4,
    kSetParamList = 6,
    kGetParamList = 7,
};

// An engine entry point as its own type (through void* to keep the compilers' cast checks quiet).
template <typename Fn>
Fn EngineEntry(FARPROC proc)
{
    // A null FARPROC gives a null function pointer, which callers test before calling.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
}

// Windows-1252 text from a UTF-8 literal.
CString W(const char* utf8)
{
    // Index texts and the texts to speak are compared as Windows-1252, so literals with umlauts or
    // signs such as € go through here before Replace or comparison.
    return CString(std::string_view(pellix::Utf8ToCp1252(utf8)));
}

// Calls stat on the path that FindPathNoCase returns for it; any existing entry counts, whether a
// file or a folder.
bool PathExists(const CString& path)
{
    struct stat st {};
    return ::stat(pellix::FindPathNoCase(path.View()).c_str(), &st) == 0;
}

// Folder and file names read from data must stay inside the voice folder.
bool NamesOutsideFolder(const CString& name)
{
    // Rejects on any occurrence, so "a..b" is refused just like "../a" or "sub/a".
    return name.Find('/') >= 0 || name.Find('\\') >= 0 || name.Find("..") >= 0;
}

// Lower case, trimmed, TAB/CR/LF as blanks, runs of blanks made one.
void CollapseBlanks(CString& text)
{
    // Only blanks are handled here; NormalizeText lowers and trims before calling this. Example:
    // "a\t\r\nb" becomes "a b", because each mark turns into a blank and a blank after a blank is
    // dropped.
    std::string out;
    out.reserve(size_t(text.GetLength()));
    for (char c : text.View()) {
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
        if (c == ' ' && !out.empty() && out.back() == ' ')
            continue;
        out += c;
    }
    text = CString(std::move(out));
}

// The key above the speech key ("...\TTS").
CString ApplicationKey()
{
    // GetKeyName always appends "\TTS", so cutting four characters leaves the application key,
    // e.g. "X\TTS" gives "X".
    const CString speechKey = CTTS::GetKeyName();
    return speechKey.Left(speechKey.GetLength() - 4);
}

// A string value of the application key; false when the key or value is missing or too long.
bool ReadAppString(LPCSTR name, ULONG maxBytes, CString& value)
{
    CRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, ApplicationKey(), KEY_READ) != ERROR_SUCCESS)
        return false;
    // One byte more than the query may fill, so the terminator set below always fits, even when
    // the value uses all maxBytes.
    std::vector<char> buffer(maxBytes + 1, 0);
    ULONG chars = maxBytes;
    if (key.QueryStringValue(name, buffer.data(), &chars) != ERROR_SUCCESS)
        return false;
    buffer[maxBytes] = 0;
    value = CString(buffer.data());
    return true;
}

CFileName BaseDir()
{
    // Without a CWinAppEx application the result is an empty name, and InitAPI's last fallback
    // then becomes plain "TTSWave".
    if (auto* app = dynamic_cast<CWinAppEx*>(AfxGetApp()))
        return app->GetBaseDir();
    return CFileName();
}

bool AppKeyOpens()
{
    CRegKey key;
    // Tells only whether the key exists; InitAPI uses it to refuse setup when neither the key nor
    // a shipped voice is present.
    return key.Open(HKEY_LOCAL_MACHINE, ApplicationKey(), KEY_READ) == ERROR_SUCCESS;
}

CString StripTrailingSeparators(CString folder)
{
    // Example: "D:\Voices\/" becomes "D:\Voices"; a value made only of separators becomes "",
    // which IsInstalled treats as no folder.
    while (!folder.IsEmpty() && (folder.Right(1) == "\\" || folder.Right(1) == "/"))
        folder.Truncate(folder.GetLength() - 1);
    return folder;
}

bool HoldsIndex(const CString& folder)
{
    // The syllable index is not checked here, so a folder can pass while SetExtraSegmentation
    // still returns 0 because IndexSilben.txt is missing.
    return PathExists(folder + "/IndexSaetze.txt") && PathExists(folder + "/" + CTTS::GetIndexRefFileName("IndexWoerter"));
}

// The voice that ships, for the content language: beside the program (a build tree, or a folder
// the registry's "Path" names), else in the installation's data folder. "" without an
// application or a shipped voice.
CString ShippedWaveDir()
{
    auto* app = dynamic_cast<CWinAppEx*>(AfxGetApp());
    if (!app)
        return CString();
    // Any content language other than English selects the de_DE voice.
    const CString lang = app->GetLanguageKontent() == LANGUAGE_ENGLISH ? "en_US" : "de_DE";
    const CFileName beside = app->GetBaseDir() ^ "TTSWave" ^ lang;
    if (HoldsIndex(beside))
        return beside;
    const CString installed =
        CString(pellix::FromNativePath(pellix::paths::InstallPrefix() + "/share/pellix/TTSWave/")) + lang;
    return HoldsIndex(installed) ? installed : CString();
}

// The synthesis engine's library in the folder the registry names.
CString EngineLibrary(const CString& folder)
{
    // Separators are stripped first so the joined path never holds a doubled separator.
    return StripTrailingSeparators(folder) + "/lhsp01.dll";
}

} // namespace

// --- Construction -----------------------------------------------------------------------------

CTTS::CTTS()
{
    // Maps each phoneme key to the number of source letters it usually covers (0 for marks such as
    // "?" or "*."), read by GetLengthInSourceText. Each symbol has one or two characters, so
    // GetPhonKeyFromString never returns 0 for these symbols.
    static const char* const zero[] = {"?", "'", "'2", "\"", "#", "_", "*.", "*,", "*!", "*?", "*;", "*:"};
    static const char* const one[] = {"r", "e", "o", "A", "a", "a:", "E", "e:", "I", "O", "o:", "U", "u", "u:",
                                      "Y", "y:", "^", "e+", "E+", "$", "p", "b", "t", "d", "k", "g", "f", "v",
                                      "s", "z", "Z", "h", "j", "l", "R", "m", "n", "N", "ts", "dZ", "."};
    static const char* const two[] = {"i:", "i", "au", "Oy", "ai", "C", "x", "J", "nK", "pf", "@", "w"};
    for (const char* s : zero)
        m_mapPhonemeLetters[GetPhonKeyFromString(s)] = 0;
    for (const char* s : one)
        m_mapPhonemeLetters[GetPhonKeyFromString(s)] = 1;
    for (const char* s : two)
        m_mapPhonemeLetters[GetPhonKeyFromString(s)] = 2;
    // Set after the loops, so these two counts stand even if a symbol also appeared in a list.
    m_mapPhonemeLetters[GetPhonKeyFromString("S")] = 3;
    m_mapPhonemeLetters[GetPhonKeyFromString("tS")] = 4;

    // Spellings that make a phoneme counted as one letter cover two letters instead: "e" at "ee"
    // in the text counts 2.
    const std::pair<const char*, std::vector<const char*>> twoLetters[] = {
        {"e", {"ee", "eh"}}, {"n", {"nn"}}, {"i", {"Ie", "ie"}}, {"l", {"ll"}}, {"o", {"Oh", "oh"}},
        {"m", {"mm"}}, {"s", {"ss"}}, {"k", {"ch", "Ch", "Ck", "ck"}}, {"^", {"öh"}}, {"Y", {"äu", "Äu"}},
    };
    for (const auto& [symbol, groups] : twoLetters)
        for (const char* g : groups)
            m_mapTwoLetterGroups[GetPhonKeyFromString(symbol)].push_back(W(g));
    // "S" usually counts 3 letters, but at "St" or "st" it counts only 1.
    m_mapFirstLetterGroups[GetPhonKeyFromString("S")] = {CString("St"), CString("st")};
    ++s_nInstances;
}

CTTS::~CTTS()
{
    // Close runs first; only the last live object uninitializes the shared engine state, which
    // also deletes its player. The others delete just their own player, and UnLoadAPI runs for
    // every object.
    Close();
    if (--s_nInstances == 0)
        UnInitAPI();
    else
        DeletePlayer();
    UnLoadAPI();
}

// --- Installation -----------------------------------------------------------------------------

CString CTTS::GetKeyName()
{
    // ApplicationKey cuts exactly these four characters back off, so the suffix must stay "\TTS".
    return pellix::core::CompanyAppKeyPath() + "\\TTS";
}

int CTTS::IsInstalled(_VOICE_TYPE type)
{
    // Both kinds must be installed; any value other than the three kinds gives 0.
    if (type == VOICE_ALL)
        return IsInstalled(VOICE_WAVE) && IsInstalled(VOICE_ENGINE) ? 1 : 0;
    if (type == VOICE_WAVE) {
        // A voice folder in the registry wins; without one the shipped voice speaks.
        CString folder;
        // A set folder is final: when it lacks the index files the answer is 0 and the shipped
        // voice is not tried.
        if (ReadAppString("TTSWave", 260, folder) && !StripTrailingSeparators(folder).IsEmpty())
            return HoldsIndex(StripTrailingSeparators(folder)) ? 1 : 0;
        return ShippedWaveDir().IsEmpty() ? 0 : 1;
    }
    if (type == VOICE_ENGINE) {
        CString folder;
        // The engine counts as installed when its library file exists in the named folder; it is
        // not loaded here.
        if (!ReadAppString("TTS", 260, folder))
            return 0;
        return CheckDDLFiles(EngineLibrary(folder));
    }
    return 0;
}

int CTTS::CheckDDLFiles(const CString& path)
{
    return PathExists(path) ? 1 : 0;
}

extern "C" int IsTalkoraInstalled(void*, int* installed)
{
    if (installed)
        *installed = CTTS::IsInstalled(CTTS::VOICE_WAVE) || CTTS::IsInstalled(CTTS::VOICE_ENGINE) ? 1 : 0;
    return 0;
}

CString CTTS::GetVersionString()
{
    CString text;
    // Each installed kind adds one line, joined by CRLF; when neither is installed the text is
    // string resource 33003.
    if (IsInstalled(VOICE_WAVE))
        text = "Morvath Voice System";
    if (IsInstalled(VOICE_ENGINE)) {
        if (!text.IsEmpty())
            text += "\r\n";
        text += "Scansoft TTS3000";
    }
    if (text.IsEmpty())
        text = CStringEx(33003u);
    return text;
}

CTTS::_VOICE_TYPE CTTS::GetVoiceType(const CString&) const
{
    // Every voice name is reported as recorded.
    return VOICE_WAVE;
}

int CTTS::GetNVoices(_VOICE_TYPE type) const
{
    // VOICE_ALL also contains the wave bit, so it counts too; the answer is never more than 1.
    return (type & VOICE_WAVE) && IsInstalled(VOICE_WAVE) ? 1 : 0;
}

CString CTTS::GetVoiceDir() const
{
    // With the default voice this is the wave folder joined with "mp3.Halvard".
    return m_fnWaveDir ^ (CString("mp3.") + m_strVoice);
}

CString CTTS::GetFileTitle(const CString& title) const
{
    // Only the voice "Mirelle" changes titles: "W0012" becomes "W0012-Nuendo".
    return m_strVoice == "Mirelle" ? title + "-Nuendo" : title;
}

CFileName CTTS::GetRecordedPath(const CString& name) const
{
    const bool syllable = name.Left(3).CompareNoCase("SI1") == 0;
    // Example: "W0012.3" gives subfolder "W00" and file "W0012.3.mp3"; a name starting "SI1" uses
    // its first four letters as the subfolder.
    return CFileName(GetVoiceDir()) ^ name.Left(syllable ? 4 : 3) ^ (GetFileTitle(name) + ".mp3");
}

int CTTS::Initialize()
{
    // Once the tables or the engine instance exist, the result depends only on loading the engine
    // library. Otherwise the folder is set up and the tables are loaded with the current
    // segmentation.
    if (!m_mapTextToFile.IsEmpty() || s_hEngineInstance)
        return LoadAPI();
    if (InitAPI() == 1 && IsInstalled(VOICE_WAVE))
        return SetExtraSegmentation(m_nExtraSegmentation);
    return 0;
}

int CTTS::InitAPI()
{
    const CString notInstalled = CStringEx(33001u);
    const CString shipped = ShippedWaveDir();
    // Without the registry key the shipped voice is the only way to proceed.
    if (!AppKeyOpens() && shipped.IsEmpty()) {
        m_strLastError = notInstalled;
        return 0;
    }
    if (!IsInstalled(VOICE_WAVE))
        return 0;
    // A folder set earlier, for example through SetWaveDir, is kept. Otherwise the registry value
    // is tried first, then the shipped voice, then "TTSWave" beside the program.
    if (m_fnWaveDir.IsEmpty()) {
        CString folder;
        ReadAppString("TTSWave", 260, folder);
        folder = StripTrailingSeparators(folder);
        if (folder.IsEmpty())
            folder = shipped;
        if (folder.IsEmpty())
            folder = BaseDir() ^ "TTSWave";
        m_fnWaveDir = folder;
    }
    // Checks again in the folder actually chosen, because a preset folder can differ from the one
    // IsInstalled tested. Success only picks the folder; the tables are loaded later.
    if (PathExists(m_fnWaveDir ^ "IndexSaetze.txt") && PathExists(m_fnWaveDir ^ GetIndexRefFileName("IndexWoerter")))
        return 1;
    m_strLastError = notInstalled;
    return 0;
}

int CTTS::IsInitalised() const
{
    return !m_mapTextToFile.IsEmpty() || s_hEngineInstance ? 1 : 0;
}

void CTTS::EmptyTables(bool keepSegments)
{
    // UnInitAPI keeps the segment map and SetExtraSegmentation clears it, because ReadReferenzText
    // writes segments only for word-index records with marks.
    m_mapTextToAltFile.RemoveAll();
    m_mapTextToFile.RemoveAll();
    m_mapFileToSentence.RemoveAll();
    m_mapFileToWord.RemoveAll();
    m_mapSyllableToFile.RemoveAll();
    if (!keepSegments)
        m_mapFileToSegments.RemoveAll();
}

int CTTS::UnInitAPI()
{
    DeletePlayer();
    // In wave mode only the tables are cleared, and they are reloaded by the next Initialize.
    if (m_bUseWave) {
        EmptyTables(true);
        return 1;
    }
    if (s_hEngineInstance) {
        using Fn = long (*)(void**);
        auto fn = EngineEntry<Fn>(m_pfnEngine[kUnInitialize]);
        // A missing entry point or a nonzero result leaves the handle and the library in place and
        // returns 0.
        if (!fn || fn(&s_hEngineInstance) != 0)
            return 0;
        s_hEngineInstance = nullptr;
        UnLoadAPI();
    }
    return 1;
}

int CTTS::SetExtraSegmentation(int value)
{
    // The value is stored even when nothing can be loaded, so a later load uses it.
    m_nExtraSegmentation = value;
    if (!IsInstalled(VOICE_WAVE) || m_fnWaveDir.IsEmpty())
        return 1;
    // The tables are cleared before reading, so when one file fails the others stay loaded and the
    // result is 0. The word index comes first, so a text in both indexes gets its word file as the
    // main file.
    EmptyTables(false);
    const int words = LoadReferenzFile(m_fnWaveDir ^ GetIndexRefFileName("IndexWoerter"), 0, value, 1);
    const int sentences = LoadReferenzFile(m_fnWaveDir ^ "IndexSaetze.txt", 0, 0, 0);
    const int syllables = LoadReferenzFile(m_fnWaveDir ^ "IndexSilben.txt", 1, value, 1);
    return words && sentences && syllables ? 1 : 0;
}

void CTTS::SetLaenderModus(int mode, int bReload)
{
    m_nLaenderModus = mode;
    // Reloads only when some table or the engine instance exists; mode 1 makes the reader replace
    // byte 0xDF with "ss".
    if (bReload && (!m_mapTextToFile.IsEmpty() || !m_mapSyllableToFile.IsEmpty() || !m_mapFileToSentence.IsEmpty()
                    || s_hEngineInstance))
        SetExtraSegmentation(m_nExtraSegmentation);
}

CString CTTS::GetIndexRefFileName(const CString& name)
{
    CRegKey key;
    // This reads the registry on every call. A value that is set gives an infix: "IndexWoerter"
    // with value "de" becomes "IndexWoerter.de.txt". A value that is missing or unsafe gives
    // "IndexWoerter.txt", and the main window is not asked.
    if (key.Open(HKEY_LOCAL_MACHINE, ApplicationKey(), KEY_READ) == ERROR_SUCCESS) {
        char buffer[101] = {};
        ULONG chars = 100;
        if (key.QueryStringValue(name, buffer, &chars) == ERROR_SUCCESS) {
            const CString value(buffer);
            // A value naming another folder would lead outside the voice folder.
            if (!NamesOutsideFolder(value))
                return name + "." + value + ".txt";
        }
        return name + ".txt";
    }
    // Without the key the main window may name the index (WM_USER+19); it leaves the answer empty
    // unless it handles the message.
    CString answer;
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_USER + 19, reinterpret_cast<WPARAM>(&name), reinterpret_cast<LPARAM>(&answer));
    // Without a main window, or with an empty or unsafe answer, the plain name is used.
    if (!answer.IsEmpty() && !NamesOutsideFolder(answer))
        return name + "." + answer + ".txt";
    return name + ".txt";
}

int CTTS::LoadAPI()
{
    // The library is loaded at most once for each object.
    if (m_hEngine)
        return 1;
    CString folder;
    // A missing or empty "TTS" value and a failed load both give string resource 33002 as the
    // error text.
    if (!ReadAppString("TTS", 260, folder) || folder.IsEmpty() || !LoadAPI(EngineLibrary(folder))) {
        m_strLastError = CStringEx(33002u);
        return 0;
    }
    return 1;
}

// --- Index files ------------------------------------------------------------------------------

int CTTS::LoadReferenzFile(const CString& path, int bSyllables, int nSegmentation, int bWords)
{
    // Reads the whole file as bytes; a file that opens but is empty still returns 1 and adds
    // nothing.
    std::ifstream in(pellix::FindPathNoCase(path.View()), std::ios::binary);
    if (!in)
        return 0;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        return 0;
    ReadReferenzText(CString(content.str()), bSyllables, nSegmentation, bWords);
    return 1;
}

void CTTS::ReadReferenzText(CString text, int bSyllables, int seg, int bWords)
{
    text.Trim();
    // Done before parsing, so both names and texts lose byte 0xDF.
    if (m_nLaenderModus == 1)
        text.Replace("\xDF", "ss");
    const std::string_view all = text.View();
    // The whole text starts with its first file name, so a leading "W" marks a word index, and
    // only a word index has its segments split.
    const bool wordIndex = !all.empty() && all[0] == 'W';
    size_t pos = 0;
    while (pos < all.size()) {
        // File name up to the first TAB (a record without one runs on into the next line).
        size_t tab = all.find('\t', pos);
        if (tab == std::string_view::npos)
            tab = all.size();
        CString file(all.substr(pos, tab - pos));
        // Several TABs in a row count as one separator.
        pos = all.find_first_not_of('\t', tab);
        if (pos == std::string_view::npos)
            pos = all.size();
        size_t eol = all.find_first_of("\r\n", pos);
        if (eol == std::string_view::npos)
            eol = all.size();
        std::string_view line = all.substr(pos, eol - pos);
        // Blank lines are skipped, so CRLF and empty lines do not produce records.
        pos = all.find_first_not_of("\r\n", eol);
        if (pos == std::string_view::npos)
            pos = all.size();
        // Only the first field after the name is used; further TAB fields are ignored.
        const size_t fieldEnd = line.find('\t');
        CString entry(line.substr(0, fieldEnd));
        entry.MakeLower();
        // A record naming a file outside the voice folder is not taken.
        if (file.IsEmpty() || NamesOutsideFolder(file))
            continue;

        if (bSyllables) {
            // With segmentation on, "#" becomes "|" and everything from the first dot is cut:
            // "ab#c.2" becomes "ab|c".
            if (seg != 0 && entry.Find('#') >= 0) {
                entry.Replace('#', '|');
                const int dot = entry.Find('.');
                if (dot >= 0)
                    entry.Truncate(dot);
            } else if (seg == 0 && entry.Find('#') >= 0) {
                // With segmentation off, everything up to the first run of ")" is dropped:
                // "(x))ab#c" becomes "ab#c".
                int close = entry.Find(')');
                if (close >= 0) {
                    while (close + 1 < entry.GetLength() && entry[close + 1] == ')')
                        ++close;
                    entry = entry.Mid(close + 1);
                }
            }
            const int dot = file.Find('.');
            // The file is kept without its extension, "SI1ab.mp3" becoming "SI1ab"; a later record
            // with the same text overwrites an earlier one.
            m_mapSyllableToFile[entry] = dot >= 0 ? file.Left(dot) : file;
            continue;
        }

        // Example "haus.1#tuer.2". With segmentation off, the lone "#" joins the parts: segments
        // "haustuer" and text "haustuer". With it on, segments "haus.1|tuer.2" and text
        // "haus|tuer".
        if (wordIndex && (entry.Find('.') >= 0 || entry.Find('#') >= 0)) {
            std::string segments;
            std::string joined;
            const std::string_view rest = entry.View();
            size_t p = 0;
            bool afterLoneHash = false;
            while (p < rest.size()) {
                size_t mark = rest.find_first_of("|#", p);
                if (mark == std::string_view::npos)
                    mark = rest.size();
                std::string_view part = rest.substr(p, mark - p);
                size_t next = rest.find_first_not_of("|#", mark);
                if (next == std::string_view::npos)
                    next = rest.size();
                const std::string_view marks = rest.substr(mark, next - mark);
                const bool loneHash = marks == "#";
                if (seg == 0 && (afterLoneHash || loneHash))
                    part = part.substr(0, part.find('.'));
                segments += part;
                joined += part.substr(0, part.find('.'));
                // No "|" after the last part, and none at a lone "#" while segmentation is off,
                // which is what merges the two parts.
                if (next < rest.size() && !(loneHash && seg == 0)) {
                    segments += '|';
                    joined += '|';
                }
                afterLoneHash = loneHash;
                p = next;
            }
            m_mapFileToSegments[file] = CString(std::move(segments));
            entry = CString(std::move(joined));
        }

        NormalizeText(entry);
        if (!bWords) {
            // Sentences lose their ".1" marks; words keep them.
            entry.Replace(".1", "");
            m_mapFileToSentence[file] = entry;
        } else {
            m_mapFileToWord[file] = entry;
        }
        // The key is the text without marks, so "haus|tuer" is looked up as "haustuer".
        entry.Remove('|');
        entry.Remove('#');
        CString existing;
        // The first file of a text becomes its main file, and later ones go to the alternate map,
        // where the last one wins. The check spans all three index files because they share these
        // maps.
        if (m_mapTextToFile.Lookup(entry, existing))
            m_mapTextToAltFile[entry] = file;
        else
            m_mapTextToFile[entry] = file;
    }
}

// --- Lookups ----------------------------------------------------------------------------------

void CTTS::NormalizeText(CString& text)
{
    // Order matters: lowering, then trimming, then collapsing, so "  Der \t Hund " becomes "der
    // hund".
    text.MakeLower();
    text.Trim();
    CollapseBlanks(text);
}

void CTTS::RemoveSatzzeichen(CString& text) const
{
    // Each mark becomes a blank, so the length is kept and "?" stays.
    for (char c : {'.', ',', ';', '!', ':', '"'})
        text.Replace(c, ' ');
}

int CTTS::GetSoundFilesItem(const CString& text, CString& file) const
{
    // When the exact text is missing, it is tried again without a first byte 0xBB and a last byte
    // 0xAB, but only when both are present.
    if (m_mapTextToFile.Lookup(text, file))
        return 1;
    const int n = text.GetLength();
    if (n >= 2 && text[0] == '\xBB' && text[n - 1] == '\xAB')
        return m_mapTextToFile.Lookup(text.Mid(1, n - 2), file) ? 1 : 0;
    return 0;
}

int CTTS::GetWortVariante(CString& text, CString& file)
{
    return m_mapTextToAltFile.Lookup(text, file) ? 1 : 0;
}

CString CTTS::GetWaveFileName(CString text, int n, int bSegment, int* pFound)
{
    if (pFound)
        *pFound = 0;
    const CString notFound = CString("GetWaveFileName => Text item in index nicht gefunden f") + W("ü") + "r: " + text;
    // Only read modes 1 and 3 resolve files; any other mode fails with code 2 before any lookup.
    if (m_nReadMode != 1 && m_nReadMode != 3) {
        m_nLastError = 2;
        CreateErrorMessage(notFound);
        return CString();
    }
    NormalizeText(text);
    CString file;
    // Lookup order: the text as it is, then without outer quotes, then with one leading double
    // quote, then, only for segments, the quote-free text in the syllable map.
    bool found = GetSoundFilesItem(text, file);
    if (!found) {
        text.Trim("\"'");
        found = GetSoundFilesItem(text, file);
        if (!found) {
            text.Insert(0, '"');
            found = GetSoundFilesItem(text, file);
            if (!found && bSegment) {
                text.Delete(0);
                found = m_mapSyllableToFile.Lookup(text, file);
            }
        }
    }
    if (!found) {
        m_nLastError = 20;
        CreateErrorMessage(notFound);
        return CString();
    }
    CString segments;
    if (!m_mapFileToWord.Lookup(file, segments))
        m_mapFileToSentence.Lookup(file, segments);
    CString further;
    // The alternate file replaces the main one unless the main file starts with "S" (prefix
    // priority set) or "W" (not set).
    if (m_nWavePrefixPrio != 0) {
        if (file.Left(1) != "S" && m_mapTextToAltFile.Lookup(text, further))
            file = further;
    } else {
        if (file.Left(1) != "W" && m_mapTextToAltFile.Lookup(text, further))
            file = further;
        if (bSegment) {
            CString parts;
            if (m_mapFileToSegments.Lookup(file, parts))
                segments = parts;
            CStringEx list(segments);
            const int count = list.GetSingleTokenCount('|');
            // n picks a 1-based part when there are at least two. Example: part "tuer.2" looks up
            // "tuer" and sets n to 2. When the syllable is missing, the error is recorded but the
            // word's file is still used; n out of range keeps the whole file.
            if (count > 1 && n >= 1 && n <= count) {
                CString part;
                for (int i = 0; i < n; ++i)
                    part = list.GetSingleToken('|');
                const int dot = part.Find('.');
                const CString syllable = dot >= 0 ? part.Left(dot) : part;
                n = dot >= 0 ? atoi(part.Mid(dot + 1)) : 0;
                CString syllableFile;
                if (m_mapSyllableToFile.Lookup(syllable, syllableFile) || m_mapTextToFile.Lookup(syllable, syllableFile)) {
                    file = syllableFile;
                } else {
                    m_nLastError = 20;
                    CreateErrorMessage("GetWaveFileName => silbe: " + syllable + " nicht gefunden\r\n");
                }
            }
        }
    }
    CString name = file;
    // The part number is appended only when the stored segments hold marks: file "W001" with n 2
    // gives name "W001.2".
    if ((segments.Find('|') >= 0 || segments.Find('#') >= 0) && n != 0) {
        CString number;
        number.Format("%d", n);
        name += "." + number;
    }
    const CFileName path = GetRecordedPath(name);
    const std::string native = pellix::FindPathNoCase(path.View());
    struct stat st {};
    if (::stat(native.c_str(), &st) == 0) {
        if (pFound)
            *pFound = 1;
        // The resolved path is returned only when the file exists.
        return pellix::FromNativePath(native);
    }
    m_nLastError = 4;
    CreateErrorMessage("GetWaveFileName => Text: " + text + " => File: " + path + " nicht gefunden\r\n");
    // The expected path is returned even when missing, so callers must check pFound or the error
    // code 4 rather than test for emptiness.
    return path;
}

CString CTTS::GetWaveSegments(CString text)
{
    NormalizeText(text);
    CString file, word;
    // Answers only for texts whose file is in the word index; underscores are dropped from the
    // result.
    if (GetSoundFilesItem(text, file) && m_mapFileToWord.Lookup(file, word)) {
        word.Remove('_');
        return word;
    }
    m_nLastError = 20;
    CreateErrorMessage("GetWaveSegments: Text: " + text);
    return CString();
}

int CTTS::GetWaveNSegments(const CString& text)
{
    CStringEx segments(GetWaveSegments(text));
    return segments.GetNToken(CString("|"));
}

CString CTTS::GetTrasscription(CString text)
{
    if (!m_bUseWave) {
        // The engine path: no bound transcription entry point or output instance here.
        EngineMissing("GetTrasscription");
        return CString();
    }
    text.MakeLower();
    // Outside read modes 1 and 3 the lowered text comes back with code 2.
    if (m_nReadMode != 1 && m_nReadMode != 3) {
        m_nLastError = 2;
        return text;
    }
    CString plain = text;
    // Punctuation becomes blanks and only the ends are trimmed; inner double blanks stay, so such
    // a text is not found.
    RemoveSatzzeichen(plain);
    plain.Trim();
    CString file, result;
    if (GetSoundFilesItem(plain, file)
        && (m_mapFileToWord.Lookup(file, result) || m_mapFileToSentence.Lookup(file, result))) {
        m_nLastError = 0;
        return result;
    }
    m_nLastError = 12;
    // When nothing is found the lowered input is returned with code 12.
    return text;
}

int CTTS::GetTrasscriptionLength(const CString& text)
{
    // Counts the lowered input when no transcription is found, and 0 on the engine path.
    return GetTrasscription(text).GetLength();
}

// --- Spoken punctuation -----------------------------------------------------------------------

void CTTS::ReplaceSatzZeichen(CStringEx& text, int bStrip)
{
    // Table order matters: "," and "." come first because later replacements contain them, so a
    // comma or period added by a replacement is never spoken again. For the same reason CRLF
    // becomes LF only after them.
    static const std::pair<const char*, const char*> table[] = {
        {",", "~ Komma,~"},
        {".", "~ Punkt.~"},
        {";", "~ Strichpunkt.~"},
        {":", "~ Doppelpunkt.~"},
        {"!", "~ Ausrufezeichen.~"},
        {"?", "~ Fragezeichen.~"},
        {"(", "~ Runde Klammer auf,~"},
        {"[", "~ Eckige Klammer auf,~"},
        {"{", "~ Geschweifte Klammer auf,~"},
        {")", "~ Runde Klammer zu,~"},
        {"]", "~ Eckige Klammer zu,~"},
        {"}", "~ Geschweifte Klammer zu,~"},
        {"\r\n", "\n"},
    };
    // Replace works in one pass: a replacement's own marks are not replaced again.
    CString s = text;
    for (const auto& [from, to] : table)
        s.Replace(from, to);
    // Repeats until no pair is left, so any run of line breaks becomes one "Neue Zeile".
    while (s.Replace("\n\n", "\n") > 0) {
    }
    const std::pair<const char*, const char*> rest[] = {
        {"\n", "~Neue Zeile.~"},
        {"-", "~Gedankenstrich,~"},
        {"=", "~Bindestrich~"},
        {"€", "~ Euro,~"},
        {"$", "~ Dollar,~"},
        {"§", "~ Paragraph,~"},
        {"%", "~ Prozent,~"},
        {"@", "~ ät,~"},
        {"&", "~ und,~"},
        {"\\", "~ Bäcksläsch,~"},
        {"/", "~ Schrägstrich,~"},
        {"*", "~ Sternchen,~"},
        {"»", "~ Anführungszeichen auf. ~"},
        {"«", "~ Anführungszeichen zu. ~"},
    };
    for (const auto& [from, to] : rest)
        s.Replace(W(from), W(to));

    // Runs of double quotes become spoken opening and closing quotation marks by turns.
    std::string out;
    const std::string_view v = s.View();
    const std::string open = pellix::Utf8ToCp1252("~ Anführungszeichen auf. ~");
    const std::string close = pellix::Utf8ToCp1252("~ Anführungszeichen zu. ~");
    size_t p = 0;
    int run = 0;
    while (p < v.size()) {
        const size_t q = v.find('"', p);
        if (q == std::string_view::npos) {
            out.append(v.substr(p));
            break;
        }
        out.append(v.substr(p, q - p));
        p = v.find_first_not_of('"', q);
        if (p == std::string_view::npos)
            p = v.size();
        // Each run of double quotes counts once, and runs alternate: in "a ""b"" c" the first run
        // opens and the second closes.
        out.append(++run % 2 ? open : close);
    }
    if (bStrip) {
        std::string stripped;
        for (char c : out)
            if (!std::strchr("\",.;:!?([{)]}", c) || c == 0)
                stripped += c;
        out = std::move(stripped);
    }
    text = CString(std::move(out));
}

void CTTS::UnreplaceSatzzeichen(CString& text)
{
    static const char* const words[] = {"Komma,", "Runde Klammer auf,", "Eckige Klammer auf,",
                                        "Geschweifte Klammer auf,", "Runde Klammer zu,", "Eckige Klammer zu,",
                                        "Geschweifte Klammer zu,"};
    static const char* const marks[] = {",", "(", "[", "{", ")", "]", "}"};
    // Forms after ",~" are undone first, so the comma before them goes away with them; the plain
    // forms follow.
    for (int i = 0; i < 7; ++i)
        text.Replace(CString(",~ ") + words[i] + "~", marks[i]);
    for (int i = 0; i < 7; ++i)
        text.Replace(CString("~ ") + words[i] + "~", marks[i]);
    const std::pair<const char*, const char*> rest[] = {
        {"~Neue Zeile.~", "\n"},
        {"~Gedankenstrich,~", "-"},
        {"~Bindestrich~", "="},
        {"~ Punkt.~", "."},
        {"~ Strichpunkt.~", ";"},
        {"~ Doppelpunkt.~", ":"},
        {"~ Ausrufezeichen.~", "!"},
        {"~ Fragezeichen.~", "?"},
        {"~ Euro,~", "€"},
        {"~ Dollar,~", "$"},
        {"~ Paragraph,~", "§"},
        {"~ Prozent,~", "%"},
        {"~ ät,~", "@"},
        {"~ und,~", "&"},
        {"~ Bäcksläsch,~", "\\"},
        {"~ Schrägstrich,~", "/"},
        {"~ Sternchen,~", "*"},
        {"~ Anführungszeichen auf: ~", "»"},
        {"~ Anführungszeichen auf. ~", "»"},
        {"~ Anführungszeichen zu. ~", "«"},
    };
    // Both the colon and the period form give the opening mark. CRLF comes back as LF and repeated
    // line breaks as one, so the input is not always restored.
    for (const auto& [from, to] : rest)
        text.Replace(W(from), W(to));
}

// --- Phonemes ---------------------------------------------------------------------------------

WORD CTTS::GetPhonKeyFromString(const CString& symbol)
{
    const auto byte = [&](int i) { return WORD(static_cast<unsigned char>(symbol[i])); };
    // One byte gives its value; two give first + 256 × second, so "ts" is 116 + 256 × 115 = 29556
    // in ASCII. Longer or empty symbols all give 0.
    if (symbol.GetLength() == 1)
        return byte(0);
    if (symbol.GetLength() == 2)
        return WORD(byte(0) + 256 * byte(1));
    return 0;
}

int CTTS::GetLengthInSourceText(WORD key, const CString& text, int pos) const
{
    // Unknown phonemes cover one letter.
    const auto count = m_mapPhonemeLetters.find(key);
    if (count == m_mapPhonemeLetters.end())
        return 1;
    const int n = count->second;
    const int length = text.GetLength();
    if (pos >= 0 && length >= pos + 2) {
        const CString pair = text.Mid(pos, 2);
        const auto hasGroup = [&](const std::map<WORD, std::vector<CString>>& table) {
            const auto it = table.find(key);
            if (it == table.end())
                return false;
            for (const CString& g : it->second)
                if (g == pair)
                    return true;
            return false;
        };
        // A spelling group at pos wins over the table count: "e" at "ee" gives 2, and "S" at "st"
        // gives 1.
        if (hasGroup(m_mapTwoLetterGroups))
            return 2;
        if (hasGroup(m_mapFirstLetterGroups))
            return 1;
    }
    if (pos >= length)
        return n;
    // The "aue" cases give 1 for "@" at the "a" and for "w" one letter after it, overriding the
    // table count of 2.
    if (pos >= 0 && text.Mid(pos, 3) == "aue" && key == GetPhonKeyFromString("@"))
        return 1;
    if (pos == 0)
        return n;
    if (pos >= 1 && text.Mid(pos - 1, 3) == "aue" && key == GetPhonKeyFromString("w"))
        return 1;
    return n;
}

// --- Errors -----------------------------------------------------------------------------------

CString CTTS::CreateErrorMessage(const CString& where, long code)
{
    CString text;
    // Code 0 yields a "no error" text. Otherwise the bound engine entry supplies the detail, and
    // without one the detail is the number again.
    if (code != 0) {
        CString detail;
        using Fn = const char* (*)(long);
        if (auto fn = EngineEntry<Fn>(m_pfnEngine[kErrorGetString])) {
            const char* s = fn(code);
            detail = s ? CString(s) : CString();
        } else {
            detail.Format("Fehlernummer: %ld", code);
        }
        text.Format("%s fehlgeschlagen !\nFehlernummer : %ld\nFehlertext: %s", where.GetString(), code,
                    detail.GetString());
    } else {
        text = where + " : Kein Fehler aufgetreten";
    }
    if (!m_strLogFile.IsEmpty()) {
        CString line = text;
        // CRLF becomes TAB so each entry stays on one log line; a log that cannot be opened is
        // skipped silently.
        line.Replace("\r\n", "\t");
        char stamp[64] = {};
        const std::time_t now = std::time(nullptr);
        std::tm local {};
        localtime_r(&now, &local);
        std::strftime(stamp, sizeof(stamp), "%H %M %S %d.%m.%Y", &local);
        std::ofstream log(pellix::ToNativePath(m_strLogFile), std::ios::binary | std::ios::app);
        if (log)
            log << stamp << ' ' << line.View() << "\r\n";
    }
    return text;
}

void CTTS::CreateErrorMessage(const CString& where)
{
    // Uses the code already in m_nLastError, so callers set the code before calling.
    m_strLastError = CreateErrorMessage(where, m_nLastError);
}

int CTTS::Failed(int code, const CString& where)
{
    // Sets the code first, because CreateErrorMessage reads it.
    m_nLastError = code;
    CreateErrorMessage(where);
    return 0;
}
