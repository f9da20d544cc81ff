/*
 * Finds a module's shared library near the running executable, opens it and hands back its table
 * of functions once the version matches. Audio does this on its first call and keeps the table; a
 * failure on the way ends in one Error carrying the last reason noted.
 */
#include "module/module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "image/image.h"

namespace tool {

namespace {

// The folder of the running executable, symbolic links followed.
std::filesystem::path ExecutableFolder()
{
    // With an error_code a failure does not throw; it gives an empty path, which OpenModule takes
    // as no folder.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

}  // namespace

const char* const PitchModuleFile = ZANDREL_PITCH_FILE;

const void* OpenModule(const char* file, const char* entryName, const std::string& what, const std::string& without)
{
    const std::filesystem::path folder = ExecutableFolder();
    // Installed, the modules are in the library folder; in the build tree,
    // beside the executable.
    const std::vector<std::filesystem::path> places = {
        folder / ZANDREL_AUDIO_FROM_BIN / file,
        folder / file,
    };
    // Stays as it is when neither place has the file.
    std::string reason = "introuvable";
    for (const std::filesystem::path& place : places) {
        std::error_code error;
        // With no folder the places would be relative, and a bare file name would send dlopen
        // through the system's library search.
        if (folder.empty() || !std::filesystem::exists(place, error))
            continue;
        // RTLD_NOW resolves the module's functions here, so a missing one is reported now and not
        // in the middle of a command.
        void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* why = dlerror();
            reason = why ? why : "illisible";
            // The first file that exists decides: if it fails, the next place is not tried.
            break;
        }
        using Entry = const void* (*)();
        const auto entry = reinterpret_cast<Entry>(dlsym(module, entryName));
        const void* table = entry ? entry() : nullptr;
        // Every table starts with the release it was built for.
        const char* version = table ? *static_cast<const char* const*>(table) : nullptr;
        // The module is left open on success, since the table and its functions lie inside it.
        if (version && std::string_view(version) == ZANDREL_VERSION)
            return table;
        reason = place.string() + " : d'une autre version de zandrel-tool";
        break;
    }
    throw Error("le module " + what + " " + file + " de zandrel-tool manque (" + reason + ") : " + without +
                " ; réinstallez zandrel-tool");
}

const AudioModule& Audio()
{
    // Set once, on the first call. If OpenModule throws, the static stays unset and the next call
    // tries again.
    static const AudioModule& module = *static_cast<const AudioModule*>(OpenModule(
        ZANDREL_AUDIO_FILE, ZANDREL_AUDIO_ENTRY, "audio", "les commandes audio et spectrales ne peuvent pas s'exécuter"));
    return module;
}

}  // namespace tool
