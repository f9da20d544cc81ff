/*
 * Runs the view's New, Open, Save, Save As and Exit commands and checks when they ask about
 * unsaved changes and what each answer leads to. The document lives in globals: valeur holds the
 * samples, IsDirty tells whether they changed, and IsNewFile whether the document is still
 * unnamed. A test sets these, queues its answers in a ModalScript, calls the command, then reads
 * what the script saw together with the globals, the caption and the files in a temporary folder.
 * The script has to exist before the command runs, since the command does not return until its
 * dialogs are answered.
 */
#include <cstring>

#include "modal_helpers.h"
#include "program_fixture.h"
#include "temp_folder.h"

namespace {

const char* const PromptText = "Voulez vous enregistrer?";
const char* const PromptTitle = "Le contenu de la mémoire a changé";

// Starts each test with an unnamed, unchanged document and an own temporary folder. GoogleTest
// builds a new fixture object per test, but the globals outlive it, which is why SetUp() puts the
// flags back.
class DocumentTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        IsNewFile = 1;
        IsDirty = 0;
    }

    // A changed document: sample 3 of page 0 is 77.
    void Change()
    {
        // Writing to the array raises no flag, so IsDirty has to be set along with it.
        valeur[3] = 77;
        IsDirty = 1;
    }
    // Sample 3 doubles as a marker: it is still 77 as long as no command has cleared or replaced
    // the document.
    bool Changed() const { return valeur[3] == 77; }
    std::string Name() const { return view->FileData->FileName; }
    std::string FrameCaption() const { return CaptionOf(*frame); }
    static std::string CaptionFor(const std::string& path)
    {
        return "Générateur de fonction synthetisée [" + path + "]";
    }
    void ExpectPrompt(const ModalScript& script)
    {
        // A failed ASSERT leaves just this helper and not the calling test, so callers carry on
        // with their own checks.
        ASSERT_GE(script.Seen().size(), 1u);
        EXPECT_EQ(script.Seen()[0].kind, "box");
        EXPECT_EQ(script.Seen()[0].text, PromptText);
        EXPECT_EQ(script.Seen()[0].title, PromptTitle);
        EXPECT_EQ(script.Seen()[0].icon, QMessageBox::Question);
        ASSERT_FALSE(BeepLog().empty());
        EXPECT_EQ(BeepLog()[0], 0x30u);
    }

    TempFolder folder;
};

TEST_F(DocumentTest, NoPromptWhenUnchanged)
{
    // The sample is altered but IsDirty stays 0: the flag decides whether to prompt, not a
    // comparison of the contents.
    valeur[9] = 5;
    page_active = 3;
    xorg = 20;
    view->CmNew();
    EXPECT_TRUE(BeepLog().empty());
    EXPECT_EQ(valeur[9], 0);
    EXPECT_EQ(page_active, 0);
    EXPECT_EQ(xorg, 0);
    EXPECT_TRUE(view->CanClose());
    EXPECT_TRUE(BeepLog().empty());

    ModalScript script({CancelDialog()});
    view->CmFileOpen();
    ASSERT_EQ(script.Seen().size(), 1u);
    EXPECT_EQ(script.Seen()[0].kind, "open");  // straight to the dialog
}

TEST_F(DocumentTest, NewKeepsTheSignalTypeAndTheName)
{
    signal_type = 3;
    xfirst = 240;
    curx = 40;
    cury = 9;
    // The name and IsNewFile are separate. New marks the document as unnamed but leaves the old
    // name in place, and the next Open dialog can start from it.
    std::strcpy(view->FileData->FileName, "/somewhere/a.bin");
    IsNewFile = 0;
    frame->SetCaption("something else");
    view->CmNew();
    EXPECT_EQ(signal_type, 3);
    EXPECT_EQ(xfirst, 240);
    EXPECT_EQ(curx, 40);
    EXPECT_EQ(cury, 9);
    EXPECT_EQ(IsNewFile, 1);
    EXPECT_EQ(Name(), "/somewhere/a.bin");
    EXPECT_EQ(FrameCaption(), Caption);
}

