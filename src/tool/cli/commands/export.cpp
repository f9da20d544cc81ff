// export: the image as csv, text, Intel HEX, S-records, bin or WAV.
#include "cli/commands/commands.h"

#include <iostream>
#include <tuple>

#include "cli/subcommand.h"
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
    if (IsBinary(format))
        CheckBinaryOutput(output);
    WriteOutput(output, format.Write(Load(image, err, options.Chip), options));
}

class ExportCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "IMAGE", image, "Image à exporter, ou la puce entière avec --chip");
        sub.add_option("--format", format,
                       "csv, text (les niveaux), ihex, srec ou bin (l'image gravée), wav (les périodes)")
            ->type_name("FORMAT");
        sub.add_option("-o,--output", output, "Fichier écrit (sinon la sortie standard)")->type_name("SORTIE");
        sub.add_option("--page", page, "Une seule page, 0 à 7 (csv, text et wav)")->type_name("N");
        chip.Declare(sub, "ihex, srec et bin : toute la puce (2732, 2764, …), l'image à sa place");
        sub.add_option("--pages", pages, "wav : les pages A à B (0-7)")->type_name("A-B");
        sub.add_option("--period", period, "wav : échantillons par période, " + PeriodChoices() + " (256)")->type_name("N");
        sub.add_option("--frame-size", frameSize, "wav : chaque période rééchantillonnée à M échantillons")
            ->type_name("M");
        sub.add_option("--bits", bits, "wav : 8, 16, 24 ou 32f (8)")->type_name("B");
        sub.add_option("--rate", rate, "wav : échantillons par seconde (44100)")->type_name("R");
        sub.footer("csv et text : une ligne de 256 niveaux (0 à 255) par page, séparés par des virgules ou des\n"
                   "espaces. ihex : enregistrements de 16 octets de 0000 à 07FF puis :00000001FF. srec : S0,\n"
                   "enregistrements S1 de 16 octets, S9. bin : les " + Bytes(IMAGE_SIZE) + " de l'image. Avec --chip, ihex,\n"
                   "srec et bin couvrent toutes les adresses de la puce, le reste effacé (0xFF). Sans --format,\n"
                   "l'extension de SORTIE le donne (.csv, .txt, .hex, .srec/.s19/.s28/.s37/.mot, .bin, .wav).\n"
                   "wav : la période de chaque page (ses N derniers échantillons) en trames consécutives, avec un\n"
                   "bloc clm « <!>N » qui donne la taille des trames aux synthétiseurs à tables d'ondes. Un niveau\n"
                   "L est l'échantillon (L - 128) / 128, exact à toute profondeur. --frame-size M rééchantillonne\n"
                   "chaque période à M échantillons (2048 par exemple) sans repliement.");
    }

    int Run() override
    {
        const FormatEntry* kind = format.empty() ? FormatOfPath(output) : FormatNamed(format);
        if (kind && kind->What == Carries::Periods)
            return RunAudio(*kind);
        if (pages || period || frameSize || bits || rate)
            throw UsageError("--pages, --period, --frame-size, --bits et --rate ne valent que pour wav");
        if (!kind)
            throw UsageError(format.empty() ? "précisez le format avec --format (" + WrittenFormatNames() +
                                                  ") : l'extension de SORTIE ne le dit pas"
                                            : UnknownFormat(format));
        WriteOptions options;
        if (page) {
            if (kind->What != Carries::Levels)
                throw UsageError("--page ne vaut que pour " + FormatNames(Carries::Levels, "et") + " : " +
                                 FormatNames(Carries::Burned, "et") + " portent toute l'image");
            options.Page = Page(*page);
        }
        options.Chip = chip.Get();
        Export(image, Output(), *kind, options, std::cerr);
        return ExitDone;
    }

private:
    std::string Output() const { return output.empty() ? "-" : output; }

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
        if (page)
            request.First = request.Last = Page(*page);
        if (pages)
            std::tie(request.First, request.Last) = PageRange(*pages);
        request.Period = Period(period.value_or(PAGE_SIZE));
        if (frameSize)
            request.FrameSize = FrameSize(*frameSize, "--frame-size");
        request.Depth = BitsOf(bits.value_or("8"));
        request.Rate = Rate(rate.value_or(44100));
        Export(image, Output(), kind, options, std::cerr);
        return ExitDone;
    }

    std::string image, format, output;
    std::optional<int> page, period, rate;
    std::optional<long long> frameSize;  // wide enough to name a number past the bound
    std::optional<std::string> pages, bits;
    ChipOptions chip;
};

}  // namespace

std::unique_ptr<Subcommand> MakeExportCommand()
{
    return std::make_unique<ExportCommand>();
}

}  // namespace tool
