/*
 * Resolves a host name to text of the form "addr;addr;" for the exported C entry point, and keeps
 * the last failure's text for a later call. A getaddrinfo error is mapped to a Windows resolver
 * error number, and that number to a fixed text, which is stored in an atomic pointer shared by
 * all calls. A NULL `size` reads that stored text, a NULL buffer only counts addresses to report a
 * size, and otherwise the addresses are written. The sizing and writing paths both clear the
 * stored text when they succeed.
 */
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "sysprobe/Probes.h"
#include "sysprobe/SysProbe.h"

namespace sysprobe {
namespace {

constexpr const char* kBufferTooSmall = "Buffer for ip-adresses too smal";

// The last failure's text; one of the fixed texts below, never freed.
std::atomic<const char*> g_lastAddressError{nullptr};

struct ResolverError {
    int number;
    const char* text;
};

// ResolverErrorText searches this table in order; its numbers are exactly the ones
// WindowsResolverError can return, apart from -1.
constexpr ResolverError kResolverErrors[] = {
    {8, "A memory allocation failure occurred."},
    {10022, "An invalid value was provided for the ai_flags member of the pHints parameter."},
    {10044, "The ai_socktype member of the pHints parameter is not supported."},
    {10047, "The ai_family member of the pHints parameter is not supported."},
    {10109, "The pServiceName parameter is not supported for the specified ai_socktype member of "
            "the pHints parameter."},
    {11001, "The name does not resolve for the supplied parameters or the pNodeName and "
            "pServiceName parameters were not provided."},
    {11002, "A temporary failure in name resolution occurred."},
    {11003, "A nonrecoverable failure in name resolution occurred."},
};

}  // namespace

// An EAI code not listed gives -1, which no table entry holds, so ResolverErrorText falls back to
// its fixed default text.
int WindowsResolverError(int eaiError) {
    switch (eaiError) {
    case EAI_MEMORY: return 8;
    case EAI_BADFLAGS: return 10022;
    case EAI_SOCKTYPE: return 10044;
    case EAI_FAMILY: return 10047;
    case EAI_SERVICE: return 10109;
    case EAI_NONAME: return 11001;
#ifdef EAI_NODATA
    case EAI_NODATA: return 11001;  // one error on the Windows side
#endif
    case EAI_AGAIN: return 11002;
    case EAI_FAIL: return 11003;
    default: return -1;
    }
}

const char* ResolverErrorText(int windowsError) {
    for (const ResolverError& e : kResolverErrors)
        if (e.number == windowsError) return e.text;
    return "Unbekannter Fehler";
}

}  // namespace sysprobe

SYSPROBE_EXPORT int GetIPAdressFromHostName(const char* hostName, char* buffer, int* size,
                                            const char* serviceName) {
    using namespace sysprobe;
    // A NULL `size` asks for the last error. The copy is as long as the stored text plus its
    // terminator, which is why the header asks the caller for SYSPROBE_MAX_ERROR_TEXT characters.
    if (!size) {
        const char* last = g_lastAddressError.load();
        // Returns 0 when no failure is stored, for example right after a successful lookup cleared
        // it.
        if (!last || !buffer) return 0;
        std::memcpy(buffer, last, std::strlen(last) + 1);
        return 1;
    }

    // Fixing the socket type to TCP streams keeps getaddrinfo from returning each address once per
    // socket type.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(hostName, serviceName, &hints, &list);
    if (rc != 0) {
        g_lastAddressError = ResolverErrorText(WindowsResolverError(rc));
        return 0;
    }

    // Only IPv4 and IPv6 entries are counted or written; entries of any other family are skipped
    // on both paths.
    auto isIp = [](const addrinfo* ai) { return ai->ai_family == AF_INET || ai->ai_family == AF_INET6; };
    if (!buffer) {
        long long count = 0;
        for (const addrinfo* ai = list; ai; ai = ai->ai_next)
            if (isIp(ai)) ++count;
        ::freeaddrinfo(list);
        *size = static_cast<int>(SYSPROBE_ADDRESS_SLOT * count + 1);
        g_lastAddressError = nullptr;
        return 1;
    }

    // Every address takes at most one slot (45 characters and ';'), so checking for one more
    // slot and the terminator before each keeps the text inside the buffer.
    const long long capacity = *size;
    if (capacity < 1) {
        ::freeaddrinfo(list);
        g_lastAddressError = kBufferTooSmall;
        return 0;
    }
    buffer[0] = '\0';
    long long written = 0;
    std::size_t used = 0;
    for (const addrinfo* ai = list; ai; ai = ai->ai_next) {
        if (!isIp(ai)) continue;
        // For example, with capacity 93 the first address needs 47 and the second needs 93, both
        // allowed. The third needs 139 and fails, leaving the first two addresses in `buffer`
        // while 0 is returned.
        if (capacity < SYSPROBE_ADDRESS_SLOT * (written + 1) + 1) {
            ::freeaddrinfo(list);
            g_lastAddressError = kBufferTooSmall;
            return 0;
        }
        // INET6_ADDRSTRLEN holds the longest IPv6 text plus its terminator, which fits within one
        // 46-character slot.
        char text[INET6_ADDRSTRLEN] = {};
        const void* address = ai->ai_family == AF_INET
                                  ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr)
                                  : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(ai->ai_addr)->sin6_addr);
        // An address that inet_ntop cannot format is skipped and uses no slot, because `written`
        // is not advanced.
        if (!::inet_ntop(ai->ai_family, address, text, sizeof text)) continue;
        const std::size_t n = std::strlen(text);
        std::memcpy(buffer + used, text, n);
        used += n;
        // Every address is followed by ';', so a non-empty result always ends with a separator.
        buffer[used++] = ';';
        buffer[used] = '\0';
        ++written;
    }
    ::freeaddrinfo(list);
    g_lastAddressError = nullptr;
    return 1;
}
