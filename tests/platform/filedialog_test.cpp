// The open and save dialogs on real folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTreeView>
#include <QAbstractItemView>
#include <QDir>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "../temp_folder.h"
#include "gui_helpers.h"
#include "platform/platform.h"

namespace {

const char* const BinFilter = "Fichier Binaire (*.BIN)|*.bin|";

struct Seen {
    QString title, startName, filter, folder;
    QFileDialog::AcceptMode accept = QFileDialog::AcceptOpen;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QString suffix;
};

Seen Describe(QFileDialog* files)
{
    Seen seen;
    seen.title = files->windowTitle();
    if (auto* name = files->findChild<QLineEdit*>("fileNameEdit"))
        seen.startName = name->text();
    if (auto* types = files->findChild<QComboBox*>("fileTypeCombo"))
        seen.filter = types->currentText();
    seen.folder = files->directory().absolutePath();
    seen.accept = files->acceptMode();
    seen.mode = files->fileMode();
    seen.suffix = files->defaultSuffix();
    return seen;
}

// QFileDialog hides accept(); QDialog's reaches it.
void Accept(QFileDialog* files)
{
    static_cast<QDialog*>(files)->accept();
}

// Puts a name or path into the name field as a user typing it there does:
// the file selected in the list no longer counts. (selectFile leaves the
// field alone while it has the focus.)
void Enter(QFileDialog* files, const QString& name)
{
    if (auto* list = files->findChild<QListView*>("listView"))
        list->clearSelection();
    if (auto* field = files->findChild<QLineEdit*>("fileNameEdit")) {
        // The field must hold the focus as when typed in, or the dialog puts the
        // name of what its list selects over the text (in its own folder).
        QApplication::setActiveWindow(files);
        field->setFocus();
        field->setText(name);
    }
}

// Runs `body` with `answer` armed for a box it opens, disarmed afterwards
// when none opened.
template <class Body> auto Answering(std::function<void(QWidget*)> answer, Body body)
{
    QPointer<QObject> poll = OnNextModal(answer);
    auto result = body();
    delete poll.data();
    return result;
}

// Types into the name field key by key, as a user does, closes the name
// completer's list if it opened, and presses Return.
// An empty text confirms the name the dialog shows.
int TypeAndConfirm(QFileDialog* files, const QString& text)
{
    auto* field = files->findChild<QLineEdit*>("fileNameEdit");
    if (!field)
        return 0;
    if (auto* list = files->findChild<QListView*>("listView"))
        list->clearSelection();
    // The field must hold the focus as when typed in, or the dialog puts the
    // name of what its list selects over the text (in its own folder).
    QApplication::setActiveWindow(files);
    field->setFocus();
    if (!text.isEmpty()) {
        field->selectAll();
        TypeText(field, text);
    }
    if (field->completer() && field->completer()->popup())
        field->completer()->popup()->hide();
    SendKey(field, Qt::Key_Return);
    return 0;
}

// The names the dialog lists, once its folder has been read (in the
// background) far enough to show `expected`.
QStringList ShownNames(QFileDialog* files, const QString& expected)
{
    auto* view = files->findChild<QListView*>("listView");
    if (!view)
        return {};
    QStringList names;
    for (int round = 0; round < 500 && !names.contains(expected); ++round) {
        ProcessEvents(10);
        names.clear();
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row)
            names << view->model()->index(row, 0, root).data().toString();
    }
    names.sort();
    return names;
}

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Folder.Path.empty());
        WriteBytes(Folder / "SINE.BIN", std::vector<uint8_t>(2048, 0xFF));
        WriteBytes(Folder / "square.bin", std::vector<uint8_t>(2048, 0));
        WriteBytes(Folder / "notes.txt", {'a'});
    }

    TempFolder Folder;  // before Data, which names it
    TOpenSaveDialog::TData Data{OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, BinFilter, nullptr, Folder.Path.c_str(), "BIN"};

    // Runs the dialog; `answer` gets it as a QFileDialog (null: something else opened).
    int Run(bool save, std::function<void(QFileDialog*)> answer, Seen* seen = nullptr)
    {
        TWindow owner(nullptr);
        owner.Create();
        return WithModal(
            [&, answer](QWidget* modal) {
                auto* files = qobject_cast<QFileDialog*>(modal);
                if (files && seen)
                    *seen = Describe(files);
                if (files)
                    answer(files);
            },
            [&] {
                if (save) {
                    TFileSaveDialog dialog(&owner, Data);
                    return dialog.Execute();
                }
                TFileOpenDialog dialog(&owner, Data);
                return dialog.Execute();
            });
    }

    void SetName(const std::string& name) { std::strcpy(Data.FileName, name.c_str()); }
};

