// The editor's file calls as a command, so that the table of file cases
// runs them as it runs zandrel-tool: as another user, under a file-size
// limit, killed or interrupted. The calls are the ones OpenFile and
// SaveFile make, one byte per call; what happened is printed as
//   done N        N bytes read or written
//   refused E     the open or the create failed with errno E
//   failed E      a read, a write or the close failed with errno E
//
//   editor_calls open PATH
//   editor_calls save PATH IMAGE            IMAGE: the bytes to save
//   editor_calls save-loop PATH IMAGE...    saves each in turn until killed,
//                                           printing "." after each save
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files.h"
#include "platform/file.h"

namespace {

void Report(const char* what, long value)
{
    std::printf("%s %ld\n", what, value);
}

std::vector<unsigned char> Contents(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Open(const char* path)
{
    const HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR) {
        Report("refused", errno);
        return 0;
    }
    long count = 0;
    unsigned char byte = 0;
    int result;
    while ((result = _lread(file, &byte, 1)) == 1)
        ++count;
    const int err = errno;
    _lclose(file);
    Report(result < 0 ? "failed" : "done", result < 0 ? err : count);
    return 0;
}

// False, once the failure is printed, when the save did not complete.
bool Save(const char* path, const std::vector<unsigned char>& bytes, bool quiet)
{
    const HFILE file = _lcreat(path, 0);
    if (file == HFILE_ERROR) {
        Report("refused", errno);
        return false;
    }
    for (const unsigned char& byte : bytes) {
        if (_lwrite(file, &byte, 1) == -1) {
            const int err = errno;
            _lclose(file);
            Report("failed", err);
            return false;
        }
    }
    if (_lclose(file) == -1) {
        Report("failed", errno);
        return false;
    }
    if (!quiet)
        Report("done", static_cast<long>(bytes.size()));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // What the editor's start-up does before anything else.
    files::IgnoreWriteSignals();
    const std::string command = argc > 2 ? argv[1] : "";
    if (command == "open" && argc == 3)
        return Open(argv[2]);
    if (command == "save" && argc == 4) {
        Save(argv[2], Contents(argv[3]), false);
        return 0;
    }
    if (command == "save-loop" && argc >= 4) {
        std::vector<std::vector<unsigned char>> images;
        for (int i = 3; i < argc; ++i)
            images.push_back(Contents(argv[i]));
        for (size_t i = 0;; i = (i + 1) % images.size()) {
            if (!Save(argv[2], images[i], true))
                return 1;
            std::fputs(".", stdout);
            std::fflush(stdout);
        }
    }
    std::fprintf(stderr, "usage: editor_calls open PATH | save PATH IMAGE | save-loop PATH IMAGE...\n");
    return 2;
}
