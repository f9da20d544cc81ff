// The common open and save dialogs on Qt's own (non-native) file dialog,
// which behaves the same everywhere.
#include "filedialog.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTreeView>
#include <algorithm>
#include <cstring>

#include "window_p.h"

namespace {

std::unique_ptr<char[]> Copy(const char* text)
{
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    auto copy = std::make_unique<char[]>(n);
    std::memcpy(copy.get(), text, n);
    return copy;
}

// "description|pattern|..." as Qt's "description (pattern)" filters; Qt
// shows only the description (HideNameFilterDetails) and matches the pattern.
QStringList NameFilters(const char* filter)
{
    QStringList filters;
    if (!filter)
        return filters;
    const QStringList parts = QString::fromUtf8(filter).split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters.append(parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters;
}

// A path as the dialog shows it, as the system names it. Qt shows a name
// that is not UTF-8 with replacement characters and cannot give it back,
// so such a name is looked up among the folder's own entries.
// FIXME: Qt 6.4's folder listing skips names that are not UTF-8, so such a
// file reaches us only as the dialog's initial name, never by a pick in the
// list; showing it there needs a file model of our own.
QByteArray OnDisk(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat st;
    if (!path.contains(QChar::ReplacementCharacter) || lstat(encoded.constData(), &st) == 0)
        return encoded;
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.path());
    QByteArray found;
    if (DIR* dir = opendir(folder.constData())) {
        while (dirent* entry = readdir(dir)) {
            if (QFile::decodeName(entry->d_name) != info.fileName())
                continue;
            if (!found.isEmpty()) {
                found.clear();  // two names look the same: neither is surely the one
                break;
            }
            found = entry->d_name;
        }
        closedir(dir);
    }
    return found.isEmpty() ? encoded : folder + '/' + found;
}

bool Exists(const QByteArray& file, bool* isFolder = nullptr)
{
    struct stat st;
    const bool exists = stat(file.constData(), &st) == 0;
    if (isFolder)
        *isFolder = exists && S_ISDIR(st.st_mode);
    return exists;
}

// The columns of Qt's file model.
enum TFileColumn { NameColumn, SizeColumn, TypeColumn, TimeColumn, ColumnCount };

// A size as French writes it: 0 and 1 in the singular, and the binary
// multiples from 1024 on with the program's locale.
QString SizeText(qint64 bytes)
{
    if (bytes >= 1024)
        return QLocale().formattedDataSize(bytes);
    return QStringLiteral("%1 %2").arg(bytes).arg(bytes < 2 ? QStringLiteral("octet") : QStringLiteral("octets"));
}

// Qt's file model writes sizes and dates in the system's locale, which
// LANG sets; the program's are French whatever LANG says.
class TFrenchDetails final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case SizeColumn:
            return files->isDir(source) ? QIdentityProxyModel::data(index, role) : SizeText(files->size(source));
        case TimeColumn:
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

// Qt sizes the columns for English headers and C-locale samples; each one
// here is at least as wide as its French header and a long sample.
void WidenColumns(QTreeView& tree)
{
    QHeaderView* header = tree.header();
    const QFontMetrics fm(tree.font());
    const int cellMargins = 2 * (tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1) + 8;
    const QString samples[ColumnCount] = {
        QString(),
        SizeText(999 * 1024 + 1000),
        QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
        QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58)), QLocale::ShortFormat),
    };
    for (int column = SizeColumn; column < ColumnCount; ++column) {
        const int wanted = std::max(header->sectionSizeHint(column), fm.horizontalAdvance(samples[column]) + cellMargins);
        if (header->sectionSize(column) < wanted)
            header->resizeSection(column, wanted);
    }
}

