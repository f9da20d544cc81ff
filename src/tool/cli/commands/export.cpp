// export: the image as csv, text, Intel HEX, S-records, bin or WAV.
#include "cli/commands/commands.h"

#include <filesystem>
#include <iostream>
#include <tuple>

#include "cli/subcommand.h"
#include "formats/load.h"
#include "module/module.h"
#include "text/messages.h"
#include "text/names.h"

namespace tool {

namespace {

struct ExportRequest {
    std::string Image;
    std::string Output = "-";
    Format Kind = Format::Csv;
    std::optional<int> Page;
    std::optional<ChipPlace> Chip;  // bin, ihex and srec: the whole chip
};

void Export(const ExportRequest& request, std::ostream& err)
{
    if (request.Kind == Format::Bin)
        CheckBinaryOutput(request.Output);
    const Image image = Load(request.Image, err, request.Chip);
    const std::vector<uint8_t> burned =
        request.Chip ? ChipBytes(image, *request.Chip) : std::vector<uint8_t>(image.begin(), image.end());
    std::string text;
    switch (request.Kind) {
    case Format::Csv: text = ExportValues(SamplesOf(image), ',', request.Page); break;
    case Format::Text: text = ExportValues(SamplesOf(image), ' ', request.Page); break;
    case Format::Ihex: text = ExportIhex(burned); break;
    case Format::Srec: text = ExportSrec(burned); break;
    case Format::Bin: text.assign(burned.begin(), burned.end()); break;
    }
    WriteOutput(request.Output, text);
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
        if (format.empty() ? IsAudio("", output) : Lower(format) == "wav")
            return RunAudio();
        if (pages || period || frameSize || bits || rate)
            throw UsageError("--pages, --period, --frame-size, --bits et --rate ne valent que pour wav");
        ExportRequest request;
        request.Image = image;
        if (!output.empty())
            request.Output = output;
        request.Kind = FormatOf(format, output, "de SORTIE");
        if (page) {
            if (request.Kind != Format::Csv && request.Kind != Format::Text)
                throw UsageError("--page ne vaut que pour csv et text : ihex, srec et bin portent toute l'image");
            request.Page = Page(*page);
        }
        request.Chip = chip.Get();
        Export(request, std::cerr);
        return ExitDone;
    }

private:
    int RunAudio()
    {
        // Other audio files are read, but only WAV is written.
        const std::string extension = Lower(std::filesystem::path(output).extension().string());
        if (format.empty() && extension != ".wav" && extension != ".wave")
            throw UsageError("export n'écrit que du WAV : donnez une SORTIE en .wav");
        AudioExportRequest request;
        request.Image = image;
        request.Chip = chip.Get();
        if (!output.empty())
            request.Output = output;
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
        Audio().ExportAudio(request, std::cerr);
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
