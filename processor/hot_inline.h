#pragma once
// For the small helpers of the per-instruction path: the executors' switches are so large that
// the compiler would otherwise stop inlining into them part way through.
#define HOT_INLINE inline __attribute__((always_inline))
