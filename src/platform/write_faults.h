// The failure-injection hook of the output writes (as SQLite tests its I/O):
// the environment variable VARDEX_FAULT makes the N-th write, rename or
// close of an output file in this process fail, so a test can run a command
// with N = 1, 2, 3 ... and check that every failure leaves the inputs as
// they were, no output under its final name that is not whole, and no
// temporary file.
//
//   VARDEX_FAULT=<op>:<N>[:<error>][:persistent]
//     op     write | rename | close
//     N      the operation that fails, counted from 1 per kind
//     error  ENOSPC (disk full, the default for writes), EIO (the default
//            for renames and closes), EDQUOT or EROFS
//     persistent  the N-th and every later operation of the kind fail (a
//            disk that stays full); otherwise only the N-th (a passing fault)
//   VARDEX_FAULT_REPORT=<file>: every injected failure appends one line
//     "<op> <N>" to this file (so a test knows when N ran past the last
//     operation of a run).
// Without VARDEX_FAULT nothing is injected and the hook costs one load.
#pragma once

namespace vardex {

enum class FaultOp { Write = 0, Rename = 1, Close = 2 };

// 0, or the errno with which this operation must fail (counted here).
int InjectedFault(FaultOp op);

}  // namespace vardex
