// Resources by type name: registration, the chain walk and the handles' lifetime.
#include "platform/base/ResourceBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string BytesOf(HINSTANCE module, HRSRC res)
{
    HGLOBAL data = LoadResource(module, res);
    const void* p = LockResource(data);
    return p ? std::string(static_cast<const char*>(p), SizeofResource(module, res)) : std::string("<none>");
}

TEST(ResourceBytes, FoundByTypeNameIdAndModule)
{
    HINSTANCE app = pellix::RegisterResourceModule("bytes_test_app");
    HINSTANCE lib = pellix::RegisterResourceModule("bytes_test_lib");
    pellix::AddNamedResource(lib, "Jpg", 5, std::string("jpeg\0bytes", 10));
    pellix::AddNamedResource(lib, "RTF", 5, "{\\rtf1}");
    pellix::AddNamedResource(app, "WAVE", 9, "RIFF");
    pellix::AddNamedResource(lib, "WAVE", 9, "other");
    pellix::AddNamedResource(lib, "#10", 3, "raw");

    struct Case {
        HINSTANCE module;
        LPCSTR name, type;
        const char* expected; // null: not found
    } cases[] = {
        {lib, MAKEINTRESOURCE(5), "JPG", "jpeg\0bytes"},
        {nullptr, MAKEINTRESOURCE(5), "jpg", "jpeg\0bytes"},
        {lib, MAKEINTRESOURCE(5), "rtf", "{\\rtf1}"},
        {lib, MAKEINTRESOURCE(6), "RTF", nullptr},
        {app, MAKEINTRESOURCE(5), "JPG", nullptr},
        {lib, MAKEINTRESOURCE(3), RT_RCDATA, "raw"},
        {lib, "five", "JPG", nullptr},
    };
    for (const auto& c : cases) {
        HRSRC res = FindResource(c.module, c.name, c.type);
        if (!c.expected) {
            EXPECT_EQ(res, nullptr);
            continue;
        }
        ASSERT_NE(res, nullptr);
        const std::string want = std::strcmp(c.expected, "jpeg") == 0 ? std::string("jpeg\0bytes", 10) : c.expected;
        EXPECT_EQ(BytesOf(c.module, res), want);
    }

    // The chain looks in the application's module first once it is the resource handle.
    HINSTANCE oldHandle = AfxGetResourceHandle();
    AfxSetResourceHandle(app);
    EXPECT_EQ(BytesOf(nullptr, FindResource(nullptr, MAKEINTRESOURCE(9), "wave")), "RIFF");
    AfxSetResourceHandle(oldHandle);

    // The same resource gives the same handle; a handle outlives its library.
    HRSRC rtf = FindResource(lib, MAKEINTRESOURCE(5), "RTF");
    EXPECT_EQ(FindResource(lib, MAKEINTRESOURCE(5), "Rtf"), rtf);
    pellix::UnregisterResourceModule(lib);
    EXPECT_EQ(FindResource(lib, MAKEINTRESOURCE(5), "RTF"), nullptr);
    EXPECT_EQ(BytesOf(lib, rtf), "{\\rtf1}");
    pellix::UnregisterResourceModule(app);

    // Handles that were never given out lead nowhere.
    EXPECT_EQ(LockResource(reinterpret_cast<HGLOBAL>(uintptr_t{0x7FFFFF})), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
}

} // namespace
