/*
 * Maps the platform's message boxes, wait cursor and common dialogs onto Qt widgets. MessageBox
 * sends each box to the user-interface thread: an OK-only box from a worker is queued, and any
 * other box blocks the worker until ShowBox returns the platform's id for the button clicked.
 * QtDialogSink turns file, colour, font and folder requests into Qt dialogs and converts paths and
 * names between Windows-1252 and Qt strings, while ScriptedDialogSink answers the same calls from
 * queues and records them. GetDialogSink returns the installed sink or a static Qt one.
 * CFileDialog and CColorDialog build requests and pass them through it, and CFileDialog keeps the
 * folder of the last chosen path in a file-wide string for later dialogs.
 */
#include "platform/ui/QtSink.h"

#include "platform/base/Codepage.h"
#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Paths.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/SessionEnd.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndPrivate_p.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace pellix::ui {

namespace {

// Resolves a handle to its window's widget, falling back to the main window when the handle names
// none; with neither it gives null, so the dialog gets no parent widget.
QWidget* OwnerWidget(HWND h)
{
    CWnd* w = CWnd::FromHandle(h);
    if (!w)
        w = AfxGetMainWnd();
    return w ? w->GetWidget() : nullptr;
}

// The application's label for a box button (see IDS_BOX_BUTTON_BASE), or the toolkit's own.
QString ButtonLabel(int id)
{
    CString text;
    // The string id is the base plus the button id, so IDYES looks up IDS_BOX_BUTTON_BASE + IDYES;
    // a string that loads is translated before it is shown.
    if (text.LoadString(pellix::IDS_BOX_BUTTON_BASE + static_cast<UINT>(id))) {
        pellix::TranslateText(text);
        return ToQt(text);
    }
    // Without an application string, the toolkit's own label for the nearest standard button is
    // used; IDCONTINUE and any unlisted id get the Ok label.
    QDialogButtonBox::StandardButton standard = QDialogButtonBox::Ok;
    switch (id) {
    case IDCANCEL: standard = QDialogButtonBox::Cancel; break;
    case IDYES: standard = QDialogButtonBox::Yes; break;
    case IDNO: standard = QDialogButtonBox::No; break;
    case IDRETRY:
    case IDTRYAGAIN: standard = QDialogButtonBox::Retry; break;
    case IDABORT: standard = QDialogButtonBox::Abort; break;
    case IDIGNORE: standard = QDialogButtonBox::Ignore; break;
    case IDCONTINUE: standard = QDialogButtonBox::Ok; break;
    default: break;
    }
    // The throwaway box owns the button it adds, so the label is copied out before the box is
    // destroyed at the end of the scope.
    QDialogButtonBox toolkit;
    return toolkit.addButton(standard)->text();
}

// Builds, runs and deletes one box on the user-interface thread and returns the platform id of the
// button clicked, or a fallback answer when none was.
int ShowBox(HWND hOwner, const CString& text, const CString& caption, UINT nType)
{
    // A worker's box shows later, outside the call that asked for it.
    pellix::ModalScope modal;
    // On the heap: the owner may go while the box runs (a posted message, a timer), and takes
    // its children with it. A box gone so was not answered.
    QPointer<QMessageBox> box = new QMessageBox(OwnerWidget(hOwner));
    box->setText(ToQt(text));
    // An empty caption shows the application's name.
    CString cap = caption.IsEmpty() ? CString(AfxGetAppName()) : caption;
    box->setWindowTitle(ToQt(cap));
    // Only the icon bits are compared, so each MB_ICON value must match exactly; any other value
    // leaves the box without an icon.
    switch (nType & MB_ICONMASK) {
    case MB_ICONHAND: box->setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box->setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box->setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box->setIcon(QMessageBox::Information); break;
    default: break;
    }
    if (nType & MB_TOPMOST)
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    std::vector<int> ids = pellix::MessageBoxButtons(nType);
    const int def = pellix::DefaultButton(nType);
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    for (int id : ids) {
        // Cancel, No and Abort reject and the other buttons accept, which decides how the toolkit
        // places them.
        QMessageBox::ButtonRole role = (id == IDCANCEL || id == IDNO || id == IDABORT) ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        QPushButton* b = box->addButton(ButtonLabel(id), role);
        buttons.emplace_back(b, id);
        if (id == def)
            box->setDefaultButton(b);
        // Escape answers Cancel when the box has it, or else the only button, so a plain OK box
        // closes with Escape and answers IDOK.
        if (id == IDCANCEL || (ids.size() == 1))
            box->setEscapeButton(b);
    }
    // The session is ending: the box closes unanswered, as the end closes a box that is up.
    if (!pellix::ui::SessionEnding())
        box->exec();
    // The QPointer is null if the box went with its owner, and answer then stays 0; otherwise the
    // clicked button is matched back to its id before the box is deleted.
    int answer = 0;
    if (box) {
        for (auto& [b, id] : buttons)
            if (b == box->clickedButton())
                answer = id;
        delete box.data();
    }
    if (answer)
        return answer;
    // Closed without a button (by the user's close box, by the session's end, with its owner):
    // the answer that changes nothing, never a default "Yes" nobody gave.
    for (int quiet : {IDCANCEL, IDNO, IDABORT})
        if (std::find(ids.begin(), ids.end(), quiet) != ids.end())
            return quiet;
    // Reached only by a box without Cancel, No or Abort, such as an OK-only box; a Yes/No box
    // closed unanswered returns IDNO.
    return def;
}

} // namespace

