/*
 * Declares the Windows scalar types, handle types, result codes, word and colour macros, and the
 * fixed-layout structures: geometry, GUID, SYSTEMTIME, FILETIME and LOGFONTA. static_asserts pin
 * the sizes and offsets that files and callers rely on. The rectangle free functions live in
 * WinTypes.cpp. CPoint, CSize and CRect derive from POINT, SIZE and RECT without adding data, so
 * each passes wherever the plain structure or its pointer is expected, and most CRect members
 * forward to the free functions. Operators whose result type is a class declared later are
 * declared inline in place and defined once that class is complete.
 */
#pragma once
// The Windows scalar types, handles, result codes and small structures the code is written
// against, at their Windows sizes. Linux `long` is 64-bit: no Windows type below is built on it.
#include <cstddef>
#include <cstdint>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// Scalars

typedef int BOOL;
#ifndef TRUE
// Guarded so that a definition made earlier by another header is kept.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// LONG is int and DWORD is unsigned int here (Windows makes them `long` types of the same size),
// so overloads on int and LONG, or on UINT and DWORD, are one and the same function.
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int INT;
typedef unsigned int UINT;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef float FLOAT;
typedef double DOUBLE;
typedef void VOID;
// BOOLEAN is one byte, unlike BOOL, which is an int; the two are not interchangeable in structures
// or files.
typedef BYTE BOOLEAN;

// The 64-bit types are long long, as on Windows: long is 8 bytes here and 4 there, so a file
// form never goes through long (the archive refuses it).
typedef long long LONGLONG;
typedef unsigned long long ULONGLONG;
typedef unsigned long long DWORDLONG;
typedef long long LONG64;
typedef unsigned long long ULONG64;
typedef unsigned long long DWORD64;
typedef long long INT64;
typedef unsigned long long UINT64;
typedef int32_t INT32;
typedef uint32_t UINT32;
// `unsigned __int64` must keep working, so this one is a macro rather than a typedef.
#ifndef __int64
#define __int64 long long
#endif

// Pointer-sized integers (64-bit here).
typedef intptr_t INT_PTR;
// SIZE_T and the *_PTR types follow the pointer width, 8 bytes here, so they are not file-stable
// the way the fixed-width types above are.
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef uintptr_t SIZE_T;
typedef intptr_t SSIZE_T;

// WPARAM is unsigned and LPARAM signed; the MAKE* macros below go through DWORD, so a packed value
// is zero-extended into these 64-bit types, not sign-extended.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

typedef BYTE* LPBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;
typedef int* LPINT;
typedef UINT* LPUINT;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef void* PVOID;

// 8-bit text (Windows-1252). TCHAR is the 8-bit character: this code base is not built "Unicode".
typedef char TCHAR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* LPTSTR;
typedef const char* LPCTSTR;
typedef char* PSTR;
typedef const char* PCSTR;
// Windows wide characters are UTF-16 code units; Linux wchar_t is 32-bit, so they are char16_t.
typedef char16_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef WCHAR OLECHAR;
typedef WCHAR* LPOLESTR;
typedef const WCHAR* LPCOLESTR;

// Literals pass through unchanged because TCHAR is char.
#define _T(x) x
#define TEXT(x) x

// The named u and the anonymous struct are two views of the same 8 bytes; on this little-endian
// platform LowPart holds the low 32 bits of QuadPart. HighPart is signed here and unsigned in
// ULARGE_INTEGER.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    LONGLONG QuadPart;
};
union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    struct {
        DWORD LowPart;
        DWORD HighPart;
    };
    ULONGLONG QuadPart;
};
static_assert(sizeof(LARGE_INTEGER) == 8 && sizeof(ULARGE_INTEGER) == 8);

// ---------------------------------------------------------------------------------------------
// Handles: distinct opaque pointer types, so that passing the wrong kind does not compile.

