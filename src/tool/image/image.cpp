/*
 * Reads inputs into strings and writes outputs to a named file or standard output, turning a
 * failing call's errno into an Error that names the file. OutputFile holds a files::Writer only
 * for a named path; Write picks its route by whether there is one, and Commit must follow the last
 * Write. A broken pipe ends the process instead of throwing.
 */
#include "image/image.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "files.h"
#include "text/messages.h"

namespace tool {

namespace {

// A name whose folder does not exist is missing its folder, not its file.
std::string ReasonFor(const std::string& path, int err)
{
    // The code comes in as a parameter because the stat below overwrites errno. A bare name such
    // as "a.bin" has an empty parent, so no folder is tested.
    if (err == ENOENT && path != "-") {
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        struct stat st;
        if (!folder.empty() && ::stat(folder.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
            return "dossier introuvable";
    }
    return SystemReason(err);
}

Error SystemError(const std::string& path, const std::string& what, int err)
{
    return Error(Shown(path) + " : " + what + " (" + ReasonFor(path, err) + ")");
}

}  // namespace

std::string Shown(const std::string& path)
{
    return path == "-" ? "entrée standard" : path;
}

std::string ReadUpTo(const std::string& path, size_t limit)
{
    files::Reader in;
    if (!in.Open(path == "-" ? "/dev/stdin" : path.c_str(), files::Mode::Stream))
        throw SystemError(path, "impossible d'ouvrir le fichier", errno);
    std::string data;
    if (!in.ReadUpTo(limit, data))
        throw SystemError(path, "erreur lors de la lecture du fichier", errno);
    return data;
}

std::string ReadWholeFile(const std::string& path, size_t limit)
{
    std::string data = ReadUpTo(path, limit);
    // ReadUpTo brings at most limit + 1 bytes: with a limit of 2048, an input of 2048 bytes passes
    // and 2049 throws.
    if (data.size() > limit)
        throw Error(Shown(path) + " : fichier trop grand (plus de " + std::to_string(limit) + " octets)");
    return data;
}

bool StandardOutputClosed()
{
    pollfd out = {STDOUT_FILENO, POLLOUT, 0};
    // A timeout of 0 never waits; poll sets POLLERR on a pipe's write end once no reader is left.
    return ::poll(&out, 1, 0) == 1 && (out.revents & POLLERR);
}

void EndAsClosedPipe()
{
    // An ignored SIGPIPE would let raise return, so the default action comes back first. If the
    // signal is blocked, _Exit still gives 128 + 13 = 141, as a shell reports it.
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    std::_Exit(128 + SIGPIPE);
}

void WriteOutput(const std::string& path, const std::string& data)
{
    OutputFile out(path);
    out.Write(data);
    out.Commit();
}

OutputFile::OutputFile(const std::string& path) : Path(path)
{
    if (path == "-")
        return;
    Out = std::make_unique<files::Writer>();
    if (!Out->Create(path.c_str(), files::Mode::Stream))
        throw SystemError(path, "impossible de créer le fichier", errno);
}

// Defined here because unique_ptr needs the complete files::Writer to delete it, and the header
// only declares that class.
OutputFile::~OutputFile() = default;

void OutputFile::Write(std::string_view data)
{
    if (!Out) {
        if (!files::WriteAll(STDOUT_FILENO, data.data(), data.size())) {
            if (errno == EPIPE)
                EndAsClosedPipe();
            throw Error("sortie standard : erreur lors de l'écriture (" + SystemReason(errno) + ")");
        }
        return;
    }
    if (!Out->Write(data.data(), data.size()))
        Failed();
}

void OutputFile::Commit()
{
    if (Out && !Out->Commit())
        Failed();
}

void OutputFile::Failed() const
{
    // A named pipe whose reader left, /dev/stdout among them.
    if (errno == EPIPE)
        EndAsClosedPipe();
    throw SystemError(Path, "erreur lors de l'écriture dans le fichier", errno);
}

Samples SamplesOf(const Image& image)
{
    Samples samples;
    MemoryOfImage(image, samples);
    return samples;
}

Image ImageOf(const Samples& samples)
{
    Image image;
    ImageOfMemory(samples, image);
    return image;
}

}  // namespace tool
