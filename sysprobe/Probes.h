#pragma once
// The library's entry points with the root of the Linux tree as a parameter, so that tests can
// answer them from a fake tree; the exported C functions pass the real root ("").

#include <cstddef>
#include <string>
#include <string_view>

namespace sysprobe {

int WmiData(const std::string& root, const char* wmiClass, const char* property,
            char16_t* output, std::size_t* length);
int ChassisType(const std::string& root, unsigned int enclosure, int* types, int* count);
int DriveSerial(const std::string& root, unsigned int drive, char16_t* output,
                unsigned int* length);

// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// The Windows resolver error number for a getaddrinfo error (EAI_*), and its fixed text.
int WindowsResolverError(int eaiError);
const char* ResolverErrorText(int windowsError);

}  // namespace sysprobe