TEST_F(DocumentTest, CancelInThePromptStopsEverything)
{
    // One change serves all three commands, because a cancelled prompt must leave both the samples
    // and the flag as they were.
    Change();
    {
        ModalScript script({Press("Annuler")});
        view->CmNew();
        ExpectPrompt(script);
        EXPECT_EQ(script.Seen().size(), 1u);
        EXPECT_TRUE(Changed());
    }
    {
        ModalScript script({Press("Annuler")});
        view->CmFileOpen();
        EXPECT_EQ(script.Seen().size(), 1u);  // no open dialog
    }
    {
        ModalScript script({Press("Annuler")});
        EXPECT_FALSE(view->CanClose());
    }
    EXPECT_EQ(IsDirty, 1);
}

TEST_F(DocumentTest, NoInThePromptGoesOnWithoutSaving)
{
    Change();
    {
        ModalScript script({Press("Non")});
        view->CmNew();
        ExpectPrompt(script);
        EXPECT_FALSE(Changed());
        EXPECT_EQ(IsDirty, 0);
    }
    // New has cleared the samples and the flag, so the document must be changed again before Open
    // has a reason to ask.
    Change();
    {
        // Answers are used in order: the first goes to the prompt, the second to the file dialog
        // that follows it.
        ModalScript script({Press("Non"), CancelDialog()});
        view->CmFileOpen();
        ASSERT_EQ(script.Seen().size(), 2u);
        EXPECT_EQ(script.Seen()[1].kind, "open");
    }
    ModalScript script({Press("Non")});
    EXPECT_TRUE(view->CanClose());
    // An empty folder confirms that answering No wrote no file here.
    EXPECT_TRUE(folder.Names().empty());
}

TEST_F(DocumentTest, YesSavesThroughSaveAsThenGoesOn)
{
    const std::string path = folder / "saved.bin";
    Change();
    ModalScript script({Press("Oui"), ChooseFile(path)});
    view->CmNew();
    ASSERT_EQ(script.Seen().size(), 2u);
    EXPECT_EQ(script.Seen()[1].kind, "save");
    EXPECT_EQ(script.Seen()[1].text, "");  // unnamed: an empty name
    EXPECT_EQ(ReadBytes(path).size(), 2048u);
    EXPECT_FALSE(Changed());  // then New went on
    // The save gave the document a name, but New ran after it, so the document ends unnamed and
    // the caption is the default one.
    EXPECT_EQ(IsNewFile, 1);
    EXPECT_EQ(FrameCaption(), Caption);
}

TEST_F(DocumentTest, YesOnANamedDocumentStillAsksWithItsName)
{
    const std::string path = folder / "named.bin";
    std::strcpy(view->FileData->FileName, path.c_str());
    IsNewFile = 0;
    Change();
    // Even with a known name, Yes goes through the Save As dialog, and cancelling that dialog
    // makes CanClose() refuse. The dialog is offered the file name without its folder.
    ModalScript script({Press("Oui"), CancelDialog()});
    EXPECT_FALSE(view->CanClose());
    ASSERT_EQ(script.Seen().size(), 2u);
    EXPECT_EQ(script.Seen()[1].kind, "save");
    EXPECT_EQ(script.Seen()[1].text, "named.bin");
}

