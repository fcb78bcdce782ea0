/*
 * Only declarations are here: preprocessor constants grouped by the call or message that takes
 * them, and plain aggregates that travel in a message's parameters or are filled by drawing calls.
 * Many groups pack a small enumeration into a style or flag word next to independent bits, so a
 * type field must be masked and compared, not tested bit by bit. Several names in different groups
 * share a number, so which word a value sits in decides what it means. Common-control notification
 * codes are unsigned and count down from a wrapped zero.
 */
#pragma once
// Window-layer constants and structures: messages, virtual keys, styles, notification codes,
// drawing flags and the structures that travel with messages. Values are the Windows ones, since
// stored settings and the code written against them use the numbers.
#include "platform/base/CmdTarget.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Thread.h" // MSG, WM_QUIT
#include "platform/base/WinTypes.h"

class CWnd;

// ---------------------------------------------------------------------------------------------
// Messages

#define WM_NULL 0x0000
// lParam of this message points to a CREATESTRUCT, declared further down, whose lpCreateParams
// carries the pointer given at creation.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019 // internal: every WM_CTLCOLOR* kind, lParam = AFX_CTLCOLOR*
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_HELP 0x0053
#define WM_CONTEXTMENU 0x007B
#define WM_NCDESTROY 0x0082
// For the key messages wParam holds one of the VK_ codes below.
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_INITDIALOG 0x0110
// WM_COMMAND 0x0111 and WM_NOTIFY 0x004E come from CmdTarget.h
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
// These seven kinds map onto CTLCOLOR_0..6 in the same order, so all of them can be funnelled into
// the single internal WM_CTLCOLOR.
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
// For mouse messages wParam carries MK_ bits and lParam the client x in its low word and y in its
// high word.
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_DEVICECHANGE 0x0219
#define WM_DROPFILES 0x0233
#define WM_COPY 0x0301

// Internal to this layer: the user-interface update pass of idle time.
#define WM_IDLEUPDATECMDUI 0x0363

// wParam of WM_SIZE says how the window was resized; the new client size rides in lParam.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// Low word of WM_ACTIVATE's wParam: zero means the window is losing activation, the other two tell
// how it gained it.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// Independent bits that combine, e.g. left button with Ctrl held is 0x0001 | 0x0008 = 0x0009.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
// One wheel notch; a delta of 240 is two notches down the sign's direction, and smaller deltas
// from fine-grained wheels should be accumulated until they reach 120.
#define WHEEL_DELTA 120

#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
// The vertical and horizontal names share values pairwise, so one switch serves both WM_VSCROLL
// and WM_HSCROLL.
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8
// TB_LINEUP..TB_ENDTRACK equal SB_LINEUP..SB_ENDSCROLL one for one (0 to 8), so a trackbar code
// read from a scroll message compares equal to its scroll-bar twin.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// The kind equals the message minus WM_CTLCOLORMSGBOX: WM_CTLCOLOREDIT 0x0133 minus 0x0132 gives
// CTLCOLOR_EDIT 1.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// PeekMessage
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// ---------------------------------------------------------------------------------------------
// Virtual keys

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
// Numpad digit n is VK_NUMPAD0 + n: 7 gives 0x67.
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// Function key n is VK_F1 + n - 1: F12 gives 0x70 + 11 = 0x7B.
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
// Side-specific codes; the generic VK_SHIFT, VK_CONTROL and VK_MENU stand for either side.
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5

// ---------------------------------------------------------------------------------------------
// Window styles

#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_MINIMIZE 0x20000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_MAXIMIZE 0x01000000u
// WS_CAPTION is WS_BORDER | WS_DLGFRAME (0x00800000 | 0x00400000), so testing for a caption needs
// (style & WS_CAPTION) == WS_CAPTION, because a border alone would pass a plain bit test.
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
// WS_GROUP shares its bit with WS_MINIMIZEBOX and WS_TABSTOP with WS_MAXIMIZEBOX; which meaning
// applies depends on the kind of window the style belongs to.
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
// Adds up to 0x00CF0000.
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
// Adds up to 0x80880000.
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

