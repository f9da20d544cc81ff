// Temporary names beside a file being saved: `.zandrel-<pid>-<8 letters>`,
// the writer's process id in each, so that a later save can tell a
// temporary file whose writer is gone from one still being written.
#pragma once

#include <string>

namespace files::temporary {

// A new name for this process; short whatever the target's length.
std::string NewName();

// Removes from `folder` the temporary files of processes that no longer
// run: only regular files with exactly this name pattern, and only where
// the process id in the name is known to be free. What cannot be listed or
// removed is left alone. Lists through `folder` itself, whose position
// (of no use to the *at calls) it moves.
void SweepDead(int folder);

// While a temporary name exists, an interrupt, a hang-up or a termination
// removes it before the program ends, by the signal's own default action.
// Where the program gave one of those signals a handler of its own, or
// ignores it, that is kept. Returns a slot for Forget, or -1 when none is free.
int Remember(int folder, const std::string& name);
void Forget(int slot);

}  // namespace files::temporary
