/*
 * Keeps a process-wide registry of resource modules, each holding a string table and type-tagged
 * objects keyed by kind and id. Every lookup with a null module walks the chain: the application's
 * module first, then the others in registration order, then the fallback modules. One shared mutex
 * guards the whole registry. Registration and the Add functions take it exclusively, and lookups
 * take it shared. Handles are registry keys cast to HINSTANCE, so unregistering a module makes its
 * handle find nothing from then on.
 */
#include "platform/base/ResourceFallback.h"
#include "platform/base/Resources.h"

#include "platform/base/Codepage.h"
#include "platform/base/String.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace pellix {
namespace {

// The type_index is stored next to the type-erased pointer so that FindResourceObject can refuse a
// mismatched type, and FindTypedResource only ever casts an object back to the type it was stored
// as.
struct Slot {
    std::type_index type;
    std::shared_ptr<const void> object;
};

// Objects are keyed by the kind number together with the id, so one id can name a dialog and a
// menu at the same time. Both maps are ordered, which is what gives ModuleStrings and
// ModuleResourceIds their id order.
struct Module {
    std::string name;
    std::map<UINT, std::string> strings;
    std::map<std::pair<WORD, UINT>, Slot> objects;
};

// Handles are small numbers turned into pointers: they are looked up, never dereferenced, so a
// stale or foreign handle simply finds nothing.
struct Registry {
    std::shared_mutex mutex;
    // Only grows, in steps of 0x10 (0x10, 0x20, 0x30, ...), so a handle is never handed out twice,
    // and 0, which means "walk the chain", is never a module.
    uintptr_t nextHandle = 0x10;
    std::map<uintptr_t, Module> modules;
    std::vector<uintptr_t> loadOrder;
    std::vector<uintptr_t> fallbacks; // after every other module, whenever they were loaded
    // 0 means no application module. It can hold a handle that is not registered, so Chain checks
    // that it is present before putting it first.
    uintptr_t application = 0;

    Module* Get(HINSTANCE h)
    {
        auto it = modules.find(reinterpret_cast<uintptr_t>(h));
        return it == modules.end() ? nullptr : &it->second;
    }

    // Example: application 0x20, loadOrder {0x10, 0x20, 0x30}, fallbacks {0x40} gives {0x20, 0x10,
    // 0x30, 0x40}. The application is skipped in the later lists so that it appears only once.
    std::vector<uintptr_t> Chain() const
    {
        std::vector<uintptr_t> chain;
        if (application && modules.count(application))
            chain.push_back(application);
        for (uintptr_t h : loadOrder)
            if (h != application)
                chain.push_back(h);
        for (uintptr_t h : fallbacks)
            if (h != application)
                chain.push_back(h);
        return chain;
    }

    // Calls `fn` for the module itself, or for each module of the chain when `h` is null,
    // until it returns true.
    template <typename Fn>
    bool Walk(HINSTANCE h, Fn&& fn)
    {
        // With a module given, only that module is searched, and there is no fallback to the
        // chain.
        if (h) {
            Module* m = Get(h);
            return m && fn(h, *m);
        }
        for (uintptr_t id : Chain()) {
            HINSTANCE mh = reinterpret_cast<HINSTANCE>(id);
            // at() cannot miss. Unregistering removes a handle from loadOrder and fallbacks
            // together with modules, and Chain only admits the application after a count check.
            if (fn(mh, modules.at(id)))
                return true;
        }
        return false;
    }
};

// Never destroyed: libraries may unregister during static destruction.
Registry& Reg()
{
    static Registry* r = new Registry;
    return *r;
}

} // namespace

HINSTANCE RegisterResourceModule(std::string_view name)
{
    Registry& r = Reg();
    std::unique_lock lock(r.mutex);
    // A duplicate name returns the existing handle and leaves its place in the chain unchanged.
    for (auto& [h, m] : r.modules)
        if (m.name == name)
            return reinterpret_cast<HINSTANCE>(h);
    const uintptr_t h = r.nextHandle;
    r.nextHandle += 0x10;
    r.modules[h].name = std::string(name);
    r.loadOrder.push_back(h);
    return reinterpret_cast<HINSTANCE>(h);
}