// Extended styles live in their own word (dwExStyle), so their bits may repeat ordinary ones:
// WS_EX_STATICEDGE equals WS_GROUP.
#define WS_EX_DLGMODALFRAME 0x00000001u
#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_ACCEPTFILES 0x00000010u
#define WS_EX_TRANSPARENT 0x00000020u
#define WS_EX_TOOLWINDOW 0x00000080u
#define WS_EX_WINDOWEDGE 0x00000100u
#define WS_EX_CLIENTEDGE 0x00000200u
#define WS_EX_STATICEDGE 0x00020000u

#define DS_SETFONT 0x40u
#define DS_MODALFRAME 0x80u
#define DS_SETFOREGROUND 0x200u
#define DS_CONTROL 0x400u
#define DS_CENTER 0x800u

// Buttons
#define BS_PUSHBUTTON 0x0u
#define BS_DEFPUSHBUTTON 0x1u
#define BS_CHECKBOX 0x2u
#define BS_AUTOCHECKBOX 0x3u
#define BS_RADIOBUTTON 0x4u
#define BS_3STATE 0x5u
#define BS_AUTO3STATE 0x6u
#define BS_GROUPBOX 0x7u
#define BS_AUTORADIOBUTTON 0x9u
#define BS_OWNERDRAW 0xBu
#define BS_TYPEMASK 0xFu
#define BS_ICON 0x40u
#define BS_BITMAP 0x80u
#define BS_PUSHLIKE 0x1000u
#define BS_MULTILINE 0x2000u
#define BS_NOTIFY 0x4000u
// Check states as numbers, not bits: indeterminate is 2, not checked|something.
#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BST_INDETERMINATE 2

// Statics
#define SS_LEFT 0x0u
#define SS_CENTER 0x1u
#define SS_RIGHT 0x2u
#define SS_ICON 0x3u
#define SS_BITMAP 0xEu
// Same rule as for buttons: SS_BITMAP 0xE shares bits with SS_RIGHT 0x2, so mask with 0x1F and
// compare.
#define SS_TYPEMASK 0x1Fu
#define SS_NOTIFY 0x100u
#define SS_CENTERIMAGE 0x200u
#define SS_SUNKEN 0x1000u

// Edits
#define ES_LEFT 0x0u
#define ES_CENTER 0x1u
#define ES_RIGHT 0x2u
#define ES_MULTILINE 0x4u
#define ES_UPPERCASE 0x8u
#define ES_LOWERCASE 0x10u
#define ES_PASSWORD 0x20u
#define ES_AUTOVSCROLL 0x40u
#define ES_AUTOHSCROLL 0x80u
#define ES_NOHIDESEL 0x100u
#define ES_READONLY 0x800u
#define ES_WANTRETURN 0x1000u
#define ES_NUMBER 0x2000u
// Flags saying which margin a margin-setting call changes; both together are 0x3.
#define EC_LEFTMARGIN 0x1
#define EC_RIGHTMARGIN 0x2

// Combo and list boxes
#define CBS_SIMPLE 0x1u
#define CBS_DROPDOWN 0x2u
#define CBS_DROPDOWNLIST 0x3u
#define CBS_AUTOHSCROLL 0x40u
#define CBS_SORT 0x100u
#define CBS_HASSTRINGS 0x200u
#define LBS_NOTIFY 0x1u
#define LBS_SORT 0x2u
#define LBS_MULTIPLESEL 0x8u
#define LBS_HASSTRINGS 0x40u
#define LBS_EXTENDEDSEL 0x800u
// Mixes list-box bits with window bits: 0x1 | 0x2 | 0x00200000 | 0x00800000 = 0x00A00003.
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)
// Negative results of combo and list box queries: -1 for no item or failure, -2 when storage ran
// out; an index is always zero or more.
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

