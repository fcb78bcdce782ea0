/*
 * Holds a reading text as an array of words, each with its phonemes and the punctuation that
 * follows it, and moves it between a binary file, a byte buffer, a plain string and a "Lesetext"
 * frame. Save builds the whole file in memory with SaveToMemory and writes it into a replacement
 * file. Load reads the whole file and hands the bytes to LoadFromMemory, which checks every length
 * against the bytes left and computes offsets and sentences as it goes. SatzCounterAktualisieren
 * renumbers the sentences and derives the readability index that GetLesbarkeitsIndex computes on
 * demand. GetTextFromStructure builds the shown text for a page or word range and caches it by its
 * arguments, so any code that replaces the words calls ResetDisplayCache.
 */
#include "core/classes/text/Lesenbase.h"

#include "boxtree/BoxtreeFrame.h"
#include "core/classes/values/DiskPath.h"
#include "platform/base/Exception.h"
#include "platform/base/File.h"
#include "platform/base/MessageSink.h"
#include "platform/ui/WinApp.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr DWORD kMainHeaderSize = sizeof(CTextFileType);
// Used as the stated size of word and phoneme records alike, and as the least number of bytes a
// word or phoneme is taken to need when a count is checked against what is left.
constexpr DWORD kRecordHeaderSize = sizeof(CWordHeaderType);
// Larger than any reading text; a bigger file is not read into memory.
constexpr ULONGLONG kMaxFileSize = 1ull << 30;

// Bytes of a file in memory, taken front to back; every take is checked against what is left.
class ByteReader {
public:
    ByteReader(const BYTE* data, size_t size) : m_p(data), m_left(size) {}
    bool Take(void* out, size_t n)
    {
        // A take fails without moving when fewer than n bytes are left, so every read of the file
        // is bounded by its real size.
        if (n > m_left)
            return false;
        if (n)
            std::memcpy(out, m_p, n);
        m_p += n;
        m_left -= n;
        return true;
    }
    bool Skip(size_t n)
    {
        if (n > m_left)
            return false;
        m_p += n;
        m_left -= n;
        return true;
    }
    bool Text(CString& out, size_t n)
    {
        if (n > m_left)
            return false;
        // All n bytes become the string, NUL bytes included; the phoneme code in LoadFromMemory
        // relies on that.
        out = CString(std::string_view(reinterpret_cast<const char*>(m_p), n));
        m_p += n;
        m_left -= n;
        return true;
    }
    size_t Left() const { return m_left; }

private:
    const BYTE* m_p;
    size_t m_left;
};

// A record header of the stated size: at least the fields we read, the surplus of a longer
// one skipped.
template <typename Header>
bool TakeHeader(ByteReader& in, Header& header, bool strict)
{
    // The header's first DWORD is its stated size, which is also put into the struct's first
    // field, so Header must begin with it. A stated size below the struct is refused, and in
    // strict mode so is a larger one. Example: a stated size 8 bytes beyond the struct reads the
    // known fields and skips those 8.
    DWORD size = 0;
    if (!in.Take(&size, sizeof size) || size < sizeof(Header) || (strict && size > sizeof(Header)))
        return false;
    std::memcpy(&header, &size, sizeof size);
    return in.Take(reinterpret_cast<BYTE*>(&header) + sizeof size, sizeof(Header) - sizeof size)
        && in.Skip(size - sizeof(Header));
}

int CountQuotes(const CString& text)
{
    return static_cast<int>(std::count(text.View().begin(), text.View().end(), '"'));
}

bool IsSentenceMark(char ch)
{
    return ch == '\r' || ch == '\n' || ch == '!' || ch == '.' || ch == '?';
}

// Sentence detection over the words in order. Outside quotes a sentence mark ends the sentence
// after the word; inside quotes the end is decided by the next word: it ends when that word
// begins with a capital (a letter unchanged by upper-casing that is not a digit).
class SentenceScan {
public:
    explicit SentenceScan(CMap<int, int, int, int>& map) : m_map(map) {}