int QtMessageSink::MessageBox(HWND hOwner, const CString& text, const CString& caption, UINT nType)
{
    // Without a Qt application nothing is shown and the default button is the answer.
    if (!QGuiApplication::instance())
        return pellix::DefaultButton(nType);
    if (!IsUiThread()) {
        if ((nType & MB_TYPEMASK) == MB_OK) {
            // The text and caption are captured by value because this call returns before the box
            // is built.
            RunOnUiThread([hOwner, text, caption, nType] { ShowBox(hOwner, text, caption, nType); }, false);
            return IDOK;
        }
        int r = IDCANCEL;
        // r starts as IDCANCEL and keeps it if the lambda never assigns it.
        RunOnUiThreadBlocking([&] { r = ShowBox(hOwner, text, caption, nType); });
        return r;
    }
    return ShowBox(hOwner, text, caption, nType);
}

// Calls nest. Only the first Begin sets the override cursor and only the End that brings the depth
// back to 0 restores it, so Begin, Begin, End leaves the wait cursor up at depth 1. Calls from
// other threads are posted, so only the user-interface thread touches m_nWaitDepth; the lambda
// captures this, so the sink must outlive the posted call.
void QtMessageSink::BeginWaitCursor()
{
    if (!IsUiThread()) {
        RunOnUiThread([this] { BeginWaitCursor(); }, false);
        return;
    }
    if (m_nWaitDepth++ == 0 && QGuiApplication::instance())
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtMessageSink::EndWaitCursor()
{
    if (!IsUiThread()) {
        RunOnUiThread([this] { EndWaitCursor(); }, false);
        return;
    }
    // An End without a matching Begin is ignored instead of driving the depth below 0.
    if (m_nWaitDepth <= 0)
        return;
    if (--m_nWaitDepth == 0 && QGuiApplication::instance())
        QGuiApplication::restoreOverrideCursor();
}

// Puts the wait cursor back while a wait is open, for example after something else changed the
// override cursor. The depth stays as it is.
void QtMessageSink::RestoreWaitCursor()
{
    if (!IsUiThread()) {
        RunOnUiThread([this] { RestoreWaitCursor(); }, false);
        return;
    }
    if (m_nWaitDepth <= 0 || !QGuiApplication::instance())
        return;
    const QCursor* shown = QGuiApplication::overrideCursor();
    if (!shown)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else if (shown->shape() != Qt::WaitCursor)
        QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
}

// ---------------------------------------------------------------------------------------------

namespace {

// "Text|*.txt;*.log|All|*.*||" -> Qt's "Text (*.txt *.log);;All (*.*)". The names are the
// program's texts and shown in the interface's language. Qt reads the patterns from the name's
// last brackets, so a name that already ends with its patterns ("Pellix-Profil (*.pdt)") shows
// them once, not twice.
QString QtFilter(const CString& filter)
{
    // Names and patterns alternate. An empty name or a lone trailing piece ends the list, so
    // "Text|*.txt;*.log|All|*.*||" yields two pairs and stops at the empty piece after "*.*".
    const QStringList parts = ToQt(filter).split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        CString shown = FromQt(parts[i]);
        pellix::TranslateText(shown);
        const QString given = parts[i + 1];
        QString pats = given;
        pats.replace(u';', u' ');
        QString name = ToQt(shown).trimmed();
        // Both the semicolon form and the space form of the patterns are tried as the name's tail.
        // "Profile (*.pdt)" with "*.pdt" is cut to "Profile" and rebuilt as "Profile (*.pdt)".
        for (const QString& tail : {QStringLiteral("(%1)").arg(given), QStringLiteral("(%1)").arg(pats)})
            if (name.endsWith(tail)) {
                name.chop(tail.size());
                name = name.trimmed();
                break;
            }
        out << QStringLiteral("%1 (%2)").arg(name, pats);
    }
    return out.join(QStringLiteral(";;"));
}

QString DiskPath(const CString& s)
{
    // The program keeps paths as Windows-1252 and Qt takes them as Unicode; FromDiskPath converts
    // in the other direction.
    return QString::fromStdString(pellix::Cp1252ToUtf8(s.View()));
}

CString FromDiskPath(const QString& s)
{
    return CString(pellix::Utf8ToCp1252(s.toStdString()));
}

// Borrowed replacement set by SetDialogSink; null selects the static Qt sink.
DialogSink* g_dialogSink = nullptr;

} // namespace

