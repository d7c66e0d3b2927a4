/*
 * Counts calls to SystemIdleTimerReset in one relaxed atomic, which IdleTimerResetCount reads
 * back.
 */
#include "jux/IdleTimer.h"

#include <atomic>

namespace {

std::atomic<unsigned> g_resets{0};

}  // namespace

void SystemIdleTimerReset() { g_resets.fetch_add(1, std::memory_order_relaxed); }

namespace jux {

unsigned IdleTimerResetCount() { return g_resets.load(std::memory_order_relaxed); }

}  // namespace jux