    void Word(CWort& word, int index)
    {
        // A mark inside quotes left the end open; it is taken here when this word starts with a
        // capital, and the sentence then ends before this word. Example: after 'sagte "Halt."' the
        // sentence ends before a following "Er" but not before "und".
        if (m_bDeferred && !word.m_strText.IsEmpty()) {
            const char first = word.m_strText.GetAt(0);
            CString upper(first);
            upper.MakeUpper();
            if (upper.GetAt(0) == first && !(first >= '0' && first <= '9'))
                EndSentence(index);
        }
        // The word takes the current number before its own marks are seen, so the word that ends a
        // sentence belongs to it. Any open end is dropped here, so only the word right after the
        // mark can close it.
        word.m_nSatz = static_cast<UINT>(m_nSatz);
        m_bDeferred = false;
        bool ended = false;
        for (char ch : word.m_Satzzeichen.View()) {
            if (ch == '"')
                m_bInQuotes = !m_bInQuotes;
            else if (IsSentenceMark(ch)) {
                if (m_bInQuotes)
                    m_bDeferred = true;
                else
                    ended = true;
            }
        }
        if (ended)
            EndSentence(index + 1);
    }
    int Ends() const { return m_nSatz; }

private:
    void EndSentence(int nextStart)
    {
        // The map holds, for each ended sentence, the index of its first word; a sentence still
        // open at the last word gets no entry.
        m_map.SetAt(m_nSatz, m_nStart);
        ++m_nSatz;
        m_nStart = nextStart;
    }

    CMap<int, int, int, int>& m_map;
    bool m_bInQuotes = false;
    bool m_bDeferred = false;
    int m_nSatz = 0;
    int m_nStart = 0;
};

void ShowFileError(const CFileException& error)
{
    pellix::GetMessageSink().MessageBox(nullptr, error.GetErrorMessage(), CString(), MB_ICONERROR);
}

void CopyText(char* out, size_t size, const char* text)
{
    // Zero-filling and copying at most size - 1 bytes keeps the field NUL-terminated; a longer
    // text is cut.
    std::memset(out, 0, size);
    std::memcpy(out, text, std::min(size - 1, std::strlen(text)));
}

} // namespace

CLesenbase::CLesenbase(CWnd* parent) : CDialog(IDD, parent)
{
    m_mapPage.InitHashTable(17);
    m_mapSatz.InitHashTable(17);
    InitWindowMembers();
}

CLesenbase::~CLesenbase() = default;

void CLesenbase::CleanupDynamicData()
{
    // The text properties go back to their defaults; GetFromFrame keeps these, as the frame holds
    // no properties.
    m_pWort.reset();
    m_nWort = 0;
    m_TextProp = CTextProp();
}

void CLesenbase::ResetDisplayCache()
{
    m_cache = DisplayCache();
}

// --- Records -----------------------------------------------------------------------------------

tagDataHeader CLesenbase::MakePreHeader() const
{
    tagDataHeader h;
    std::memset(&h, 0, sizeof h);
    // LoadFromMemory does not check these texts; of this header it uses only nMainHeaderSize.
    CopyText(h.szText, sizeof h.szText, "Lesetext V1.0");
    CopyText(h.szVersion, sizeof h.szVersion, "0,1,0,0");
    h.bFlag = 1;
    h.nMainHeaderSize = kMainHeaderSize;
    return h;
}

CTextFileType CLesenbase::MakeMainHeader() const
{
    CTextFileType h;
    std::memset(&h, 0, sizeof h);
    h.nSize = kMainHeaderSize;
    h.nWords = m_nWort;
    // nOrigin and dwKept come back into m_nHeaderMark and m_dwKept on loading, so they pass
    // through a load and a save unchanged.
    h.nOrigin = m_nHeaderMark;
    h.dwKept = m_dwKept;
    h.nLeaderLength = static_cast<DWORD>(m_LeaderSatzzeichen.GetLength());
    // Copied bytewise: the packed record's members may sit at any address.
    std::memcpy(&h.textID, static_cast<const GUID*>(&m_TextID), sizeof(GUID));
    std::memcpy(&h.bookID, static_cast<const GUID*>(&m_BookID), sizeof(GUID));
    std::memcpy(&h.textProp, &m_TextProp.GetStruct(), sizeof(tagTextPropStruct));
    return h;
}

