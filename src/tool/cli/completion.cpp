/*
 * Works out the words a shell can offer next on the command line, from the parser's own
 * description of the commands. Completions chooses by position: command names at the start or
 * after help, then a command's options when the current word starts with a dash, or the values of
 * the option just before it. Names and options come from the CLI::App, so a newly declared option
 * is offered without a change here; the values are matched to options by name in ValuesOf. An
 * empty list means there is nothing to offer.
 */
#include "cli/completion.h"

#include <CLI/CLI.hpp>

#include "image/chips.h"
#include "formats/table.h"

namespace tool {

namespace {

// A lone "-" is not an option: it is a value, as for plot's output.
bool IsOption(const std::string& word)
{
    return word.size() > 1 && word[0] == '-';
}

// CLI11 keeps names without their dashes, so they are put back here. A positional has neither long
// nor short names and adds nothing.
std::vector<std::string> OptionsOf(const CLI::App& app)
{
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& name : option->get_lnames())
            names.push_back("--" + name);
        for (const std::string& name : option->get_snames())
            names.push_back("-" + name);
    }
    return names;
}

// The values an option takes, where they are names from a table.
std::vector<std::string> ValuesOf(const CLI::App& sub, const std::string& option)
{
    if (option == "--chip")
        return ChipList();
    if (option == "--place")
        return {"low", "high", "all"};
    // Must come before the general --format below: for spectrum the option names the form of the
    // result, not an image format.
    if (option == "--format" && sub.get_name() == "spectrum")
        return {"text", "csv"};
    if (option == "--format") {
        std::vector<std::string> names;
        for (const FormatEntry& format : Formats()) {
            // export is offered only the formats that can be written; the other commands get them
            // all.
            if (format.Write || sub.get_name() != "export")
                names.emplace_back(format.Name);
        }
        return names;
    }
    return {};
}

}  // namespace

std::vector<std::string> Completions(const CLI::App& app, const std::vector<std::string>& typed,
                                     const std::string& current)
{
    // The filter that accepts all is needed: without one, CLI11 returns the subcommands already
    // parsed, not those declared.
    const std::vector<const CLI::App*> subs = app.get_subcommands([](const CLI::App*) { return true; });
    const bool wantsOption = !current.empty() && current[0] == '-';
    if (typed.empty() || (typed.size() == 1 && typed[0] == "help")) {
        std::vector<std::string> words;
        if (wantsOption && typed.empty())
            words = OptionsOf(app);
        else if (typed.empty())
            words.push_back("help");
        for (const CLI::App* sub : subs)
            words.push_back(sub->get_name());
        return words;
    }
    const auto sub = std::find_if(subs.begin(), subs.end(), [&](const CLI::App* s) { return s->get_name() == typed[0]; });
    if (sub == subs.end())
        return {};
    if (wantsOption)
        return OptionsOf(**sub);
    // "--format=" reaches the shell's completion as "--format" and "=".
    const std::string& last = typed.back() == "=" && typed.size() > 1 ? typed[typed.size() - 2] : typed.back();
    // Null when the previous word is no option or one this command does not have, which leads to
    // the empty list.
    const CLI::Option* option = IsOption(last) ? (*sub)->get_option_no_throw(last) : nullptr;
    // A flag expects no value, so after --all or --spectrum nothing is offered.
    if (option && option->get_expected_min() > 0)
        return ValuesOf(**sub, last);
    return {};
}

}  // namespace tool
