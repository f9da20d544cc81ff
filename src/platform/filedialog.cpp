// The common open and save dialogs on Qt's own (non-native) file dialog,
// which behaves the same everywhere.
#include "filedialog.h"

#include <QDir>
#include <QFileDialog>
#include <cstring>

namespace {

char* Copy(const char* text)
{
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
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

}  // namespace

TOpenSaveDialog::TData::TData(uint32_t flags, const char* filter, char* customFilter, const char* initialDir,
                              const char* defExt, int maxPath)
    : Flags(flags),
      FileName(nullptr),
      MaxPath(maxPath > 0 ? maxPath : 1),
      Filter(Copy(filter)),
      CustomFilter(Copy(customFilter)),
      InitialDir(Copy(initialDir)),
      DefExt(Copy(defExt))
{
    FileName = new char[static_cast<size_t>(MaxPath)]();
}

TOpenSaveDialog::TData::~TData()
{
    delete[] FileName;
    delete[] Filter;
    delete[] CustomFilter;
    delete[] InitialDir;
    delete[] DefExt;
}

TOpenSaveDialog::TOpenSaveDialog(TWindow* parent, TData& data, bool save) : Parent(parent), Data(data), Save(save)
{
}

int TOpenSaveDialog::Run()
{
    QWidget* owner = Parent && Parent->OuterWidget() ? Parent->OuterWidget()->window() : nullptr;
    QFileDialog dialog(owner);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (Save) {
        // A name typed for a new file need not exist; Qt asks before
        // replacing one that does.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode((Data.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    const QStringList filters = NameFilters(Data.Filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    const bool hasDir = Data.InitialDir && Data.InitialDir[0];
    dialog.setDirectory(hasDir ? QString::fromUtf8(Data.InitialDir) : QDir::currentPath());
    if (Data.DefExt && Data.DefExt[0])
        dialog.setDefaultSuffix(QString::fromUtf8(Data.DefExt));
    if (Data.FileName[0])
        dialog.selectFile(QString::fromUtf8(Data.FileName));

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return IDCANCEL;
    const QByteArray path = QDir::toNativeSeparators(dialog.selectedFiles().first()).toUtf8();
    if (path.size() + 1 > Data.MaxPath)
        return IDCANCEL;  // a path that does not fit counts as none chosen
    std::memcpy(Data.FileName, path.constData(), static_cast<size_t>(path.size()) + 1);
    return IDOK;
}

TFileOpenDialog::TFileOpenDialog(TWindow* parent, TData& data, TResId, const char*, TModule*)
    : TOpenSaveDialog(parent, data, false)
{
}

int TFileOpenDialog::Execute()
{
    return Run();
}

TFileSaveDialog::TFileSaveDialog(TWindow* parent, TData& data, TResId, const char*, TModule*)
    : TOpenSaveDialog(parent, data, true)
{
}

int TFileSaveDialog::Execute()
{
    return Run();
}
