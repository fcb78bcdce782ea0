#pragma once
// Whether an object outlived a wait that ran other messages (WaitFor, WaitUntil, a socket's
// blocking call on the user-interface thread): a handler run meanwhile may delete the object
// that waits, and a new one may be made at the same address before the wait returns.
//
// An object joins the registry in its constructor (BeginLife) and leaves it in its destructor
// (EndLife); each joining gets a new serial number, so an object made later at the same address
// is another one. Code about to wait takes a LifeGuard on the object and asks Alive() after the
// wait, before it touches a member:
//
//     const pellix::LifeGuard life(this);
//     pellix::WaitFor(500);
//     if (!life.Alive())
//         return; // ended meanwhile: not one member more
//
// Ownership: the registry keeps addresses and numbers only; it never owns, reads or calls the
// objects. Limits: Alive() says the same object still exists, not that its members are as they
// were (what a handler may have changed is the waiting code's to check). An object that never
// joined, or has left, is not alive. Any thread may join, leave and ask; the answer holds for
// waits on the thread that deletes the object, not against a deletion racing on another thread.
#include <cstdint>

namespace pellix {

// Registers `object` as alive under a new serial number (again: a new number).
void BeginLife(const void* object);
// Removes `object`; a later guard or Alive() finds it gone.
void EndLife(const void* object);

// Taken before a wait; remembers which life of the object it was taken on.
class LifeGuard {
public:
    explicit LifeGuard(const void* object);
    // True while the object the guard was taken on has not ended.
    bool Alive() const;

private:
    const void* m_object;
    uint64_t m_serial; // 0: the object was not alive when the guard was taken
};

} // namespace pellix