// Yes, then the save is cancelled or fails: the command stops, nothing lost.
TEST_F(DocumentTest, YesWithoutASaveStopsTheCommand)
{
    Change();
    {
        ModalScript script({Press("Oui"), CancelDialog()});
        view->CmNew();
        EXPECT_EQ(script.Seen().size(), 2u);
        EXPECT_TRUE(Changed());
    }
    {
        ModalScript script({Press("Oui"), CancelDialog()});
        view->CmFileOpen();
        ASSERT_EQ(script.Seen().size(), 2u);
        EXPECT_EQ(script.Seen()[1].kind, "save");  // and no open dialog after it
    }
    {
        // The folders in this path do not exist, so the choice is accepted but creating the file
        // fails. That brings a third modal, the error box, which the script must also answer.
        ModalScript script({Press("Oui"), ChooseFile(folder / "no/such/dir.bin"), Press("OK")});
        EXPECT_FALSE(view->CanClose());
        ASSERT_EQ(script.Seen().size(), 3u);
        EXPECT_EQ(script.Seen()[2].text, "Impossible de créer le fichier");
    }
    EXPECT_TRUE(Changed());
    EXPECT_EQ(IsDirty, 1);
}

TEST_F(DocumentTest, SaveAsksForANameOnlyWhenUnnamed)
{
    const std::string path = folder / "first.bin";
    // IsNewFile is still 1 from SetUp(), so the leftover name must be ignored and the dialog must
    // start empty.
    std::strcpy(view->FileData->FileName, "stale name");
    {
        ModalScript script({ChooseFile(path)});
        view->CmFileSave();
        ASSERT_EQ(script.Seen().size(), 1u);
        EXPECT_EQ(script.Seen()[0].kind, "save");
        EXPECT_EQ(script.Seen()[0].text, "");
    }
    EXPECT_EQ(Name(), path);
    EXPECT_EQ(IsNewFile, 0);
    EXPECT_EQ(FrameCaption(), CaptionFor(path));

    // Named and unchanged: written at once, no dialog.
    WriteBytes(path, {1});
    // The file was just cut to one byte, so finding 2048 bytes afterwards proves a real write
    // although IsDirty is 0.
    view->CmFileSave();
    EXPECT_EQ(ReadBytes(path).size(), 2048u);

    // Cancelled: nothing written, still unnamed.
    IsNewFile = 1;
    ModalScript script({CancelDialog()});
    view->CmFileSave();
    EXPECT_EQ(IsNewFile, 1);
}

TEST_F(DocumentTest, SaveAsStartsWithTheNameAndMovesTheDocument)
{
    const std::string first = folder / "one.bin";
    const std::string second = folder / "two.bin";
    {
        ModalScript script({ChooseFile(first)});
        view->CmFileSaveAs();
    }
    const std::vector<uint8_t> firstBytes = ReadBytes(first);
    // Without this change both files would hold the same bytes, and the comparison below could not
    // tell which of them was written.
    Change();
    {
        ModalScript script({ChooseFile(second)});
        view->CmFileSaveAs();
        ASSERT_EQ(script.Seen().size(), 1u);
        EXPECT_EQ(script.Seen()[0].text, "one.bin");
    }
    EXPECT_EQ(ReadBytes(first), firstBytes);
    EXPECT_NE(ReadBytes(second), firstBytes);
    EXPECT_EQ(FrameCaption(), CaptionFor(second));
    EXPECT_EQ(IsDirty, 0);
}

TEST_F(DocumentTest, OpenAfterNewStartsWithTheLastName)
{
    const std::string path = folder / "wave.bin";
    WriteBytes(path, std::vector<uint8_t>(2048, 0x7F));
    {
        ModalScript script({ChooseFile(path)});
        view->CmFileOpen();
    }
    EXPECT_EQ(valeur[1], 1);  // 0x7F at image address 8 is level 1 at sample 1
    EXPECT_EQ(FrameCaption(), CaptionFor(path));
    // New makes the document unnamed, yet Open still proposes the last file, whereas Save in that
    // state proposes nothing.
    view->CmNew();
    ModalScript script({CancelDialog()});
    view->CmFileOpen();
    ASSERT_EQ(script.Seen().size(), 1u);
    EXPECT_EQ(script.Seen()[0].text, "wave.bin");
}

