/*
 * Turns numbers, errno values, raw bytes and lists of names into the French fragments that
 * messages are built from. The functions keep no state and share two constants, the table of
 * reasons and the cut length. They build on one another: Bytes gives Counted its nouns, Quote
 * wraps what Cut returns, and Closest ranks known names by the edit distance that Distance
 * computes.
 */
#include "text/messages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace tool {

namespace {

// What a user of files, pipes and sockets can meet; the rest are named by
// their number, never in English.
constexpr std::pair<int, const char*> Reasons[] = {
    {EPERM, "opération non permise"},
    {ENOENT, "fichier introuvable"},
    {ESRCH, "processus introuvable"},
    {EINTR, "appel interrompu"},
    {EIO, "erreur d'entrée-sortie"},
    {ENXIO, "périphérique ou adresse introuvable"},
    {E2BIG, "liste d'arguments trop longue"},
    {ENOEXEC, "format d'exécutable inconnu"},
    {EBADF, "descripteur de fichier fermé ou invalide"},
    {ECHILD, "aucun processus fils"},
    {EAGAIN, "ressource momentanément indisponible"},
    {ENOMEM, "mémoire insuffisante"},
    {EACCES, "accès refusé"},
    {EFAULT, "adresse invalide"},
    {ENOTBLK, "un périphérique bloc est nécessaire"},
    {EBUSY, "périphérique ou ressource occupé"},
    {EEXIST, "le fichier existe déjà"},
    {EXDEV, "lien entre deux systèmes de fichiers impossible"},
    {ENODEV, "périphérique introuvable"},
    {ENOTDIR, "un élément du chemin n'est pas un dossier"},
    {EISDIR, "c'est un dossier"},
    {EINVAL, "argument invalide"},
    {ENFILE, "trop de fichiers ouverts sur le système"},
    {EMFILE, "trop de fichiers ouverts"},
    {ENOTTY, "ce n'est pas un terminal"},
    {ETXTBSY, "fichier exécutable occupé"},
    {EFBIG, "fichier trop grand"},
    {ENOSPC, "plus de place sur le disque"},
    {ESPIPE, "déplacement impossible dans un tube"},
    {EROFS, "système de fichiers en lecture seule"},
    {EMLINK, "trop de liens"},
    {EPIPE, "tube fermé à l'autre bout"},
    {EDOM, "argument hors du domaine"},
    {ERANGE, "résultat hors limites"},
    {EDEADLK, "interblocage évité"},
    {ENAMETOOLONG, "nom trop long"},
    {ENOLCK, "aucun verrou disponible"},
    {ENOSYS, "fonction non prise en charge"},
    {ENOTEMPTY, "dossier non vide"},
    {ELOOP, "trop de liens symboliques"},
    {ENODATA, "aucune donnée disponible"},
    {ETIME, "délai dépassé"},
    {ENONET, "la machine n'est pas sur le réseau"},
    {EREMOTE, "l'objet est distant"},
    {ENOLINK, "le lien a été coupé"},
    {ECOMM, "erreur de communication à l'envoi"},
    {EPROTO, "erreur de protocole"},
    {EBADMSG, "message invalide"},
    {EOVERFLOW, "valeur trop grande pour son type"},
    {EBADFD, "descripteur de fichier dans un mauvais état"},
    {EILSEQ, "séquence d'octets invalide"},
    {EUSERS, "trop d'utilisateurs"},
    {ENOTSOCK, "ce n'est pas une socket"},
    {EDESTADDRREQ, "adresse de destination nécessaire"},
    {EMSGSIZE, "message trop long"},
    {EPROTOTYPE, "mauvais type de protocole pour la socket"},
    {ENOPROTOOPT, "protocole indisponible"},
    {EPROTONOSUPPORT, "protocole non pris en charge"},
    {ESOCKTNOSUPPORT, "type de socket non pris en charge"},
    {EOPNOTSUPP, "opération non prise en charge"},
    {EPFNOSUPPORT, "famille de protocoles non prise en charge"},
    {EAFNOSUPPORT, "famille d'adresses non prise en charge"},
    {EADDRINUSE, "adresse déjà utilisée"},
    {EADDRNOTAVAIL, "adresse indisponible"},
    {ENETDOWN, "le réseau est hors service"},
    {ENETUNREACH, "réseau inaccessible"},
    {ENETRESET, "connexion perdue sur réinitialisation du réseau"},
    {ECONNABORTED, "connexion abandonnée"},
    {ECONNRESET, "connexion réinitialisée par l'autre bout"},
    {ENOBUFS, "plus de tampon disponible"},
    {EISCONN, "la socket est déjà connectée"},
    {ENOTCONN, "la socket n'est pas connectée"},
    {ESHUTDOWN, "envoi impossible après la fermeture de la socket"},
    {ETIMEDOUT, "délai de connexion dépassé"},
    {ECONNREFUSED, "connexion refusée"},
    {EHOSTDOWN, "la machine est hors service"},
    {EHOSTUNREACH, "machine inaccessible"},
    {EALREADY, "opération déjà en cours"},
    {EINPROGRESS, "opération en cours"},
    {ESTALE, "fichier réseau périmé"},
    {EREMOTEIO, "erreur d'entrée-sortie distante"},
    {EDQUOT, "quota dépassé"},
    {ENOMEDIUM, "aucun support dans le lecteur"},
    {EMEDIUMTYPE, "mauvais type de support"},
    {ECANCELED, "opération annulée"},
    {EOWNERDEAD, "le propriétaire est mort"},
    {ENOTRECOVERABLE, "état irrécupérable"},
    {ERFKILL, "opération impossible, la radio est coupée"},
    {EHWPOISON, "page mémoire en erreur matérielle"},
};

// Counted in bytes of input, not in characters shown: an escaped byte takes four, so 24 bytes of
// binary data give 96 characters.
constexpr size_t ShownCharacters = 24;

// Letters changed, added, dropped or two neighbours swapped.
size_t Distance(std::string_view a, std::string_view b)
{
    // d[i][j] is the cost of turning the first i bytes of `a` into the first j bytes of `b`. Row 0
    // and column 0 stand for the empty prefix, hence the one extra in both sizes.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            // The candidates drop a letter of `a`, add one of `b`, or go on from both shorter
            // prefixes, where the comparison adds 0 for equal letters and 1 for different ones.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            // A swap of neighbours costs 1 instead of 2: for "opne" and "open", d[4][4] becomes
            // d[2][2] + 1 = 1. The test on i and j comes first because the indices are unsigned
            // and 1 - 2 would wrap.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

std::string SystemReason(int err)
{
    const auto* found = std::find_if(std::begin(Reasons), std::end(Reasons),
                                     [err](const auto& entry) { return entry.first == err; });
    if (found != std::end(Reasons))
        return found->second;
    // Also the answer for 0, which no entry carries: "erreur système 0".
    return "erreur système " + std::to_string(err);
}

std::string Hex(unsigned value, int digits)
{
    char text[16];
    // The width is a minimum: Hex(0x1F, 4) gives "001F", Hex(0x12345, 4) keeps its five digits.
    // The buffer holds 15 characters and the final zero, so a larger `digits` is cut there.
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string Counted(size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 0 || count == 1 ? one : many);
}

std::string Bytes(size_t count)
{
    return Counted(count, "octet", "octets");
}

std::string Cut(std::string_view piece)
{
    std::string out;
    const size_t shown = std::min(piece.size(), ShownCharacters);
    for (size_t i = 0; i < shown; ++i) {
        // Plain char may be signed: byte 0xE9 would then be negative and reach %02X as FFFFFFE9
        // instead of E9.
        const unsigned char c = static_cast<unsigned char>(piece[i]);
        // From the space to "~"; 0x7F, the delete character, is escaped. Bytes are judged one at a
        // time, so a UTF-8 "é" shows as \xC3\xA9 and a cut between its two bytes leaves no broken
        // character.
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    if (shown < piece.size())
        out += "…";
    return out;
}

std::string Quote(std::string_view piece)
{
    return "« " + Cut(piece) + " »";
}

std::string Listed(const std::vector<std::string>& names, const char* last)
{
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        // The separator goes in front of a name and depends on whether that name is the last: one
        // name stands alone, two give "a ou b", and an empty list gives an empty text.
        if (i > 0)
            text += i + 1 == names.size() ? std::string(" ") + last + " " : ", ";
        text += names[i];
    }
    return text;
}

std::optional<std::string> Closest(std::string_view word, const std::vector<std::string>& known)
{
    std::optional<std::string> best;
    size_t bestDistance = 0;
    for (const std::string& name : known) {
        const size_t d = Distance(word, name);
        // The limit grows with the known name, not with the word typed: 1 or 2 letters need an
        // exact match, 3 to 5 allow one mistake, 6 or more allow two. The strict < keeps the
        // earlier name on a tie, so the order of `known` matters.
        if (d <= 2 && 3 * d <= name.size() && (!best || d < bestDistance)) {
            best = name;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace tool
