#include "core/classes/app/TypedWork.h"

#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/StringEx.h"
#include "platform/base/Codepage.h"
#include "platform/base/FileBeside.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/ui/QtSink.h"
#include "platform/ui/SessionEnd.h"
#include "platform/ui/TypedWork.h"
#include "platform/ui/Wnd.h"

#include <QClipboard>
#include <QGuiApplication>

#include <string>

namespace pellix::core {

namespace {

constexpr UINT kIdsTextFiles = 27018; // "ASCII Textdateien (*.txt)|*.txt||"

CString Caption()
{
    return AfxGetAppEx() ? AfxGetAppEx()->GetAppName() : CString();
}

CString Shown(const CString& german, const char* fallbackUtf8)
{
    return pellix::Translated(german.IsEmpty() ? pellix::FromUtf8(fallbackUtf8) : german);
}

int Box(CWnd* owner, const CString& text, UINT type)
{
    return ::MessageBox(owner ? owner->GetSafeHwnd() : nullptr, text, Caption(), type);
}

// The program ends once the offer returns (the session, a lost server), or the window leaves the
// work: it goes to the end's file in the user's own data folder, named at the next start and,
// while someone is there, now.
bool KeepAtEnd(CWnd* owner, const TypedWork& work)
{
    const std::string path = pellix::ui::KeepTypedWorkAtEnd(work.text);
    if (pellix::ui::SessionEnding())
        return !path.empty();
    if (path.empty()) {
        // Someone is there: told now, not only in the end's status.
        Box(owner, (work.reason.IsEmpty() ? CString() : work.reason + "\n\n") + pellix::ui::TypedWorkNotKeptText(),
            MB_OK | MB_ICONERROR);
        return false;
    }
    Box(owner,
        (work.reason.IsEmpty() ? CString() : work.reason + "\n\n") +
            Shown(CString(), "Ihre Eingaben wurden in dieser Datei gesichert:") + "\n\n" + pellix::FromUtf8(path),
        MB_OK | MB_ICONINFORMATION);
    return true;
}

} // namespace

bool OfferToKeepTypedWork(CWnd* owner, const TypedWork& work)
{
    CString text = Shown(work.question, "Ihre Eingaben können nicht gespeichert werden. Möchten Sie sie als "
                                        "Textdatei an einem anderen Ort sichern?\n\n"
                                        "Mit „Nein“ werden sie in die Zwischenablage kopiert.");
    if (!work.reason.IsEmpty())
        text = work.reason + "\n\n" + text;
    // Nothing to ask once the program ends, and the clipboard would go with it.
    if (pellix::ui::ProgramEnds())
        return KeepAtEnd(owner, work);
    const int answer = Box(owner, text, MB_YESNOCANCEL | MB_ICONWARNING);
    // The session's end closes the question unanswered (Cancel): that is nobody's "keep nothing".
    if (pellix::ui::SessionEnding())
        return KeepAtEnd(owner, work);
    if (answer == IDCANCEL)
        return false;
    const std::string utf8 = pellix::Cp1252ToUtf8(work.text.View());
    if (answer == IDYES) {
        CString name = work.fileName;
        name.Trim();
        CFileDialog dialog(FALSE, "txt", (name.IsEmpty() ? CString("Eingaben") : name) + ".txt",
                           OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, CStringEx(kIdsTextFiles), owner);
        // Made new beside the chosen file and renamed over it: never half-written, never through
        // a link planted under a temporary's name.
        if (dialog.DoModal() == IDOK && pellix::WriteKeptFile(pellix::ToNativePath(dialog.GetPathName()), utf8) == 0) {
            Box(owner, Shown(work.saved, "Ihre Eingaben wurden gespeichert."), MB_OK | MB_ICONINFORMATION);
            return true;
        }
    }
    // The end came while the file was chosen, or the server was lost meanwhile.
    if (pellix::ui::ProgramEnds())
        return KeepAtEnd(owner, work);
    // Not saved: the clipboard holds it, the program going on running.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    Box(owner, Shown(work.copied, "Ihre Eingaben wurden in die Zwischenablage kopiert."), MB_OK | MB_ICONINFORMATION);
    return true;
}

void KeepTypedWorkLeavingIt(CWnd* owner, const TypedWork& work)
{
    if (!OfferToKeepTypedWork(owner, work))
        KeepAtEnd(owner, work);
}

} // namespace pellix::core
