// render: a page as the board plays it, into a WAV (in the audio module).
#include "cli/commands/commands.h"

#include <filesystem>
#include <iostream>

#include "cli/subcommand.h"
#include "module/module.h"
#include "text/messages.h"
#include "text/names.h"

namespace tool {

namespace {

// Run checks the output's name, fills a RenderRequest and leaves the sound and the file to the
// audio module. It reads no result from Render, so a failure has to arrive as an exception to
// change the exit code.
class RenderCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "IMAGE", image, "Image lue, ou la puce entière avec --chip");
        sub.add_option("-o,--output", output, "WAV écrit")->required()->type_name("SORTIE.wav");
        sub.add_option("--page", page, "Page jouée, 0 à 7")->required()->type_name("N");
        sub.add_option("--freq", freq, "Périodes par seconde, en Hz")->required()->type_name("HZ");
        sub.add_option("--seconds", seconds, "Durée, en secondes (au plus 60)")->required()->type_name("S");
        sub.add_option("--rate", rate, "Échantillons par seconde du WAV (48000)")->type_name("R");
        sub.add_option("--bits", bits, "8, 16, 24 ou 32f (16)")->type_name("B");
        sub.add_option("--period", period, "Échantillons par période : " + PeriodChoices() + " (256)")->type_name("N");
        sub.add_option("--filter", filter, "Le filtre passe-bas de sortie de la carte : sa coupure, en Hz")
            ->type_name("HZ");
        chip.Declare(sub, ChipHelp());
        imageFormat.Declare(sub, "Format de l'IMAGE");
        // With N = 256 the hold leaves harmonic 1 almost whole and brings harmonic 128 to
        // sin(π/2)/(π/2), about 0.64 of its amplitude. For the loop, 440 Hz at 48000 samples per
        // second has no whole period in samples (109.09), but 11 periods make exactly 1200.
        sub.footer("Ce que le convertisseur de la carte joue : la période répétée HZ fois par seconde, chaque\n"
                   "niveau tenu jusqu'au suivant. Le son en garde exactement les harmoniques sous la moitié de\n"
                   "--rate, chacun pondéré comme le maintien le pondère (sin(πk/N)/(πk/N)), et rien d'autre :\n"
                   "aucune fréquence étrangère repliée. --filter ajoute le filtre de sortie de la carte, pris\n"
                   "du second ordre (Butterworth, 12 dB par octave). Un bloc smpl boucle sur un nombre entier de\n"
                   "périodes quand la fréquence d'échantillonnage en permet une exacte dans la durée.");
    }

    int Run() override
    {
        // Only WAV is written: a name that says another format would lie.
        const std::string extension = Lower(std::filesystem::path(output).extension().string());
        // A name without an extension claims no format and passes, as "son" does.
        if (!extension.empty() && extension != ".wav" && extension != ".wave")
            throw UsageError("render n'écrit que du WAV, pas du " + Quote(extension) + " : donnez une SORTIE en .wav");
        RenderRequest request;
        request.Image = image;
        request.Chip = chip.Get();
        request.Format = imageFormat.Get();
        request.Output = output;
        request.Page = Page(page);
        request.Period = Period(period);
        request.Freq = Freq(freq);
        request.Seconds = Seconds(seconds);
        request.Rate = Rate(rate);
        // The depth stays text up to here because "32f" is not a number.
        request.Depth = BitsOf(bits);
        request.LowpassHz = Cutoff(filter);
        Audio().Render(request, std::cerr);
        return ExitDone;
    }

private:
    std::string image, output, bits = "16";
    int page = 0, period = PAGE_SIZE, rate = 48000;
    // --freq and --seconds are required, as is --page, so these initial values are never rendered;
    // the defaults that count are those of bits, period and rate.
    double freq = 440, seconds = 1;
    std::optional<std::string> filter;
    ChipOptions chip;
    FormatOption imageFormat;
};

}  // namespace

std::unique_ptr<Subcommand> MakeRenderCommand()
{
    return std::make_unique<RenderCommand>();
}

}  // namespace tool
