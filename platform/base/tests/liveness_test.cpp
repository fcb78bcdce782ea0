// The registry of live objects that waits ask after running other messages.
#include "platform/base/Liveness.h"

#include <gtest/gtest.h>

#include <new>

namespace {

struct Tracked {
    Tracked() { pellix::BeginLife(this); }
    ~Tracked() { pellix::EndLife(this); }
    int value = 7;
};

TEST(Liveness, AGuardSeesItsOwnObjectEndEvenWhenAnotherTakesItsPlace)
{
    alignas(Tracked) unsigned char storage[sizeof(Tracked)];
    auto* first = new (storage) Tracked;
    Tracked neighbour;
    const pellix::LifeGuard onFirst(first);
    EXPECT_TRUE(onFirst.Alive());

    first->~Tracked();
    EXPECT_FALSE(onFirst.Alive());
    EXPECT_TRUE(pellix::LifeGuard(&neighbour).Alive());

    // A new object at the same address is another life.
    auto* second = new (storage) Tracked;
    EXPECT_FALSE(onFirst.Alive());
    const pellix::LifeGuard onSecond(second);
    EXPECT_TRUE(onSecond.Alive());
    second->~Tracked();
    EXPECT_FALSE(onSecond.Alive());

    // Never registered, or taken after the end: not alive.
    int plain = 0;
    EXPECT_FALSE(pellix::LifeGuard(&plain).Alive());
    EXPECT_FALSE(pellix::LifeGuard(second).Alive());
}

} // namespace
