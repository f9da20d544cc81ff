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
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

const AudioModule& Open()
{
    const std::filesystem::path folder = ExecutableFolder();
    // Installed, the module is in the library folder; in the build tree,
    // beside the executable.
    const std::vector<std::filesystem::path> places = {
        folder / ZANDREL_AUDIO_FROM_BIN / ZANDREL_AUDIO_FILE,
        folder / ZANDREL_AUDIO_FILE,
    };
    std::string reason = "introuvable";
    for (const std::filesystem::path& place : places) {
        std::error_code error;
        if (folder.empty() || !std::filesystem::exists(place, error))
            continue;
        void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* why = dlerror();
            reason = why ? why : "illisible";
            break;
        }
        using Entry = const AudioModule* (*)();
        const auto entry = reinterpret_cast<Entry>(dlsym(module, ZANDREL_AUDIO_ENTRY));
        const AudioModule* table = entry ? entry() : nullptr;
        if (table && table->Version && std::string_view(table->Version) == ZANDREL_VERSION)
            return *table;
        reason = place.string() + " : d'une autre version de zandrel-tool";
        break;
    }
    throw Error("le module audio " + std::string(ZANDREL_AUDIO_FILE) + " de zandrel-tool manque (" + reason +
                ") : les commandes audio et spectrales ne peuvent pas s'exécuter ; réinstallez zandrel-tool");
}

}  // namespace

const AudioModule& Audio()
{
    static const AudioModule& module = Open();
    return module;
}

}  // namespace tool
