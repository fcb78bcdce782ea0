// Window classes registered by name.
#include "platform/ui/Wnd.h"

#include <QString>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {
struct RegisteredClass {
    WNDCLASSA wc;
    std::string name; // upper case; wc.lpszClassName points here
    ATOM atom;
};
std::mutex g_classMutex;
std::vector<std::unique_ptr<RegisteredClass>> g_classes;
// Atoms are handed out upward from 0xC000, one per successful registration; no code here lowers
// g_nextAtom, so an unregistered class's atom is not handed out again.
ATOM g_nextAtom = 0xC000;

// Keys ignore case because the name's bytes are read as Latin-1 and upper-cased: "MyWnd" and
// "MYWND" both give the key "MYWND".
std::string ClassKey(LPCSTR name)
{
    return QString::fromLatin1(name).toUpper().toStdString();
}

// A value at or below 0xFFFF is an integer carried in a pointer rather than text, so it is
// refused, as are null and empty names.
bool IsClassName(LPCSTR name)
{
    return name && reinterpret_cast<uintptr_t>(name) > 0xFFFF && *name;
}
} // namespace

ATOM RegisterClass(const WNDCLASSA* lpWndClass)
{
    if (!lpWndClass || !IsClassName(lpWndClass->lpszClassName))
        return 0;
    std::lock_guard lock(g_classMutex);
    const std::string key = ClassKey(lpWndClass->lpszClassName);
    // A second registration of a name, in any case, fails with 0 and leaves the first class as it
    // was.
    for (const auto& c : g_classes)
        if (c->name == key)
            return 0;
    // Each class is held through a unique_ptr, so growing the vector never moves the string that
    // wc.lpszClassName points into.
    auto c = std::make_unique<RegisteredClass>();
    c->wc = *lpWndClass;
    c->name = key;
    c->wc.lpszClassName = c->name.c_str();
    c->wc.lpszMenuName = nullptr; // not kept: the caller's text may not outlive the class
    c->atom = g_nextAtom++;
    ATOM atom = c->atom;
    g_classes.push_back(std::move(c));
    return atom;
}

BOOL AfxRegisterClass(WNDCLASSA* lpWndClass)
{
    if (!lpWndClass)
        return FALSE;
    WNDCLASSA existing{};
    // Any class already registered under the name counts as success; its other fields are not
    // compared with the caller's.
    if (GetClassInfo(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing))
        return TRUE;
    return RegisterClass(lpWndClass) != 0;
}

BOOL UnregisterClass(LPCSTR lpClassName, HINSTANCE)
{
    if (!IsClassName(lpClassName))
        return FALSE;
    std::lock_guard lock(g_classMutex);
    const std::string key = ClassKey(lpClassName);
    // Erasing destroys the stored copy and its name text; GetClassInfo hands callers their own
    // text, so they are not left pointing into it.
    return std::erase_if(g_classes, [&](const auto& c) { return c->name == key; }) > 0;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR lpClassName, WNDCLASSA* lpWndClass)
{
    if (!IsClassName(lpClassName) || !lpWndClass)
        return FALSE;
    std::lock_guard lock(g_classMutex);
    const std::string key = ClassKey(lpClassName);
    for (const auto& c : g_classes)
        if (c->name == key) {
            *lpWndClass = c->wc;
            lpWndClass->lpszClassName = lpClassName; // the caller's text, as it outlives this call
            return TRUE;
        }
    return FALSE;
}