// The marker function lets templates tell a handle from a pointer to a class without needing
// the tag structure complete (a layer may complete it as its own object behind the handle).
#define DECLARE_HANDLE(name) \
    struct pellix_handle_##name; \
    constexpr bool PellixIsHandleTag(const pellix_handle_##name*) { return true; } \
    typedef struct pellix_handle_##name* name

// HANDLE, HGDIOBJ, HGLOBAL and HLOCAL are plain void*, so any typed handle converts to them
// implicitly, while converting the other way needs a cast.
typedef void* HANDLE;
typedef HANDLE* LPHANDLE;
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HINSTANCE);
// HMODULE is the same type as HINSTANCE, and HCURSOR the same as HICON, so overloads cannot tell
// them apart.
typedef HINSTANCE HMODULE;
DECLARE_HANDLE(HICON);
typedef HICON HCURSOR;
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HPEN);
DECLARE_HANDLE(HRGN);
DECLARE_HANDLE(HPALETTE);
typedef void* HGDIOBJ;
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HACCEL);
DECLARE_HANDLE(HKEY);
typedef HKEY* PHKEY;
DECLARE_HANDLE(HTREEITEM);
DECLARE_HANDLE(HDROP);
DECLARE_HANDLE(HMONITOR);
DECLARE_HANDLE(HRSRC);
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
DECLARE_HANDLE(HIMAGELIST);
DECLARE_HANDLE(HMIXER);
DECLARE_HANDLE(HMIXEROBJ);
DECLARE_HANDLE(HWAVEOUT);
DECLARE_HANDLE(HWAVEIN);
DECLARE_HANDLE(HHOOK);

// All bits set: a non-null handle value distinct from any null handle.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

// A list or map position: a node handle that callers compare and pass back, never dereference.
struct pellix_position_tag;
constexpr bool PellixIsHandleTag(const pellix_position_tag*) { return true; }
typedef pellix_position_tag* POSITION;
// All bits set, so it differs from a null POSITION.
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(static_cast<LONG_PTR>(-1)))

// ---------------------------------------------------------------------------------------------
// Result codes

typedef int32_t HRESULT;
typedef int32_t SCODE;

#define S_OK (static_cast<HRESULT>(0))
#define S_FALSE (static_cast<HRESULT>(1))
#define E_NOTIMPL (static_cast<HRESULT>(0x80004001u))
#define E_NOINTERFACE (static_cast<HRESULT>(0x80004002u))
#define E_POINTER (static_cast<HRESULT>(0x80004003u))
#define E_ABORT (static_cast<HRESULT>(0x80004004u))
#define E_FAIL (static_cast<HRESULT>(0x80004005u))
#define E_UNEXPECTED (static_cast<HRESULT>(0x8000FFFFu))
#define E_ACCESSDENIED (static_cast<HRESULT>(0x80070005u))
#define E_HANDLE (static_cast<HRESULT>(0x80070006u))
#define E_OUTOFMEMORY (static_cast<HRESULT>(0x8007000Eu))
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057u))

#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

#define FACILITY_WIN32 7
// Example: ERROR_ACCESS_DENIED (5) becomes 0x80070005, equal to E_ACCESSDENIED, and 87 becomes
// E_INVALIDARG; 0 stays 0 (S_OK), and a value already negative as an HRESULT passes through
// unchanged.
constexpr HRESULT HRESULT_FROM_WIN32(DWORD x)
{
    return static_cast<HRESULT>(x) <= 0
        ? static_cast<HRESULT>(x)
        : static_cast<HRESULT>((x & 0x0000FFFFu) | (FACILITY_WIN32 << 16) | 0x80000000u);
}
// Takes back the low 16 bits, so HRESULT_CODE(0x80070005) is 5.
#define HRESULT_CODE(hr) ((hr) & 0xFFFF)

