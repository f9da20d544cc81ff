// export: the image as csv, text, Intel HEX, S-records, bin, a C array or WAV.
#include "cli/commands/commands.h"

#include <algorithm>
#include <iostream>
#include <tuple>

#include "cli/subcommand.h"
#include "formats/carray.h"
#include "formats/load.h"
#include "formats/table.h"
#include "text/messages.h"
#include "text/names.h"

namespace tool {

namespace {

// The image read (from any format), written in `format`.
void Export(const std::string& image, const std::string& output, const FormatEntry& format,
            const WriteOptions& options, std::ostream& err)
{
    // This check precedes Load, so an output it refuses ends the command before the image is read.
    if (IsBinary(format))
        CheckBinaryOutput(output);
    // Load and format.Write both finish before WriteOutput is entered, so an image that fails to
    // load or convert leaves the output untouched. format.Write must not be null here; RunAudio
    // tests that for audio formats.
    WriteOutput(output, format.Write(Load(image, err, options.Chip), options));
}

// Run settles the format and splits in two: audio goes through RunAudio, the rest through the
// checks in Run and RecordLayout. Both end in Export with a filled WriteOptions.
class ExportCommand final : public Subcommand {
public:
    // CLI11 keeps references to the members bound here and fills them while parsing, so this
    // object must stay alive and in place until the parse is over.
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "IMAGE", image, "Image à exporter, ou la puce entière avec --chip");
        sub.add_option("--format", format,
                       "csv, text (les niveaux), ihex, srec, bin ou c (l'image gravée), wav (les périodes)")
            ->type_name("FORMAT");
        sub.add_option("-o,--output", output, "Fichier écrit (sinon la sortie standard)")->type_name("SORTIE");
        sub.add_option("--page", page, "Une seule page, 0 à 7 (csv, text, wav ; c : sa période)")->type_name("N");
        chip.Declare(sub, "ihex, srec, bin et c : toute la puce (2732, 2764, …), l'image à sa place");
        sub.add_option("--fill", fill, "Avec --chip : l'octet de la puce hors de l'image (0xFF, effacé)")
            ->type_name("OCTET");
        sub.add_option("--offset", offset, "ihex, srec : l'adresse du premier octet de l'image ou de la puce (0)")
            ->type_name("ADRESSE");
        sub.add_option("--record-size", recordSize, "ihex, srec : octets de données par enregistrement (16)")
            ->type_name("N");
        sub.add_option("--start", start, "ihex, srec : l'adresse de départ (enregistrement 05, ou S7/S8/S9)")
            ->type_name("ADRESSE");
        sub.add_option("--name", name, "c : le nom du tableau (eprom, ou pageN avec --page)")->type_name("NOM");
        sub.add_option("--pages", pages, "wav : les pages A à B (0-7)")->type_name("A-B");
        sub.add_option("--period", period, "wav, c : échantillons par période, " + PeriodChoices() + " (256)")
            ->type_name("N");
        sub.add_option("--frame-size", frameSize, "wav : chaque période rééchantillonnée à M échantillons")
            ->type_name("M");
        sub.add_option("--bits", bits, "wav : 8, 16, 24 ou 32f (8)")->type_name("B");
        sub.add_option("--rate", rate, "wav : échantillons par seconde (44100)")->type_name("R");
        sub.footer("csv et text : une ligne de 256 niveaux (0 à 255) par page, séparés par des virgules ou des\n"
                   "espaces. ihex : enregistrements de 16 octets de 0000 à 07FF puis :00000001FF. srec : S0,\n"
                   "enregistrements S1 de 16 octets, S9. bin : les " + Bytes(IMAGE_SIZE) + " de l'image. Avec --chip, ihex,\n"
                   "srec et bin couvrent toutes les adresses de la puce, le reste effacé (0xFF, ou --fill). Sans\n"
                   "--format, l'extension de SORTIE le donne (.csv, .txt, .hex, .srec/.s19/.s28/.s37/.mot, .bin,\n"
                   ".h/.c, .wav).\n"
                   "ihex et srec comme srec_cat les écrit : --offset ADRESSE place le premier octet (0x8000 par\n"
                   "exemple ; ihex ajoute les enregistrements d'adresse étendue 04, srec passe en S2 puis S3 au-delà\n"
                   "de FFFF et de FFFFFF), --record-size N de 1 à 255 octets (252, 251 ou 250 en S1, S2, S3), --start\n"
                   "ADRESSE écrit l'adresse de départ que certains chargeurs demandent. Une adresse ou un octet\n"
                   "s'écrit en décimal ou en 0x hexadécimal.\n"
                   "c : « const unsigned char NOM[N] = { … }; » comme srec_cat -C-Array l'écrit, l'image gravée\n"
                   "(ou la puce avec --chip) ; avec --page, les niveaux de la période de la page (--period).\n"
                   "wav : la période de chaque page (ses N derniers échantillons) en trames consécutives, avec un\n"
                   "bloc clm « <!>N » qui donne la taille des trames aux synthétiseurs à tables d'ondes. Un niveau\n"
                   "L est l'échantillon (L - 128) / 128, exact à toute profondeur. --frame-size M rééchantillonne\n"
                   "chaque période à M échantillons (2048 par exemple) sans repliement.");
    }

