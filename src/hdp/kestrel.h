/* kestrel: the HDP topic-model library. A run reads an LDA-C file, samples on
 * a worker thread of the library and writes "train.log" and the model
 * snapshots into an output folder; it reports to the main window with
 * WM_HDPCALC (progress: wParam = sweep, lParam 0, sent; end: wParam = sweeps
 * done, lParam 1 = limits reached or 2 = stopped, posted). */
#ifndef VARDEX_HDP_KESTREL_H
#define VARDEX_HDP_KESTREL_H
#include <stdint.h>

#include "platform/notify.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(KESTREL_BUILDING)
#define KESTREL_API __attribute__((visibility("default")))
#else
#define KESTREL_API
#endif

/* Starts a run. Real parameters that are not positive take their defaults
 * (eta 0.01, the others 1.0). Returns 0 when the worker started, -1 when a
 * run holds the library (running, or ended and not yet freed), the input file
 * cannot be opened, the output folder is missing or not writable, a path is
 * 500 bytes or longer, or the worker cannot be created. */
KESTREL_API int32_t hdpStartInference(const char* data_path, const char* output_folder, int32_t max_iter,
                                      int32_t max_time, int32_t save_step, double eta, double gamma, double alpha,
                                      double gamma_a, double gamma_b, double alpha_a, double alpha_b,
                                      int32_t sample_hyper, const VdNotifyTarget* notify);

/* Asks the running worker to stop after the sweep in progress. Returns 0. */
KESTREL_API int32_t hdpStopInference(void);

/* Waits up to 3000 ms for the worker to end, then releases it (a worker still
 * busy is cut off at its next document and ends without further output or
 * notices). The library is idle afterwards. Returns 0. */
KESTREL_API int32_t hdpFreeInference(void);

/* Reads the LDA-C file as a run would, without keeping it, and tells whether
 * a run on it can give a model. Returns the number of documents (at least 1)
 * when it can; -1 when it cannot: the file does not exist or cannot be
 * opened, reading stops before its end (not an LDA-C file, or a damaged
 * one), or it holds no document or no word. The reason is then written into
 * `reason` (NUL-terminated, cut to reason_size bytes; may be null). */
KESTREL_API int32_t hdpCheckInput(const char* data_path, char* reason, int32_t reason_size);

/* Sets the random seed of the next accepted start (instead of the calendar
 * time), for reproducible runs. Applies to that one run only. Returns 0. */
KESTREL_API int32_t hdpSetNextSeed(uint32_t seed);

/* Where the notes of a run go that are not part of train.log's fixed layout
 * (input read only in part, snapshots removed, why a run ended early): each
 * note is one line passed to sink (from the worker thread) with context.
 * Null: the notes are dropped. Returns 0. */
typedef void (*HdpLogSink)(const char* line, void* context);
KESTREL_API int32_t hdpSetLogSink(HdpLogSink sink, void* context);

/* The periodic snapshots "iter@NNNNN" a run keeps: once more have been
 * written, the oldest is removed as each new one is written (so a run of
 * millions of sweeps keeps the newest `keep`); 0 keeps every one. Applies to
 * the runs started afterwards. Default 50. Returns 0. */
#define KESTREL_DEFAULT_SNAPSHOTS_KEPT 50
KESTREL_API int32_t hdpSetSnapshotsKept(int32_t keep);
KESTREL_API int32_t hdpGetSnapshotsKept(void);

/* Makes the next accepted start also write "final.doctopics" beside the final
 * snapshot: one line per document of the input, in input order, with the
 * number of its topics followed by topic:tokens pairs (topics ascending).
 * Applies to that one run only. Returns 0. */
KESTREL_API int32_t hdpSetNextDocTopics(int32_t on);

/* Copies the reason why the last run ended without its complete results
 * ("" when it ended normally or none ran) into buf (at most size - 1 bytes
 * and a terminating 0) and returns the length of the whole text. */
KESTREL_API int32_t hdpLastError(char* buf, int32_t size);

#ifdef __cplusplus
}
#endif
#endif