// Trackbar, progress, tree, list view, tab
#define TBS_HORZ 0x0u
#define TBS_VERT 0x2u
#define TBS_NOTICKS 0x10u
#define PBS_SMOOTH 0x1u
#define TVS_HASBUTTONS 0x1u
#define TVS_HASLINES 0x2u
#define TVS_LINESATROOT 0x4u
#define TVS_EDITLABELS 0x8u
#define TVS_SHOWSELALWAYS 0x20u
#define LVS_ICON 0x0u
#define LVS_REPORT 0x1u
#define LVS_SMALLICON 0x2u
#define LVS_LIST 0x3u
// The view is a two-bit number; LVS_LIST 0x3 overlaps both other views.
#define LVS_TYPEMASK 0x3u
#define LVS_SINGLESEL 0x4u
#define LVS_SHOWSELALWAYS 0x8u
#define LVS_SORTASCENDING 0x10u
#define LVS_SORTDESCENDING 0x20u
#define LVS_SHAREIMAGELISTS 0x40u
#define LVS_EDITLABELS 0x200u
// Extended list-view styles are set apart from the window style, so their low values do not clash
// with LVS_ bits.
#define LVS_EX_GRIDLINES 0x1u
#define LVS_EX_SUBITEMIMAGES 0x2u
#define LVS_EX_HEADERDRAGDROP 0x10u
#define LVS_EX_FULLROWSELECT 0x20u
#define TCS_OWNERDRAWFIXED 0x2000u

// ---------------------------------------------------------------------------------------------
// Notifications

#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5
#define STN_CLICKED 0
#define STN_DBLCLK 1

// WM_NOTIFY codes are unsigned and wrap below zero: NM_CLICK is 0u - 2u, 0xFFFFFFFE in 32-bit
// arithmetic, read as -2 if signed. Each control kind owns its own downward range.
#define NM_FIRST 0u
#define NM_CLICK (NM_FIRST - 2u)
#define NM_DBLCLK (NM_FIRST - 3u)
#define NM_RETURN (NM_FIRST - 4u)
#define NM_RCLICK (NM_FIRST - 5u)
#define NM_SETFOCUS (NM_FIRST - 7u)
#define NM_KILLFOCUS (NM_FIRST - 8u)
#define NM_CUSTOMDRAW (NM_FIRST - 12u)
#define NM_RELEASEDCAPTURE (NM_FIRST - 16u)
// Tree-view codes start at -400 and count down, so TVN_SELCHANGED is -402.
#define TVN_FIRST (0u - 400u)
#define TVN_SELCHANGING (TVN_FIRST - 1u)
#define TVN_SELCHANGED (TVN_FIRST - 2u)
#define TVN_ITEMEXPANDING (TVN_FIRST - 5u)
#define TVN_ITEMEXPANDED (TVN_FIRST - 6u)
#define TVN_BEGINDRAG (TVN_FIRST - 7u)
#define TVN_DELETEITEM (TVN_FIRST - 9u)
#define TVN_BEGINLABELEDIT (TVN_FIRST - 10u)
#define TVN_ENDLABELEDIT (TVN_FIRST - 11u)
#define TVN_KEYDOWN (TVN_FIRST - 12u)
// List-view codes start at -100; LVN_ITEMCHANGING is the range start itself.
#define LVN_FIRST (0u - 100u)
#define LVN_ITEMCHANGING (LVN_FIRST - 0u)
#define LVN_ITEMCHANGED (LVN_FIRST - 1u)
#define LVN_DELETEITEM (LVN_FIRST - 3u)
#define LVN_COLUMNCLICK (LVN_FIRST - 8u)
#define LVN_BEGINLABELEDIT (LVN_FIRST - 5u)
#define LVN_ENDLABELEDIT (LVN_FIRST - 6u)
#define LVN_KEYDOWN (LVN_FIRST - 55u)
#define TCN_FIRST (0u - 550u)
#define TCN_SELCHANGE (TCN_FIRST - 1u)
#define TCN_SELCHANGING (TCN_FIRST - 2u)
#define TTN_FIRST (0u - 520u)
// Two names for one code; the handler receives a TOOLTIPTEXTA.
#define TTN_NEEDTEXTA (TTN_FIRST - 0u)
#define TTN_GETDISPINFOA TTN_NEEDTEXTA