HINSTANCE RegisterFallbackResourceModule(std::string_view name)
{
    const HINSTANCE module = RegisterResourceModule(name);
    Registry& r = Reg();
    std::unique_lock lock(r.mutex);
    const uintptr_t h = reinterpret_cast<uintptr_t>(module);
    // Only a module still in load order is moved. A name that is already a fallback stays where it
    // is, and an ordinary module registered earlier under the same name becomes a fallback.
    if (std::find(r.loadOrder.begin(), r.loadOrder.end(), h) != r.loadOrder.end()) {
        r.loadOrder.erase(std::remove(r.loadOrder.begin(), r.loadOrder.end(), h), r.loadOrder.end());
        r.fallbacks.push_back(h);
    }
    return module;
}

void UnregisterResourceModule(HINSTANCE module)
{
    Registry& r = Reg();
    std::unique_lock lock(r.mutex);
    const uintptr_t h = reinterpret_cast<uintptr_t>(module);
    // An unknown or already-removed handle changes nothing.
    if (!r.modules.erase(h))
        return;
    r.loadOrder.erase(std::remove(r.loadOrder.begin(), r.loadOrder.end(), h), r.loadOrder.end());
    r.fallbacks.erase(std::remove(r.fallbacks.begin(), r.fallbacks.end(), h), r.fallbacks.end());
    // Clearing it makes AfxGetResourceHandle return null instead of a handle that now finds
    // nothing.
    if (r.application == h)
        r.application = 0;
}

HINSTANCE FindResourceModule(std::string_view name)
{
    Registry& r = Reg();
    std::shared_lock lock(r.mutex);
    for (auto& [h, m] : r.modules)
        if (m.name == name)
            return reinterpret_cast<HINSTANCE>(h);
    return nullptr;
}

std::vector<HINSTANCE> ResourceChain()
{
    Registry& r = Reg();
    std::shared_lock lock(r.mutex);
    std::vector<HINSTANCE> out;
    for (uintptr_t h : r.Chain())
        out.push_back(reinterpret_cast<HINSTANCE>(h));
    return out;
}

void AddStrings(HINSTANCE module, std::initializer_list<std::pair<UINT, std::string_view>> utf8Table)
{
    Registry& r = Reg();
    std::unique_lock lock(r.mutex);
    if (Module* m = r.Get(module))
        for (const auto& [id, text] : utf8Table)
            m->strings[id] = Utf8ToCp1252(text);
}

void AddStringCp1252(HINSTANCE module, UINT id, std::string_view cp1252)
{
    Registry& r = Reg();
    std::unique_lock lock(r.mutex);
    if (Module* m = r.Get(module))
        m->strings[id] = std::string(cp1252);
}

bool FindString(HINSTANCE module, UINT id, CString& out)
{
    Registry& r = Reg();
    std::shared_lock lock(r.mutex);
    // The first module that holds the id wins. When none does, `out` is left untouched and the
    // result is false.
    return r.Walk(module, [&](HINSTANCE, Module& m) {
        auto it = m.strings.find(id);
        if (it == m.strings.end())
            return false;
        out = CString(std::string_view(it->second));
        return true;
    });
}

std::vector<std::pair<UINT, CString>> ModuleStrings(HINSTANCE module)
{
    std::vector<std::pair<UINT, CString>> out;
    Registry& r = Reg();
    std::shared_lock lock(r.mutex);
    if (Module* m = r.Get(module))
        for (const auto& [id, text] : m->strings)
            out.emplace_back(id, CString(std::string_view(text)));
    return out;
}

std::string ResourceModuleName(HINSTANCE module)
{
    Registry& r = Reg();
    std::shared_lock lock(r.mutex);
    Module* m = r.Get(module);
    return m ? m->name : std::string();
}

std::vector<UINT> ModuleResourceIds(HINSTANCE module, ResourceKind kind)
{
    std::vector<UINT> out;
    Registry& r = Reg();
    std::shared_lock lock(r.mutex);
    if (Module* m = r.Get(module))
        for (const auto& entry : m->objects)
            if (entry.first.first == static_cast<WORD>(kind))
                out.push_back(entry.first.second);
    return out;
}

