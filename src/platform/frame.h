// The application object and the main frame.
#pragma once

#include <memory>

#include "window.h"

class TFrameWindow : public TWindow {
public:
    // Owns its client and fills its client area with it. The frame takes
    // the layer's default size: it never shrinks to its client.
    TFrameWindow(TWindow* parent, const char* title, TWindow* client, bool shrinkToClient = false,
                 TModule* module = nullptr);
    ~TFrameWindow() override;

    TWindow* GetClientWindow() const { return Client.get(); }

    virtual bool AssignMenu(TResId menuId);  // builds the menu from the resource
    bool SetIcon(TModule* module, TResId iconId);

    void Create() override;
    bool CanClose() override;  // asks the client

    DECLARE_RESPONSE_TABLE(TFrameWindow);

protected:
    // Commands go to the client's table first, then the frame's.
    bool Route(TEventInfo& ev) override;

private:
    friend class TApplication;
    std::unique_ptr<TWindow> Client;
    struct TFrameImpl;
    std::unique_ptr<TFrameImpl> Impl;
};

class TApplication : public TModule, public TEventHandler {
public:
    // The layer's start-up has already filled in the program's module.
    explicit TApplication(const char* name = nullptr, TModule*& module = ::Module);
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // InitMainWindow, create and show the main window, dispatch messages
    // until it has closed; returns the exit status.
    virtual int Run();
    virtual void InitMainWindow();

    void SetMainWindow(TFrameWindow* frame);  // takes ownership
    TFrameWindow* GetMainWindow() const { return MainWindow.get(); }

private:
    std::unique_ptr<TFrameWindow> MainWindow;
};

// The program's entry, called by the layer's main once Qt is up.
int OwlMain(int argc, char* argv[]);
