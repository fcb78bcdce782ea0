/*
 * Loads rich-edit pages from files, strings, byte arrays and resources by streaming bytes through
 * an in-memory cookie, choosing RTF or plain text by what the bytes look like, and streams the
 * content back out to strings, arrays or a file. A page loaded with links has every other page
 * title in its folder marked as a link, with a blocking list vetoing some matches, and the map
 * from link text to title is kept in m_mapLinks. Clicking a link posts its text back to the
 * window, which resolves it to a file, loads it and appends it to m_History. The header labels
 * instead step through m_History by moving m_posHistory. The formatting calls read or change the
 * selection's character and paragraph format, and the queries report a mixed selection as -1.
 */
#include "core/classes/controls/RichEditCtrlGS.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/DiskPath.h"
#include "core/classes/values/StringEx.h"
#include "platform/base/Document.h"
#include "platform/base/File.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/base/ResourceBytes.h"
#include "platform/ui/Rtf.h"
#include "platform/ui/WinApp.h"


#include <cstring>
#include <filesystem>
#include <string>

IMPLEMENT_DYNAMIC(CRichEditCtrlGS, CRichEditCtrl)

BEGIN_MESSAGE_MAP(CRichEditCtrlGS, CRichEditCtrl)
    ON_NOTIFY_REFLECT(EN_LINK, OnLinkRichedit)
    ON_MESSAGE(WM_USER + 12, OnMyWmNotifyMsg)
END_MESSAGE_MAP()

namespace {

// String ids of the two header labels; each becomes text through CStringEx, both when
// AddVorZurueckHeader links a label and when OnLinkRichedit recognises a click on one.
constexpr UINT kVorId = 27217;
constexpr UINT kZurueckId = 27218;

// Text of the last clicked link, shared by every instance of the control because it lives at
// namespace scope.
CString g_strLinkText;

// Stream cookies: a running position over bytes in memory, or bytes collected.
struct InCookie {
    const char* data;
    size_t size;
    size_t pos;
};

DWORD StreamInCallback(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb)
{
    auto* c = reinterpret_cast<InCookie*>(cookie);
    // Hands out at most cb bytes and never more than remain, so pos never passes size; a negative
    // cb counts as zero.
    const size_t n = std::min(static_cast<size_t>(std::max<LONG>(cb, 0)), c->size - c->pos);
    std::memcpy(buffer, c->data + c->pos, n);
    c->pos += n;
    *pcb = static_cast<LONG>(n);
    return 0;
}

DWORD StreamOutCallback(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb)
{
    auto* out = reinterpret_cast<std::string*>(cookie);
    // Every byte offered is appended and the whole count is reported as written, so stream-out
    // never stops early.
    out->append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(std::max<LONG>(cb, 0)));
    *pcb = cb;
    return 0;
}

void ShowPlatformMessage(UINT id, const CString& path)
{
    AfxMessageBox(pellix::PlatformPrompt(id, path), MB_ICONEXCLAMATION);
}

// A page or file beside the pages, found without regard to case; empty when there is none.
CFileName ExistingNoCase(const CFileName& path)
{
    // An empty path is answered as not found without touching the file system.
    if (path.IsEmpty())
        return {};
    const std::string native = pellix::FindPathNoCase(path.View());
    std::error_code ec;
    if (!std::filesystem::exists(native, ec))
        return {};
    // The spelling found on disk is returned, which may differ in case from the path asked for.
    return CFileName(pellix::FromNativePath(native));
}

bool IsLowerAsciiLetter(char c)
{
    return c >= 'a' && c <= 'z';
}

} // namespace

CRichEditCtrlGS::CRichEditCtrlGS() : CAbstractExtendedClass(this) {}
CRichEditCtrlGS::~CRichEditCtrlGS() = default;

// --- Loading and saving

void CRichEditCtrlGS::StreamInBytes(const char* data, size_t size, int format)
{
    InCookie cookie{data, size, 0};
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&cookie), 0, &StreamInCallback};
    StreamIn(format, es);
}