// ---------------------------------------------------------------------------------------------
// Dialog results and message boxes (IDOK, MB_OK ...) come from platform/base/MessageSink.h.

#define IDC_STATIC (-1)

// ---------------------------------------------------------------------------------------------
// ShowWindow, SetWindowPos, RedrawWindow, GetWindow

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWNA 8
#define SW_RESTORE 9

// Bits that combine: SWP_NOSIZE | SWP_NOZORDER = 0x5 moves a window without resizing or restacking
// it.
#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
#define SWP_FRAMECHANGED 0x0020u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u

// Placement values made from the integers 0, 1, -1 and -2, not windows; HWND_TOP is the null
// handle, so a null insert-after means the top of the order.
#define HWND_TOP (reinterpret_cast<HWND>(static_cast<LONG_PTR>(0)))
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<LONG_PTR>(1)))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-2)))

#define RDW_INVALIDATE 0x0001u
#define RDW_INTERNALPAINT 0x0002u
#define RDW_ERASE 0x0004u
#define RDW_VALIDATE 0x0008u
#define RDW_NOERASE 0x0020u
#define RDW_ALLCHILDREN 0x0080u
#define RDW_UPDATENOW 0x0100u
#define RDW_ERASENOW 0x0200u
#define RDW_FRAME 0x0400u

// Relation selectors: each names which neighbouring window to look up.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// ---------------------------------------------------------------------------------------------
// Structures that travel with messages


struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCTA CREATESTRUCT;
typedef CREATESTRUCT* LPCREATESTRUCT;

// Owner drawing
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
#define ODT_TAB 101
// itemAction: what prompted the owner-draw call. itemState: the ODS_ bits saying how to draw.
#define ODA_DRAWENTIRE 0x1u
#define ODA_SELECT 0x2u
#define ODA_FOCUS 0x4u
#define ODS_SELECTED 0x1u
#define ODS_GRAYED 0x2u
#define ODS_DISABLED 0x4u
#define ODS_CHECKED 0x8u
#define ODS_FOCUS 0x10u
#define ODS_DEFAULT 0x20u
#define ODS_HOTLIGHT 0x40u

// hDC and rcItem say where to draw, CtlType takes an ODT_ value and itemData is the value kept
// with the item.
struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002
// cbSize carries the structure's size; iContextType holds HELPINFO_WINDOW or HELPINFO_MENUITEM.
struct HELPINFO {
    UINT cbSize;
    int iContextType;
    int iCtrlId;
    HANDLE hItemHandle;
    DWORD_PTR dwContextId;
    POINT MousePos;
};
typedef HELPINFO* LPHELPINFO;

// Internal payload of WM_CTLCOLOR: the control, its DC and the kind (CTLCOLOR_*).
struct AFX_CTLCOLOR {
    HWND hWnd;
    HDC hDC;
    UINT nCtlType;
};

// Custom draw
#define CDDS_PREPAINT 0x1u
#define CDDS_POSTPAINT 0x2u
#define CDDS_PREERASE 0x3u
#define CDDS_POSTERASE 0x4u
#define CDDS_ITEM 0x10000u
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)
#define CDRF_DODEFAULT 0x0u
#define CDRF_NEWFONT 0x2u
#define CDRF_SKIPDEFAULT 0x4u
#define CDRF_NOTIFYPOSTPAINT 0x10u
#define CDRF_NOTIFYITEMDRAW 0x20u
#define CDRF_NOTIFYPOSTERASE 0x40u
#define CDIS_SELECTED 0x1u
#define CDIS_FOCUS 0x10u
// Trackbar part being drawn, given in dwItemSpec.
#define TBCD_TICS 0x1
#define TBCD_THUMB 0x2
#define TBCD_CHANNEL 0x3