TEST(FileDialogData, KeepsCopiesAndAZeroedNameBuffer)
{
    std::string filter = BinFilter;
    std::string ext = "BIN";
    TOpenSaveDialog::TData data(OFN_FILEMUSTEXIST, filter.c_str(), nullptr, "", ext.c_str(), 64);
    filter[0] = 'X';
    ext[0] = 'X';
    EXPECT_STREQ(data.Filter, BinFilter);
    EXPECT_STREQ(data.DefExt, "BIN");
    EXPECT_STREQ(data.InitialDir, "");
    EXPECT_EQ(data.CustomFilter, nullptr);
    EXPECT_EQ(data.MaxPath, 64);
    EXPECT_TRUE(std::all_of(data.FileName, data.FileName + 64, [](char c) { return c == 0; }));
}

TEST_F(FileDialogTest, OpenStartsWithTheNameAndReturnsTheChosenPath)
{
    SetName(Folder / "SINE.BIN");
    Seen seen;
    const std::string chosen = Folder / "square.bin";
    const int result = Run(false, [&](QFileDialog* files) {
        Enter(files, QString::fromStdString(chosen));
        Accept(files);
    }, &seen);
    EXPECT_EQ(seen.title, "Ouvrir");
    EXPECT_EQ(seen.accept, QFileDialog::AcceptOpen);
    EXPECT_EQ(seen.startName, "SINE.BIN");
    EXPECT_EQ(seen.folder, QString::fromStdString(Folder.Path));
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(std::string(Data.FileName), chosen);
}

TEST_F(FileDialogTest, CancelLeavesTheNameUnchanged)
{
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        SetName(Folder / "SINE.BIN");
        const int result = Run(save, [](QFileDialog* files) {
            Enter(files, "square.bin");
            files->reject();
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(std::string(Data.FileName), Folder / "SINE.BIN");
    }
}

TEST_F(FileDialogTest, BinFilterShowsItsDescriptionAndMatchesUpperCaseNames)
{
    Seen seen;
    QStringList names;
    Run(false, [&](QFileDialog* files) {
        names = ShownNames(files, "square.bin");
        files->reject();
    }, &seen);
    EXPECT_EQ(seen.filter, "Fichier Binaire (*.BIN)");
    EXPECT_EQ(names, QStringList({"SINE.BIN", "square.bin"}));
}

TEST_F(FileDialogTest, SaveAppendsTheDefaultExtensionToATypedName)
{
    Seen seen;
    const int result = Run(true, [](QFileDialog* files) {
        if (auto* name = files->findChild<QLineEdit*>("fileNameEdit"))
            TypeText(name, QString::fromUtf8("onde-é"));
        Accept(files);
    }, &seen);
    EXPECT_EQ(seen.title, "Enregistrer sous");
    EXPECT_EQ(seen.accept, QFileDialog::AcceptSave);
    EXPECT_EQ(seen.mode, QFileDialog::AnyFile);  // a new name need not exist
    EXPECT_EQ(seen.startName, "");
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(std::string(Data.FileName), Folder / "onde-é.BIN");
}

TEST_F(FileDialogTest, SaveOverAnExistingFileAsksFirst)
{
    for (const char* reply : {"Oui", "Non"}) {
        SCOPED_TRACE(reply);
        SetName("");
        QString question;
        const int result = Run(true, [&](QFileDialog* files) {
            Enter(files, "SINE.BIN");
            WithModal(
                [&](QWidget* box) {
                    if (auto* b = qobject_cast<QMessageBox*>(box))
                        question = b->text();
                    ClickButton(box, reply);
                },
                [&] {
                    Accept(files);
                    return 0;
                });
            if (files->isVisible())
                files->reject();
        });
        EXPECT_TRUE(question.contains("SINE.BIN"));
        if (std::string(reply) == "Oui") {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(std::string(Data.FileName), Folder / "SINE.BIN");
        } else {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_STREQ(Data.FileName, "");
        }
    }
}

TEST_F(FileDialogTest, EmptyInitialFolderIsTheCurrentFolder)
{
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(Folder.Path)));
    TOpenSaveDialog::TData data(OFN_FILEMUSTEXIST, BinFilter, nullptr, "", "BIN");
    QString folder;
    const int result = WithModal(
        [&](QWidget* modal) {
            if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                folder = files->directory().absolutePath();
                Enter(files, "SINE.BIN");
                Accept(files);
            }
        },
        [&] {
            TFileOpenDialog dialog(nullptr, data);
            return dialog.Execute();
        });
    QDir::setCurrent(before);
    EXPECT_EQ(folder, QString::fromStdString(Folder.Path));
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(std::string(data.FileName), Folder / "SINE.BIN");
}

