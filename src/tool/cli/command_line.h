// The command line around the subcommands: CLI11 in the tool's language,
// the help's look, the subcommands of the table declared, a mistake
// explained with the closest option, and the chosen one run.
#pragma once

#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/subcommand.h"

namespace tool {

// A line of the table of subcommands, in the order the help lists them.
struct SubcommandEntry {
    const char* Name;
    const char* Description;
    std::unique_ptr<Subcommand> (*Make)();
};

// A subcommand declared on the command line, with what it parsed into.
struct Declared {
    CLI::App* Sub;
    std::unique_ptr<Subcommand> Command;
};

// CLI11 speaks English; its messages are given in the tool's language.
std::string InFrench(const std::string& message);

// CLI11's own words in French, the tool's help flag, version and footer;
// subcommands added afterwards take them over.
void Describe(CLI::App& app);

// Every subcommand of the table by its name and description (the tool's
// help lists them), and the options of the `chosen` one alone: a call pays
// only for its own.
std::vector<Declared> DeclareSubcommands(CLI::App& app, std::span<const SubcommandEntry> table,
                                         std::string_view chosen);
bool IsSubcommand(const std::string& name, std::span<const SubcommandEntry> table);
// "info, compare, … ou plot"
std::string SubcommandNames(std::span<const SubcommandEntry> table);

// A usage error points at the help of the subcommand it was made in.
int UsageFailure(const std::string& message, const Declared* chosen = nullptr);

// What went wrong on a subcommand's line, in the user's terms where CLI11's
// are unhelpful: an option it does not have, with the closest it has, and
// an output given without its -o.
std::optional<std::string> Mistake(const Declared& chosen, int argc, char** argv);

// Runs the subcommand the command line chose; what it printed must have
// reached standard output too.
int RunChosen(const std::vector<Declared>& declared);

}  // namespace tool
