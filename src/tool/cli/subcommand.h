// What every subcommand's file builds on: the class it derives, the exit
// statuses, and the checks of the values its options take.
#pragma once

#include <CLI/CLI.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/formats.h"
#include "image/chips.h"
#include "image/image.h"
#include "image/waves.h"
#include "module/names.h"

namespace tool {

// The exit statuses: 1 is compare's "they differ".
constexpr int ExitDone = 0;
constexpr int ExitError = 2;

// A request the tool cannot carry out as given.
class UsageError : public Error {
public:
    using Error::Error;
};

// One subcommand: the options it reads, declared on its part of the command
// line, and what it runs once the whole line is parsed, which checks them,
// calls the command and gives the exit status.
class Subcommand {
public:
    virtual ~Subcommand() = default;
    virtual void Declare(CLI::App& sub) = 0;
    virtual int Run() = 0;
    // How many positional arguments it reads before any that could be an
    // output named without its -o.
    virtual size_t Inputs() const { return 1; }
    // Whether a further positional argument is one more input, not an output.
    virtual bool TakesAsInput(const std::string&) const { return false; }
};

// Option values, checked; UsageError names the option and what it takes.
int Page(int page, const char* option = "--page");
int Period(int samples);
// A decimal number as the user writes it, with a point or a comma; never
// an infinity or NaN.
double Decimal(const std::string& text, const std::string& option);
// A level given to an option: 0 to 255, which is all a byte holds.
double Level(const std::string& text, const char* option);
// An audio option's value, within its bounds.
// A byte or an address: decimal, or hex after 0x, at most `most`.
uint64_t Number(const std::string& text, const char* option, uint64_t most);
int Rate(int rate);
Bits BitsOf(const std::string& name);
double Freq(double hz);
double Seconds(double seconds);
// A spectrum's reference: fundamental or fs.
Reference ReferenceOf(const std::string& name);
// The board's output filter's cut-off, when the user knows it.
std::optional<double> Cutoff(const std::optional<std::string>& text);
// "A" or "A-B", pages 0 to 7.
std::pair<int, int> PageRange(const std::string& text);
// A frame size: at least one sample, at most a wave table's.
int FrameSize(long long samples, const char* option);

// --format, for the subcommands that read an image and write no format of
// their own: the format the image is read in.
struct FormatOption {
    void Declare(CLI::App& sub, const char* what);
    std::string Get() const;  // checked: a name of the table, or empty

    std::string Name;
};

// Standard input gives its bytes once: a second "-" would read nothing.
void OnceFromStandardInput(const std::vector<std::string>& inputs);

// --chip and --place, for the commands that read a whole chip or write one.
struct ChipOptions {
    void Declare(CLI::App& sub, const std::string& what);
    std::optional<ChipPlace> Get() const;

    std::string Name, Size, Where;
};

// Where the pages a command does not write come from: --from, else the
// image -o names when it exists, so that writing one page keeps the other
// seven; --new starts from an empty memory (every level 0).
struct BaseOptions {
    void Declare(CLI::App& sub);
    // The image the other pages are read from; empty for none. Error when
    // the image -o names cannot be read as one, saying how to go on.
    std::string Get(const std::string& output, const std::optional<ChipPlace>& chip) const;

    std::string From;
    bool New = false;
};

// "La puce entière : 2716, 2816 (28C16), …", from the table of chips.
std::string ChipHelp();

// An argument given by its place, which the usage line names already.
void Positional(CLI::App& sub, const char* name, std::string& value, const std::string& description);

}  // namespace tool