// A path that cannot be handed over is one the system would refuse: the
// empty name, which the command then fails to open or create, with its box.
TEST_F(FileDialogTest, PathLongerThanTheBufferIsTheEmptyName)
{
    const std::string chosen = Folder / "SINE.BIN";
    TOpenSaveDialog::TData small(OFN_FILEMUSTEXIST, BinFilter, nullptr, Folder.Path.c_str(), "BIN",
                                 static_cast<int>(chosen.size()));  // no room for the zero
    std::strcpy(small.FileName, "old");
    const int result = WithModal(
        [&](QWidget* modal) {
            if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                Enter(files, QString::fromStdString(chosen));
                Accept(files);
            }
        },
        [&] {
            TFileOpenDialog dialog(nullptr, small);
            return dialog.Execute();
        });
    EXPECT_EQ(result, IDOK);
    EXPECT_STREQ(small.FileName, "");

    // Typed in Save as, longer than any path the system takes.
    std::string deep = Folder.Path;
    while (deep.size() <= 4200)
        deep += "/" + std::string(200, 'd');
    SetName("");
    EXPECT_EQ(Run(true, [&](QFileDialog* files) { TypeAndConfirm(files, QString::fromStdString(deep + "/x.bin")); }),
              IDOK);
    EXPECT_STREQ(Data.FileName, "");
}

// What is typed is one literal name: quotes are part of it, and no other
// file (here b.bin beside the dialog's folder) is asked about or chosen.
TEST_F(FileDialogTest, TypedQuotesArePartOfTheName)
{
    ASSERT_EQ(mkdir((Folder / "T").c_str(), 0755), 0);
    WriteBytes(Folder / "b.bin", {1});
    WriteBytes(Folder / "2.BIN", {1});
    for (const std::string& typed : {Folder / "T/a\"b.bin", std::string("essai \"2\".bin"), std::string("\"SINE.BIN\"")}) {
        SCOPED_TRACE(typed);
        SetName("");
        QString question;
        const int result = Run(true, [&](QFileDialog* files) {
            Answering(
                [&](QWidget* box) {
                    question = box->windowTitle();
                    ClickButton(box, "Non");
                },
                [&] { return TypeAndConfirm(files, QString::fromStdString(typed)); });
        });
        EXPECT_EQ(question, "") << "asked about a file not named";
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(std::string(Data.FileName), typed[0] == '/' ? typed : Folder / typed);
    }
}

