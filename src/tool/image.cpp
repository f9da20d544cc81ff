#include "image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "messages.h"

namespace tool {

namespace {

// Closes a descriptor on every path out.
class Descriptor {
public:
    explicit Descriptor(int fd) : Fd(fd) {}
    ~Descriptor()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return Fd; }
    int Release()
    {
        const int fd = Fd;
        Fd = -1;
        return fd;
    }

private:
    int Fd;
};

Error SystemError(const std::string& path, const std::string& what, int err)
{
    return Error(path + " : " + what + " (" + SystemReason(err) + ")");
}

// Reads until `limit` + 1 bytes are in or the end comes; one byte past the
// limit is enough to know the input is too long.
std::string ReadUpTo(const std::string& path, size_t limit)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        throw SystemError(path, "impossible d'ouvrir le fichier", errno);
    std::string data;
    char chunk[65536];
    while (data.size() <= limit) {
        const ssize_t n = ::read(fd.Get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw SystemError(path, "erreur lors de la lecture du fichier", errno);
        }
        if (n == 0)
            break;
        data.append(chunk, static_cast<size_t>(n));
    }
    return data;
}

bool WriteAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A symbolic link is followed, so that the file it names is replaced and
// the link stays.
std::string ResolveLinks(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path p = path;
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(p, ec); ++hops) {
        const std::filesystem::path target = std::filesystem::read_symlink(p, ec);
        if (ec)
            break;
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    return p.string();
}

}  // namespace

LoadedImage ReadImage(const std::string& path)
{
    const std::string data = ReadUpTo(path, IMAGE_SIZE);
    if (data.size() > IMAGE_SIZE)
        throw Error(path + " : le contenu du fichier dépasse la taille de l'eprom (plus de 2048 octets)");
    LoadedImage loaded;
    loaded.Bytes.fill(ErasedByte);
    std::memcpy(loaded.Bytes.data(), data.data(), data.size());
    loaded.FileSize = data.size();
    return loaded;
}

std::string ReadWholeFile(const std::string& path, size_t limit)
{
    std::string data = ReadUpTo(path, limit);
    if (data.size() > limit)
        throw Error(path + " : fichier trop grand (plus de " + std::to_string(limit) + " octets)");
    return data;
}

void WriteOutput(const std::string& path, const std::string& data)
{
    if (path == "-") {
        if (!WriteAll(STDOUT_FILENO, data))
            throw SystemError("sortie standard", "erreur lors de l'écriture", errno);
        return;
    }
    const std::string target = ResolveLinks(path);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        throw SystemError(path, "impossible de créer le fichier", EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a pipe cannot be replaced: it is written as it is.
        Descriptor fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
        if (fd.Get() < 0)
            throw SystemError(path, "impossible de créer le fichier", errno);
        if (!WriteAll(fd.Get(), data))
            throw SystemError(path, "erreur lors de l'écriture dans le fichier", errno);
        return;
    }
    // Renaming over a file needs only the folder's rights: a file that a
    // plain create could not write is not replaced either.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        throw SystemError(path, "impossible de créer le fichier", errno);

    const std::filesystem::path where(target);
    std::string dir = where.parent_path().string();
    if (dir.empty())
        dir = ".";
    // Short whatever the target's length, so that a name the file system
    // takes is never refused for its temporary's sake.
    std::string temp = dir + "/.zandrel-tool-XXXXXX";
    Descriptor fd(::mkstemp(temp.data()));
    if (fd.Get() < 0)
        throw SystemError(path, "impossible de créer le fichier", errno);
    const mode_t mode = exists ? (st.st_mode & 07777) : NewFileMode();
    int err = 0;
    if (!WriteAll(fd.Get(), data) || ::fsync(fd.Get()) != 0 || ::fchmod(fd.Get(), mode) != 0)
        err = errno;
    // The replaced file keeps its owner where we may give it (as root).
    if (err == 0 && exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
        ::fchown(fd.Get(), st.st_uid, st.st_gid) != 0 && errno != EPERM)
        err = errno;
    if (::close(fd.Release()) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        throw SystemError(path, "erreur lors de l'écriture dans le fichier", err);
    }
    Descriptor folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0)
        ::fsync(folder.Get());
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
