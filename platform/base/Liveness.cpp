/*
 * Keeps a process-wide map from object address to the serial of its current life under one mutex;
 * serials count up from 1, so 0 never names a life.
 */
#include "platform/base/Liveness.h"

#include <mutex>
#include <unordered_map>

namespace pellix {
namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<const void*, uint64_t> serials;
    uint64_t made = 0;
};

// Never destroyed: static objects may still end after this file's statics are gone.
Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

uint64_t SerialOf(const void* object)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    const auto it = r.serials.find(object);
    return it == r.serials.end() ? 0 : it->second;
}

} // namespace

void BeginLife(const void* object)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.serials[object] = ++r.made;
}

void EndLife(const void* object)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.serials.erase(object);
}

LifeGuard::LifeGuard(const void* object) : m_object(object), m_serial(SerialOf(object)) {}

bool LifeGuard::Alive() const
{
    // A guard taken on an unregistered address holds 0 and is never alive; otherwise it is alive
    // only while the map gives the same serial, so an object re-made there fails.
    return m_serial != 0 && SerialOf(m_object) == m_serial;
}

} // namespace pellix
