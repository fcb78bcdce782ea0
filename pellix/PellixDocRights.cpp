// The homework font and the learner's editing rights.
#include "pellix/PellixDoc.h"

#include "boxtree/BoxtreeDoc.h"
#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/StringEx.h"
#include "core/classes/probes/MachineProbes.h"
#include "platform/base/MessageSink.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/Gdi.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cstring>
#include <vector>

namespace {

// Message-string ids; the first four are those the profile library registers for itself.
constexpr UINT IDS_FUNCTION_DISABLED = 61304;
constexpr UINT IDS_NEEDS_LOCAL_LOGON = 61960;
constexpr UINT IDS_NEEDS_ADMIN = 61961;
constexpr UINT IDS_RIGHTS_HINT = 61962;
constexpr UINT IDS_CORE_ACCESS_DENIED = 27037;


// Whether the caller's class or one of its bases is named so.
bool IsClassNamed(const CObject* caller, std::initializer_list<const char*> names)
{
    // Walks from the caller's own class up through each base, comparing names exactly and
    // case-sensitively; a null caller has no class chain and gives false.
    for (const CRuntimeClass* c = caller ? caller->GetRuntimeClass() : nullptr; c; c = c->GetBaseClass()) {
        for (const char* n : names) {
            if (std::strcmp(c->m_lpszClassName, n) == 0)
                return true;
        }
    }
    return false;
}

// One kind of right: the network option that holds it and the four values it may take. A value
// matching none of the four leaves the right granted.
struct RightKind {
    const char* option;
    const char* no;
    const char* all;
    const char* local;
    const char* admin;
};

// Checks one right; denied and message set when it is refused. FALSE when it cannot be had (then
// everything is allowed).
bool CheckRight(CString& cached, const RightKind& kind, bool& denied, CString& message)
{
    CWinAppEx* app = AfxGetAppEx();
    // The option is read only while the cache is empty, so each later check reuses the stored
    // value. With no application or no readable option the cache is emptied so the next call tries
    // again, and the false result makes CheckEditRights allow everything.
    if (cached.IsEmpty() && (!app || !app->GetNetworkOption("Pellix", pellix::FromUtf8(kind.option), cached))) {
        cached.Empty();
        return false;
    }
    if (cached == kind.all)
        denied = false;
    else if (cached == kind.no)
        denied = true;
    else if (cached == kind.local) {
        // A local-only right refuses learners who are not logged on locally and replaces the
        // message with the local-logon text.
        if (!app->GetLocalLogOn()) {
            denied = true;
            message = CStringEx(IDS_NEEDS_LOCAL_LOGON);
        }
    } else if (cached == kind.admin) {
        CString user, computer, rights;
        // When the user's details cannot be had, the right counts as not obtainable, so the action
        // is allowed; the cached value stays and is tested again next time.
        if (!GetWinNT_UserInfo(user, computer, rights))
            return false;
        // Only rights of exactly "Admin" pass.
        if (rights != "Admin") {
            denied = true;
            message = CStringEx(IDS_NEEDS_ADMIN);
        }
    }
    return true;
}

} // namespace

CView* CPellixDoc::GetRightView() const
{
    for (POSITION p = GetFirstViewPosition(); p;) {
        CView* view = GetNextView(p);
        // A view of a derived class is skipped as well, because IsClassNamed also checks the
        // bases.
        if (!IsClassNamed(view, {"CLeftView", "CSprachSelectorView"}))
            return view;
    }
    return nullptr;
}

BOOL CPellixDoc::CheckEditRights(CObject* caller, BOOL quiet)
{
    bool denied = false;
    // Starts as the general disabled-function text; only a local or admin refusal replaces it.
    CString message = CStringEx(IDS_FUNCTION_DISABLED);
    if (IsClassNamed(caller, {"CListEditorView", "CWortListeDlg"})) {
        static const RightKind lists{"Wortlisten erstellen", "LIST_NO", "LIST_ALL", "LIST_LOCAL", "LIST_ADMIN"};
        // A right that cannot be had ends the whole check at once with TRUE, so the text-rights
        // check is not reached.
        if (!CheckRight(m_strListRights, lists, denied, message))
            return TRUE;
    }
    if (IsClassNamed(caller, {"CTexteEditView", "CBookView", "CBook", "CTextContents"})) {
        static const RightKind texts{"Lesetexte erstellen", "TXT_NO", "TXT_ALL", "TXT_LOCAL", "TXT_ADMIN"};
        if (!CheckRight(m_strTextRights, texts, denied, message))
            return TRUE;
    }
    if (!denied)
        return TRUE;
    // Only a call that is not quiet and comes from a view shows the box; dialogs and other callers
    // just get FALSE.
    if (!quiet && caller && caller->IsKindOf(RUNTIME_CLASS(CView)))
        MessageBox(nullptr, message + "\r\n\r\n" + CStringEx(IDS_RIGHTS_HINT), CStringEx(IDS_CORE_ACCESS_DENIED),
                   MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

// ---------------------------------------------------------------------------------------------
// Homework font

BOOL CPellixDoc::LoadHomeworkFont(CBoxtreeDoc* homework)
{
    // Cleared first, so every early return leaves no homework font marked as present.
    m_bHomeworkFont = 0;
    if (!homework)
        return FALSE;
    CBoxtreeFrame& root = homework->m_RootFrame;
    if (!root.GetData(m_lfHomeworkFont, "Font"))
        return FALSE;
    // The first GetData, with no buffer, only asks for the length; the second fills the bytes.
    // With no data, an empty or oversized file, or no Qt application, only the face named in
    // "Font" is used.
    DWORD length = 0;
    // The bytes come from a homework file: a font file beyond the limit is not taken.
    if (root.GetData(nullptr, length, "FontFile") && length > 0 && length <= kMaxHomeworkFontBytes &&
        QGuiApplication::instance()) {
        std::vector<char> bytes(length);
        if (root.GetData(bytes.data(), length, "FontFile")) {
            // The previous embedded font is dropped only once new bytes were read; a failed add
            // gives -1, which means none.
            RemoveHomeworkFont();
            m_nHomeworkFontId =
                QFontDatabase::addApplicationFontFromData(QByteArray(bytes.data(), static_cast<qsizetype>(length)));
        }
    }
    // Only a LOGFONT that yields a GDI font marks the font as present, but TRUE is returned either
    // way once "Font" was read.
    CFont font;
    if (font.CreateFontIndirect(&m_lfHomeworkFont)) {
        font.GetLogFont(&m_lfHomeworkFont);
        m_bHomeworkFont = 1;
    }
    return TRUE;
}

BOOL CPellixDoc::GetHomeworkFont(CString& face, BOOL& embedded) const
{
    if (!m_bHomeworkFont)
        return FALSE;
    // lfFaceName need not end in a zero within LF_FACESIZE, so strnlen bounds its length.
    face = CString(m_lfHomeworkFont.lfFaceName, static_cast<int>(strnlen(m_lfHomeworkFont.lfFaceName, LF_FACESIZE)));
    embedded = m_nHomeworkFontId >= 0;
    return TRUE;
}

void CPellixDoc::RemoveHomeworkFont()
{
    // Removing needs a running Qt application; the id and the flag are reset even without one.
    if (m_nHomeworkFontId >= 0 && QGuiApplication::instance())
        QFontDatabase::removeApplicationFont(m_nHomeworkFontId);
    m_nHomeworkFontId = -1;
    m_bHomeworkFont = 0;
}
