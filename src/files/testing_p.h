// For the library's own tests: what no file system at hand in a test run
// offers.
#pragma once

namespace files::testing {

// Off: every save takes the way of a file system without unnamed files (a
// named temporary file from the start), as on FAT or older NFS.
void UseUnnamedFiles(bool use);

}  // namespace files::testing