// Begins with NMHDR, so the WM_NOTIFY lParam that points at the header can be cast to this
// structure once the code is NM_CUSTOMDRAW.
struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage;
    HDC hdc;
    RECT rc;
    DWORD_PTR dwItemSpec;
    UINT uItemState;
    LPARAM lItemlParam;
};
typedef NMCUSTOMDRAW* LPNMCUSTOMDRAW;

// A handler either points lpszText at text or copies into szText, which holds at most 79
// characters plus the terminator.
struct TOOLTIPTEXTA {
    NMHDR hdr;
    LPSTR lpszText;
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};
// Set in uFlags when hdr.idFrom holds a window handle rather than a control id.
#define TTF_IDISHWND 0x0001u

// ---------------------------------------------------------------------------------------------
// Text metrics and drawing flags

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
typedef TEXTMETRICA TEXTMETRIC;
typedef TEXTMETRICA* LPTEXTMETRIC;

// DT_TOP and DT_LEFT are zero, the defaults, and cannot be detected with a bit test. DT_CALCRECT
// measures into the rectangle without drawing.
#define DT_TOP 0x00000000u
#define DT_LEFT 0x00000000u
#define DT_CENTER 0x00000001u
#define DT_RIGHT 0x00000002u
#define DT_VCENTER 0x00000004u
#define DT_BOTTOM 0x00000008u
#define DT_WORDBREAK 0x00000010u
#define DT_SINGLELINE 0x00000020u
#define DT_EXPANDTABS 0x00000040u
#define DT_NOCLIP 0x00000100u
#define DT_CALCRECT 0x00000400u
#define DT_NOPREFIX 0x00000800u
#define DT_INTERNAL 0x00001000u
#define DT_EDITCONTROL 0x00002000u
#define DT_PATH_ELLIPSIS 0x00004000u
#define DT_END_ELLIPSIS 0x00008000u
#define DT_MODIFYSTRING 0x00010000u
#define DT_WORD_ELLIPSIS 0x00040000u

#define TRANSPARENT 1
#define OPAQUE 2

// TA_CENTER 6 contains TA_RIGHT's bit 2 and TA_BASELINE 24 contains TA_BOTTOM's bit 8, so
// horizontal alignment is read as (align & 6) and vertical as (align & 24), each compared with the
// value.
#define TA_LEFT 0u
#define TA_RIGHT 2u
#define TA_CENTER 6u
#define TA_TOP 0u
#define TA_BOTTOM 8u
#define TA_BASELINE 24u

// A pen style word packs four fields, each picked out by its mask: PS_GEOMETRIC | PS_ENDCAP_FLAT |
// PS_DASH = 0x00010201, which gives dash 1, flat cap 0x200 and geometric type 0x10000. The round
// cap and join are zero, so they are the defaults.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_STYLE_MASK 0x0000000Fu
#define PS_ENDCAP_ROUND 0x00000000u
#define PS_ENDCAP_SQUARE 0x00000100u
#define PS_ENDCAP_FLAT 0x00000200u
#define PS_ENDCAP_MASK 0x00000F00u
#define PS_JOIN_ROUND 0x00000000u
#define PS_JOIN_BEVEL 0x00001000u
#define PS_JOIN_MITER 0x00002000u
#define PS_JOIN_MASK 0x0000F000u
#define PS_COSMETIC 0x00000000u
#define PS_GEOMETRIC 0x00010000u
#define PS_TYPE_MASK 0x000F0000u

// Brush styles repeat button-style numbers (BS_SOLID equals BS_PUSHBUTTON), which is harmless
// because they only ever stand in LOGBRUSH::lbStyle.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2

