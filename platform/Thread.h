#pragma once

namespace quarn {

// Lowers the calling thread's scheduling priority as far as an unprivileged
// process may, so that a background scan never competes with the window.
void LowerCurrentThreadPriority();

}  // namespace quarn