TEST_F(DocumentTest, AFileThatCannotBeOpenedKeepsTheDocumentAndItsName)
{
    const std::string good = folder / "good.bin";
    WriteBytes(good, std::vector<uint8_t>(2048, 0xFF));
    {
        ModalScript script({ChooseFile(good)});
        view->CmFileOpen();
    }
    // The change makes the prompt appear and marks the samples, so the checks after the failed
    // open can tell that they were kept.
    Change();
    const std::string caption = FrameCaption();
    {
        // A file that disappears between the dialog and the read.
        const std::string gone = folder / "gone.bin";
        WriteBytes(gone, {1});
        // The open dialog wants an existing file, so it goes once chosen.
        ModalScript script({Press("Non"), [gone](QWidget* modal) {
                                ChooseFile(gone)(modal);
                                std::filesystem::remove(gone);
                            },
                            Press("OK")});
        view->CmFileOpen();
        ASSERT_EQ(script.Seen().size(), 3u);
        EXPECT_EQ(script.Seen()[2].text, "Impossible d'ouvrir le fichier");
    }
    // Answering No allows the changes to be dropped, but they must survive as long as no other
    // file has taken their place.
    EXPECT_TRUE(Changed());
    EXPECT_EQ(IsDirty, 1);
    EXPECT_EQ(FrameCaption(), caption);
    EXPECT_EQ(Name(), good);
}

// Save as to a place where nothing can be written: the document keeps its
// name, so the caption and the next Enregistrer agree.
TEST_F(DocumentTest, AFailedSaveAsKeepsTheDocumentsName)
{
    const std::string good = folder / "good.bin";
    {
        ModalScript script({ChooseFile(good)});
        view->CmFileSaveAs();
    }
    const std::vector<uint8_t> saved = ReadBytes(good);
    Change();
    const std::string caption = FrameCaption();
    // A regular file stands where the path below needs a folder, so nothing can be created inside
    // it.
    WriteBytes(folder / "plain", {1});
    // Longer than any path the system takes (4096 bytes).
    std::string tooLong = folder.Path;
    // Each turn adds a separator and 200 letters. Each part stays within the usual limit of 255
    // bytes for one name, so it is the total length that makes the path fail.
    while (tooLong.size() <= 4200)
        tooLong += "/" + std::string(200, 'd');
    for (const std::string& path : {folder / "plain/inside.bin", tooLong + "/x.bin"}) {
        SCOPED_TRACE(path.size());
        ModalScript script({ChooseFile(path), Press("OK")});
        view->CmFileSaveAs();
        ASSERT_EQ(script.Seen().size(), 2u);
        EXPECT_EQ(script.Seen()[1].text, "Impossible de créer le fichier");
        EXPECT_EQ(Name(), good);
        EXPECT_EQ(FrameCaption(), caption);
        EXPECT_EQ(IsDirty, 1);
        EXPECT_EQ(ReadBytes(good), saved);
    }
    {
        // No answers are queued because no modal is expected. The empty list of seen modals
        // confirms that Save used the kept name directly.
        ModalScript script({});
        view->CmFileSave();  // no dialog: written to the document's name
        EXPECT_TRUE(script.Seen().empty());
    }
    EXPECT_EQ(IsDirty, 0);
    // The sample changed before the failed attempts has now reached the original file, so those
    // attempts lost nothing.
    EXPECT_NE(ReadBytes(good), saved);
    EXPECT_EQ(FrameCaption(), caption);
}

TEST_F(DocumentTest, EndAsksBeforeClosing)
{
    Change();
    {
        ModalScript script({Press("Annuler")});
        view->CmExit();
        ExpectPrompt(script);
    }
    // Closing may be carried out through queued events, so they are run before the window is
    // checked for still being visible.
    ProcessEvents();
    EXPECT_TRUE(OuterWidgetOf(*frame)->window()->isVisible());
    EXPECT_TRUE(Changed());
}

} // namespace