    int Run() override
    {
        // The extension is looked up on the raw `output`, not on Output(), which would turn an
        // empty name into "-". A null kind is tolerated until the test further down, which words
        // its message by whether --format was typed.
        const FormatEntry* kind = format.empty() ? FormatOfPath(output) : FormatNamed(format);
        // Audio leaves before the next test, which refuses the very options RunAudio reads.
        if (kind && kind->What == Carries::Periods)
            return RunAudio(*kind);
        const bool arrays = kind && kind->What == Carries::Arrays;
        // These test presence, not value, so --rate 0 counts as typed. --period is let through for
        // arrays because a C array can hold the period of one page.
        if (pages || (period && !arrays) || frameSize || bits || rate)
            throw UsageError("--pages, --period, --frame-size, --bits et --rate ne valent que pour wav");
        if (!kind)
            throw UsageError(format.empty() ? "précisez le format avec --format (" + WrittenFormatNames() +
                                                  ") : l'extension de SORTIE ne le dit pas"
                                            : UnknownFormat(format));
        WriteOptions options;
        if (page) {
            // A page can be cut out of levels or arrays, but not out of a burned format. The names
            // in the message come from Formats(), so they follow that table when a format is
            // added.
            if (kind->What != Carries::Levels && !arrays) {
                std::vector<std::string> paged;
                for (const FormatEntry& f : Formats()) {
                    if (f.What == Carries::Levels || f.What == Carries::Arrays)
                        paged.emplace_back(f.Name);
                }
                throw UsageError("--page ne vaut que pour " + Listed(paged, "et") + " : " +
                                 FormatNames(Carries::Burned, "et") + " portent toute l'image");
            }
            options.Page = Page(*page);
        }
        // The earlier test has refused --period for formats other than arrays, so a period still
        // present here belongs to c.
        if (period && !page)
            throw UsageError("--period ne vaut en c qu'avec --page : sans elle, c porte toute l'image");
        options.Period = Period(period.value_or(PAGE_SIZE));
        if (name && !arrays)
            throw UsageError("--name ne vaut que pour c");
        // Without --name, --page 3 gives "page3" and no page gives "eprom". Both defaults are
        // valid C names, so the test below can fail only on a typed one.
        options.Name = name.value_or(page ? "page" + std::to_string(*page) : "eprom");
        if (!IsCName(options.Name))
            throw UsageError("--name : un nom de C (lettres, chiffres et _, pas de chiffre en tête), pas " +
                             Quote(options.Name));
        options.Chip = chip.Get();
        if (fill) {
            // The chip must already be in `options` here. Filling needs bytes outside the image,
            // and neither a lone image nor a single page has them.
            if (!options.Chip || options.Page)
                throw UsageError("--fill ne sert qu'avec --chip : c'est l'octet de la puce hors de l'image");
            if (options.Chip->Where == Place::All)
                throw UsageError("--fill : avec --place all, l'image remplit toute la puce");
            // The bound of 255 handed to Number is what lets the value fit in one byte without
            // being cut.
            options.Fill = static_cast<uint8_t>(Number(*fill, "--fill", 255));
        }
        // Must come after options.Chip is set, since the chip's size decides the last address
        // written.
        RecordLayout(*kind, options);
        Export(image, Output(), *kind, options, std::cerr);
        return ExitDone;
    }

private:
    // Checks the record options and stores them in options.Records. The order matters: the offset
    // and the start address are settled first, because together they decide how many data bytes a
    // record may hold.
    void RecordLayout(const FormatEntry& kind, WriteOptions& options) const
    {
        const bool records = kind.Name == "ihex" || kind.Name == "srec";
        if ((offset || recordSize || start) && !records)
            throw UsageError("--offset, --record-size et --start ne valent que pour ihex et srec");
        if (!records)
            return;
        // 64 bits wide so that the sums below can pass 0xFFFFFFFF without wrapping and be compared
        // with it.
        const uint64_t size = options.Chip ? options.Chip->Part.Size : IMAGE_SIZE;
        if (offset) {
            const uint64_t first = Number(*offset, "--offset", 0xFFFFFFFF);
            // Tests the last address, not the one after it. With a 2048-byte image, 0xFFFFF800 is
            // accepted because it ends exactly on 0xFFFFFFFF, and 0xFFFFF801 is refused.
            if (first + size - 1 > 0xFFFFFFFF)
                throw UsageError("--offset : " + Bytes(size) + " à partir de 0x" + Hex(static_cast<unsigned>(first), 8) +
                                 " dépassent la dernière adresse, 0xFFFFFFFF");
            options.Records.Offset = static_cast<uint32_t>(first);
        }
        if (start)
            options.Records.Start = static_cast<uint32_t>(Number(*start, "--start", 0xFFFFFFFF));
        // The start address counts too, since it may lie above the data and need a wider address.
        // For a 2048-byte image, offset 0xF800 ends at 0xFFFF, while 0xF801 ends at 0x10000, past
        // what a 16-bit S1 address can hold, which lowers the limit for srec.
        const uint64_t highest = std::max<uint64_t>(options.Records.Offset + size - 1, options.Records.Start.value_or(0));
        const size_t most = MostRecordBytes(kind.Name == "srec", highest);
        if (recordSize) {
            // Zero and negative sizes are refused before the cast to an unsigned type. Without
            // --record-size, the default held in options.Records stays.
            if (*recordSize < 1 || static_cast<size_t>(*recordSize) > most)
                throw UsageError("--record-size : de 1 à " + std::to_string(most) + " octets par enregistrement" +
                                 (kind.Name == "srec" ? " à ces adresses" : "") + ", pas " +
                                 std::to_string(*recordSize));
            options.Records.RecordSize = static_cast<size_t>(*recordSize);
        }
    }

