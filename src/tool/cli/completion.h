// What the shell completes: the tool answers from its own tables, so that
// the completion never lists a subcommand, an option, a format or a chip
// the tool does not have.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tool {

// The words that may stand where `current` is typed after `typed` (the
// words before it, the tool's name left out); none where a file goes.
std::vector<std::string> Completions(const CLI::App& app, const std::vector<std::string>& typed,
                                     const std::string& current);

}  // namespace tool