// Open takes the file as typed when it exists; the default extension is
// added only when it does not; a name found neither way is said so.
TEST_F(FileDialogTest, OpenAddsTheExtensionOnlyToANameThatDoesNotExist)
{
    WriteBytes(Folder / "notes", {1});
    struct Case {
        const char* typed;
        std::string expected;
    };
    for (const Case& c : {Case{"notes", Folder / "notes"}, Case{"SINE", Folder / "SINE.BIN"},
                          Case{"notes.txt", Folder / "notes.txt"}}) {
        SCOPED_TRACE(c.typed);
        SetName("");
        EXPECT_EQ(Run(false, [&](QFileDialog* files) { TypeAndConfirm(files, c.typed); }), IDOK);
        EXPECT_EQ(std::string(Data.FileName), c.expected);
    }
    SetName("");
    QString warning;
    const int result = Run(false, [&](QFileDialog* files) {
        Answering(
            [&](QWidget* box) {
                if (auto* b = qobject_cast<QMessageBox*>(box))
                    warning = b->text();
                ClickButton(box, "OK");
            },
            [&] { return TypeAndConfirm(files, "missing"); });
        ProcessEvents();
        EXPECT_TRUE(files->isVisible()) << "the dialog stays for another name";
        files->reject();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(warning.contains("missing.BIN")) << warning.toStdString();
    EXPECT_TRUE(warning.contains("introuvable")) << warning.toStdString();
}

// A name that is not UTF-8 (a document opened under it) shows with a
// replacement character, and confirming it is that file on disk: Open
// reads it, Save as asks before replacing it instead of writing another.
// (Qt's file list leaves such names out.)
TEST_F(FileDialogTest, ANameThatIsNotUtf8IsTheFileOnDisk)
{
    const std::string raw = Folder / "onde-\xE9.bin";
    WriteBytes(raw, std::vector<uint8_t>(2048, 0x11));
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        SetName(raw);
        Seen seen;
        QString question;
        const int result = Run(
            save,
            [&](QFileDialog* files) {
                Answering(
                    [&](QWidget* box) {
                        if (auto* b = qobject_cast<QMessageBox*>(box))
                            question = b->text();
                        ClickButton(box, "Oui");
                    },
                    [&] { return TypeAndConfirm(files, QString()); });
            },
            &seen);
        EXPECT_EQ(seen.startName, QString::fromUtf8("onde-\uFFFD.bin"));
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(std::string(Data.FileName), raw);
        EXPECT_EQ(question.contains(QString::fromUtf8("onde-\uFFFD.bin")), save) << "Save as over it asks first";
    }
    EXPECT_EQ(Folder.Names().size(), 4u) << "no second file";
}

// Every text a word of which Qt would show in English: Qt's own texts of
// the file dialog and the formats of its details.
const QStringList EnglishWords = {
    "Folder", "Drive", "Shortcut", "Unknown", "Computer", "bytes", "KiB", "MiB", "GiB", "KB", "MB",
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
    "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun", "AM", "PM",
    "Name", "Size", "Kind", "Modified", "Look", "File", "Files", "Open", "Save", "Cancel", "Yes", "No",
    "Back", "Forward", "Parent", "Create", "New", "List", "Detail", "View", "Rename", "Delete", "Show",
    "Hidden", "hidden", "Remove", "Directory", "Recent", "Places", "Sidebar", "Choose", "Undo", "Redo",
    "Cut", "Copy", "Paste", "Select", "All",
};

// What the dialog shows as text: its widgets' texts and tips, its menus,
// its lists' lines (every column of the folder shown) and its headers.
QStringList TextsOf(QFileDialog* files)
{
    QStringList texts{files->windowTitle()};
    for (QWidget* w : files->findChildren<QWidget*>()) {
        texts << w->toolTip() << w->whatsThis() << w->accessibleName();
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            const QAbstractItemModel* model = view->model();
            const QModelIndex root = view->rootIndex();
            for (int column = 0; column < model->columnCount(root); ++column) {
                texts << model->headerData(column, Qt::Horizontal).toString();
                for (int row = 0; row < model->rowCount(root); ++row)
                    texts << model->index(row, column, root).data().toString();
            }
        }
    }
    for (QAction* a : files->findChildren<QAction*>())
        texts << a->text() << a->toolTip();
    return texts;
}

// Each English word found, once, with a text that holds it.
QStringList EnglishIn(const QStringList& texts)
{
    QStringList words, found;
    static const QRegularExpression word(QStringLiteral("[A-Za-z]+"));
    for (const QString& text : texts) {
        QString plain = text;
        plain.remove(QLatin1Char('&'));
        for (auto it = word.globalMatch(plain); it.hasNext();) {
            const QString w = it.next().captured();
            if (EnglishWords.contains(w) && !words.contains(w)) {
                words << w;
                found << w + " (in \"" + text + "\")";
            }
        }
    }
    return found;
}