// Plain int constants, listed by topic rather than by value; 16, 17, 25, 39 and others appear
// after larger codes.
#define ERROR_SUCCESS 0
#define NO_ERROR 0
#define ERROR_INVALID_FUNCTION 1
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_BAD_FORMAT 11
#define ERROR_INVALID_ACCESS 12
#define ERROR_INVALID_DATA 13
#define ERROR_OUTOFMEMORY 14
#define ERROR_INVALID_DRIVE 15
#define ERROR_NO_MORE_FILES 18
#define ERROR_WRITE_PROTECT 19
#define ERROR_NOT_READY 21
#define ERROR_WRITE_FAULT 29
#define ERROR_READ_FAULT 30
#define ERROR_SHARING_VIOLATION 32
#define ERROR_LOCK_VIOLATION 33
#define ERROR_HANDLE_EOF 38
#define ERROR_NOT_SUPPORTED 50
#define ERROR_FILE_EXISTS 80
#define ERROR_INVALID_PARAMETER 87
#define ERROR_BROKEN_PIPE 109
#define ERROR_OPEN_FAILED 110
#define ERROR_BUFFER_OVERFLOW 111
#define ERROR_DISK_FULL 112
#define ERROR_CALL_NOT_IMPLEMENTED 120
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_INVALID_NAME 123
#define ERROR_MOD_NOT_FOUND 126
#define ERROR_PROC_NOT_FOUND 127
#define ERROR_DIR_NOT_EMPTY 145
#define ERROR_BAD_PATHNAME 161
#define ERROR_ALREADY_EXISTS 183
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_MORE_DATA 234
#define ERROR_NO_MORE_ITEMS 259
#define ERROR_NO_UNICODE_TRANSLATION 1113
#define ERROR_CANCELLED 1223
#define ERROR_NOT_FOUND 1168
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814
#define ERROR_CURRENT_DIRECTORY 16
#define ERROR_NOT_SAME_DEVICE 17
#define ERROR_SEEK 25
#define ERROR_HANDLE_DISK_FULL 39
#define ERROR_CANNOT_MAKE 82
#define ERROR_NEGATIVE_SEEK 131
#define ERROR_IO_DEVICE 1117
#define ERROR_CANT_RESOLVE_FILENAME 1921

// ---------------------------------------------------------------------------------------------
// Sizes and word macros

#define MAX_PATH 260
// Sizes LOGFONTA::lfFaceName and so fixes the 60-byte layout asserted there.
#define LF_FACESIZE 32

// Every word and byte macro masks through DWORD_PTR first, so signed or pointer-sized arguments
// just lose their high bits: LOWORD(0x12345678) is 0x5678 and HIWORD is 0x1234. HIWORD only reads
// bits 16 to 31, even of a 64-bit value.
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xFFFF))
#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xFF))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xFF))
// a is the low byte and b the high one: MAKEWORD(0x34, 0x12) is 0x1234.
#define MAKEWORD(a, b) \
    (static_cast<WORD>((static_cast<BYTE>(static_cast<DWORD_PTR>(a) & 0xFF)) \
                       | (static_cast<WORD>(static_cast<BYTE>(static_cast<DWORD_PTR>(b) & 0xFF)) << 8)))
// The result is a signed LONG, so MAKELONG(0, 0x8000) is negative; MAKELPARAM then passes it
// through DWORD, so MAKELPARAM(0, 0xFFFF) is the positive 0xFFFF0000.
#define MAKELONG(a, b) \
    (static_cast<LONG>((static_cast<WORD>(static_cast<DWORD_PTR>(a) & 0xFFFF)) \
                       | (static_cast<DWORD>(static_cast<WORD>(static_cast<DWORD_PTR>(b) & 0xFFFF)) << 16)))
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELRESULT(l, h) (static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(l, h))))
// Reads the words as signed 16-bit coordinates: a low word of 0xFFFE yields -2 here, where LOWORD
// gives 65534.
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(HIWORD(lp))))

// Numeric resource ids travel in name pointers whose value is below 0x10000.
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE(i) MAKEINTRESOURCEA(i)
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)

#ifndef _countof
// Counts the elements of an array whose size is known where the macro is used.
#define _countof(a) (sizeof(a) / sizeof((a)[0]))
#endif

// ---------------------------------------------------------------------------------------------
// Colours: 0x00BBGGRR.

typedef DWORD COLORREF;
typedef DWORD* LPCOLORREF;
// CLR_INVALID and CLR_NONE have the same value. CLR_DEFAULT sets only the top byte, which RGB
// never sets, so none of the three can equal an RGB colour.
#define CLR_INVALID 0xFFFFFFFF
#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u

