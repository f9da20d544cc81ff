// The subcommands, each made by its own file in this folder.
#pragma once

#include <memory>

#include "cli/subcommand.h"

namespace tool {

std::unique_ptr<Subcommand> MakeInfoCommand();
std::unique_ptr<Subcommand> MakeCompareCommand();
std::unique_ptr<Subcommand> MakeExportCommand();
std::unique_ptr<Subcommand> MakeImportCommand();
std::unique_ptr<Subcommand> MakeGenerateCommand();
std::unique_ptr<Subcommand> MakeTransformCommand();
std::unique_ptr<Subcommand> MakeSpectrumCommand();
std::unique_ptr<Subcommand> MakeMorphCommand();
std::unique_ptr<Subcommand> MakePlotCommand();
std::unique_ptr<Subcommand> MakeRenderCommand();
std::unique_ptr<Subcommand> MakePlayCommand();

}  // namespace tool