// The detail row of `name` in the tree, once the folder has been read and
// its details gathered (both in the background).
QStringList DetailsOf(QFileDialog* files, const QString& name)
{
    auto* tree = files->findChild<QTreeView*>("treeView");
    if (!tree)
        return {};
    for (int round = 0; round < 500; ++round) {
        const QAbstractItemModel* model = tree->model();
        const QModelIndex root = tree->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row) {
            if (model->index(row, 0, root).data().toString() != name)
                continue;
            QStringList cells;
            for (int column = 0; column < model->columnCount(root); ++column)
                cells << model->index(row, column, root).data().toString();
            if (!cells.value(2).isEmpty())
                return cells;
        }
        ProcessEvents(10);
    }
    return {};
}

// Sizes, dates and types as French writes them, whatever the system's
// locale, and no English word of Qt's anywhere in either dialog.
TEST_F(FileDialogTest, DetailsAndQtsOwnTextsAreFrench)
{
    QDir(QString::fromStdString(Folder.Path)).mkdir("sous-dossier");
    WriteBytes(Folder / "one.bin", {'a'});
    WriteBytes(Folder / "kilo.bin", std::vector<uint8_t>(2048, 0xFF));
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        QStringList folder, one, kilo, english;
        QDateTime kiloTime;
        Run(save, [&](QFileDialog* files) {
            folder = DetailsOf(files, "sous-dossier");
            one = DetailsOf(files, "one.bin");
            kilo = DetailsOf(files, "kilo.bin");
            kiloTime = QFileInfo(QString::fromStdString(Folder / "kilo.bin")).lastModified();
            english = EnglishIn(TextsOf(files));
            // The computer's drives, as "Ordinateur" in the side bar shows them.
            files->setDirectory(QString());
            DetailsOf(files, "/");
            english += EnglishIn(TextsOf(files));
            files->reject();
        });
        ASSERT_EQ(folder.size(), 4);
        ASSERT_EQ(one.size(), 4);
        ASSERT_EQ(kilo.size(), 4);
        EXPECT_EQ(folder[2].toStdString(), "Dossier");
        EXPECT_EQ(one[1].toStdString(), "1 octet");
        EXPECT_EQ(kilo[1].toStdString(), "2,00 Kio");
        EXPECT_EQ(kilo[3].toStdString(),
                  QLocale(QLocale::French, QLocale::France).toString(kiloTime, QLocale::ShortFormat).toStdString());
        EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$").match(kilo[3]).hasMatch()) << kilo[3].toStdString();
        EXPECT_TRUE(english.isEmpty()) << english.join(", ").toStdString();
    }
}

// Every column is as wide as its French header ("Dernière modification"
// is the longest), also the last one (which otherwise takes the rest of the
// width) and also when Qt's dialog brings back the narrower columns that an
// earlier run left in the user's settings; the dialog shows them all.
TEST_F(FileDialogTest, ColumnsAreWideEnoughForTheirFrenchHeaders)
{
    // Qt keeps the dialog's state in the user's settings: here a folder of
    // the test's own, first holding what Qt's own sizes leave there.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(Folder / "config"));
    {
        QFileDialog earlier;
        earlier.setOption(QFileDialog::DontUseNativeDialog);
        if (auto* tree = earlier.findChild<QTreeView*>("treeView"))
            tree->header()->resizeSection(3, 60);
    }
    WriteBytes(Folder / "kilo.bin", std::vector<uint8_t>(2048, 0xFF));
    Run(false, [&](QFileDialog* files) {
        DetailsOf(files, "kilo.bin");
        auto* tree = files->findChild<QTreeView*>("treeView");
        ASSERT_NE(tree, nullptr);
        QHeaderView* header = tree->header();
        header->setStretchLastSection(false);
        EXPECT_EQ(tree->model()->headerData(3, Qt::Horizontal).toString().toStdString(), "Dernière modification");
        for (int column = 1; column < 4; ++column) {
            SCOPED_TRACE(tree->model()->headerData(column, Qt::Horizontal).toString().toStdString());
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
        }
        EXPECT_LE(header->length(), tree->viewport()->width());
        files->reject();
    });
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

// Ends the test program with a message when what it guards has not ended
// in time: a dialog that keeps the interface thread waiting never returns,
// and no assertion would ever run.
class TWatchdog {
public:
    TWatchdog(std::string what, int ms)
        : Thread([this, what, ms] {
              std::unique_lock<std::mutex> lock(Mutex);
              if (!Ended.wait_for(lock, std::chrono::milliseconds(ms), [this] { return Finished; })) {
                  std::fprintf(stderr, "%s: not over after %d ms, the interface thread is kept waiting\n",
                               what.c_str(), ms);
                  std::fflush(stderr);
                  std::_Exit(1);
              }
          })
    {
    }
    ~TWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(Mutex);
            Finished = true;
        }
        Ended.notify_all();
        Thread.join();
    }
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;

