// The open and save dialogs on real folders.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <algorithm>
#include <cstring>
#include <string>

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
        field->setFocus();
        field->setText(name);
    }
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
    EXPECT_EQ(seen.mode, QFileDialog::ExistingFile);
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

TEST_F(FileDialogTest, PathLongerThanTheBufferCountsAsNotChosen)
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
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_STREQ(small.FileName, "old");
}

}  // namespace
