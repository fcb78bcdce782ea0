/*
 * Tests the resource module chain, covering several behaviours. Modules register through
 * ResourceModuleRegistration, which removes its module when the object leaves scope, or through
 * RegisterFallbackResourceModule, which needs a matching UnregisterResourceModule call. Strings
 * are loaded with CString::LoadString and the free LoadString, and typed objects are stored and
 * fetched per kind and id. Module contents can be listed, and registration is checked while other
 * threads look things up. Tests change the shared resource handle, so the fixture puts it back
 * after each one.
 */
#include "platform/base/ResourceFallback.h"
#include "platform/base/Resources.h"
#include "platform/base/String.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace pellix;

namespace {

struct FakeDialogTemplate {
    std::string caption;
};

// Each test registers its own modules and the application module, and restores the handle.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { m_saved = AfxGetResourceHandle(); }
    void TearDown() override { AfxSetResourceHandle(m_saved); }
    HINSTANCE m_saved = nullptr;
};

} // namespace

TEST_F(ResourcesTest, ChainAppFirstThenLibrariesInLoadOrder)
{
    ResourceModuleRegistration lib1("res-test-lib1");
    ResourceModuleRegistration lib2("res-test-lib2");
    ResourceModuleRegistration app("res-test-app");
    AddStrings(lib1, {{62001, "lib1"}, {62040, "lib1 only"}});
    AddStrings(lib2, {{62001, "lib2"}, {62003, "lib2 only"}});
    AddStrings(app, {{62003, "app"}});
    // Making app the resource handle puts it at the front of the chain. Other ids then fall
    // through to the libraries in registration order, so 62001 resolves to lib1 even though lib2
    // also has it.
    AfxSetResourceHandle(app);

    struct Case {
        UINT id;
        const char* want;
    } cases[] = {{62001, "lib1"}, {62040, "lib1 only"}, {62003, "app"}};
    for (const Case& c : cases) {
        CString s;
        EXPECT_TRUE(s.LoadString(c.id));
        EXPECT_EQ(s, c.want) << c.id;
    }
    // String ids are looked up by block of 16: 62003 / 16 = 3750, plus 1 gives block 3751, which
    // only app holds.
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(62003 / 16 + 1), RT_STRING), static_cast<HINSTANCE>(app));
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(62040 / 16 + 1), RT_STRING), static_cast<HINSTANCE>(lib1));

    // One module only.
    CString s;
    // The module overload searches lib2 alone, so 62040, held only by lib1, is not found.
    EXPECT_TRUE(s.LoadString(lib2, 62001));
    EXPECT_EQ(s, "lib2");
    EXPECT_FALSE(s.LoadString(lib2, 62040));
}

TEST_F(ResourcesTest, AFallbackModuleStaysBehindLibrariesLoadedAfterIt)
{
    // Modules registered after the fallback still come before it in the chain, as the back() check
    // confirms.
    const HINSTANCE fallback = RegisterFallbackResourceModule("res-test-fallback");
    AddStrings(fallback, {{62101, "fallback"}, {62102, "fallback only"}});
    ResourceModuleRegistration later("res-test-later");
    AddStrings(later, {{62101, "later"}});
    CString s;
    EXPECT_TRUE(s.LoadString(62101));
    EXPECT_EQ(s, "later");
    EXPECT_TRUE(s.LoadString(62102));
    EXPECT_EQ(s, "fallback only");
    EXPECT_EQ(ResourceChain().back(), fallback);
    // Unregistering the fallback takes 62102 out of reach, since no other module defines it.
    UnregisterResourceModule(fallback);
    EXPECT_FALSE(s.LoadString(62102));
}

TEST_F(ResourcesTest, MissingIdAndUnloadedLibrary)
{
    // A failed load empties the string instead of keeping its earlier text.
    CString s("kept?");
    EXPECT_FALSE(s.LoadString(62999));
    EXPECT_TRUE(s.IsEmpty());

    HINSTANCE gone;
    {
        // Leaving this block destroys the registration. After that, the chain, the old handle and
        // the module name all find nothing.
        ResourceModuleRegistration lib("res-test-unloaded");
        gone = lib;
        AddStrings(lib, {{62100, "here"}});
        EXPECT_TRUE(s.LoadString(62100));
    }
    EXPECT_FALSE(s.LoadString(62100));
    EXPECT_FALSE(s.LoadString(gone, 62100)); // a stale handle finds nothing
    EXPECT_EQ(FindResourceModule("res-test-unloaded"), nullptr);
}