std::string CRichEditCtrlGS::StreamOutBytes(bool rtf)
{
    std::string out;
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&out), 0, &StreamOutCallback};
    StreamOut(rtf ? SF_RTF : SF_TEXT, es);
    return out;
}

void CRichEditCtrlGS::LoadRTF(CFileName file, int withLinks, int addToHistory)
{
    if (m_hWnd) {
        // Stops timers 1 and 2 before the content is replaced; without a window handle there are
        // none to stop.
        KillTimer(1);
        KillTimer(2);
    }
    // Recorded before the checks, so a later GetLinkFileName resolves against this file's folder
    // even when the load fails.
    m_CurrentFile = file;
    std::error_code ec;
    const std::string native = pellix::core::DiskPath(file);
    const auto status = std::filesystem::status(native, ec);
    // Missing, empty, directory and unreadable-status paths all end with the invalid-filename
    // message and leave the content as it was.
    if (file.IsEmpty() || ec || !std::filesystem::exists(status) || std::filesystem::is_directory(status)) {
        ShowPlatformMessage(AFX_IDP_INVALID_FILENAME, file);
        return;
    }
    CFile f;
    if (!f.Open(file, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) {
        ShowPlatformMessage(AFX_IDP_FAILED_TO_OPEN_DOC, file);
        return;
    }
    // Read in pieces: the size is what the file gives, never what it claims.
    std::string bytes;
    char chunk[65536];
    for (;;) {
        const UINT n = f.Read(chunk, sizeof chunk);
        if (n == 0)
            break;
        bytes.append(chunk, n);
    }
    f.Close();
    // The format is chosen from the bytes' content, so a file holding plain text still loads even
    // when its name says RTF.
    StreamInBytes(bytes.data(), bytes.size(), pellix::ui::rtf::LooksLikeRtf(bytes) ? SF_RTF : SF_TEXT);

    if (withLinks)
        LoadHyperlinks(file.GetPath() ^ "*.rtf", file.GetFileTitle());
    // A page is appended only when it differs from the tail, so reloading the newest page does not
    // duplicate it; the shown position then jumps to the tail even when it was in the middle of
    // the history.
    if (addToHistory && (m_History.IsEmpty() || m_History.GetTail() != static_cast<const CString&>(file))) {
        m_History.AddTail(file);
        m_posHistory = m_History.GetTailPosition();
    }
    // The header goes in after the links, so its inserted text plays no part in the title search.
    if (withLinks && m_bHistoryHeader)
        AddVorZurueckHeader(file.GetPath() ^ "Header_Vor_Zurueck.rtf");
    if (m_fnPageShown)
        m_fnPageShown();
}

void CRichEditCtrlGS::SetRTF(CString text)
{
    // Texts of five characters or fewer are always treated as plain text.
    const bool rtf = text.GetLength() > 5 && pellix::ui::rtf::LooksLikeRtf(text.View());
    StreamInBytes(text.GetString(), static_cast<size_t>(text.GetLength()), rtf ? SF_RTF : SF_TEXT);
}

void CRichEditCtrlGS::SetRTF(const CByteArray& bytes)
{
    const auto* data = reinterpret_cast<const char*>(bytes.GetData());
    const size_t size = static_cast<size_t>(bytes.GetSize());
    const bool rtf = size > 5 && pellix::ui::rtf::LooksLikeRtf(std::string_view(data, size));
    StreamInBytes(data, size, rtf ? SF_RTF : SF_TEXT);
}

void CRichEditCtrlGS::SetRTF(UINT resourceId)
{
    HRSRC info = FindResource(AfxGetResourceHandle(), MAKEINTRESOURCE(resourceId), "RTF");
    if (!info)
        info = FindResource(nullptr, MAKEINTRESOURCE(resourceId), "RTF");
    // Missing resources and empty ones both leave the control unchanged.
    const DWORD size = info ? SizeofResource(nullptr, info) : 0;
    const void* data = info ? LockResource(LoadResource(nullptr, info)) : nullptr;
    if (!data || size == 0)
        return;
    CByteArray bytes;
    bytes.SetSize(size);
    // Copied into a byte array so that the array overload can detect RTF or plain text the same
    // way as for other bytes.
    std::memcpy(bytes.GetData(), data, size);
    SetRTF(bytes);
}

void CRichEditCtrlGS::GetRTF(CString& out, bool rtf)
{
    // The bytes are taken as they come, with no conversion of encoding.
    out.Empty();
    const std::string bytes = StreamOutBytes(rtf);
    out = CString(bytes.data(), static_cast<int>(bytes.size()));
}

void CRichEditCtrlGS::GetRTF(CByteArray& out, bool rtf)
{
    out.RemoveAll();
    const std::string bytes = StreamOutBytes(rtf);
    out.SetSize(static_cast<INT_PTR>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(out.GetData(), bytes.data(), bytes.size());
}

BOOL CRichEditCtrlGS::WriteRTF(CString path, bool rtf)
{
    const std::string bytes = StreamOutBytes(rtf);
    // ReplaceFileContents answers zero on success.
    const bool ok = pellix::core::ReplaceFileContents(pellix::core::DiskPath(path), bytes) == 0;
    if (!ok)
        ShowPlatformMessage(AFX_IDP_FAILED_TO_SAVE_DOC, path);
    return ok ? TRUE : FALSE;
}

// --- Links and history

int CRichEditCtrlGS::LoadHyperlinks(CFileName pattern, CString currentTitle)
{
    CFileFind finder;
    if (!finder.FindFile(pattern))
        return 0;

    // word -> phrases that keep it from becoming a link
    CMapStringToString blocking(10);
    CStringEx list;
    list.ReadFromFile(pattern.GetPath() ^ "BlockingList.txt", TRUE);
    // Splits the list into lines on any run of CR and LF characters, so blank lines and both
    // line-ending styles are skipped.
    for (int pos = 0; pos < list.GetLength();) {
        int end = pos;
        while (end < list.GetLength() && list[end] != '\r' && list[end] != '\n')
            ++end;
        const CString line = list.Mid(pos, end - pos);
        pos = end;
        while (pos < list.GetLength() && (list[pos] == '\r' || list[pos] == '\n'))
            ++pos;
        // A line without a tab is ignored; otherwise the word is what comes before the first tab
        // and the phrases are what follow the run of tabs, e.g. "Text\t\tText editor;Textfeld"
        // gives the key "Text".
        const int tab = line.Find('\t');
        if (tab < 0)
            continue;
        int rest = tab;
        while (rest < line.GetLength() && line[rest] == '\t')
            ++rest;
        blocking.SetAt(line.Left(tab), line.Mid(rest));
    }

    std::vector<CString> titles;
    // FindNextFile returns FALSE on the last match while that match is still current, so checking
    // after the call still takes in the final file.
    for (BOOL more = TRUE; more;) {
        more = finder.FindNextFile();
        if (!finder.IsDirectory() && !finder.IsDots())
            titles.push_back(finder.GetFileTitle());
    }
    finder.Close();

    const long length = GetTextLength();
    int count = 0;
    // With an empty current title, every title is skipped because an empty prefix matches all of
    // them.
    for (const CString& title : titles) {
        if (title.Left(currentTitle.GetLength()).CompareNoCase(currentTitle) == 0)
            continue; // the page itself and pages whose names begin with its name
        const CString search = pellix::Translated(title);
        CString phrases;
        // The blocking list is looked up by the translated title, the same text that is searched
        // for.
        const bool blocked = blocking.Lookup(search, phrases) != FALSE;
        FINDTEXTEXA ft{{0, -1}, search.GetString(), {-1, -1}};
        // Searches from cpMin to the end of the text, and stops once the start has passed the text
        // length.
        while (ft.chrg.cpMin <= length && FindText(FR_DOWN, &ft) >= 0) {
            const LONG start = ft.chrgText.cpMin;
            const LONG end = ft.chrgText.cpMax;
            ft.chrg.cpMin = end; // a skipped match continues from its own end
            // An empty match would never advance cpMin, so it ends the search for this title.
            if (end <= start)
                break;
            bool skip = false;
            if (blocked) {
                CStringEx rest(phrases);
                while (!skip && !rest.IsEmpty()) {
                    const CString phrase = rest.GetSingleToken(';');
                    if (phrase.IsEmpty())
                        continue;
                    CString here;
                    GetTextRange(start, start + phrase.GetLength(), here);
                    // Case-sensitive comparison of the text at the match start with the phrase;
                    // one matching phrase is enough to leave this match unlinked.
                    skip = here == phrase;
                }
            }
            if (skip)
                continue;
            // Up to three more lowercase letters make an inflected form ("Text" -> "Texte").
            CString after;
            // Looks at up to four characters after the match; a fourth lowercase letter means a
            // longer word, e.g. "Texte" (1 extra) becomes a link but "Textverarbeitung" (4) is
            // skipped.
            GetTextRange(end, end + 4, after);
            int extra = 0;
            // Only a to z count, so an accented or capital letter ends the inflection.
            while (extra < after.GetLength() && IsLowerAsciiLetter(after[extra]))
                ++extra;
            if (extra > 3)
                continue;
            SetSel(start, end + extra);
            SetLinkEffect(true);
            if (!title.IsEmpty())
                m_mapLinks.SetAt(GetSelText(), title);
            ++count;
            // Continues after the inflected form so that the same characters are not linked twice.
            ft.chrg.cpMin = end + extra;
        }
    }
    // Clears the selection that the linking left behind.
    SetSel(0, 0);
    return count;
}

void CRichEditCtrlGS::AddVorZurueckHeader(CFileName headerFile)
{
    CStringEx header;
    header.ReadFromFile(headerFile, TRUE);
    const long before = GetTextLength();
    SetSel(0, 0);
    StreamInBytes(header.GetString(), static_cast<size_t>(header.GetLength()), SF_RTF | SFF_SELECTION);
    // The number of characters the header added, used to tell matches inside the header from
    // matches in the page text.
    const long headerLength = GetTextLength() - before;

    std::vector<CString> labels;
    // With one page or none there is nowhere to step, so no label is linked; at the tail only the
    // back label and at the head only the forward label is offered.
    if (m_History.GetCount() > 1) {
        if (m_posHistory == m_History.GetTailPosition())
            labels.push_back(CStringEx(kZurueckId));
        else if (m_posHistory == m_History.GetHeadPosition())
            labels.push_back(CStringEx(kVorId));
        else {
            labels.push_back(CStringEx(kVorId));
            labels.push_back(CStringEx(kZurueckId));
        }
    }
    for (CString label : labels) {
        // A label spelled with "ue" is searched in the one-character form, as the header's own
        // text presumably has it.
        label.Replace("ue", "\xFC");
        FINDTEXTEXA ft{{0, -1}, label.GetString(), {-1, -1}};
        // A match is linked only if it starts inside the inserted header, so the same word in the
        // page body stays plain.
        if (FindText(FR_DOWN, &ft) >= 0 && ft.chrgText.cpMin < headerLength) {
            SetSel(ft.chrgText.cpMin, ft.chrgText.cpMax);
            SetLinkEffect(true);
        }
    }
    SetSel(0, 0);
}

void CRichEditCtrlGS::ShowHistoryEntry(POSITION pos)
{
    // Set before loading, and LoadRTF is told not to add to the history, so stepping keeps the
    // history as it is.
    m_posHistory = pos;
    LoadRTF(m_History.GetAt(pos), 1, 0);
    if (m_hWnd)
        SetFocus();
    SetSel(0, 0);
    HideCaret();
}

int CRichEditCtrlGS::StepHistory(bool forward)
{
    if (m_History.IsEmpty())
        return 0;
    // With no entry shown yet, forward starts at the oldest page and back at the newest.
    if (!m_posHistory) {
        ShowHistoryEntry(forward ? m_History.GetHeadPosition() : m_History.GetTailPosition());
        return 1;
    }
    // Already at the end being stepped toward: nothing is loaded and 0 is returned.
    if (m_posHistory == (forward ? m_History.GetTailPosition() : m_History.GetHeadPosition()))
        return 0;
    POSITION pos = m_posHistory;
    if (forward)
        m_History.GetNext(pos);
    else
        m_History.GetPrev(pos);
    ShowHistoryEntry(pos);
    return 1;
}

int CRichEditCtrlGS::LoadNextRTF()
{
    return StepHistory(true);
}

int CRichEditCtrlGS::LoadPreviusRTF()
{
    return StepHistory(false);
}

void CRichEditCtrlGS::ResetHistory()
{
    m_History.RemoveAll();
    m_posHistory = nullptr;
}

int CRichEditCtrlGS::GetHistoryIndex() const
{
    int i = 0;
    // Walks the list from the head counting positions; -1 when m_posHistory is null or no longer
    // in the list.
    for (POSITION p = m_History.GetHeadPosition(); p; ++i) {
        if (p == m_posHistory)
            return i;
        m_History.GetNext(p);
    }
    return -1;
}

void CRichEditCtrlGS::SetLink(const CString& target)
{
    // Toggles the link effect on the selection; the target is stored under the selected text only
    // when one is given.
    ToggleEffect(CFM_LINK, CFE_LINK);
    if (!target.IsEmpty())
        m_mapLinks.SetAt(GetSelText(), target);
}

void CRichEditCtrlGS::OnLinkRichedit(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* link = reinterpret_cast<ENLINK*>(pNMHDR);
    // Only left-button presses and double-clicks follow a link; mouse moves and other messages
    // over it are ignored.
    if (!link || (link->msg != WM_LBUTTONDOWN && link->msg != WM_LBUTTONDBLCLK))
        return;
    SetSel(link->chrg.cpMin, link->chrg.cpMax);
    g_strLinkText = GetSelText();
    if (g_strLinkText == CStringEx(kVorId)) {
        LoadNextRTF();
    } else if (g_strLinkText == CStringEx(kZurueckId)) {
        LoadPreviusRTF();
    } else if (m_hWnd) {
        // The text travels with the message: a later click cannot change it underway.
        pellix::ui::PostMessageOwned(m_hWnd, WM_USER + 12, 0, std::make_unique<CString>(g_strLinkText));
    }
}

LRESULT CRichEditCtrlGS::OnMyWmNotifyMsg(WPARAM wParam, LPARAM lParam)
{
    return OnMyWmNotify(wParam, lParam);
}

LRESULT CRichEditCtrlGS::OnMyWmNotify(WPARAM wParam, LPARAM lParam)
{
    // Only wParam 0 with a non-null lParam carries a link text; the text is copied before the load
    // begins.
    if (wParam == 0 && lParam) {
        const CString text = *reinterpret_cast<const CString*>(lParam);
        LoadRTF(GetLinkFileName(text), 1, 1);
    }
    return 0;
}

CFileName CRichEditCtrlGS::GetLinkFileName(CString linkText)
{
    const int n = linkText.GetLength();
    // A link text shorter than two characters resolves to an empty file name.
    if (n < 2)
        return {};
    CString target;
    if (!m_mapLinks.Lookup(linkText, target))
        target = linkText;
    const CFileName folder = m_CurrentFile.GetPath();
    CFileName candidate;
    // Tries the target and then versions with up to three final characters removed, e.g. for
    // "Texte": Texte.rtf, Text.rtf, Tex.rtf, Te.rtf. The first that exists in any case is
    // returned, otherwise the last one tried.
    for (int i = 0; i < std::min(n - 1, 4); ++i) {
        candidate = folder ^ (target.Left(std::max(target.GetLength() - i, 0)) + ".rtf");
        if (CFileName found = ExistingNoCase(candidate); !found.IsEmpty())
            return found;
    }
    return candidate;
}

// --- Formatting

int CRichEditCtrlGS::CharEffect(DWORD mask, DWORD effect)
{
    CHARFORMAT2 cf{};
    cf.cbSize = sizeof cf;
    const DWORD uniform = GetSelectionCharFormat(cf);
    // A bit missing from the returned mask means the selection mixes both states, which is
    // reported as -1.
    if (!(uniform & mask))
        return -1;
    return (cf.dwEffects & effect) ? 1 : 0;
}

void CRichEditCtrlGS::ToggleEffect(DWORD mask, DWORD effect)
{
    CHARFORMAT2 cf{};
    cf.cbSize = sizeof cf;
    const DWORD uniform = GetSelectionCharFormat(cf);
    // A uniform selection flips the effect; a mixed one gets it set throughout, e.g. half-bold
    // text becomes all bold.
    cf.dwEffects = (uniform & mask) ? (cf.dwEffects ^ effect) : effect;
    cf.dwMask = mask;
    SetSelectionCharFormat(cf);
}

void CRichEditCtrlGS::SetLinkEffect(bool linked)
{
    CHARFORMAT2 cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_LINK;
    // Sets or clears the link outright instead of toggling, so a word reached by two titles stays
    // linked.
    cf.dwEffects = linked ? CFE_LINK : 0;
    SetSelectionCharFormat(cf);
}

int CRichEditCtrlGS::IsBold() { return CharEffect(CFM_BOLD, CFE_BOLD); }
int CRichEditCtrlGS::IsItalic() { return CharEffect(CFM_ITALIC, CFE_ITALIC); }
int CRichEditCtrlGS::IsUnderlined() { return CharEffect(CFM_UNDERLINE, CFE_UNDERLINE); }
int CRichEditCtrlGS::IsStrikeout() { return CharEffect(CFM_STRIKEOUT, CFE_STRIKEOUT); }
int CRichEditCtrlGS::IsProtected() { return CharEffect(CFM_PROTECTED, CFE_PROTECTED); }
int CRichEditCtrlGS::IsLinked() { return CharEffect(CFM_LINK, CFE_LINK); }
void CRichEditCtrlGS::SetBold() { ToggleEffect(CFM_BOLD, CFE_BOLD); }
void CRichEditCtrlGS::SetItalic() { ToggleEffect(CFM_ITALIC, CFE_ITALIC); }
void CRichEditCtrlGS::SetUnderlined() { ToggleEffect(CFM_UNDERLINE, CFE_UNDERLINE); }
void CRichEditCtrlGS::SetStrikeout() { ToggleEffect(CFM_STRIKEOUT, CFE_STRIKEOUT); }
void CRichEditCtrlGS::SetProtected() { ToggleEffect(CFM_PROTECTED, CFE_PROTECTED); }

int CRichEditCtrlGS::IsBulleted()
{
    PARAFORMAT pf{};
    pf.cbSize = sizeof pf;
    // The alignment bit is requested too, but only the numbering bit decides the answer.
    pf.dwMask = PFM_NUMBERING | PFM_ALIGNMENT;
    const DWORD uniform = GetParaFormat(pf);
    if (!(uniform & PFM_NUMBERING))
        return -1;
    return (pf.wNumbering & PFN_BULLET) ? 1 : 0;
}

int CRichEditCtrlGS::AlignmentIs(WORD alignment)
{
    PARAFORMAT pf{};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_ALIGNMENT;
    const DWORD uniform = GetParaFormat(pf);
    if (!(uniform & PFM_ALIGNMENT))
        return -1;
    return pf.wAlignment == alignment ? 1 : 0;
}

void CRichEditCtrlGS::SetAlignment(WORD alignment)
{
    PARAFORMAT pf{};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = alignment;
    SetParaFormat(pf);
}

int CRichEditCtrlGS::IsLeft() { return AlignmentIs(PFA_LEFT); }
int CRichEditCtrlGS::IsRight() { return AlignmentIs(PFA_RIGHT); }
int CRichEditCtrlGS::IsCentered() { return AlignmentIs(PFA_CENTER); }
int CRichEditCtrlGS::IsJustified() { return AlignmentIs(PFA_JUSTIFY); }
void CRichEditCtrlGS::SetLeft() { SetAlignment(PFA_LEFT); }
void CRichEditCtrlGS::SetRight() { SetAlignment(PFA_RIGHT); }
void CRichEditCtrlGS::SetCenter() { SetAlignment(PFA_CENTER); }
void CRichEditCtrlGS::SetJustify() { SetAlignment(PFA_JUSTIFY); }

void CRichEditCtrlGS::SetBullet()
{
    const int bulleted = IsBulleted();
    PARAFORMAT pf{};
    pf.cbSize = sizeof pf;
    GetParaFormat(pf);
    if (bulleted == 1) {
        // Removing the bullet also clears the hanging offset and writes the start indent back as
        // read.
        pf.dwMask = PFM_NUMBERING | PFM_STARTINDENT | PFM_OFFSET;
        pf.wNumbering = 0;
        pf.dxOffset = 0;
    } else {
        pf.dwMask = PFM_NUMBERING;
        pf.wNumbering = PFN_BULLET;
        // Adding a bullet gives a hanging offset of 160 twips only when the paragraph has none, so
        // an existing indent is kept.
        if (pf.dxOffset == 0) {
            pf.dxOffset = 160;
            pf.dwMask |= PFM_STARTINDENT | PFM_OFFSET;
        }
    }
    SetParaFormat(pf);
}

CString CRichEditCtrlGS::GetFontName()
{
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_FACE;
    const DWORD uniform = GetSelectionCharFormat(cf);
    // A selection mixing faces gives an empty name.
    return (uniform & CFM_FACE) ? CString(cf.szFaceName) : CString();
}

void CRichEditCtrlGS::SetFontName(CString name)
{
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_FACE;
    // Cut to leave room for the terminator, which the zeroed structure already holds.
    const CString face = name.Left(LF_FACESIZE - 1);
    std::memcpy(cf.szFaceName, face.GetString(), static_cast<size_t>(face.GetLength()));
    SetSelectionCharFormat(cf);
}

int CRichEditCtrlGS::GetFontSize()
{
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_SIZE;
    const DWORD uniform = GetSelectionCharFormat(cf);
    // Twips to points with truncation, e.g. 240 gives 12 and 210 gives 10; a mixed size gives 0.
    return (uniform & CFM_SIZE) ? cf.yHeight / 20 : 0;
}

void CRichEditCtrlGS::SetFontSize(int points)
{
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_SIZE;
    cf.yHeight = points * 20;
    SetSelectionCharFormat(cf);
}

void CRichEditCtrlGS::SetColour(COLORREF text)
{
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_COLOR;
    // With CFM_COLOR in the mask, a zero effects field clears automatic colour so that the given
    // colour is shown.
    cf.dwEffects = 0; // automatic colour off
    cf.crTextColor = text;
    SetSelectionCharFormat(cf);
}

void CRichEditCtrlGS::SetColour(COLORREF text, COLORREF back)
{
    CHARFORMAT2 cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_COLOR | CFM_BACKCOLOR;
    cf.crTextColor = text;
    // All bits set stands for the automatic background instead of a colour.
    if (back == 0xFFFFFFFFu)
        cf.dwEffects = CFE_AUTOBACKCOLOR;
    else
        cf.crBackColor = back;
    SetSelectionCharFormat(cf);
}

void CRichEditCtrlGS::SetBackColour(COLORREF back)
{
    CHARFORMAT2 cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_BACKCOLOR;
    if (back == 0xFFFFFFFFu)
        cf.dwEffects = CFE_AUTOBACKCOLOR;
    else
        cf.crBackColor = back;
    SetSelectionCharFormat(cf);
}

void CRichEditCtrlGS::GetSelectionCharFormat2(CHARFORMAT2& cf)
{
    cf.cbSize = sizeof(CHARFORMAT2);
    GetSelectionCharFormat(cf);
}

void CRichEditCtrlGS::SetSelectionCharFormat2(CHARFORMAT2& cf)
{
    cf.cbSize = sizeof(CHARFORMAT2);
    SetSelectionCharFormat(cf);
}

void CRichEditCtrlGS::SetMargins(UINT left, UINT right)
{
    // Both margins share one LPARAM: left in the low word and right in the high, each cut to 16
    // bits.
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(left, right));
}

void CRichEditCtrlGS::SetWordWrap(bool wrap, int lineWidth)
{
    // With no device context, a width of 0 wraps at the window edge and 1 turns wrapping off; a
    // nonzero width is passed on whatever wrap says.
    const int width = (!wrap && lineWidth == 0) ? 1 : lineWidth;
    SendMessage(EM_SETTARGETDEVICE, 0, width);
}
