// import: an image from csv, text, Intel HEX, S-records, bin, C arrays or audio.
#include "cli/commands/commands.h"

#include <iostream>
#include <vector>

#include "cli/subcommand.h"
#include "formats/carray.h"
#include "formats/load.h"
#include "formats/table.h"
#include "module/module.h"
#include "text/messages.h"

namespace tool {

namespace {

// The image of `input` (already read) in its format.
void Import(const Input& input, const ReadOptions& options, const std::string& output, std::ostream& err)
{
    // input.Format must be set. Decoding and picking the image out of the chip both finish before
    // WriteImage is called, so a malformed input leaves the output as it was.
    const ChipFile file = input.Format->Read(input, options, err);
    WriteImage(output, ImageFrom(file, options.Chip, input.Path, err));
}

// Run picks one of three routes from the format. Levels and burned formats go through Import,
// while audio and C arrays build an AudioImportRequest in Fitting and go to Audio().ImportAudio.
class ImportCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        // Bound to a vector, so several files are accepted at parse time, and Run refuses the
        // extra ones where a format takes one. Being required, it guarantees that inputs.front()
        // exists in Run.
        sub.add_option("ENTRÉE", inputs, "Fichier lu ; en audio, plusieurs : un cycle par page")
            ->required()
            ->type_name("");
        sub.add_option("-o,--output", output, "Image écrite")->required()->type_name("IMAGE");
        sub.add_option("--format", format, FormatNames(std::nullopt) + " (sinon l'extension d'ENTRÉE, sinon son contenu)")
            ->type_name("FORMAT");
        sub.add_option("--page", page, "csv, text : la seule page d'ENTRÉE ; audio, c : la première écrite")
            ->type_name("N");
        base.Declare(sub);
        chip.Declare(sub, "ENTRÉE en ihex, srec ou bin, et --from : toute la puce, l'image prise à sa place");
        sub.add_option("--offset", offset, "ihex, srec : l'adresse où l'image (ou la puce) commence (0)")
            ->type_name("ADRESSE");
        sub.add_option("--array", array, "c : le seul tableau lu (sinon chacun, un cycle par page)")->type_name("NOM");
        sub.add_option("--frame-size", frameSize,
                       "audio : échantillons par trame (l'emporte sur le bloc clm ; sinon tout le fichier)")
            ->type_name("N");
        sub.add_option("--frames", frames, "audio : les trames lues, par exemple 0,3,8-15")->type_name("LISTE");
        sub.add_option("--period", period, "audio, c : échantillons par période, " + PeriodChoices() + " (256)")
            ->type_name("N");
        sub.add_option("--resize", resize, "audio, c : bandlimit, linear ou none (bandlimit)")->type_name("MODE");
        sub.add_option("--channel", channel, "audio : le canal lu d'un fichier qui en a plusieurs, à partir de 1")
            ->type_name("C");
        sub.add_option("--cycles", cycles, "audio : N cycles coupés dans une note enregistrée, selon sa hauteur")
            ->type_name("N");
        sub.add_option("--at", at, "audio : les cycles pris à ces instants, en secondes (0.5,1.25)")->type_name("T,…");
        sub.add_option("--pitch", pitch, "audio : la hauteur de la note, en Hz, au lieu de la chercher")
            ->type_name("HZ");
        sub.add_option("--gain", gain, "audio : gain appliqué aux pages, en dB (0)")->type_name("DB");
        sub.add_flag("--normalize", normalize, "audio : le crête des pages à la pleine échelle (0…255), avant --gain");
        sub.footer("Les pages qu'ENTRÉE ne donne pas (csv et text avec --page, audio, c) viennent de --from, sinon\n"
                   "de l'image que -o nomme quand elle existe : écrire une page garde les sept autres ; --new les\n"
                   "met à 0.\n"
                   "csv et text : 8 lignes de 256 niveaux (une seule avec --page), en décimal ou en 0x\n"
                   "hexadécimal, séparés par des virgules, des points-virgules, des blancs ou des fins de ligne ;\n"
                   "une ligne ne porte jamais deux pages. Comme les tableurs les écrivent : une première ligne de\n"
                   "titres (qui commence par un mot) est passée, les nombres peuvent être entre guillemets, une\n"
                   "ligne peut finir par son séparateur, et avec des points-virgules la virgule entre deux chiffres\n"
                   "est décimale (127,5) ; un niveau décimal est arrondi au plus proche.\n"
                   "ihex et srec : enregistrements de toute longueur, S1, S2 ou S3, adresses étendues, chiffres en majuscules ou minuscules ; sans enregistrement\n"
                   "de fin le fichier est lu avec un avertissement. Chaque somme de contrôle est vérifiée, les\n"
                   "trous sont effacés (0xFF), une adresse au-delà de 07FF (ou de la puce) est refusée. Une\n"
                   "erreur donne la ligne (et la colonne) fautive.\n"
                   "audio (.wav, .aiff, .flac ; 8 bits non signés, 16, 24 ou 32 bits, flottants 32 ou 64 bits) :\n"
                   "un échantillon s devient le niveau 128 + 128 · s, arrondi et limité à 0…255. Le fichier est\n"
                   "coupé en trames (--frame-size, sinon le bloc clm « <!>2048 », sinon un seul cycle) ; les trames\n"
                   "de --frames (sinon les premières qui tiennent) vont aux pages qui suivent --page, jusqu'à la\n"
                   "7. Chaque trame devient la période de sa page (ses N derniers échantillons) : bandlimit ne\n"
                   "garde que les harmoniques sous N/2 (par FFT) et dit ce qu'il a coupé, linear interpole,\n"
                   "none demande une trame de N échantillons. Plusieurs fichiers : un cycle par page, dans\n"
                   "l'ordre. --cycles N (ou --at) coupe N cycles dans une note : sa hauteur est cherchée (YIN),\n"
                   "les cycles pris dans sa partie tenue, chacun commençant où le fondamental monte par zéro ;\n"
                   "le silence, le bruit, un accord ou une hauteur qui varie de plus d'un demi-ton sont refusés.\n"
                   "Un échantillon hors de 0…255 est écrêté et compté.\n"
                   "ihex et srec : --offset ADRESSE est l'adresse où l'image (ou la puce) commence dans le fichier,\n"
                   "comme export l'écrit ; une adresse avant elle est refusée.\n"
                   "c (.h, .c) : les tableaux initialisés d'unsigned char (uint8_t), niveaux 0 à 255, ou d'int16_t\n"
                   "(short), l'échantillon v devenant le niveau 128 + v/256 ; chacun (ou celui de --array) est un\n"
                   "cycle, ajusté à la période comme en audio, pages après pages. Un tableau de 2^k + 1 échantillons\n"
                   "dont le dernier répète le premier (le point de garde des tables interpolées) est un cycle de 2^k.\n"
                   "Un seul tableau d'unsigned char de " + Bytes(IMAGE_SIZE) + " (de la puce avec --chip) et sans --page est\n"
                   "l'image gravée, tel que srec_cat -C-Array l'écrit.");
    }