CWordHeaderType CLesenbase::MakeWordHeader(UINT word) const
{
    CWordHeaderType h;
    std::memset(&h, 0, sizeof h);
    h.nSize = kRecordHeaderSize;
    CopyText(h.szTag, sizeof h.szTag, "Wd01");
    // A word index past the end gives a header with only its size and tag set.
    if (word < m_nWort) {
        const CWort& w = m_pWort[word];
        h.nSatzzeichenLength = static_cast<DWORD>(w.m_Satzzeichen.GetLength());
        h.nPhoneme = w.m_nPhoneme;
        h.nSatzzeichenLength2 = h.nSatzzeichenLength;
        h.nContext = w.m_nContext;
        h.nTimeOut = w.m_TimeOut;
        h.nRecogLevel = w.m_RecogLevel;
        h.nSatzzeichenShown = w.m_nSatzzeichenShown;
    }
    return h;
}

CPhonemType CLesenbase::MakePhonemHeader(UINT word, UINT phonem) const
{
    CPhonemType h;
    std::memset(&h, 0, sizeof h);
    h.nSize = kRecordHeaderSize;
    CopyText(h.szTag, sizeof h.szTag, "Ph01");
    if (word < m_nWort && phonem < m_pWort[word].m_nPhoneme) {
        const CPhonem& p = m_pWort[word].m_pPhonem[phonem];
        h.nLetters = static_cast<DWORD>(p.GetLength());
        h.nLettersPlusOne = h.nLetters + 1;
        h.nHotIndex = p.m_nHotIndex;
        h.nHotMode = p.m_nHotMode;
        h.nTimeOut = p.m_nTimeOut;
        h.nRecogLevel = p.m_RecogLevel;
        h.bPresegment = p.m_bPresegment;
    }
    return h;
}

// --- File ----------------------------------------------------------------------------------------

std::string CLesenbase::SaveToMemory() const
{
    // Lays out the pre-header, the main header and the leader punctuation, then for each word its
    // header and punctuation and, for each of its phonemes, a header and the letters. This is the
    // order LoadFromMemory reads them in; headers go out as their raw struct bytes.
    std::string out;
    auto put = [&out](const void* data, size_t n) { out.append(static_cast<const char*>(data), n); };
    const tagDataHeader pre = MakePreHeader();
    const CTextFileType main = MakeMainHeader();
    put(&pre, sizeof pre);
    put(&main, sizeof main);
    out += m_LeaderSatzzeichen.View();
    for (UINT i = 0; i < m_nWort; ++i) {
        const CWort& w = m_pWort[i];
        const CWordHeaderType wh = MakeWordHeader(i);
        put(&wh, sizeof wh);
        out += w.m_Satzzeichen.View();
        for (UINT k = 0; k < w.m_nPhoneme; ++k) {
            const CPhonemType ph = MakePhonemHeader(i, k);
            put(&ph, sizeof ph);
            out += w.m_pPhonem[k].View();
        }
    }
    return out;
}

