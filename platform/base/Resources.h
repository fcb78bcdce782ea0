#pragma once
// Resources by numeric id, per module. Each library registers its module when it is loaded
// (string table, and through the typed slots dialog templates, menus, icons, bitmaps, cursors).
// Lookups walk the chain: the application's module (the resource handle) first, then the
// libraries in load order.
#include "platform/base/WinTypes.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

class CString;

// Resource types (the numeric names used with MAKEINTRESOURCE).
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)
#define RT_HTML MAKEINTRESOURCE(23)

namespace pellix {

enum class ResourceKind : WORD {
    Cursor = 1,
    Bitmap = 2,
    Icon = 3,
    Menu = 4,
    Dialog = 5,
    String = 6,
    Accelerator = 9,
    RawData = 10,
    Html = 23,
    Toolbar = 241,
};

// Creates a module named `name` (e.g. "boxtree") and appends it to the chain; the handle is
// opaque and stays unique for the whole run. Registering a name that is already registered
// returns the existing module.
HINSTANCE RegisterResourceModule(std::string_view name);
// Takes the module out of the chain and drops its resources (a library being unloaded).
void UnregisterResourceModule(HINSTANCE module);
// The registered module of that name, or null.
HINSTANCE FindResourceModule(std::string_view name);
// The modules in lookup order.
std::vector<HINSTANCE> ResourceChain();

// String tables: UTF-8 source text (converted to Windows-1252) or raw Windows-1252 bytes.
// A later entry with the same id replaces the earlier one.
void AddStrings(HINSTANCE module, std::initializer_list<std::pair<UINT, std::string_view>> utf8Table);
void AddStringCp1252(HINSTANCE module, UINT id, std::string_view cp1252);
// Looks the id up in one module (null: the chain). True when found.
bool FindString(HINSTANCE module, UINT id, CString& out);

// What one module holds, for checks over every resource (the translation tables): its strings
// by id, and the ids of its typed resources of a kind, both in id order.
std::vector<std::pair<UINT, CString>> ModuleStrings(HINSTANCE module);
std::vector<UINT> ModuleResourceIds(HINSTANCE module, ResourceKind kind);
// The name a module was registered with; empty for an unknown handle.
std::string ResourceModuleName(HINSTANCE module);

// Typed slots: any object by kind and id. A typed lookup of the wrong type finds nothing.
void AddResourceObject(HINSTANCE module, ResourceKind kind, UINT id, std::type_index type,
                       std::shared_ptr<const void> object);
std::shared_ptr<const void> FindResourceObject(HINSTANCE module, ResourceKind kind, UINT id,
                                               std::type_index type);
// The first module of the chain holding that kind and id, or null.
HINSTANCE FindResourceModuleFor(ResourceKind kind, UINT id);

template <typename T>
void AddTypedResource(HINSTANCE module, ResourceKind kind, UINT id, std::shared_ptr<const T> object)
{
    AddResourceObject(module, kind, id, std::type_index(typeid(T)), std::move(object));
}
// module null: walk the chain.
template <typename T>
std::shared_ptr<const T> FindTypedResource(HINSTANCE module, ResourceKind kind, UINT id)
{
    return std::static_pointer_cast<const T>(FindResourceObject(module, kind, id, std::type_index(typeid(T))));
}

// Registers a library's module for the lifetime of the object: a static of this type in each
// library registers when the library is loaded and unregisters when it is unloaded.
class ResourceModuleRegistration {
public:
    explicit ResourceModuleRegistration(std::string_view name) : m_module(RegisterResourceModule(name)) {}
    ~ResourceModuleRegistration() { UnregisterResourceModule(m_module); }
    ResourceModuleRegistration(const ResourceModuleRegistration&) = delete;
    ResourceModuleRegistration& operator=(const ResourceModuleRegistration&) = delete;
    HINSTANCE Handle() const noexcept { return m_module; }
    operator HINSTANCE() const noexcept { return m_module; }

private:
    HINSTANCE m_module;
};

} // namespace pellix

// The application's resource module: looked up first. Null until set.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
// The module holding the resource `name` (MAKEINTRESOURCE id) of `type` (RT_*), walking the
// chain; for RT_STRING `name` is the block number (id / 16 + 1). Null when none has it.
HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type);
// Copies the string (truncated to size - 1 bytes, always NUL-terminated) and returns its length;
// 0 and an empty buffer when missing. module null: the chain.
int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int bufferSize);
#define LoadStringA LoadString