    // Audio files and C headers come several at a time, a cycle each.
    bool TakesAsInput(const std::string& arg) const override
    {
        // A typed --format wins over the extension, so the answer depends on `format` as it stands
        // at the time of the call. An argument whose format is not recognised gives false.
        const FormatEntry* kind = FormatOf(arg);
        return kind && (kind->What == Carries::Periods || kind->What == Carries::Arrays);
    }

    int Run() override
    {
        // The first input alone decides the route for the whole list.
        const FormatEntry* kind = FormatOf(inputs.front());
        // A null pointer tells the audio route that no content has been read yet.
        if (kind && kind->What == Carries::Periods)
            return RunAudio(nullptr);
        if (kind && kind->What == Carries::Arrays)
            return RunArrays(nullptr);
        // Neither --format nor the extension tells: the content does.
        std::optional<Input> read;
        // Skipped when --format was typed but is unknown; kind then stays null and is reported
        // further down.
        if (!kind && format.empty()) {
            // The empty format name leaves the choice to the content. The bytes are kept, since an
            // input such as a pipe cannot be read a second time.
            read = ReadInput(inputs.front(), "", "--format");
            // `read` is a local of this method, and the pointer to its bytes stays valid because
            // RunAudio does its work before it returns.
            if (read->Format->What == Carries::Periods)
                return RunAudio(&read->Bytes);
            if (read->Format->What == Carries::Arrays)
                return RunArrays(&read->Bytes);
            kind = read->Format;
        }
        // Audio and arrays have both returned by now, so --period and --resize are refused here
        // too, although arrays accept them.
        if (frameSize || frames || period || resize || channel || cycles || at || pitch || gain || normalize)
            throw UsageError("--frame-size, --frames, --period, --resize, --channel, --cycles, --at, --pitch, --gain "
                             "et --normalize ne valent que pour l'audio");
        if (array)
            throw UsageError("--array ne vaut que pour c");
        if (inputs.size() > 1)
            throw UsageError("un seul fichier ENTRÉE, sauf en audio et en c");
        // Reached with a null kind only when --format was typed and names no known format. The
        // tests above do not touch kind, so it is not dereferenced before this point.
        if (!kind)
            throw UsageError(UnknownFormat(format));
        // A base image matters only when the file supplies part of the pages. Burned formats carry
        // the whole image and leave nothing to complete.
        if ((page || !base.From.empty() || base.New) && kind->What != Carries::Levels)
            throw UsageError("--page, --from et --new ne valent que pour " + FormatNames(Carries::Levels, "et") + " : " +
                             FormatNames(Carries::Burned, "et") + " portent toute l'image");
        // Without --page the file itself must bring the 8 pages, so a base would be overwritten
        // entirely.
        if ((!base.From.empty() || base.New) && !page)
            throw UsageError("--from et --new ne servent qu'avec --page : sans elle, les 8 pages sont lues");
        ReadOptions options;
        if (page)
            options.Page = Page(*page);
        // Standard input can be consumed just once, so the input and the base are checked
        // together, before the base is resolved.
        OnceFromStandardInput({inputs.front(), base.From});
        // The base is asked for only with --page. Otherwise options.From keeps its default and an
        // existing output file plays no part in the result.
        if (page)
            options.From = base.Get(output, chip.Get());
        options.Chip = chip.Get();
        if (offset) {
            if (kind->Name != "ihex" && kind->Name != "srec")
                throw UsageError("--offset ne vaut que pour ihex et srec");
            // The bound handed to Number keeps the value within 32 bits, so the cast loses
            // nothing.
            options.Offset = static_cast<uint32_t>(Number(*offset, "--offset", 0xFFFFFFFF));
        }
        // Content already read to detect the format is used again; otherwise the file is read
        // here, after the options have been checked.
        Import(read ? *read : ReadInput(inputs.front(), format, "--format"), options, output, std::cerr);
        return ExitDone;
    }

private:
    // The format --format names, else the one `path`'s extension says.
    const FormatEntry* FormatOf(const std::string& path) const
    {
        // With --format typed, `path` is ignored. The result is null when neither source names a
        // known format, and callers have to test for it.
        return format.empty() ? FormatOfPath(path) : FormatNamed(format);
    }

