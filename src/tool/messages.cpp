/*
 * Turns error codes, addresses and byte counts into the wording that the commands' messages share.
 */
#include "messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tool {

std::string SystemReason(int err)
{
    switch (err) {
    case ENOENT: return "fichier introuvable";
    case EACCES:
    case EPERM: return "accès refusé";
    case EISDIR: return "c'est un dossier";
    case ENOTDIR: return "un élément du chemin n'est pas un dossier";
    case ENAMETOOLONG: return "nom trop long";
    case ENOSPC: return "plus de place sur le disque";
    case EDQUOT: return "quota dépassé";
    case EROFS: return "système de fichiers en lecture seule";
    case EFBIG: return "fichier trop grand";
    case EIO: return "erreur d'entrée-sortie";
    // Other codes get the C library's own text, which may not be in French.
    default: return std::strerror(err);
    }
}

std::string Hex(unsigned value, int digits)
{
    // Room for the 8 digits of a 32-bit value and for widths up to 15. `digits` is a minimum:
    // Hex(0x800, 4) gives "0800", while 0x12345 keeps its five.
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string Bytes(size_t count)
{
    return std::to_string(count) + (count == 0 || count == 1 ? " octet" : " octets");
}

}  // namespace tool
