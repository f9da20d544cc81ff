#include "image/image.h"

#include <unistd.h>

#include <cerrno>

#include "files.h"
#include "text/messages.h"

namespace tool {

namespace {

Error SystemError(const std::string& path, const std::string& what, int err)
{
    return Error(path + " : " + what + " (" + SystemReason(err) + ")");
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
        throw SystemError(Shown(path), "impossible d'ouvrir le fichier", errno);
    std::string data;
    if (!in.ReadUpTo(limit, data))
        throw SystemError(Shown(path), "erreur lors de la lecture du fichier", errno);
    return data;
}

std::string ReadWholeFile(const std::string& path, size_t limit)
{
    std::string data = ReadUpTo(path, limit);
    if (data.size() > limit)
        throw Error(Shown(path) + " : fichier trop grand (plus de " + std::to_string(limit) + " octets)");
    return data;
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

OutputFile::~OutputFile() = default;

void OutputFile::Write(std::string_view data)
{
    if (!Out) {
        if (!files::WriteAll(STDOUT_FILENO, data.data(), data.size()))
            throw SystemError("sortie standard", "erreur lors de l'écriture", errno);
        return;
    }
    if (!Out->Write(data.data(), data.size()))
        throw SystemError(Path, "erreur lors de l'écriture dans le fichier", errno);
}

void OutputFile::Commit()
{
    if (Out && !Out->Commit())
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
