#pragma once
// The Qt forms of the replaceable sinks: message boxes and the wait cursor (the base layer's
// MessageSink), and the file, colour and font dialogs (DialogSink, here). Tests install the
// scripted forms and answer them; the program installs the Qt forms (AfxWinMain does).
#include "platform/base/MessageSink.h"
#include "platform/base/String.h"
#include "platform/ui/UiTypes.h"

class QPrinter;

#include <array>
#include <deque>
#include <optional>
#include <vector>

namespace pellix::ui {

// QMessageBox with the given caption (the application's name when empty), buttons and icon.
// From a worker thread: a box with only OK is shown later and answers IDOK at once (a worker
// must never wait for a user-interface thread that may be waiting for it); other boxes wait.
class QtMessageSink : public pellix::MessageSink {
public:
    int MessageBox(HWND hOwner, const CString& text, const CString& caption, UINT nType) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void RestoreWaitCursor() override;

private:
    int m_nWaitDepth = 0;
};

// One file dialog request. Filters come as "Text|*.txt;*.log|All|*.*||".
struct FileDialogRequest {
    bool open = true;
    CString title;
    CString initialPath; // folder or file
    CString defaultExt;
    CString filter;
    DWORD flags = 0;
};

class DialogSink {
public:
    virtual ~DialogSink() = default;
    // The chosen path (UTF-8 on disk is converted to Windows-1252 by the caller), or nothing.
    virtual std::optional<CString> FileDialog(HWND hOwner, const FileDialogRequest& request) = 0;
    // customColors: the sixteen custom colours (null: none), read before the run and written
    // back after it, whatever the answer (the user's changes stay, as on Windows).
    virtual std::optional<COLORREF> ColorDialog(HWND hOwner, COLORREF initial, const CString& title,
                                                COLORREF* customColors) = 0;
    // Changes *lf on success.
    virtual bool FontDialog(HWND hOwner, LOGFONTA* lf) = 0;
    virtual std::optional<CString> FolderDialog(HWND hOwner, const CString& title, const CString& initial) = 0;
    // Chooses and sets up the printer; false when cancelled.
    virtual bool PrintDialog(HWND hOwner, QPrinter* printer) = 0;
};

class QtDialogSink : public DialogSink {
public:
    std::optional<CString> FileDialog(HWND hOwner, const FileDialogRequest& request) override;
    std::optional<COLORREF> ColorDialog(HWND hOwner, COLORREF initial, const CString& title,
                                        COLORREF* customColors) override;
    bool FontDialog(HWND hOwner, LOGFONTA* lf) override;
    std::optional<CString> FolderDialog(HWND hOwner, const CString& title, const CString& initial) override;
    bool PrintDialog(HWND hOwner, QPrinter* printer) override;
};

// For tests: answers from queues (nothing queued = cancelled) and records the requests.
class ScriptedDialogSink : public DialogSink {
public:
    std::deque<std::optional<CString>> fileAnswers;
    std::deque<std::optional<COLORREF>> colorAnswers;
    std::deque<std::optional<LOGFONTA>> fontAnswers;
    std::deque<std::optional<CString>> folderAnswers;
    // A print answer is the PDF file to print into (an empty one: the file proposed; nothing:
    // cancelled). Each request's proposed file is kept.
    std::deque<std::optional<CString>> printAnswers;
    int printRequests = 0;
    std::vector<CString> printProposals;
    std::vector<FileDialogRequest> fileRequests;
    int colorRequests = 0;
    // The custom colours each colour request brought (all 0 when it brought none) and, per
    // request, the custom colours the "user" leaves behind (nothing queued: unchanged).
    std::vector<std::array<COLORREF, 16>> colorCustomSeen;
    std::deque<std::array<COLORREF, 16>> colorCustomAnswers;
    int fontRequests = 0;

    std::optional<CString> FileDialog(HWND hOwner, const FileDialogRequest& request) override;
    std::optional<COLORREF> ColorDialog(HWND hOwner, COLORREF initial, const CString& title,
                                        COLORREF* customColors) override;
    bool FontDialog(HWND hOwner, LOGFONTA* lf) override;
    std::optional<CString> FolderDialog(HWND hOwner, const CString& title, const CString& initial) override;
    bool PrintDialog(HWND hOwner, QPrinter* printer) override;
};

// The dialog sink in force (the Qt one by default) and its replacement (borrowed; null restores).
DialogSink& GetDialogSink();
void SetDialogSink(DialogSink* sink);

} // namespace pellix::ui

// --- The platform's common dialogs, through the dialog sink.

#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_NOCHANGEDIR 0x00000008u
#define OFN_ALLOWMULTISELECT 0x00000200u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u
#define OFN_EXPLORER 0x00080000u
#define OFN_LONGNAMES 0x00200000u
#define OFN_ENABLESIZING 0x00800000u

class CWnd;

// A dialog given neither m_ofn.strInitialDir nor a file name with a folder starts in the folder
// of the last path a file dialog gave (while it exists), else in the user's documents: never in
// the working folder.
class CFileDialog {
public:
    CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                CWnd* pParentWnd = nullptr);
    virtual ~CFileDialog() = default;
    virtual INT_PTR DoModal();
    CString GetPathName() const { return m_strPath; }
    CString GetFileName() const;
    CString GetFileTitle() const;
    CString GetFileExt() const;
    // Settable before DoModal, as the dialog structure's fields are.
    struct {
        DWORD Flags;
        CString strTitle;
        CString strInitialDir;
    } m_ofn;

private:
    BOOL m_bOpen;
    CString m_strDefExt, m_strFileName, m_strFilter, m_strPath;
    CWnd* m_pParent;
};

#define CC_RGBINIT 0x00000001u
#define CC_FULLOPEN 0x00000002u
struct CHOOSECOLORA {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors;
    DWORD Flags;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};
typedef CHOOSECOLORA CHOOSECOLOR;

class CColorDialog {
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    virtual ~CColorDialog() = default;
    virtual INT_PTR DoModal();
    COLORREF GetColor() const { return m_cc.rgbResult; }
    CHOOSECOLOR m_cc{};
    CString m_strTitle;

private:
    COLORREF m_custom[16]{};
    CWnd* m_pParent;
};
