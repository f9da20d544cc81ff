// The common open and save dialogs.
#pragma once

#include <memory>

#include "window.h"

class TOpenSaveDialog {
public:
    class TData {
    public:
        // filter: "description|pattern|" pairs
        TData(uint32_t flags = 0, const char* filter = nullptr, char* customFilter = nullptr,
              const char* initialDir = nullptr, const char* defExt = nullptr, int maxPath = 4096);
        TData(const TData&) = delete;
        TData& operator=(const TData&) = delete;

        // The texts are the data's own copies (null where none was given);
        // the custom filter is the caller's, which the dialog does not use.
        uint32_t Flags;
        char* FileName;  // the chosen path, MaxPath bytes, UTF-8
        int MaxPath;
        char* Filter;
        char* CustomFilter;
        char* InitialDir;
        char* DefExt;

    private:
        std::unique_ptr<char[]> FileNameBuffer, FilterText, InitialDirText, DefExtText;
    };

    virtual ~TOpenSaveDialog() = default;
    TOpenSaveDialog(const TOpenSaveDialog&) = delete;
    TOpenSaveDialog& operator=(const TOpenSaveDialog&) = delete;

    // Returns IDOK (1) when a file was chosen, its path then in the data.
    virtual int Execute();

protected:
    TOpenSaveDialog(TWindow* parent, TData& data, bool save);
    TWindow* Parent;
    TData& Data;

private:
    bool Save;
};

class TFileOpenDialog : public TOpenSaveDialog {
public:
    TFileOpenDialog(TWindow* parent, TData& data, TResId templateId = 0, const char* title = nullptr,
                    TModule* module = nullptr);
};

class TFileSaveDialog : public TOpenSaveDialog {
public:
    TFileSaveDialog(TWindow* parent, TData& data, TResId templateId = 0, const char* title = nullptr,
                    TModule* module = nullptr);
};