int CLesenbase::Save(const char* path)
{
    const CString target(path ? path : "");
    // A link to the file that was read is written through, not replaced by a plain file.
    const std::string nativeTarget = pellix::SaveTargetOf(pellix::NativePathOf(target), m_fileId);

    CFile file;
    std::string temp;
    try {
        temp = pellix::core::OpenReplacementBeside(file, nativeTarget, target);
    } catch (CFileException* openError) {
        ShowFileError(*openError);
        openError->Delete();
        return -1;
    }

    CWaitCursor wait;
    try {
        // The file is built whole before the first write, and running out of memory here is shown
        // as a full disk.
        const std::string bytes = SaveToMemory();
        for (size_t done = 0; done < bytes.size();) {
            // Writes in pieces of at most 1 MiB: 2.5 MiB go out as 1, 1 and 0.5 MiB.
            const UINT chunk = static_cast<UINT>(std::min<size_t>(bytes.size() - done, 1u << 20));
            file.Write(bytes.data() + done, chunk);
            done += chunk;
        }
        // The file is committed only after every byte is written; its new identity goes to
        // m_fileId for SaveTargetOf on the next save.
        m_fileId = pellix::core::CommitReplacement(file, temp, nativeTarget, target);
        if (m_Lesefenster.GetSafeHwnd())
            m_Lesefenster.SetModify(FALSE);
        return 0;
    } catch (CException* failure) {
        // Any failure after opening discards the replacement, removes its temporary path and
        // returns -2.
        file.Abort();
        ::unlink(temp.c_str());
        pellix::GetMessageSink().MessageBox(nullptr, failure->GetErrorMessage(), CString(), MB_ICONERROR);
        failure->Delete();
        return -2;
    } catch (const std::bad_alloc&) {
        file.Abort();
        ::unlink(temp.c_str());
        ShowFileError(CFileException(CFileException::diskFull, -1, target));
        return -2;
    }
}

