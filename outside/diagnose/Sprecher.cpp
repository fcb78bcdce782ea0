/*
 * Keeps one process-wide borrowed speaker pointer, read and replaced atomically.
 */
#include "Sprecher.h"

#include <atomic>

namespace {
std::atomic<IDiagnoseSprecher*> g_speaker{nullptr};
}

IDiagnoseSprecher* GetDiagnoseSprecher() { return g_speaker.load(); }
void SetDiagnoseSprecher(IDiagnoseSprecher* speaker) { g_speaker.store(speaker); }