// Each channel is cut to a byte before shifting: RGB(255, 128, 0) is 0x000080FF, and RGB(256, 0,
// 0) is 0.
constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>(static_cast<BYTE>(r)) | (static_cast<COLORREF>(static_cast<BYTE>(g)) << 8)
        | (static_cast<COLORREF>(static_cast<BYTE>(b)) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// ---------------------------------------------------------------------------------------------
// Geometry

struct POINT {
    LONG x;
    LONG y;
};
typedef POINT* LPPOINT;
typedef const POINT* LPCPOINT;
struct SIZE {
    LONG cx;
    LONG cy;
};
typedef SIZE* LPSIZE;
struct RECT {
    // Four 4-byte LONGs with no padding, asserted below as 16 bytes.
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
struct POINTS {
    // 16-bit coordinates, so a POINTS is half the size of a POINT.
    SHORT x;
    SHORT y;
};

// Rectangles exclude their right and bottom edge: PtInRect is false on them.
BOOL SetRect(LPRECT r, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT r);
BOOL CopyRect(LPRECT dst, LPCRECT src);
BOOL IsRectEmpty(LPCRECT r);
BOOL PtInRect(LPCRECT r, POINT pt);
BOOL InflateRect(LPRECT r, int dx, int dy);
BOOL OffsetRect(LPRECT r, int dx, int dy);
BOOL EqualRect(LPCRECT a, LPCRECT b);
// Empty result (and FALSE) when the two do not overlap.
BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b);
// An empty operand does not widen the union.
BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b);
BOOL SubtractRect(LPRECT dst, LPCRECT a, LPCRECT b);

class CSize;
class CRect;

