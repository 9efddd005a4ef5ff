#pragma once
// This test program's operator new can be told to fail: the allocation number `n` (counted from 0 on
// the calling thread) throws std::bad_alloc, as it would when memory runs out there.
namespace failingnew {

// Arms the failure for the n-th allocation from now on this thread (n < 0: none fails).
void failAllocation(long n);
// Whether the armed allocation was reached (and failed) since the last failAllocation.
bool failed();

}  // namespace failingnew