// Read from lbHatch only when lbStyle is BS_HATCHED.
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Only lopnWidth.x carries the width.
struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};
struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};
// elpStyleEntry is declared with one element but holds elpNumEntries dash lengths; four entries
// need sizeof(EXTLOGPEN) plus three more DWORDs.
struct EXTLOGPEN {
    DWORD elpPenStyle;
    DWORD elpWidth;
    UINT elpBrushStyle;
    COLORREF elpColor;
    ULONG_PTR elpHatch;
    DWORD elpNumEntries;
    DWORD elpStyleEntry[1];
};
// bmWidthBytes is the length of one row in bytes: 10 pixels at 32 bits give 40.
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

// Device-independent bitmaps: only 32 bits per pixel, BI_RGB, are exchanged (blue, green, red,
// unused byte per pixel; a negative height means top-down rows).
#define BI_RGB 0u
#define DIB_RGB_COLORS 0u
// At 32 bits per pixel rows need no padding, so a 100 by -50 image is a top-down block of 100 * 4
// * 50 = 20000 bytes.
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
// The header is exchanged as raw bytes, so any layout change that alters its size stops the build
// here.
static_assert(sizeof(BITMAPINFOHEADER) == 40);
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
// bmiColors has one element; a colour table longer than that needs a larger allocation.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;

// Image types (LoadImage, STM_SETIMAGE, BM_SETIMAGE).
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

// Stock objects
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define ANSI_VAR_FONT 12
#define DEFAULT_GUI_FONT 17

// Raster operations (only the copying ones are painted).
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define PATCOPY 0x00F00021u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

#define BLACKONWHITE 1
#define COLORONCOLOR 3
#define HALFTONE 4

#define ALTERNATE 1
#define WINDING 2

#define AD_COUNTERCLOCKWISE 1
#define AD_CLOCKWISE 2

// One logical unit is one device pixel, with y growing downward.
#define MM_TEXT 1

// Device caps
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113

// Edges and frame controls
#define BDR_RAISEDOUTER 0x1u
#define BDR_SUNKENOUTER 0x2u
#define BDR_RAISEDINNER 0x4u
#define BDR_SUNKENINNER 0x8u
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x1u
#define BF_TOP 0x2u
#define BF_RIGHT 0x4u
#define BF_BOTTOM 0x8u
// All four sides, 0xF; BF_ADJUST shrinks the rectangle by what was drawn.
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x800u
#define BF_ADJUST 0x2000u
#define DFC_BUTTON 4
#define DFCS_BUTTONPUSH 0x10u
#define DFCS_INACTIVE 0x100u
#define DFCS_PUSHED 0x200u
#define DFCS_CHECKED 0x400u
#define DFCS_ADJUSTRECT 0x2000u

// System colours and metrics
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_WINDOWTEXT 8
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50

// Timers below this period are raised to it.
#define USER_TIMER_MINIMUM 0x0000000Au

// Receives the window, the message, the timer id and a tick count.
typedef void (*TIMERPROC)(HWND hwnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);

// Device modes: a printer's page settings, a display's current mode. Only what callers read.
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
// dmFields bits say which DEVMODEA members hold meaning; members whose bit is clear are to be
// ignored.
#define DM_ORIENTATION 0x00000001u
#define DM_BITSPERPEL 0x00040000u
#define DM_PELSWIDTH 0x00080000u
#define DM_PELSHEIGHT 0x00100000u
#define DM_DISPLAYFREQUENCY 0x00400000u

// The defaults describe portrait paper, one copy, with dmFields zero, so none of the optional
// members counts as set until its DM_ bit is added.
struct DEVMODEA {
    WORD dmSize = sizeof(DEVMODEA);
    short dmOrientation = DMORIENT_PORTRAIT;
    short dmPaperSize = 9; // DMPAPER_A4
    short dmCopies = 1;
    DWORD dmFields = 0;
    DWORD dmBitsPerPel = 0;
    DWORD dmPelsWidth = 0;
    DWORD dmPelsHeight = 0;
    DWORD dmDisplayFrequency = 0;
};
typedef DEVMODEA DEVMODE;