// Adds only members, no data, so a CPoint* can be passed as a POINT* and CRect can view its
// corners as CPoints.
class CPoint : public POINT {
public:
    CPoint() noexcept : POINT{0, 0} {}
    CPoint(int x_, int y_) noexcept : POINT{x_, y_} {}
    CPoint(POINT p) noexcept : POINT(p) {}
    explicit CPoint(SIZE s) noexcept : POINT{s.cx, s.cy} {}
    // Low word = x, high word = y (both signed), as mouse messages pack them.
    explicit CPoint(LPARAM packed) noexcept
        : POINT{static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed))} {}

    void Offset(int dx, int dy) noexcept { x += dx; y += dy; }
    void Offset(POINT p) noexcept { Offset(p.x, p.y); }
    void Offset(SIZE s) noexcept { Offset(s.cx, s.cy); }
    void SetPoint(int x_, int y_) noexcept { x = x_; y = y_; }

    bool operator==(const POINT& o) const noexcept { return x == o.x && y == o.y; }
    bool operator!=(const POINT& o) const noexcept { return !(*this == o); }
    CPoint& operator+=(SIZE s) noexcept { Offset(s); return *this; }
    // Subtraction reuses Offset with negated parts, so it wraps exactly as addition would.
    CPoint& operator-=(SIZE s) noexcept { Offset(-s.cx, -s.cy); return *this; }
    CPoint& operator+=(POINT p) noexcept { Offset(p); return *this; }
    CPoint& operator-=(POINT p) noexcept { Offset(-p.x, -p.y); return *this; }
    CPoint operator+(SIZE s) const noexcept { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const noexcept { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator-() const noexcept { return CPoint(-x, -y); }
    CPoint operator+(POINT p) const noexcept { return CPoint(x + p.x, y + p.y); }
    // Declared here but defined after CSize, which is still incomplete at this point.
    inline CSize operator-(POINT p) const noexcept;
    // Defined after CRect: the point offsets the rectangle, so both operands commute.
    inline CRect operator+(const RECT& r) const noexcept;
    inline CRect operator-(const RECT& r) const noexcept;
};

class CSize : public SIZE {
public:
    CSize() noexcept : SIZE{0, 0} {}
    CSize(int cx_, int cy_) noexcept : SIZE{cx_, cy_} {}
    CSize(SIZE s) noexcept : SIZE(s) {}
    explicit CSize(POINT p) noexcept : SIZE{p.x, p.y} {}
    // Splits the packed value into signed halves: 0xFFFF0001 gives cx 1 and cy -1.
    explicit CSize(DWORD packed) noexcept
        : SIZE{static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed))} {}

    void SetSize(int cx_, int cy_) noexcept { cx = cx_; cy = cy_; }
    bool operator==(const SIZE& o) const noexcept { return cx == o.cx && cy == o.cy; }
    bool operator!=(const SIZE& o) const noexcept { return !(*this == o); }
    CSize& operator+=(SIZE s) noexcept { cx += s.cx; cy += s.cy; return *this; }
    CSize& operator-=(SIZE s) noexcept { cx -= s.cx; cy -= s.cy; return *this; }
    CSize operator+(SIZE s) const noexcept { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const noexcept { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const noexcept { return CSize(-cx, -cy); }
    CPoint operator+(POINT p) const noexcept { return CPoint(cx + p.x, cy + p.y); }
    CPoint operator-(POINT p) const noexcept { return CPoint(cx - p.x, cy - p.y); }
    inline CRect operator+(const RECT& r) const noexcept;
    inline CRect operator-(const RECT& r) const noexcept;
};

inline CSize CPoint::operator-(POINT p) const noexcept { return CSize(x - p.x, y - p.y); }

class CRect : public RECT {
public:
    CRect() noexcept : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) noexcept : RECT{l, t, r, b} {}
    CRect(const RECT& r) noexcept : RECT(r) {}
    // Dereferences r without a check, so r must not be null.
    CRect(LPCRECT r) noexcept : RECT(*r) {}
    CRect(POINT topLeft, SIZE size) noexcept
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight) noexcept
        : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    // Negative for an inverted rectangle; NormalizeRect first if a size is needed.
    int Width() const noexcept { return right - left; }
    int Height() const noexcept { return bottom - top; }
    CSize Size() const noexcept { return CSize(Width(), Height()); }
    // Reinterprets left and top as a CPoint, relying on them being adjacent LONGs in the same
    // order as POINT's x and y; writing through the reference moves that corner. BottomRight does
    // the same with right and bottom.
    CPoint& TopLeft() noexcept { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() noexcept { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const noexcept { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const noexcept { return *reinterpret_cast<const CPoint*>(&right); }
    // Integer division truncates toward zero: {0,0,5,5} gives (2,2), and {-5,-5,0,0} gives
    // (-2,-2).
    CPoint CenterPoint() const noexcept { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // Lets a CRect be passed directly to the free rectangle functions and to any LPRECT or LPCRECT
    // parameter.
    operator LPRECT() noexcept { return this; }
    operator LPCRECT() const noexcept { return this; }

    // Empty: no area (width or height <= 0).
    BOOL IsRectEmpty() const noexcept { return ::IsRectEmpty(this); }
    // All four coordinates zero.
    BOOL IsRectNull() const noexcept { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    BOOL PtInRect(POINT pt) const noexcept { return ::PtInRect(this, pt); }
    BOOL EqualRect(LPCRECT r) const noexcept { return ::EqualRect(this, r); }

    // Unlike the free SetRect, this assigns directly; there is no pointer to check.
    void SetRect(int l, int t, int r, int b) noexcept { left = l; top = t; right = r; bottom = b; }
    void SetRect(POINT tl, POINT br) noexcept { SetRect(tl.x, tl.y, br.x, br.y); }
    void SetRectEmpty() noexcept { SetRect(0, 0, 0, 0); }
    // r is dereferenced without a check.
    void CopyRect(LPCRECT r) noexcept { *static_cast<RECT*>(this) = *r; }

    void InflateRect(int dx, int dy) noexcept { ::InflateRect(this, dx, dy); }
    void InflateRect(SIZE s) noexcept { InflateRect(s.cx, s.cy); }
    // The four fields of r are per-side amounts, not a rectangle: r {1,2,3,4} moves left out by 1,
    // top by 2, right by 3 and bottom by 4.
    void InflateRect(LPCRECT r) noexcept
    {
        left -= r->left; top -= r->top; right += r->right; bottom += r->bottom;
    }
    void InflateRect(int l, int t, int r, int b) noexcept
    {
        left -= l; top -= t; right += r; bottom += b;
    }
    // The inverse of InflateRect: positive amounts shrink the rectangle on both sides.
    void DeflateRect(int dx, int dy) noexcept { ::InflateRect(this, -dx, -dy); }
    void DeflateRect(SIZE s) noexcept { DeflateRect(s.cx, s.cy); }
    void DeflateRect(LPCRECT r) noexcept
    {
        left += r->left; top += r->top; right -= r->right; bottom -= r->bottom;
    }
    void DeflateRect(int l, int t, int r, int b) noexcept
    {
        left += l; top += t; right -= r; bottom -= b;
    }
    void OffsetRect(int dx, int dy) noexcept { ::OffsetRect(this, dx, dy); }
    void OffsetRect(POINT p) noexcept { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) noexcept { OffsetRect(s.cx, s.cy); }
    // Width is read before left changes; in the other order the width would be lost. {2,0,7,5}
    // moved to 10 gives right 15 and left 10.
    void MoveToX(int x) noexcept { right = Width() + x; left = x; }
    void MoveToY(int y) noexcept { bottom = Height() + y; top = y; }
    void MoveToXY(int x, int y) noexcept { MoveToX(x); MoveToY(y); }
    void MoveToXY(POINT p) noexcept { MoveToXY(p.x, p.y); }
    // Swaps edges so that left <= right and top <= bottom.
    void NormalizeRect() noexcept
    {
        // Swaps edges only on the axis that is inverted: {8,0,2,5} becomes {2,0,8,5}.
        if (left > right) { LONG t = left; left = right; right = t; }
        if (top > bottom) { LONG t = top; top = bottom; bottom = t; }
    }
    // The result goes into this; a or b may point at this.
    BOOL IntersectRect(LPCRECT a, LPCRECT b) noexcept { return ::IntersectRect(this, a, b); }
    BOOL UnionRect(LPCRECT a, LPCRECT b) noexcept { return ::UnionRect(this, a, b); }
    BOOL SubtractRect(LPCRECT a, LPCRECT b) noexcept { return ::SubtractRect(this, a, b); }

    CRect& operator=(const RECT& r) noexcept { CopyRect(&r); return *this; }
    // Compares all four edges exactly, so two different empty rectangles are not equal.
    bool operator==(const RECT& r) const noexcept { return ::EqualRect(this, &r) != 0; }
    bool operator!=(const RECT& r) const noexcept { return !(*this == r); }
    CRect& operator+=(POINT p) noexcept { OffsetRect(p); return *this; }
    CRect& operator+=(SIZE s) noexcept { OffsetRect(s); return *this; }
    // Inflates per side using r's fields, as InflateRect(LPCRECT) does; it does not form a union.
    CRect& operator+=(LPCRECT r) noexcept { InflateRect(r); return *this; }
    CRect& operator-=(POINT p) noexcept { OffsetRect(-p.x, -p.y); return *this; }
    CRect& operator-=(SIZE s) noexcept { OffsetRect(-s.cx, -s.cy); return *this; }
    CRect& operator-=(LPCRECT r) noexcept { DeflateRect(r); return *this; }
    // Passes this as both destination and first operand, which IntersectRect allows. If there is
    // no overlap the rectangle becomes {0,0,0,0}.
    CRect& operator&=(const RECT& r) noexcept { ::IntersectRect(this, this, &r); return *this; }
    // An empty operand is ignored; two empty ones leave this zeroed.
    CRect& operator|=(const RECT& r) noexcept { ::UnionRect(this, this, &r); return *this; }
    CRect operator+(POINT p) const noexcept { CRect c(*this); c.OffsetRect(p); return c; }
    CRect operator-(POINT p) const noexcept { CRect c(*this); c.OffsetRect(-p.x, -p.y); return c; }
    CRect operator+(SIZE s) const noexcept { CRect c(*this); c.OffsetRect(s); return c; }
    CRect operator-(SIZE s) const noexcept { CRect c(*this); c.OffsetRect(-s.cx, -s.cy); return c; }
    CRect operator+(LPCRECT r) const noexcept { CRect c(*this); c.InflateRect(r); return c; }
    CRect operator-(LPCRECT r) const noexcept { CRect c(*this); c.DeflateRect(r); return c; }
    // The result is {0,0,0,0} when the two do not overlap.
    CRect operator&(const RECT& r) const noexcept { CRect c; ::IntersectRect(&c, this, &r); return c; }
    CRect operator|(const RECT& r) const noexcept { CRect c; ::UnionRect(&c, this, &r); return c; }
};

// Defined only here, where CRect is complete; the result is the rectangle offset by the point or
// size.
inline CRect CPoint::operator+(const RECT& r) const noexcept { return CRect(r) + *this; }
inline CRect CPoint::operator-(const RECT& r) const noexcept { return CRect(r) - *this; }
inline CRect CSize::operator+(const RECT& r) const noexcept { return CRect(r) + *this; }
inline CRect CSize::operator-(const RECT& r) const noexcept { return CRect(r) - *this; }

static_assert(sizeof(POINT) == 8 && sizeof(SIZE) == 8 && sizeof(RECT) == 16);
// Guarantees that the wrapper classes add no data, which the TopLeft cast and the LPRECT
// conversions depend on.
static_assert(sizeof(CPoint) == 8 && sizeof(CSize) == 8 && sizeof(CRect) == 16);

// ---------------------------------------------------------------------------------------------
// GUID: 16 bytes; Data1..3 are stored little-endian in files (this platform is little-endian).

struct GUID {
    // 4 + 2 + 2 + 8 bytes with no padding, asserted below as 16.
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
typedef GUID* LPGUID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
static_assert(sizeof(GUID) == 16);

// A byte comparison is exact because the 16-byte size leaves no padding bytes.
inline bool operator==(const GUID& a, const GUID& b) noexcept { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator!=(const GUID& a, const GUID& b) noexcept { return !(a == b); }
inline BOOL IsEqualGUID(REFGUID a, REFGUID b) noexcept { return a == b; }
inline BOOL IsEqualIID(REFIID a, REFIID b) noexcept { return a == b; }
inline BOOL IsEqualCLSID(REFCLSID a, REFCLSID b) noexcept { return a == b; }
inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL

// ---------------------------------------------------------------------------------------------
// SYSTEMTIME: 8 WORDs.

struct SYSTEMTIME {
    // Field order, including wDayOfWeek before wDay, fixes the 16-byte layout.
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;
static_assert(sizeof(SYSTEMTIME) == 16);

// 100-ns intervals since 1601-01-01, as two DWORDs.
struct FILETIME {
    // Two DWORDs instead of one 64-bit integer keep the alignment at 4; the full count is
    // (dwHighDateTime << 32) | dwLowDateTime.
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
typedef FILETIME* LPFILETIME;
static_assert(sizeof(FILETIME) == 8);

// ---------------------------------------------------------------------------------------------
// LOGFONTA: 60 bytes, stored raw in files (the face name bytes after its NUL included).

struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // Stored with every byte, including those after the terminating NUL.
    CHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTA LOGFONT;
typedef LOGFONTA* LPLOGFONTA;
typedef LOGFONTA* LPLOGFONT;
typedef LOGFONTA* PLOGFONT;
static_assert(sizeof(LOGFONTA) == 60);
// The offsets pin that the five LONGs and eight BYTEs pack with no padding before the face name.
static_assert(offsetof(LOGFONTA, lfWeight) == 16);
static_assert(offsetof(LOGFONTA, lfItalic) == 20);
static_assert(offsetof(LOGFONTA, lfFaceName) == 28);

// Values for lfWeight.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_DEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

// Values for lfCharSet.
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
// The family occupies the high nibble of lfPitchAndFamily and is ORed with a pitch in the low
// bits: FF_MODERN | FIXED_PITCH is 0x31.
#define FF_DONTCARE (0 << 4)
#define FF_ROMAN (1 << 4)
#define FF_SWISS (2 << 4)
#define FF_MODERN (3 << 4)
#define FF_SCRIPT (4 << 4)
#define FF_DECORATIVE (5 << 4)