    // "-" stands for standard output. The member itself stays empty, because Run and RunAudio also
    // need to know what was typed.
    std::string Output() const { return output.empty() ? "-" : output; }

    // Fills options.Periods in place of the page, name and record fields used by the other
    // formats. The chip is still needed, because Load uses it to find the image.
    int RunAudio(const FormatEntry& kind)
    {
        // Other audio files are read, but only WAV is written.
        if (!kind.Write)
            throw UsageError(format.empty() ? "export n'écrit que du WAV : donnez une SORTIE en .wav"
                                            : "export n'écrit pas " + Lower(format) + " : " + WrittenFormatNames());
        WriteOptions options;
        options.Chip = chip.Get();
        WavOptions& request = options.Periods;
        if (page && pages)
            throw UsageError("--page et --pages s'excluent");
        // A single page is a range whose ends are equal: --page 3 gives First = Last = 3, and
        // --pages 2-5 gives 2 and 5. With neither, the defaults of WavOptions stand.
        if (page)
            request.First = request.Last = Page(*page);
        if (pages)
            std::tie(request.First, request.Last) = PageRange(*pages);
        request.Period = Period(period.value_or(PAGE_SIZE));
        if (frameSize)
            request.FrameSize = FrameSize(*frameSize, "--frame-size");
        // Kept as text until here because "32f" is a valid depth but not a number.
        request.Depth = BitsOf(bits.value_or("8"));
        request.Rate = Rate(rate.value_or(44100));
        Export(image, Output(), kind, options, std::cerr);
        return ExitDone;
    }

    std::string image, format, output;
    // Optional, so that Run can tell an option left out from one typed with its default value, and
    // refuse it where it has no meaning.
    std::optional<int> page, period, rate, recordSize;
    std::optional<long long> frameSize;  // wide enough to name a number past the bound
    // Held as typed and converted in Run, RunAudio or RecordLayout, where the error can name the
    // option.
    std::optional<std::string> pages, bits, fill, offset, start, name;
    ChipOptions chip;
};

}  // namespace

// The class sits in an unnamed namespace, so other files can create it only through this function.
std::unique_ptr<Subcommand> MakeExportCommand()
{
    return std::make_unique<ExportCommand>();
}

}  // namespace tool
