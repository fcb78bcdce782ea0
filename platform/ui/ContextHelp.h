#pragma once
// Context help: the help ids windows, commands and dialogs stand for, and Shift+F1 mode.
//
// Help ids: a command (menu item, tool bar button) is HID_BASE_COMMAND + its id, a dialog or a
// frame HID_BASE_RESOURCE + its resource id (CDialog/CFrameWnd::m_nIDHelp); a window's own
// context help id (SetWindowContextHelpId) comes first. A window without any stands for the
// first window above it that has one.
//
// Shift+F1 mode (CFrameWnd::OnContextHelp, command ID_CONTEXT_HELP): the help cursor shows and
// the next click is not delivered; instead the clicked window's help id goes to the
// application's WinHelp. A menu item or tool bar button chosen in the mode gives its command's
// help id instead of running the command; Escape leaves the mode without help.
//
// Help itself is the application's: CWinApp::WinHelp, which the program's application object
// overrides with its help window. Nothing here shows help.
#include "platform/ui/UiTypes.h"

#include <memory>

#define HELP_CONTEXT 0x0001u
#define HELP_QUIT 0x0002u
#define HELP_FINDER 0x000Bu
#define HID_BASE_COMMAND 0x00010000u
#define HID_BASE_RESOURCE 0x00020000u

#define ID_HELP_INDEX 0xE142
#define ID_HELP_FINDER 0xE143
#define ID_HELP_USING 0xE144
#define ID_CONTEXT_HELP 0xE145
#define ID_HELP 0xE146
#define ID_DEFAULT_HELP 0xE147

class CWnd;
class CFrameWnd;

namespace pellix::ui {

DWORD HelpIdForCommand(UINT nID);
DWORD HelpIdForResource(UINT nIDResource);
// The help id of a window as above; 0 when neither it nor any window above it has one.
DWORD HelpIdOfWindow(CWnd* pWnd);

// One Shift+F1 mode of a frame; ends itself after the click (or Escape). Owned by the frame.
class ContextHelpMode {
public:
    explicit ContextHelpMode(CFrameWnd* frame);
    ~ContextHelpMode();
    ContextHelpMode(const ContextHelpMode&) = delete;
    ContextHelpMode& operator=(const ContextHelpMode&) = delete;
    bool Active() const;
    // Leaves the mode; with a help id other than 0 the application shows that help.
    void Finish(DWORD helpId);

private:
    struct Filter;
    std::unique_ptr<Filter> m_filter;
};

} // namespace pellix::ui