// How much wider the list must be to show every column, a vertical
// scroll bar beside them.
int MissingWidth(const QTreeView& tree)
{
    int columns = 0;
    for (int column = 0; column < ColumnCount; ++column)
        columns += tree.header()->sectionSize(column);
    const int room = tree.viewport()->width() - (tree.verticalScrollBar()->isVisible()
                                                     ? 0
                                                     : tree.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    return std::max(0, columns - room);
}

// Types and icons by a file's kind and name alone. Qt's own provider (and a
// desktop's, through Qt's platform theme) reads the first bytes of a file
// whose name does not tell its type, on the interface thread, and a file
// such as /proc/kmsg (which root may read) keeps that read waiting for
// good: the dialog, and the program with it, would never answer again. No
// file is opened here.
class TNameOnlyTypes final : public QFileIconProvider {
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return icon(Drive);
        if (info.isSymLink())
            return QApplication::style()->standardIcon(info.isDir() ? QStyle::SP_DirLinkIcon : QStyle::SP_FileLinkIcon);
        return icon(info.isDir() ? Folder : File);
    }

    // A folder, a drive or a dangling link by its kind; a device, a FIFO or
    // a socket by its kind too, as the system tells it (a look, no read); a
    // file by its name.
    QString type(const QFileInfo& info) const override
    {
        if (info.isRoot() || info.isDir() || !info.exists())
            return QFileIconProvider::type(info);
        const QMimeType mime = Types.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeDatabase Types;
};

// One for every dialog: Qt's model keeps a pointer to it, also while the
// dialog is being destroyed.
QAbstractFileIconProvider* NameOnlyTypes()
{
    static TNameOnlyTypes provider;
    return &provider;
}

// Qt's dialog reads quotes in the typed text as a list of files and adds
// the default extension to a name that exists without one. Here the text
// is one literal name, relative to the dialog's folder; Open takes a file
// that exists as typed, and the extension is added only when it does not.
class TChooser : public QFileDialog {
public:
    TChooser(QWidget* parent, bool mustExist) : QFileDialog(parent), MustExist(mustExist)
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setIconProvider(NameOnlyTypes());
        setProxyModel(new TFrenchDetails(this));
        if (auto* tree = List())
            WidenColumns(*tree);
    }

    QByteArray Chosen;  // the accepted file; empty when Qt's own handling accepted

protected:
    // Laid out but not yet on the screen: as wide as the columns need, as
    // far as the screen has room, still centred where Qt put it.
    void showEvent(QShowEvent* e) override
    {
        QFileDialog::showEvent(e);
        const QTreeView* tree = List();
        const QScreen* shownOn = screen();
        if (!tree || !shownOn || e->spontaneous())
            return;
        const QRect room = shownOn->availableGeometry();
        const int wider = std::min(MissingWidth(*tree), room.width() - frameGeometry().width());
        if (wider <= 0)
            return;
        resize(width() + wider, height());
        move(std::max(room.left(), x() - wider / 2), y());
    }

    void accept() override
    {
        auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = field ? field->text() : QString();
        if (typed.isEmpty()) {
            QFileDialog::accept();
            return;
        }
        QString path = typed;
        if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
            path = QDir::homePath() + path.mid(1);
        if (QDir::isRelativePath(path))
            path = directory().absolutePath() + QLatin1Char('/') + path;
        QByteArray file = OnDisk(path);
        bool isFolder = false;
        bool exists = Exists(file, &isFolder);
        const bool save = acceptMode() == AcceptSave;
        if (!isFolder && !defaultSuffix().isEmpty() && !QFileInfo(path).fileName().contains(QLatin1Char('.')) &&
            (save || !exists)) {
            path += QLatin1Char('.') + defaultSuffix();
            file = OnDisk(path);
            exists = Exists(file, &isFolder);
        }
        if (isFolder) {
            setDirectory(path);
            field->clear();
            return;
        }
        const QString name = QFileInfo(path).fileName();
        if (!save && MustExist && !exists) {
            QMessageBox::warning(
                this, windowTitle(),
                QFileDialog::tr("%1\nFile not found.\nPlease verify the correct file name was given.").arg(name));
            return;
        }
        if (save && exists &&
            QMessageBox::warning(this, windowTitle(),
                                 QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(name),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
        Chosen = file;
        QDialog::accept();
    }

private:
    QTreeView* List() const { return findChild<QTreeView*>(QStringLiteral("treeView")); }

    bool MustExist;
};

}  // namespace

TOpenSaveDialog::TData::TData(uint32_t flags, const char* filter, char* customFilter, const char* initialDir,
                              const char* defExt, int maxPath)
    : Flags(flags),
      MaxPath(maxPath > 0 ? maxPath : 1),
      FileNameBuffer(std::make_unique<char[]>(static_cast<size_t>(MaxPath))),
      FilterText(Copy(filter)),
      InitialDirText(Copy(initialDir)),
      DefExtText(Copy(defExt))
{
    FileName = FileNameBuffer.get();
    Filter = FilterText.get();
    CustomFilter = customFilter;
    InitialDir = InitialDirText.get();
    DefExt = DefExtText.get();
}

TOpenSaveDialog::TOpenSaveDialog(TWindow* parent, TData& data, bool save) : Parent(parent), Data(data), Save(save)
{
}

int TOpenSaveDialog::Execute()
{
    QWidget* owner = Parent && OuterWidgetOf(*Parent) ? OuterWidgetOf(*Parent)->window() : nullptr;
    TChooser dialog(owner, (Data.Flags & OFN_FILEMUSTEXIST) != 0);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // Any name may be typed; whether it must exist is checked on accepting,
    // by the rules above, not by Qt's.
    dialog.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = NameFilters(Data.Filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    const bool hasDir = Data.InitialDir && Data.InitialDir[0];
    dialog.setDirectory(hasDir ? QFile::decodeName(Data.InitialDir) : QDir::currentPath());
    if (Data.DefExt && Data.DefExt[0])
        dialog.setDefaultSuffix(QString::fromUtf8(Data.DefExt));
    if (Data.FileName[0])
        dialog.selectFile(QFile::decodeName(Data.FileName));

    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    QByteArray path = dialog.Chosen;
    if (path.isEmpty()) {
        if (dialog.selectedFiles().isEmpty())
            return IDCANCEL;
        path = QFile::encodeName(dialog.selectedFiles().first());
    }
    // A path that does not fit is longer than any the system takes: it is
    // handed back as the empty name, which no file can be opened or created
    // under, so the command tells the user the file could not be used.
    if (path.size() + 1 > Data.MaxPath)
        path.clear();
    std::memcpy(Data.FileName, path.constData(), static_cast<size_t>(path.size()) + 1);
    return IDOK;
}

TFileOpenDialog::TFileOpenDialog(TWindow* parent, TData& data, TResId, const char*, TModule*)
    : TOpenSaveDialog(parent, data, false)
{
}

TFileSaveDialog::TFileSaveDialog(TWindow* parent, TData& data, TResId, const char*, TModule*)
    : TOpenSaveDialog(parent, data, true)
{
}