    // What audio and C arrays share: the pages written and how a cycle fits.
    AudioImportRequest Fitting(const std::string* read) const
    {
        if (offset)
            throw UsageError("--offset ne vaut que pour ihex et srec");
        AudioImportRequest request;
        request.Inputs = inputs;
        // Stored as a plain pointer and not owned: the bytes belong to Run and must outlive the
        // request. Null means the inputs are still to be read.
        request.Read = read;
        request.Output = output;
        request.Chip = chip.Get();
        request.From = base.Get(output, request.Chip);
        request.Page = Page(page.value_or(0));
        // The line above turns a missing page into 0, so this flag keeps the difference from a
        // typed --page 0. It matters for a C array the size of the image, which the help text
        // treats as the burned image only without --page.
        request.PageGiven = page.has_value();
        request.Period = Period(period.value_or(PAGE_SIZE));
        if (resize) {
            // Without --resize, the default of AudioImportRequest stands.
            const auto how = ResizeNamed(*resize);
            if (!how)
                throw UsageError("--resize : bandlimit, linear ou none, pas « " + *resize + " »");
            request.How = *how;
        }
        return request;
    }

    // Each array is already one cycle, so the options that cut or level a recording are refused.
    // --period and --resize are absent from the test because Fitting uses them.
    int RunArrays(const std::string* read)
    {
        if (frameSize || frames || channel || cycles || at || pitch || gain || normalize)
            throw UsageError("--frame-size, --frames, --channel, --cycles, --at, --pitch, --gain et --normalize ne "
                             "valent que pour l'audio : en c, chaque tableau est un cycle (--array NOM pour n'en lire "
                             "qu'un)");
        // Checked before Fitting, so a name that could not match a C array is reported before the
        // base image is looked up.
        if (array && !IsCName(*array))
            throw UsageError("--array : un nom de C (lettres, chiffres et _, pas de chiffre en tête), pas " +
                             Quote(*array));
        AudioImportRequest request = Fitting(read);
        // Audio and arrays share ImportAudio; this flag tells it which kind of input to expect.
        request.CArrays = true;
        request.Array = array;
        Audio().ImportAudio(request, std::cerr);
        return ExitDone;
    }