std::optional<CString> QtDialogSink::FileDialog(HWND hOwner, const FileDialogRequest& r)
{
    // On the heap, as a box is: its owner may go while it runs.
    QPointer<QFileDialog> dlg = new QFileDialog(OwnerWidget(hOwner), ToQt(r.title), DiskPath(r.initialPath), QtFilter(r.filter));
    // A save dialog takes any name; an open dialog requires an existing file only with
    // OFN_FILEMUSTEXIST. Overwrite confirmation is asked for only with OFN_OVERWRITEPROMPT.
    dlg->setAcceptMode(r.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dlg->setFileMode(r.open ? ((r.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile)
                            : QFileDialog::AnyFile);
    if (!r.defaultExt.IsEmpty())
        dlg->setDefaultSuffix(ToQt(r.defaultExt));
    dlg->setOption(QFileDialog::DontConfirmOverwrite, !(r.flags & OFN_OVERWRITEPROMPT));
    // Qt's own dialog cuts the size, type and date columns of its detail view to "Ver…nis".
    if (auto* details = dlg->findChild<QTreeView*>(QStringLiteral("treeView")))
        for (int column = 1; column < details->header()->count(); ++column)
            details->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // Once the session has started ending, exec is never called. After exec the QPointer is
    // checked before the selection is read, because the owner may have deleted the dialog. A
    // dialog that is gone or has no selection counts as cancelled, and only the first selected
    // file is used.
    const bool chosen = !pellix::ui::SessionEnding() && dlg->exec() == QDialog::Accepted && dlg &&
                        !dlg->selectedFiles().isEmpty();
    const QString path = chosen ? dlg->selectedFiles().front() : QString();
    // Deleting is harmless when the dialog is already gone, because data() is then null.
    delete dlg.data();
    if (!chosen)
        return std::nullopt;
    return FromDiskPath(path);
}

std::optional<COLORREF> QtDialogSink::ColorDialog(HWND hOwner, COLORREF initial, const CString& title,
                                                COLORREF* customColors)
{
    // Qt keeps the custom colours process-wide: they are set from the caller's before each run
    // and read back after it.
    const int kept = QColorDialog::customCount() < 16 ? QColorDialog::customCount() : 16;
    if (customColors)
        for (int i = 0; i < kept; ++i)
            QColorDialog::setCustomColor(i, QColor(GetRValue(customColors[i]), GetGValue(customColors[i]),
                                                   GetBValue(customColors[i])));
    QColor c = QColorDialog::getColor(QColor(GetRValue(initial), GetGValue(initial), GetBValue(initial)),
                                      OwnerWidget(hOwner), ToQt(title));
    if (customColors)
        for (int i = 0; i < kept; ++i) {
            const QColor k = QColorDialog::customColor(i);
            customColors[i] = RGB(k.red(), k.green(), k.blue());
        }
    // getColor gives an invalid colour on cancel.
    if (!c.isValid())
        return std::nullopt;
    return RGB(c.red(), c.green(), c.blue());
}

bool QtDialogSink::FontDialog(HWND hOwner, LOGFONTA* lf)
{
    if (!lf)
        return false;
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, QtFontFromLogFont(*lf), OwnerWidget(hOwner));
    if (!ok)
        return false;
    // A negative height gives the character height in pixels. A font sized in points is converted
    // at 96 dpi after its point size is cut to a whole number: 12 pt gives -16 and 10.5 pt gives
    // -13. The height is never above -1.
    lf->lfHeight = -std::max(1, f.pixelSize() > 0 ? f.pixelSize() : MulDiv(static_cast<int>(f.pointSizeF()), 96, 72));
    lf->lfWeight = f.weight();
    lf->lfItalic = f.italic();
    lf->lfUnderline = f.underline();
    lf->lfStrikeOut = f.strikeOut();
    CString face = FromQt(f.family());
    // The name is zero-filled and at most LF_FACESIZE - 1 bytes are copied, so the name stays
    // terminated and a longer family name is cut.
    std::memset(lf->lfFaceName, 0, LF_FACESIZE);
    std::strncpy(lf->lfFaceName, face.GetString(), LF_FACESIZE - 1);
    return true;
}

std::optional<CString> QtDialogSink::FolderDialog(HWND hOwner, const CString& title, const CString& initial)
{
    QString d = QFileDialog::getExistingDirectory(OwnerWidget(hOwner), ToQt(title), DiskPath(initial));
    // Qt returns an empty string on cancel.
    if (d.isEmpty())
        return std::nullopt;
    return FromDiskPath(d);
}

std::optional<CString> ScriptedDialogSink::FileDialog(HWND, const FileDialogRequest& r)
{
    // Each request is recorded before it is answered. An empty queue and a queued nullopt both
    // answer as a cancel.
    fileRequests.push_back(r);
    if (fileAnswers.empty())
        return std::nullopt;
    auto a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

std::optional<COLORREF> ScriptedDialogSink::ColorDialog(HWND, COLORREF, const CString&, COLORREF* customColors)
{
    ++colorRequests;
    // seen stays all zero without an array; with one, exactly 16 entries are copied. A queued
    // custom answer is used up per request even when the request brought no array.
    std::array<COLORREF, 16> seen{};
    if (customColors)
        std::copy(customColors, customColors + 16, seen.begin());
    colorCustomSeen.push_back(seen);
    if (!colorCustomAnswers.empty()) {
        if (customColors)
            std::copy(colorCustomAnswers.front().begin(), colorCustomAnswers.front().end(), customColors);
        colorCustomAnswers.pop_front();
    }
    if (colorAnswers.empty())
        return std::nullopt;
    auto a = colorAnswers.front();
    colorAnswers.pop_front();
    return a;
}

bool ScriptedDialogSink::FontDialog(HWND, LOGFONTA* lf)
{
    ++fontRequests;
    // The counter rises even when nothing is answered, and a null lf leaves the queue untouched.
    if (fontAnswers.empty() || !lf)
        return false;
    auto a = fontAnswers.front();
    fontAnswers.pop_front();
    if (!a)
        return false;
    *lf = *a;
    return true;
}

std::optional<CString> ScriptedDialogSink::FolderDialog(HWND, const CString&, const CString&)
{
    if (folderAnswers.empty())
        return std::nullopt;
    auto a = folderAnswers.front();
    folderAnswers.pop_front();
    return a;
}

DialogSink& GetDialogSink()
{
    // Built on the first call and used whenever no sink is installed.
    static QtDialogSink qtSink;
    return g_dialogSink ? *g_dialogSink : qtSink;
}

void SetDialogSink(DialogSink* sink)
{
    g_dialogSink = sink;
}

} // namespace pellix::ui

using namespace pellix::ui;

namespace {

// The folder of the last path a file dialog gave, for the next dialog without a folder of its
// own (as the platform's dialogs remember it); empty until one was answered.
std::string g_lastFileFolder;

bool IsFolder(const std::string& native)
{
    std::error_code error;
    // The error_code overload makes a missing or unreadable path report false instead of throwing;
    // an empty string is never a folder.
    return !native.empty() && std::filesystem::is_directory(native, error);
}

// Where a dialog without a folder of its own starts: the last folder used while it is still
// there, else the user's documents (or home). Never the working folder: that is wherever the
// program was started, an installation folder more often than not.
std::string StartFolder()
{
    if (IsFolder(g_lastFileFolder))
        return g_lastFileFolder;
    // The home folder is taken without checking that it exists.
    const std::string documents = pellix::paths::DocumentsDir();
    return IsFolder(documents) ? documents : pellix::paths::HomeDir();
}

} // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpen(bOpenFileDialog), m_strDefExt(lpszDefExt ? lpszDefExt : ""), m_strFileName(lpszFileName ? lpszFileName : ""),
      m_strFilter(lpszFilter ? lpszFilter : ""), m_pParent(pParentWnd)
{
    // Null arguments become empty strings, and OFN_EXPLORER and OFN_ENABLESIZING are always added
    // to the caller's flags.
    m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLESIZING;
}

INT_PTR CFileDialog::DoModal()
{
    FileDialogRequest r;
    r.open = m_bOpen != FALSE;
    r.title = m_ofn.strTitle;
    CString folder = m_ofn.strInitialDir;
    // A start folder is looked up only when strInitialDir is empty and the name is not absolute in
    // native form, that is, it does not begin with '/'.
    if (folder.IsEmpty() && pellix::ToNativePath(m_strFileName).rfind('/', 0) != 0)
        folder = pellix::FromNativePath(StartFolder());
    // No name gives the folder alone, and no folder gives the name alone. Otherwise they are
    // joined: "report.txt" with last folder "/home/u/docs" gives "/home/u/docs/report.txt", while
    // "/tmp/a.txt" stays as it is.
    r.initialPath = m_strFileName.IsEmpty() ? folder : folder.IsEmpty() ? m_strFileName : folder + "/" + m_strFileName;
    r.defaultExt = m_strDefExt;
    r.filter = m_strFilter;
    r.flags = m_ofn.Flags;
    pellix::ModalScope modal;
    auto answer = GetDialogSink().FileDialog(m_pParent ? m_pParent->m_hWnd : nullptr, r);
    if (!answer)
        return IDCANCEL;
    m_strPath = *answer;
    const std::string chosen = pellix::ToNativePath(m_strPath);
    // The folder is kept only when a slash follows the first character, so a bare name or a file
    // at the root leaves the last folder unchanged.
    if (const size_t slash = chosen.rfind('/'); slash != std::string::npos && slash > 0)
        g_lastFileFolder = chosen.substr(0, slash);
    return IDOK;
}

CString CFileDialog::GetFileName() const
{
    // Both separators count. With neither, ReverseFind gives -1 and the whole path is the name.
    int slash = std::max(m_strPath.ReverseFind('/'), m_strPath.ReverseFind('\\'));
    return m_strPath.Mid(slash + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // dot > 0 keeps a name such as ".profile" whole instead of returning an empty title.
    return dot > 0 ? name.Left(dot) : name;
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // dot >= 0 makes ".profile" give the extension "profile"; "a.tar.gz" gives "gz" and a name
    // without a dot gives an empty string.
    return dot >= 0 ? name.Mid(dot + 1) : CString();
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : m_pParent(pParentWnd)
{
    m_cc.lStructSize = sizeof(CHOOSECOLOR);
    m_cc.rgbResult = clrInit;
    // CC_RGBINIT is set only for a non-zero colour; the 16 custom slots start white, and
    // lpCustColors points at this object's own array.
    m_cc.Flags = dwFlags | (clrInit ? CC_RGBINIT : 0);
    m_cc.lpCustColors = m_custom;
    for (auto& c : m_custom)
        c = RGB(255, 255, 255);
}

INT_PTR CColorDialog::DoModal()
{
    // Without CC_RGBINIT the dialog starts at black.
    COLORREF init = (m_cc.Flags & CC_RGBINIT) ? m_cc.rgbResult : 0;
    pellix::ModalScope modal;
    auto answer = GetDialogSink().ColorDialog(m_pParent ? m_pParent->m_hWnd : nullptr, init, m_strTitle,
                                              m_cc.lpCustColors);
    if (!answer)
        return IDCANCEL;
    // Only the low 24 bits of the answer are kept.
    m_cc.rgbResult = *answer & 0x00FFFFFFu;
    return IDOK;
}
