#pragma once
// The system-information library's plain C entry points. Callers link them or resolve them by
// name with dlsym; nothing here needs another library of the system.
//
// Wide texts are UTF-16 (char16_t), lengths are counted in characters.

#include <cstddef>

#define SYSPROBE_EXPORT extern "C" __attribute__((visibility("default")))

// Reads `property` of every object of `wmiClass` (the last object's value stays in `output`).
// `*length` is how many characters `output` may take before its terminator, so the buffer
// must hold *length + 1 characters. Returns 1 when the query ran to its end. Returns 0 with an
// error text in `output` otherwise; on "Buffer too short" `*length` receives the needed length.
SYSPROBE_EXPORT int GetWMIData(const char* wmiClass, const char* property, char16_t* output,
                               size_t* length);

// Copies the chassis types of system enclosure `enclosure` into `types`. `*count` is the list's
// capacity on entry and the number copied on return, or -1 when the list became full.
// Returns 1 when the enclosure's types were copied, 0 otherwise.
SYSPROBE_EXPORT int GetComputerChassisType(unsigned int enclosure, int* types, int* count);

// Copies the serial number of physical drive `drive`; `*length` is the capacity of `output`
// in characters, terminator included. Returns 1 when the serial number was copied.
SYSPROBE_EXPORT int GetPhysicalDriveSerialNumber(unsigned int drive, char16_t* output,
                                                 unsigned int* length);

// Resolves `hostName` (and `serviceName`, may be NULL) to "addr;addr;" in the resolver's order.
// With a NULL buffer `*size` receives the size to allocate (46 per address plus 1).
// With a NULL `size` the last error text is copied into `buffer`, which must then hold
// SYSPROBE_MAX_ERROR_TEXT characters; the result is 0 when there is no last error.
SYSPROBE_EXPORT int GetIPAdressFromHostName(const char* hostName, char* buffer, int* size,
                                            const char* serviceName);

#define SYSPROBE_MAX_ERROR_TEXT 118
#define SYSPROBE_ADDRESS_SLOT 46

// For callers that resolve the entry points by name.
using PFN_GetWMIData = int (*)(const char*, const char*, char16_t*, size_t*);
using PFN_GetComputerChassisType = int (*)(unsigned int, int*, int*);
using PFN_GetPhysicalDriveSerialNumber = int (*)(unsigned int, char16_t*, unsigned int*);
using PFN_GetIPAdressFromHostName = int (*)(const char*, char*, int*, const char*);
