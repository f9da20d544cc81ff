// Temporary names beside a file being saved: `.zandrel-<pid>-<8 letters>`.
// A process id tells nothing of another pid namespace, nor of a process id
// used again: what tells a temporary file still being written is the lock
// its writer holds on it, which the system drops with the writer.
#pragma once

#include <string>

namespace files::temporary {

// A new name for this process; short whatever the target's length.
std::string NewName();

// The writer's lock on its temporary file, through `fd` (open for
// writing), for as long as that stays open. False when a sweep holds the
// file to remove it: the writer then takes another name. Where the file
// system has no such locks, true: a sweep cannot take the file either.
bool Hold(int fd);

// Removes from `folder` the temporary files that no writer holds: only
// regular files with exactly this name pattern, of this process's user,
// with no other link. What cannot be listed, opened or removed is left
// alone. Lists through `folder` itself, whose position (of no use to the
// *at calls) it moves.
void Sweep(int folder);

// While a temporary name exists, an interrupt, a hang-up or a termination
// removes it before the program ends, by the signal's own default action.
// Where the program gave one of those signals a handler of its own, or
// ignores it, that is kept. Returns a slot for Forget, or -1 when none is free.
int Remember(int folder, const std::string& name);
void Forget(int slot);

// While one lives, those signals wait (where they would end the program):
// a file written in place is never left half old. When it goes, the
// program ends by the first that came, if any.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;
};

}  // namespace files::temporary