    // Turns the audio options into a request. They fall into two ways of cutting a file that
    // cannot be mixed: frames of a known size, or cycles found in a recorded note.
    int RunAudio(const std::string* read)
    {
        if (array)
            throw UsageError("--array ne vaut que pour c");
        AudioImportRequest request = Fitting(read);
        // With several files each one gives a single cycle, so there are no frames to choose from.
        if (inputs.size() > 1 && (frameSize || frames))
            throw UsageError("--frame-size et --frames ne valent que pour un seul fichier : plusieurs fichiers "
                             "donnent un cycle chacun");
        if (frameSize)
            request.FrameSize = FrameSize(*frameSize, "--frame-size");
        if (frames)
            request.Frames = FrameList(*frames);
        if (channel) {
            // Channels are counted from 1, so 0 and negative numbers are refused.
            if (*channel < 1)
                throw UsageError("--channel : un canal à partir de 1, pas " + std::to_string(*channel));
            request.Channel = *channel;
        }
        // One of the three is enough to ask for cycles. --pitch 440 alone therefore cuts a cycle
        // for each page from the first one written to the last.
        if (cycles || at || pitch)
            request.Cycles = CyclesOf(request.Page);
        // Tested after CyclesOf, so a bad value in --cycles, --at or --pitch is reported before a
        // clash with the frame options.
        if (request.Cycles && (frameSize || frames || inputs.size() > 1))
            throw UsageError("--cycles, --at et --pitch coupent un seul enregistrement : sans --frame-size ni --frames");
        if (gain)
            request.GainDb = Decimal(*gain, "--gain");
        request.Normalize = normalize;
        Audio().ImportAudio(request, std::cerr);
        return ExitDone;
    }

    // `first` is the first page written; it limits the count, since cycles fill consecutive pages
    // and cannot run past the last one.
    CycleRequest CyclesOf(int first) const
    {
        CycleRequest request;
        if (at) {
            size_t pos = 0;
            // For "0.5,1.25", of length 8, the first comma is at 3, giving "0.5" and pos 4; no
            // comma follows, so end is 8, giving "1.25", and pos 9 ends the loop. The <= keeps the
            // empty piece after a final comma, which goes to Decimal instead of being dropped.
            while (pos <= at->size()) {
                const size_t end = std::min(at->find(',', pos), at->size());
                const std::string piece = at->substr(pos, end - pos);
                const double t = Decimal(piece, "--at");
                if (t < 0)
                    throw UsageError("--at : des instants en secondes séparés par des virgules, pas " + Quote(piece));
                request.At.push_back(t);
                pos = end + 1;
            }
        }
        // --cycles wins, then the number of instants, then the pages that remain: with 8 pages and
        // first = 5, the count is 3.
        request.Count = cycles.value_or(at ? static_cast<int>(request.At.size()) : PAGE_COUNT - first);
        if (request.Count < 1 || request.Count > PAGE_COUNT - first)
            throw UsageError("--cycles : de 1 à " + std::to_string(PAGE_COUNT - first) + " à partir de la page " +
                             std::to_string(first) + ", pas " + std::to_string(request.Count));
        // Can fail only when --cycles and --at are both typed, since otherwise the count was taken
        // from the instants.
        if (at && request.At.size() != static_cast<size_t>(request.Count))
            throw UsageError("--at donne " + std::to_string(request.At.size()) + " instants pour --cycles " +
                             std::to_string(request.Count));
        if (pitch) {
            request.Pitch = Decimal(*pitch, "--pitch");
            // Written as a negated range so that a value that is not a number, for which both
            // comparisons are false, would be refused as well.
            if (!(*request.Pitch >= 20 && *request.Pitch <= 20000))
                throw UsageError("--pitch : de 20 à 20000 Hz");
        }
        return request;
    }

    std::vector<std::string> inputs;
    std::string output, format;
    BaseOptions base;
    // Optional, because most of these are refused on some route and a default value could not be
    // told from a typed one. A missing page also means something different from page 0.
    std::optional<int> page, period, channel, cycles;
    std::optional<long long> frameSize;  // wide enough to name a number past the bound
    // Kept as typed and converted on the route that uses them, after the tests that refuse them
    // elsewhere.
    std::optional<std::string> frames, resize, at, pitch, gain, array, offset;
    bool normalize = false;
    ChipOptions chip;
};

}  // namespace

// Returns a command with no options declared yet; Declare must bind them before Run is called, as
// Run expects at least one input.
std::unique_ptr<Subcommand> MakeImportCommand()
{
    return std::make_unique<ImportCommand>();
}

}  // namespace tool
