#pragma once

// The decode helpers of this program: processes of the decode helper program, each of which
// decodes one file at a time behind hard limits it sets itself before it reads a byte (memory at
// the decode budget, processor time, no file writes, no new files, sockets or programs), so that
// no file can take this program's memory, time or disk and a decoder that fails costs a refusal,
// never the program. As many run as the machine has cores: each is started when a decode first
// needs it, kept for the decodes that follow, and started again after a failure. A helper that
// passes a decode's time is killed.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "codec/HelperProcess.h"

namespace kn {

// The decode helper's file name, beside the editor and in the viewer's runtime.
inline constexpr char kDecodeHelperName[] = "kelvonotebook-decoder";

// Which program the helpers run and the variables set for them over this program's environment
// ("NAME=value"; the viewer gives the ones that point into its runtime). Without a call, the
// program is the environment's KN_DECODE_HELPER or else kDecodeHelperName beside this program.
// Call before the first decode.
void SetDecodeHelperProgram(std::string program, std::vector<std::string> environment = {});
// The program the helpers run.
std::string DecodeHelperProgram();

// Hands the order, with the file's name and the two descriptors (the encoded bytes, the answer
// memfd), to a helper when one is free, and waits for its answer for at most `seconds`. A helper
// that died before the order reached it is replaced and asked again.
THelperOutcome AskDecodeHelper(const TWireOrder& order, std::string_view name, int source,
                               int answer, double seconds);

// The program is ending: every helper is killed, every decode waiting or running ends at once
// (Stopped) and so does every one asked for from now on. The signal handler's form only wakes
// the waits (it is async-signal-safe); each then kills its helper.
void StopDecodeHelpers();
void StopDecodeHelpersFromSignal();

// The helpers running now, how many ended before they answered (killed, or by a failure of
// their own), and the orders handed to helpers so far (for tests).
std::vector<pid_t> DecodeHelperPids();
int DecodeHelpersEnded();
int DecodeOrdersSent();

}  // namespace kn