int CLesenbase::Load(const char* path, BOOL swissMode, BOOL vowelRule)
{
    CWaitCursor wait;
    // The sentence map and the cached text are dropped even when the file cannot be opened; the
    // words stay until the open succeeds.
    m_mapSatz.RemoveAll();
    ResetDisplayCache();

    const CString source(path ? path : "");
    CFileException error(CFileException::none, -1);
    CFile file;
    if (!file.Open(source, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
        error.ReportError();
        // Every failure empties m_strFurtherName and returns -1 for an open failure or -2 for a
        // read or parse failure.
        m_strFurtherName.Empty();
        return -1;
    }

    CleanupDynamicData();
    std::vector<BYTE> bytes;
    try {
        const ULONGLONG length = file.GetLength();
        // 1ull << 30 bytes is 1 GiB; the size is checked before the buffer is sized, and a short
        // read counts as a broken file.
        if (length > kMaxFileSize)
            throw new CFileException(CFileException::invalidFile, -1, source);
        bytes.resize(static_cast<size_t>(length));
        if (!bytes.empty() && file.Read(bytes.data(), static_cast<UINT>(bytes.size())) != bytes.size())
            throw new CFileException(CFileException::endOfFile, -1, source);
        // The identity is taken from the open handle before Close, so it names the file that was
        // actually read.
        m_fileId = pellix::IdentityOf(file.m_hFile);
        file.Close();
    } catch (CException* failure) {
        file.Abort();
        failure->ReportError();
        failure->Delete();
        m_strFurtherName.Empty();
        return -2;
    }

    // A malformed file is reported as end of file; the words read completely before the fault stay
    // loaded.
    if (LoadFromMemory(bytes.data(), bytes.size(), swissMode, vowelRule) != 0) {
        CFileException(CFileException::endOfFile, -1, source).ReportError();
        m_strFurtherName.Empty();
        return -2;
    }
    // The name is the absolute path with links resolved when realpath succeeds, and the path as
    // given otherwise.
    m_strFileName = pellix::FromNativePath(pellix::NativePathOf(source));
    if (char* full = ::realpath(pellix::NativePathOf(source).c_str(), nullptr)) {
        m_strFileName = pellix::FromNativePath(full);
        std::free(full);
    }
    return 0;
}

int CLesenbase::LoadFromMemory(const BYTE* data, size_t size, BOOL swissMode, BOOL vowelRule)
{
    m_mapSatz.RemoveAll();
    ResetDisplayCache();
    CleanupDynamicData();

    // Null data counts as no bytes and fails at the pre-header with -2.
    ByteReader in(data, data ? size : 0);
    tagDataHeader pre;
    if (!in.Take(&pre, sizeof pre))
        return -2;

    // A shorter main header keeps zeros and the default properties; a longer one gives its
    // first 256 bytes.
    CTextFileType main;
    std::memset(&main, 0, sizeof main);
    const tagTextPropStruct defaults = CTextProp::DefaultStruct();
    std::memcpy(&main.textProp, &defaults, sizeof defaults);
    const DWORD mainSize = pre.nMainHeaderSize;
    if (m_bStrictHeaders && mainSize > kMainHeaderSize)
        return -2;
    // Only pre.nMainHeaderSize decides how much is read; the main header's own nSize is not
    // checked.
    if (!in.Take(&main, std::min(mainSize, kMainHeaderSize)) || !in.Skip(mainSize - std::min(mainSize, kMainHeaderSize)))
        return -2;
    m_nHeaderMark = main.nOrigin;
    m_dwKept = main.dwKept;
    std::memcpy(static_cast<GUID*>(&m_TextID), &main.textID, sizeof(GUID));
    std::memcpy(static_cast<GUID*>(&m_BookID), &main.bookID, sizeof(GUID));
    std::memcpy(&m_TextProp.GetStruct(), &main.textProp, sizeof(tagTextPropStruct));
    if (!in.Text(m_LeaderSatzzeichen, main.nLeaderLength))
        return -2;

    // Every word takes at least its header: a count beyond that is no reading text.
    const UINT wordCount = main.nWords;
    // This ties the allocation to the file: with room for 100 word headers left, a count of 101 is
    // refused before any word is created.
    if (wordCount > in.Left() / kRecordHeaderSize)
        return -2;
    m_pWort.reset(wordCount ? new CWort[wordCount] : nullptr);
    m_nWort = wordCount;

    SentenceScan sentences(m_mapSatz);
    int quotes = 0;
    int plain = 0;
    int separated = 0;
    int carry = 0;
    std::vector<CPhonem> phonemes;
    for (UINT i = 0; i < wordCount; ++i) {
        CWort& word = m_pWort[i];
        CWordHeaderType wh;
        CString punctuation;
        if (!TakeHeader(in, wh, m_bStrictHeaders) || !in.Text(punctuation, wh.nSatzzeichenLength)
            || wh.nPhoneme > in.Left() / kRecordHeaderSize) {
            m_nWort = i; // the words read completely stay
            return -2;
        }
        word.m_Satzzeichen = punctuation;
        // Counts the quotes in all the punctuation before this word, leader not counted; the
        // parity tells GetTextFromStructure whether a single quote opens or closes.
        word.m_nQuoteCountBefore = quotes;
        quotes += CountQuotes(punctuation);

        phonemes.clear();
        for (DWORD k = 0; k < wh.nPhoneme; ++k) {
            CPhonemType ph;
            CString letters;
            if (!TakeHeader(in, ph, m_bStrictHeaders) || !in.Text(letters, ph.nLetters)) {
                m_nWort = i;
                return -2;
            }
            int hotIndex = ph.nHotIndex;
            // swissMode rewrites the letters with the replacement shown and picks the hot index by
            // vowelRule; vowelRule alone forces the first-vowel index; with neither, the stored
            // index stays.
            if (swissMode) {
                letters.Replace("\xDF", "ss");
                hotIndex = vowelRule ? CPhonem::kHotFirstVowel : CPhonem::kHotMiddle;
            } else if (vowelRule) {
                hotIndex = CPhonem::kHotFirstVowel;
            }
            // Plain copies: the packed record's fields must not be bound to references.
            const int hotMode = ph.nHotMode;
            const UINT duration = ph.nTimeOut;
            const int presegment = ph.bPresegment;
            phonemes.emplace_back(letters.GetString(), hotIndex, hotMode, duration, DBQueryStatusNone,
                                  static_cast<tagRecogLevelType>(ph.nRecogLevel), CString(), presegment);
            // Letters may hold NUL bytes; the constructor took them up to the first one.
            if (phonemes.back().GetLength() != letters.GetLength()) {
                CPhonem& p = phonemes.back();
                p.CString::operator=(letters);
                p.UpdateHotMode(hotIndex);
            }
        }
        // The same as appending each phoneme: letters and durations add up, status and
        // offsets start from 0, the word's own place fields stay.
        word = CWort(static_cast<unsigned>(phonemes.size()), phonemes.data(), nullptr, &word.m_Satzzeichen,
                     DBQueryStatusNone, 0, word.m_nContext, word.m_RecogLevel);

        // The constructor got the word's still-default context and level; the header's values
        // replace them here.
        word.m_nContext = wh.nContext;
        word.m_TimeOut = wh.nTimeOut;
        word.m_RecogLevel = static_cast<tagRecogLevelType>(wh.nRecogLevel);
        word.m_nSatzzeichenShown = wh.nSatzzeichenShown;
        // Offsets count from the first word, leader not included. carry moves a word's start back
        // onto a quote at the end of the previous punctuation. Example: plain at 0, "Er" with
        // punctuation ' "' adds 4; the quote sits at 1, so carry is 1 and the next word's offset
        // is 3, the quote's place.
        word.m_nTextOffset = plain - carry;
        word.m_nSeparatedTextOffset = separated - carry;
        const int length = word.m_strText.GetLength() + punctuation.GetLength();
        plain += length;
        // The separated text has one more character between neighbouring phonemes: three phonemes
        // add two.
        separated += length + static_cast<int>(word.m_nPhoneme) - 1;
        const int quoteAt = punctuation.Find('"');
        carry = quoteAt < 0 ? 0 : punctuation.GetLength() - quoteAt;

        sentences.Word(word, static_cast<int>(i));
    }
    return 0;
}

// --- Sentences and readability ------------------------------------------------------------------

int CLesenbase::SatzCounterAktualisieren()
{
    // -1 marks the index as not computed; the clamp below never yields it, so GetLesbarkeitsIndex
    // computes it only once until this runs again.
    m_dLesbarkeitsIndex = -1;
    m_mapSatz.RemoveAll();
    SentenceScan sentences(m_mapSatz);
    double phonemes = 0;
    for (UINT i = 0; i < m_nWort; ++i) {
        sentences.Word(m_pWort[i], static_cast<int>(i));
        phonemes += m_pWort[i].m_nPhoneme;
    }
    const double words = m_nWort;
    const double ends = sentences.Ends() > 0 ? sentences.Ends() : 1;
    // 180 minus words per sentence minus 58.5 times phonemes per word, clamped to 0..100, with no
    // ended sentence counted as one. Example: 20 words, 2 ended sentences and 30 phonemes give 180
    // - 10 - 87.75 = 82.25; with no words the value is 180 and becomes 100.
    const double index = 180.0 - words / ends - 58.5 * phonemes / (m_nWort ? words : 1.0);
    m_dLesbarkeitsIndex = std::clamp(index, 0.0, 100.0);
    return 1;
}

double CLesenbase::GetLesbarkeitsIndex()
{
    if (m_dLesbarkeitsIndex == -1)
        SatzCounterAktualisieren();
    return m_dLesbarkeitsIndex;
}

// --- Plain text and frames ---------------------------------------------------------------------

int CLesenbase::SetText(const CString& text)
{
    ResetDisplayCache();
    CleanupDynamicData();
    // Splits on blanks only: each word keeps the blanks after it as its punctuation, and leading
    // blanks are dropped. Example: ' Ich  lese' gives "Ich" with two blanks and "lese" with none.
    const std::string_view all = text.View();
    struct Token {
        std::string_view word, blanks;
    };
    std::vector<Token> tokens;
    size_t pos = all.find_first_not_of(' ');
    while (pos != std::string_view::npos) {
        const size_t end = std::min(all.find(' ', pos), all.size());
        const size_t next = all.find_first_not_of(' ', end);
        const size_t blanksEnd = next == std::string_view::npos ? all.size() : next;
        tokens.push_back({all.substr(pos, end - pos), all.substr(end, blanksEnd - end)});
        pos = next;
    }
    // The sentence map, the readability index and the leader punctuation stay as they were.
    m_nWort = static_cast<UINT>(tokens.size());
    m_pWort.reset(m_nWort ? new CWort[m_nWort] : nullptr);
    for (UINT i = 0; i < m_nWort; ++i) {
        m_pWort[i].GetFromString(CStringEx(CString(tokens[i].word)));
        m_pWort[i].m_Satzzeichen = CString(tokens[i].blanks);
    }
    return 0;
}

int CLesenbase::SetToFrame(CBoxtreeFrame& frame) const
{
    frame.RemoveAll();
    frame.m_strType = "Lesetext";
    frame.m_dwVersion = 1;
    frame.AddData(static_cast<const GUID&>(m_TextID), "m_TextID");
    frame.AddData(static_cast<const GUID&>(m_BookID), "m_BookID");
    frame.AddData(m_LeaderSatzzeichen, "m_LeaderSatzzeichen");
    frame.AddData(m_nWort, "m_nWort");
    CBoxtreeFrame text;
    for (UINT i = 0; i < m_nWort; ++i) {
        CBoxtreeFrame word;
        m_pWort[i].SetToFrame(word);
        // Words go into the "text" frame unnamed; GetFromFrame finds them again only by their
        // order.
        word.m_strName.Empty();
        text.AddTail(word);
    }
    frame.AddData(text, "text");
    return 1;
}

int CLesenbase::GetFromFrame(CBoxtreeFrame& frame)
{
    if (frame.m_strType != "Lesetext")
        return 0;
    // New words: a display text cached for the old ones no longer holds.
    ResetDisplayCache();
    CleanupDynamicData();
    m_nHeaderMark = 1;
    frame.GetData(static_cast<GUID&>(m_TextID), "m_TextID");
    frame.GetData(static_cast<GUID&>(m_BookID), "m_BookID");
    frame.GetData(m_LeaderSatzzeichen, "m_LeaderSatzzeichen");
    UINT count = 0;
    frame.GetData(count, "m_nWort");

    std::vector<CBoxtreeFrame*> children;
    if (auto* text = dynamic_cast<CBoxtreeFrame*>(frame.GetAt(CString("text")))) {
        // Elements of "text" that are not frames are passed over; with a count of 5 and three word
        // frames, the text gets three words.
        for (POSITION pos = text->GetHeadPosition(); pos && children.size() < count;)
            if (auto* child = dynamic_cast<CBoxtreeFrame*>(text->GetNext(pos)))
                children.push_back(child);
    }
    // The stored count is only believed as far as there are word frames to fill.
    m_nWort = static_cast<UINT>(children.size());
    m_pWort.reset(m_nWort ? new CWort[m_nWort] : nullptr);
    for (UINT i = 0; i < m_nWort; ++i)
        m_pWort[i].GetFromFrame(*children[i]);
    // Rebuilds the sentence map and the readability index for the new words.
    SatzCounterAktualisieren();
    return 1;
}

// --- Display text ------------------------------------------------------------------------------

CString CLesenbase::GetTextFromStructure(int mode, int lastWord, int lastPhoneme, int page, int substitute)
{
    // The cache key is only these five arguments; a change to the words or to the page map needs
    // ResetDisplayCache, or the old text comes back.
    if (mode == m_cache.mode && lastWord == m_cache.lastWord && lastPhoneme == m_cache.lastPhoneme
        && page == m_cache.page && substitute == m_cache.substitute)
        return m_cache.text;

    const int count = static_cast<int>(m_nWort);
    CString text = m_LeaderSatzzeichen;
    int end = (lastWord < 0 || lastWord >= count) ? count : lastWord + 1;
    int start = 0;
    int value = 0;
    // A known page narrows the range to its start and the next page's start; an unknown page
    // starts at word 0.
    if (m_mapPage.Lookup(page, value))
        start = value;
    if (page >= 0 && m_mapPage.Lookup(page + 1, value))
        end = value;
    // Page entries come from a layout of another text state: keep them inside the words.
    end = std::clamp(end, 0, count);
    start = std::clamp(start, 0, end);

    int firstIncluded = -1;
    for (int i = start; i < end; ++i) {
        CWort& w = m_pWort[i];
        // Every word in the range, including one of another page, gets its hot positions from the
        // text's current length. The prefix added below shifts them by m_nPrefixLength.
        w.SetPhonemIndexHotInText(static_cast<UINT>(text.GetLength()), mode);
        if (page != -1 && w.m_nPage != page)
            continue;
        if (firstIncluded < 0)
            firstIncluded = i;
        // A partial last word ends at lastPhoneme and gets no punctuation; a lastPhoneme that
        // names the word's last phoneme gives the full word.
        if (i == end - 1 && lastPhoneme >= 0 && static_cast<UINT>(lastPhoneme) + 1 != w.m_nPhoneme) {
            text += w.GetWortText(mode, static_cast<UINT>(lastPhoneme));
            continue;
        }
        if (substitute && w.m_nPhoneme > 0 && !w.m_pPhonem[0].m_strSubstitute.IsEmpty())
            text += w.m_pPhonem[0].m_strSubstitute;
        else
            text += w.GetWortText(mode);

        const CString& punctuation = w.m_Satzzeichen;
        // Only the range's last word is trimmed, and only when at least two words follow the range
        // and the shown count is not -1. Without quotes it keeps m_nSatzzeichenShown characters,
        // with several quotes it stops at the last one, a single closing quote stays whole, and a
        // single opening quote is cut off. Example: ', "' after an even quote count shows ', '.
        if (i == end - 1 && end + 1 < count && w.m_nSatzzeichenShown != -1) {
            const int quotes = CountQuotes(punctuation);
            if (quotes == 0)
                text += punctuation.Left(std::max(w.m_nSatzzeichenShown, 0));
            else if (quotes > 1)
                text += punctuation.Left(punctuation.ReverseFind('"'));
            else if (w.m_nQuoteCountBefore % 2)
                text += punctuation; // the quote closes a quotation
            else
                text += punctuation.Left(punctuation.Find('"'));
        } else {
            text += punctuation;
        }
    }

    m_nPrefixLength = 0;
    // A text that does not start at word 0 gets the opening quote left in the previous word's
    // punctuation, taken from its single opening quote or from the last of two quotes. Example: '.
    // "' before the page puts '"' in front of the leader too, and m_nPrefixLength becomes 1.
    if (firstIncluded > 0) {
        const CWort& previous = m_pWort[firstIncluded - 1];
        const CString& punctuation = previous.m_Satzzeichen;
        const int quotes = CountQuotes(punctuation);
        CString prefix;
        if (quotes == 1 && previous.m_nQuoteCountBefore % 2 == 0)
            prefix = punctuation.Mid(punctuation.Find('"'));
        else if (quotes == 2)
            prefix = punctuation.Mid(punctuation.ReverseFind('"'));
        m_nPrefixLength = prefix.GetLength();
        text = prefix + text;
    }

    m_cache.mode = mode;
    m_cache.lastWord = lastWord;
    m_cache.lastPhoneme = lastPhoneme;
    m_cache.page = page;
    m_cache.substitute = substitute;
    m_cache.text = text;
    return text;
}

UINT CLesenbase::GetWortStartIndexInText(UINT word) const
{
    // An index past the last word gives 0, as it does in the three getters below.
    return word < m_nWort ? m_pWort[word].GetStartIndexInText() : 0;
}

UINT CLesenbase::GetPhonemStartIndexInText(UINT word, UINT phonem) const
{
    return word < m_nWort ? m_pWort[word].GetPhonem(phonem).m_nStartIndex : 0;
}

UINT CLesenbase::GetHotIndex(UINT word, UINT phonem) const
{
    return word < m_nWort ? m_pWort[word].GetPhonem(phonem).m_nHotIndexInText : 0;
}

int CLesenbase::GetHotMode(UINT word, UINT phonem) const
{
    return word < m_nWort ? m_pWort[word].GetPhonem(phonem).m_nHotMode : 0;
}
