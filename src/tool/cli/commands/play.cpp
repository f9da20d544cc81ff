// play: a page as the board plays it, on the sound card (in the audio
// module).
#include "cli/commands/commands.h"

#include <csignal>
#include <iostream>

#include "cli/subcommand.h"
#include "module/module.h"

namespace tool {

namespace {

// Declare binds the fields and Run, after the parse, turns them into one PlayRequest for the audio
// module. Numbers go through their converters on the way, before any sound is asked for.
class PlayCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "IMAGE", image, "Image lue, ou la puce entière avec --chip");
        sub.add_option("--page", page, "Page jouée, 0 à 7")->required()->type_name("N");
        sub.add_option("--freq", freq, "Périodes par seconde, en Hz")->required()->type_name("HZ");
        sub.add_option("--seconds", seconds, "Durée, en secondes (sinon jusqu'à Ctrl+C)")->type_name("S");
        sub.add_option("--device", device, "Périphérique ALSA (default)")->type_name("D");
        sub.add_option("--rate", rate, "Échantillons par seconde (48000)")->type_name("R");
        sub.add_option("--period", period, "Échantillons par période : " + PeriodChoices() + " (256)")->type_name("N");
        sub.add_option("--filter", filter, "Le filtre passe-bas de sortie de la carte : sa coupure, en Hz")
            ->type_name("HZ");
        chip.Declare(sub, ChipHelp());
        imageFormat.Declare(sub, "Format de l'IMAGE");
        sub.footer("Le son de render, en 16 bits, sur la carte son. Ctrl+C arrête la lecture. Un périphérique\n"
                   "introuvable ou occupé est une erreur (code 2).");
    }

    int Run() override
    {
        PlayRequest request;
        request.Image = image;
        request.Chip = chip.Get();
        request.Format = imageFormat.Get();
        request.Page = Page(page);
        request.Period = Period(period);
        request.Freq = Freq(freq);
        // Seconds is set only when --seconds was typed; otherwise the request keeps its own
        // default, and the help promises play until Ctrl+C.
        if (seconds)
            request.Seconds = Seconds(*seconds);
        request.Rate = Rate(rate);
        request.Device = device;
        request.LowpassHz = Cutoff(filter);
        if (!Audio().PlayPage(request, std::cerr)) {
            // Stopped by Ctrl+C: the device is closed; the shell is told
            // the way it expects, by the signal itself.
            std::signal(SIGINT, SIG_DFL);
            std::raise(SIGINT);
        }
        return ExitDone;
    }

private:
    std::string image, device = "default";
    // --page and --freq are required, so the initial values of page and freq never reach Run;
    // those of period, rate and device are the real defaults and must match the figures in the
    // help.
    int page = 0, period = PAGE_SIZE, rate = 48000;
    double freq = 440;
    // Optional, so that an absent duration differs from every number that can be typed.
    std::optional<double> seconds;
    std::optional<std::string> filter;
    ChipOptions chip;
    FormatOption imageFormat;
};

}  // namespace

std::unique_ptr<Subcommand> MakePlayCommand()
{
    return std::make_unique<PlayCommand>();
}

}  // namespace tool
