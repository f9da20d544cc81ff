/*
 * Drives the view's OpenFile() and SaveFile() directly, without the file dialogs, on good, short,
 * overlong, unreadable and unwritable files. The path goes into FileData, the call moves bytes
 * between the file, buffer (the raw image) and valeur (the samples), and the tests then check both
 * arrays, the flags, the caption, the message box and the beeps. Failures differ in what they
 * leave behind: a file that cannot be opened or created changes nothing, while one that opens but
 * cannot be loaded zeroes the samples and leaves the document unnamed. Globals are given odd
 * values before each call, so that a value left unset shows.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstring>
#include <numeric>

#include "modal_helpers.h"
#include "program_fixture.h"
#include "temp_folder.h"

namespace {

std::string CaptionFor(const std::string& path)
{
    return "Générateur de fonction synthetisée [" + path + "]";
}

// The samples a file's bytes give, the rest of the image erased.
std::vector<uint8_t> SamplesOf(std::vector<uint8_t> image)
{
    // The parameter is a copy, so padding it leaves the caller's bytes alone. The spans below have
    // a fixed extent and need vectors of exactly IMAGE_SIZE and MEMORY_SIZE elements.
    image.resize(IMAGE_SIZE, 0xFF);
    std::vector<uint8_t> samples(MEMORY_SIZE);
    MemoryOfImage(std::span<const uint8_t, IMAGE_SIZE>(image), std::span<uint8_t, MEMORY_SIZE>(samples));
    return samples;
}

// Bytes start 11, 48, 85 and wrap at 256. As 37 is odd, any 256 neighbouring bytes all differ, so
// a shifted or missing byte shows up in a comparison.
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    return bytes;
}

class ImageFileTest : public ProgramTest {
protected:
    void Name(const std::string& path)
    {
        // strncpy fills the rest of the given length with zeros, so no tail of an earlier, longer
        // name stays behind a shorter one.
        std::strncpy(view->FileData->FileName, path.c_str(), view->FileData->MaxPath - 1);
    }
    std::vector<uint8_t> Samples() const { return std::vector<uint8_t>(valeur, valeur + MEMORY_SIZE); }
    std::string FrameCaption() const { return CaptionOf(*frame); }

    TempFolder folder;
};

TEST_F(ImageFileTest, CompleteLoads)
{
    // A short file reads as an erased EPROM past its end; nothing of the
    // image read before it shows through.
    WriteBytes(folder / "full.bin", std::vector<uint8_t>(2048, 0x00));
    // The sizes cover the empty file, a single byte, one byte short and an exact fit. Loading the
    // file of zeros first leaves no 0xFF in the buffer, so the padding checked below must come
    // from the load itself.
    for (size_t size : {0u, 1u, 2047u, 2048u}) {
        SCOPED_TRACE(size);
        Name(folder / "full.bin");
        view->OpenFile();

        const std::string path = folder / ("image" + std::to_string(size) + ".bin");
        const std::vector<uint8_t> bytes = Pattern(size);
        WriteBytes(path, bytes);
        // Each value set here differs from what a good load must leave, so a step that OpenFile()
        // skipped cannot pass unnoticed.
        std::memset(valeur, 1, sizeof valeur);
        page_active = 4;
        xorg = 30;
        IsDirty = 1;
        IsNewFile = 1;
        Name(path);
        Shot();
        // Emptied last, so that the paint checked below is the one OpenFile() asked for.
        view->Paints.clear();
        BeepLog().clear();

        view->OpenFile();
        EXPECT_EQ(Samples(), SamplesOf(bytes));
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), buffer));
        EXPECT_TRUE(std::all_of(buffer + size, buffer + IMAGE_SIZE, [](uint8_t b) { return b == 0xFF; }));
        EXPECT_EQ(IsDirty, 0);
        EXPECT_EQ(IsNewFile, 0);
        EXPECT_EQ(page_active, 0);
        EXPECT_EQ(xorg, 0);
        EXPECT_EQ(FrameCaption(), CaptionFor(path));
        EXPECT_TRUE(BeepLog().empty());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // the wait cursor is gone
        // The load just marks the view for repainting, and this call makes the paint happen now.
        // One entry that covers the whole client area means a single full repaint.
        UpdateWindow(*view);
        ASSERT_EQ(view->Paints.size(), 1u);
        EXPECT_EQ(view->Paints[0], view->GetClientRect());
    }
    Name(folder / "image0.bin");
    view->OpenFile();
    // An erased byte, 0xFF, stands for level 0, so an empty file gives samples that are all zero.
    EXPECT_TRUE(std::all_of(valeur, valeur + MEMORY_SIZE, [](uint8_t v) { return v == 0; }));
}

TEST_F(ImageFileTest, OverlongFilesAreRefused)
{
    // 2049 is the smallest size that no longer fits, and 4096 is twice the image.
    for (size_t size : {2049u, 4096u}) {
        SCOPED_TRACE(size);
        const std::string path = folder / "long.bin";
        const std::vector<uint8_t> bytes = Pattern(size);
        WriteBytes(path, bytes);
        std::memset(valeur, 1, sizeof valeur);
        page_active = 4;
        xorg = 30;
        IsDirty = 1;
        IsNewFile = 0;
        Name(path);
        BeepLog().clear();
        Shot();
        view->Paints.clear();

        ModalScript script({Press("OK")});
        view->OpenFile();
        // The zeroed samples are shown, not the old bars.
        UpdateWindow(*view);
        ASSERT_EQ(view->Paints.size(), 1u);
        EXPECT_EQ(view->Paints[0], view->GetClientRect());
        ASSERT_EQ(script.Seen().size(), 1u);
        EXPECT_EQ(script.Seen()[0].text, "Le contenu du fichier depasse la taille de l'eprom");
        EXPECT_EQ(script.Seen()[0].title, "Erreur Chargement Fichier");
        EXPECT_EQ(script.Seen()[0].icon, QMessageBox::Warning);
        EXPECT_EQ(BeepLog(), std::vector<UINT>{0x30});
        EXPECT_TRUE(std::all_of(valeur, valeur + MEMORY_SIZE, [](uint8_t v) { return v == 0; }));
        // The buffer keeps the first IMAGE_SIZE bytes of the refused file although the samples
        // were zeroed, so the two do not match after this error.
        EXPECT_EQ(std::memcmp(buffer, bytes.data(), IMAGE_SIZE), 0);
        EXPECT_EQ(IsDirty, 0);
        EXPECT_EQ(IsNewFile, 1);  // unnamed: Save must ask, not overwrite the long file
        // Unlike a good load, a refused one leaves the page and the scroll position where they
        // were.
        EXPECT_EQ(page_active, 4);
        EXPECT_EQ(xorg, 30);
        EXPECT_EQ(FrameCaption(), "Erreur Fichier");
        EXPECT_EQ(ReadBytes(path), bytes);
    }
}

TEST_F(ImageFileTest, ReadFailure)
{
    // Reading this file fails at once with an I/O error.
    Name("/proc/self/mem");
    std::memset(valeur, 1, sizeof valeur);
    IsDirty = 1;
    ModalScript script({Press("OK")});
    view->OpenFile();
    ASSERT_EQ(script.Seen().size(), 1u);
    EXPECT_EQ(script.Seen()[0].text, "Erreur lors de la lecture du fichier");
    EXPECT_EQ(script.Seen()[0].title, "Erreur Fichier");
    EXPECT_EQ(BeepLog(), std::vector<UINT>{0x30});
    EXPECT_TRUE(std::all_of(valeur, valeur + MEMORY_SIZE, [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(IsDirty, 0);
    // The file did open, so this counts as a failed load: the old samples are gone and the
    // document becomes unnamed, in contrast to a file that cannot be opened at all.
    EXPECT_EQ(IsNewFile, 1);
    EXPECT_EQ(FrameCaption(), "Erreur Fichier");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ImageFileTest, FilesThatCannotBeOpened)
{
    // A pipe without a writer must not freeze the program in the open.
    const std::string fifo = folder / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A missing file, a folder and a pipe all end in the same message, and the document in memory
    // must stay intact.
    for (const std::string& path : {folder / "missing.bin", folder.Path, fifo}) {
        SCOPED_TRACE(path);
        // The two arrays get different fill values, neither of them 0 or 0xFF, so clearing or
        // erasing either one would be noticed.
        std::memset(valeur, 9, sizeof valeur);
        std::memset(buffer, 5, sizeof buffer);
        IsDirty = 1;
        IsNewFile = 0;
        Name(path);
        ModalScript script({Press("OK")});
        view->OpenFile();
        ASSERT_EQ(script.Seen().size(), 1u);
        EXPECT_EQ(script.Seen()[0].text, "Impossible d'ouvrir le fichier");
        EXPECT_EQ(script.Seen()[0].title, "Erreur Fichier");
        EXPECT_TRUE(BeepLog().empty());
        EXPECT_TRUE(std::all_of(valeur, valeur + MEMORY_SIZE, [](uint8_t v) { return v == 9; }));
        EXPECT_TRUE(std::all_of(buffer, buffer + IMAGE_SIZE, [](uint8_t b) { return b == 5; }));
        EXPECT_EQ(IsDirty, 1);
        EXPECT_EQ(IsNewFile, 0);
        EXPECT_EQ(FrameCaption(), Caption);
    }
}

TEST_F(ImageFileTest, SaveAfterNewIsAnErasedImageAndRoundTrips)
{
    const std::string path = folder / "erased.bin";
    Name(path);
    IsDirty = 1;
    IsNewFile = 1;
    view->SaveFile();
    // Samples of level 0 are stored as 0xFF, so a new document is saved as a fully erased image.
    EXPECT_EQ(ReadBytes(path), std::vector<uint8_t>(2048, 0xFF));
    EXPECT_EQ(IsDirty, 0);
    EXPECT_EQ(IsNewFile, 0);
    EXPECT_EQ(FrameCaption(), CaptionFor(path));

    // i * 7 alone repeats every 256 samples, which would hide swapped pages. The shifted term
    // tells them apart: sample 0 of page 0 is 0, and sample 0 of page 1 is 0 ^ 32 = 32.
    for (int i = 0; i < MEMORY_SIZE; ++i)
        valeur[i] = static_cast<uint8_t>((i * 7) ^ (i >> 3));
    const std::vector<uint8_t> saved = Samples();
    page_active = 6;
    xorg = 100;
    view->Paints.clear();
    view->SaveFile();
    EXPECT_EQ(page_active, 6);  // a save moves nothing and repaints nothing
    EXPECT_EQ(xorg, 100);
    UpdateWindow(*view);
    EXPECT_TRUE(view->Paints.empty());

    // Clearing the samples first means the values compared below can only have come from the file.
    std::memset(valeur, 0, sizeof valeur);
    view->OpenFile();
    EXPECT_EQ(Samples(), saved);
    EXPECT_EQ(page_active, 0);
    EXPECT_EQ(xorg, 0);
}

TEST_F(ImageFileTest, SavingOverALongerFileLeavesExactlyTheImage)
{
    const std::string path = folder / "old.bin";
    // The old file is longer than an image, so overwriting it in place without cutting it would
    // leave 2952 old bytes at the end.
    WriteBytes(path, Pattern(5000));
    Name(path);
    view->SaveFile();
    EXPECT_EQ(ReadBytes(path), std::vector<uint8_t>(2048, 0xFF));
    // The folder listing also shows that the save left no helper file next to the target.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"old.bin"});
}

TEST_F(ImageFileTest, FileThatCannotBeCreated)
{
    WriteBytes(folder / "plain", {1, 2, 3});
    // A pipe without a reader is refused at once, not waited on.
    const std::string fifo = folder / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The four paths fail for different reasons: a missing folder, a regular file used as a
    // folder, a folder as the target, and a pipe that nobody reads.
    for (const std::string& path : {folder / "no/such/folder.bin", folder / "plain/inside.bin", folder.Path, fifo}) {
        SCOPED_TRACE(path);
        Name(path);
        IsDirty = 1;
        IsNewFile = 0;
        BeepLog().clear();
        ModalScript script({Press("OK")});
        view->SaveFile();
        ASSERT_EQ(script.Seen().size(), 1u);
        EXPECT_EQ(script.Seen()[0].text, "Impossible de créer le fichier");
        EXPECT_EQ(script.Seen()[0].title, "Erreur Fichier");
        EXPECT_EQ(BeepLog(), std::vector<UINT>{0x30});
        // The flag must stay set after a failed save, or the next close would drop the changes
        // without asking.
        EXPECT_EQ(IsDirty, 1);
        EXPECT_EQ(IsNewFile, 0);
        EXPECT_EQ(FrameCaption(), Caption);
    }
    EXPECT_EQ(ReadBytes(folder / "plain"), (std::vector<uint8_t>{1, 2, 3}));
}

// A file-size limit makes the operating system refuse the write.
TEST_F(ImageFileTest, WriteFailureKeepsTheOldFileAndTheChanges)
{
    const std::string path = folder / "keep.bin";
    const std::vector<uint8_t> old = Pattern(2048);
    WriteBytes(path, old);
    Name(path);
    view->OpenFile();  // named document "keep.bin", then changed
    valeur[5] = 200;
    IsDirty = 1;
    const std::string caption = FrameCaption();

    // SIGXFSZ is ignored here only because this process's own log may be a
    // file past the limit; that the program lives through the signal at its
    // default action is shown by the file layer's tests and end to end.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto* previous = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Just the soft limit is lowered, to less than the 2048 bytes of an image. The hard limit
    // stays as it was, so the process may raise the soft one again afterwards.
    limited.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    BeepLog().clear();
    {
        ModalScript script({Press("OK")});
        view->SaveFile();
        // The limit and the signal handler are put back before the next ASSERT, which could leave
        // the test early and let the limit hit later tests in the same process.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
        ASSERT_EQ(script.Seen().size(), 1u);
        EXPECT_EQ(script.Seen()[0].text, "Erreur lors de dl'ecriture dans le fichier");
        EXPECT_EQ(script.Seen()[0].title, "Erreur Fichier");
    }
    EXPECT_EQ(BeepLog(), std::vector<UINT>{0x30});
    // The old content is complete, not cut at the limit, and the listing below shows that no
    // partial file remains beside it.
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"keep.bin"});
    EXPECT_EQ(IsDirty, 1);
    EXPECT_EQ(IsNewFile, 0);
    EXPECT_EQ(FrameCaption(), caption);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ImageFileTest, LongNamesAreCutOnACharacterBoundary)
{
    std::string name = folder.Path + "/";
    // Each é takes two bytes in UTF-8, so whether a cut at a fixed byte count falls inside one
    // depends on the length of the folder's path.
    while (name.size() < 200)
        name += "é";
    name += ".bin";
    Name(name);
    // The caption is set by a successful save, so the file has to be really written before there
    // is a long caption to check.
    view->SaveFile();
    const std::string caption = FrameCaption();
    EXPECT_LE(caption.size(), 127u);
    EXPECT_EQ(caption.rfind("Générateur de fonction synthetisée [", 0), 0u);
    // Decoding replaces a broken sequence with a substitute character, so a caption cut inside a
    // letter would not come back the same. The last check looks for the first byte of an é left
    // alone at the end.
    EXPECT_TRUE(QString::fromStdString(caption).toStdString() == caption);  // valid UTF-8
    EXPECT_NE(static_cast<unsigned char>(caption.back()), 0xC3);
}

} // namespace