private:
    std::mutex Mutex;
    std::condition_variable Ended;
    bool Finished = false;
    std::thread Thread;
};

void PressCancel(QFileDialog* files)
{
    for (QDialogButtonBox* box : files->findChildren<QDialogButtonBox*>())
        if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel))
            cancel->click();
}

// A file's type is told by its name: a file named as no type is, whatever
// its first bytes are, is of the type of any file, and one named .png is
// an image even when it holds text. The dialogs read no file to tell.
TEST_F(FileDialogTest, TypesAreToldByNameNeverByContent)
{
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    WriteBytes(Folder / "picture", png);
    WriteBytes(Folder / "words.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    const QMimeDatabase types;
    const QString anyFile = types.mimeTypeForName("application/octet-stream").comment();
    const QString image = types.mimeTypeForName("image/png").comment();
    ASSERT_NE(anyFile, image);
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        QStringList picture, words;
        Run(save, [&](QFileDialog* files) {
            files->setNameFilter("*");
            picture = DetailsOf(files, "picture");
            words = DetailsOf(files, "words.png");
            files->reject();
        });
        ASSERT_EQ(picture.size(), 4);
        ASSERT_EQ(words.size(), 4);
        EXPECT_EQ(picture[2].toStdString(), anyFile.toStdString());
        EXPECT_EQ(words[2].toStdString(), image.toStdString());
    }
}

// Root may read files that never answer (/proc/kmsg waits for the kernel's
// next message), FIFOs wait for a writer, devices for their device. Typed
// into either dialog, their folders are listed with every detail of what
// is shown (FIFOs and devices are not), and Annuler still closes the dialog.
TEST_F(FileDialogTest, SystemFoldersTypedInTheNameFieldAreListedAndCancelled)
{
    const std::string special = Folder / "special";
    ASSERT_EQ(mkdir(special.c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((special + "/tube").c_str(), 0644), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(mknod((special + "/zero").c_str(), S_IFCHR | 0644, makedev(1, 5)), 0);
    }
    WriteBytes(special + "/wave.bin", std::vector<uint8_t>(2048, 0xFF));
    struct Case {
        std::string folder;          // as typed
        std::vector<QString> shown;  // entries whose details must come
    };
    const Case cases[] = {
        {"/proc/", {geteuid() == 0 ? "kmsg" : "self", "meminfo"}},
        {special + "/", {"wave.bin"}},
        {"/dev/", {"pts"}},
    };
    for (bool save : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(save ? "save, " : "open, ") + c.folder);
            TWatchdog watchdog(std::string(save ? "Enregistrer sous " : "Ouvrir ") + c.folder, 120000);
            std::vector<QStringList> details;
            QString folder;
            const int result = Run(save, [&](QFileDialog* files) {
                files->setNameFilter("*");  // every entry listed, not only images
                TypeAndConfirm(files, QString::fromStdString(c.folder));
                folder = files->directory().absolutePath() + "/";
                for (const QString& name : c.shown)
                    details.push_back(DetailsOf(files, name));
                PressCancel(files);
            });
            EXPECT_EQ(folder.toStdString(), c.folder);
            ASSERT_EQ(details.size(), c.shown.size());
            for (size_t i = 0; i < details.size(); ++i) {
                SCOPED_TRACE(c.shown[i].toStdString());
                ASSERT_EQ(details[i].size(), 4);
                EXPECT_FALSE(details[i][2].isEmpty());
            }
            EXPECT_EQ(result, IDCANCEL);
        }
    }
}

}  // namespace
