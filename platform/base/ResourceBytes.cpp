#include "platform/base/ResourceBytes.h"

#include "platform/base/Codepage.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

namespace pellix {
namespace {

using Bytes = std::shared_ptr<const std::string>;

// Kept apart from the id-keyed resources: a type name is text, not a kind number. Entries of a
// library that has gone stay here unreachable (its handle is never given out again).
struct NamedStore {
    std::mutex mutex;
    std::map<std::tuple<uintptr_t, std::string, UINT>, Bytes> entries;
    // Found resources by handle (index + 1); the same bytes always get the same handle.
    std::vector<Bytes> found;
    std::map<const std::string*, uintptr_t> handleOf;
};

// Never destroyed: lookups may come during static destruction.
NamedStore& Store()
{
    static NamedStore* s = new NamedStore;
    return *s;
}

std::string TypeKey(std::string_view type)
{
    std::string key(type);
    Cp1252MakeUpper(key);
    return key;
}

std::string TypeKey(LPCSTR type)
{
    if (IS_INTRESOURCE(type)) {
        // Appended rather than "#" + number: gcc 12 takes that prepend for an overlapping copy.
        std::string key = "#";
        key += std::to_string(reinterpret_cast<uintptr_t>(type));
        return key;
    }
    return TypeKey(std::string_view(type));
}

const std::string* Lookup(uintptr_t handle)
{
    NamedStore& s = Store();
    if (handle == 0 || handle > s.found.size())
        return nullptr;
    return s.found[handle - 1].get();
}

} // namespace

void AddNamedResource(HINSTANCE module, std::string_view type, UINT id, std::string bytes)
{
    if (!module)
        return;
    NamedStore& s = Store();
    std::lock_guard lock(s.mutex);
    s.entries[{reinterpret_cast<uintptr_t>(module), TypeKey(type), id}] =
        std::make_shared<const std::string>(std::move(bytes));
}

} // namespace pellix

HRSRC FindResource(HINSTANCE module, LPCSTR name, LPCSTR type)
{
    if (!IS_INTRESOURCE(name) || !type)
        return nullptr;
    const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    const std::string key = pellix::TypeKey(type);
    // Only registered modules answer: a stale handle finds nothing.
    const std::vector<HINSTANCE> chain = pellix::ResourceChain();
    std::vector<HINSTANCE> modules;
    if (module) {
        if (std::find(chain.begin(), chain.end(), module) == chain.end())
            return nullptr;
        modules.push_back(module);
    } else {
        modules = chain;
    }
    pellix::NamedStore& s = pellix::Store();
    std::lock_guard lock(s.mutex);
    for (HINSTANCE m : modules) {
        auto it = s.entries.find({reinterpret_cast<uintptr_t>(m), key, id});
        if (it == s.entries.end())
            continue;
        auto [pos, added] = s.handleOf.try_emplace(it->second.get(), s.found.size() + 1);
        if (added)
            s.found.push_back(it->second);
        return reinterpret_cast<HRSRC>(pos->second);
    }
    return nullptr;
}

HGLOBAL LoadResource(HINSTANCE, HRSRC hResInfo)
{
    pellix::NamedStore& s = pellix::Store();
    std::lock_guard lock(s.mutex);
    return pellix::Lookup(reinterpret_cast<uintptr_t>(hResInfo)) ? reinterpret_cast<HGLOBAL>(hResInfo) : nullptr;
}

LPVOID LockResource(HGLOBAL hResData)
{
    pellix::NamedStore& s = pellix::Store();
    std::lock_guard lock(s.mutex);
    const std::string* bytes = pellix::Lookup(reinterpret_cast<uintptr_t>(hResData));
    return bytes ? const_cast<char*>(bytes->data()) : nullptr;
}

DWORD SizeofResource(HINSTANCE, HRSRC hResInfo)
{
    pellix::NamedStore& s = pellix::Store();
    std::lock_guard lock(s.mutex);
    const std::string* bytes = pellix::Lookup(reinterpret_cast<uintptr_t>(hResInfo));
    return bytes ? static_cast<DWORD>(std::min<size_t>(bytes->size(), 0xFFFFFFFFu)) : 0;
}