void AddResourceObject(HINSTANCE module, ResourceKind kind, UINT id, std::type_index type,
                       std::shared_ptr<const void> object)
{
    Registry& r = Reg();
    std::unique_lock lock(r.mutex);
    if (Module* m = r.Get(module))
        m->objects.insert_or_assign({static_cast<WORD>(kind), id}, Slot{type, std::move(object)});
}

std::shared_ptr<const void> FindResourceObject(HINSTANCE module, ResourceKind kind, UINT id, std::type_index type)
{
    Registry& r = Reg();
    std::shared_lock lock(r.mutex);
    std::shared_ptr<const void> found;
    r.Walk(module, [&](HINSTANCE, Module& m) {
        auto it = m.objects.find({static_cast<WORD>(kind), id});
        // A type mismatch returns false, so the walk goes on: an entry of the same kind and id
        // stored under another type does not hide a matching one further down the chain.
        if (it == m.objects.end() || it->second.type != type)
            return false;
        found = it->second.object;
        return true;
    });
    return found;
}

HINSTANCE FindResourceModuleFor(ResourceKind kind, UINT id)
{
    Registry& r = Reg();
    std::shared_lock lock(r.mutex);
    HINSTANCE found = nullptr;
    r.Walk(nullptr, [&](HINSTANCE h, Module& m) {
        // The stored type is not compared here. Strings live in their own table, so the String
        // kind is answered from that table instead of from the objects.
        const bool has = kind == ResourceKind::String ? m.strings.count(id) > 0
                                                      : m.objects.count({static_cast<WORD>(kind), id}) > 0;
        if (has)
            found = h;
        return has;
    });
    return found;
}

} // namespace pellix

HINSTANCE AfxGetResourceHandle()
{
    auto& r = pellix::Reg();
    std::shared_lock lock(r.mutex);
    return reinterpret_cast<HINSTANCE>(r.application);
}

void AfxSetResourceHandle(HINSTANCE module)
{
    auto& r = pellix::Reg();
    std::unique_lock lock(r.mutex);
    r.application = reinterpret_cast<uintptr_t>(module);
}

HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type)
{
    // Resource names and types given as text are not looked up. Only numeric ids and kinds can be
    // found.
    if (!IS_INTRESOURCE(name) || !IS_INTRESOURCE(type))
        return nullptr;
    const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    WORD kind = static_cast<WORD>(reinterpret_cast<uintptr_t>(type));
    // An icon's images are registered under the icon kind; its group is the icon itself.
    if (kind == 14 /* RT_GROUP_ICON */)
        kind = static_cast<WORD>(pellix::ResourceKind::Icon);
    auto& r = pellix::Reg();
    std::shared_lock lock(r.mutex);
    HINSTANCE found = nullptr;
    r.Walk(nullptr, [&](HINSTANCE h, pellix::Module& m) {
        bool has;
        if (kind == static_cast<WORD>(pellix::ResourceKind::String)) {
            // String tables come in blocks of 16 ids.
            if (id == 0)
                return false;
            // Block n covers string ids (n - 1) * 16 to n * 16 - 1. For example, block 3 looks for
            // the first id at or above 32 and accepts it only if it is below 48.
            auto it = m.strings.lower_bound((id - 1) * 16);
            has = it != m.strings.end() && it->first < id * 16;
        } else {
            has = m.objects.count({kind, id}) > 0;
        }
        if (has)
            found = h;
        return has;
    });
    return found;
}

int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int bufferSize)
{
    // Nothing is written when there is no buffer or no room, not even the terminating NUL.
    if (!buffer || bufferSize <= 0)
        return 0;
    CString s;
    if (!pellix::FindString(module, id, s)) {
        buffer[0] = '\0';
        return 0;
    }
    // Example: bufferSize 4 and "hello" give n = 3, so "hel" is copied, buffer[3] = '\0', and 3 is
    // returned.
    const int n = std::min(s.GetLength(), bufferSize - 1);
    std::memcpy(buffer, s.GetString(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}