TEST_F(ResourcesTest, LoadStringIntoBuffer)
{
    ResourceModuleRegistration lib("res-test-buffer");
    AddStrings(lib, {{62200, "Äpfel und Birnen"}});
    char buf[6];
    // The return value counts the characters copied, without the terminator: a six-byte buffer
    // takes five.
    EXPECT_EQ(LoadString(lib, 62200, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "\xC4pfel");
    char big[64];
    EXPECT_EQ(LoadString(nullptr, 62200, big, sizeof big), 16);
    // A missing id returns 0 and leaves an empty string, and a zero-size buffer also returns 0.
    EXPECT_EQ(LoadString(nullptr, 62299, big, sizeof big), 0);
    EXPECT_STREQ(big, "");
    EXPECT_EQ(LoadString(nullptr, 62200, big, 0), 0);
}

TEST_F(ResourcesTest, TypedSlots)
{
    ResourceModuleRegistration lib("res-test-typed");
    AddTypedResource(lib, ResourceKind::Dialog, 100,
                     std::make_shared<const FakeDialogTemplate>(FakeDialogTemplate{"Options"}));
    auto found = FindTypedResource<FakeDialogTemplate>(nullptr, ResourceKind::Dialog, 100);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->caption, "Options");
    // Another kind, another id, or another type: nothing.
    EXPECT_FALSE(FindTypedResource<FakeDialogTemplate>(nullptr, ResourceKind::Menu, 100));
    EXPECT_FALSE(FindTypedResource<FakeDialogTemplate>(nullptr, ResourceKind::Dialog, 101));
    // Lookup checks the stored object's type as well as kind and id, so asking for std::string
    // where a FakeDialogTemplate sits yields null.
    EXPECT_FALSE(FindTypedResource<std::string>(nullptr, ResourceKind::Dialog, 100));
    // Both the type-name lookup with RT_DIALOG and FindResourceModuleFor report lib as the owner
    // of dialog 100.
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(100), RT_DIALOG), static_cast<HINSTANCE>(lib));
    EXPECT_EQ(FindResourceModuleFor(ResourceKind::Dialog, 100), static_cast<HINSTANCE>(lib));

    // A module's contents listed: strings and the ids of one kind, each in id order.
    AddStrings(lib, {{7, "sieben"}, {3, "drei"}});
    AddTypedResource(lib, ResourceKind::Dialog, 50, std::make_shared<const FakeDialogTemplate>());
    AddTypedResource(lib, ResourceKind::Menu, 60, std::make_shared<const FakeDialogTemplate>());
    const auto strings = ModuleStrings(lib);
    ASSERT_EQ(strings.size(), 2u);
    // Strings come back sorted by id: 3 comes first although 7 was added first.
    EXPECT_EQ(strings[0].first, 3u);
    EXPECT_EQ(strings[0].second, "drei");
    EXPECT_EQ(ModuleResourceIds(lib, ResourceKind::Dialog), (std::vector<UINT>{50, 100}));
    EXPECT_EQ(ModuleResourceIds(lib, ResourceKind::Menu), (std::vector<UINT>{60}));
    // A null module gives an empty list and an empty name.
    EXPECT_TRUE(ModuleStrings(nullptr).empty());
    EXPECT_EQ(ResourceModuleName(lib), "res-test-typed");
    EXPECT_EQ(ResourceModuleName(nullptr), "");
}

TEST_F(ResourcesTest, LibrariesComeAndGoWhileOthersLookUp)
{
    ResourceModuleRegistration stable("res-test-stable");
    AddStrings(stable, {{62300, "stable"}});
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    // Four threads each register and drop 200 short-lived libraries while reading the stable
    // module through the chain. Failures are counted atomically and checked only after every
    // thread has joined.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 200; ++i) {
                ResourceModuleRegistration lib("res-test-thread-" + std::to_string(t) + "-" + std::to_string(i));
                AddStrings(lib, {{static_cast<UINT>(62400 + t), "mine"}});
                CString s;
                // Each thread uses its own id, 62400 + t, so the lookups in its own library never
                // collide with those of another thread.
                if (!s.LoadString(lib, static_cast<UINT>(62400 + t)) || s != "mine")
                    ++failures;
                if (!s.LoadString(62300) || s != "stable")
                    ++failures;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
}
