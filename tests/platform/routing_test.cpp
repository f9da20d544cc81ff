// Response tables: lookup order, commands against messages, decoders, and
// the default handling of what no table names.
#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace {

// Sends messages to small window classes whose handlers write a line to a log, and compares that
// log with the line the right handler would leave. A response table pairs a message, or a command
// identifier when the message field is 0, with a handler and a dispatcher that unpacks WPARAM and
// LPARAM. The search begins in the most derived table and moves on to the base's; what no table
// takes ends in DefaultProcessing(), which two of the classes override to record it. The last
// tests cover a frame with its client, a window that supplies its own widget, and handles.
constexpr UINT CmdShared = 10;
constexpr UINT CmdBaseOnly = 11;
constexpr UINT CmdSize = 5;  // the same number as WM_SIZE

class TBaseWin : public TWindow {
public:
    TBaseWin() : TWindow(nullptr) {}

    std::vector<std::string> Log;
    // Send() clears Log but not this list, so it gathers the unhandled messages of a whole test,
    // in order.
    std::vector<UINT> Defaults;

    void CmShared() { Log.push_back("base shared"); }
    void CmBaseOnly() { Log.push_back("base only"); }
    void EvRButtonDown(UINT, const TPoint&) { Log.push_back("base rbutton"); }

    DECLARE_RESPONSE_TABLE(TBaseWin);

protected:
    // Records the message, then still hands it to TWindow, so the normal default takes place.
    // TDerivedWin inherits this.
    LRESULT DefaultProcessing(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        Defaults.push_back(msg);
        return TWindow::DefaultProcessing(msg, wParam, lParam);
    }
};

// The order matters to the tests: one of them expects CmdBaseOnly at index 1.
DEFINE_RESPONSE_TABLE1(TBaseWin, TWindow)
    {0, CmdShared, v_Dispatch, &TBaseWin::CmShared},
    {0, CmdBaseOnly, v_Dispatch, &TBaseWin::CmBaseOnly},
    {WM_RBUTTONDOWN, 0, v_U_POINT_Dispatch, &TBaseWin::EvRButtonDown},
    {0, 0, nullptr, nullptr},
END_RESPONSE_TABLE;

class TDerivedWin : public TBaseWin {
public:
    void CmShared() { Log.push_back("derived shared"); }
    // Listed second under the same identifier as CmShared(), so that a search running past the
    // first match would show in the log.
    void CmSharedAgain() { Log.push_back("derived shared again"); }
    void CmSize() { Log.push_back("command 5"); }
    void CmHidden() { Log.push_back("after the end"); }

    void EvMove(const TPoint& p) { Log.push_back("move " + Str(p)); }
    // Uses the same dispatcher as the mouse handlers, though it takes a TSize: LPARAM packs two
    // 16-bit values either way.
    void EvSize(UINT type, const TSize& s)
    {
        Log.push_back("size " + std::to_string(type) + " " + std::to_string(s.cx) + "x" + std::to_string(s.cy));
    }
    void EvMouseMove(UINT keys, const TPoint& p) { Log.push_back("mouse " + std::to_string(keys) + " " + Str(p)); }
    void EvHScroll(UINT code, UINT pos, HWND wnd)
    {
        Log.push_back("scroll " + std::to_string(code) + " " + std::to_string(pos) + " " +
                      std::to_string(reinterpret_cast<uintptr_t>(wnd)));
    }
    void EvLButtonUp() { Log.push_back("lbutton up"); }

    DECLARE_RESPONSE_TABLE(TDerivedWin);

private:
    static std::string Str(const TPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
};

// Find's test expects WM_HSCROLL at index 3, so new entries must not go before it. The CmHidden
// entry sits after the all-zero terminator on purpose, to show that the search stops there.
DEFINE_RESPONSE_TABLE1(TDerivedWin, TBaseWin)
    {WM_MOVE, 0, v_POINT_Dispatch, &TDerivedWin::EvMove},
    {WM_SIZE, 0, v_U_POINT_Dispatch, &TDerivedWin::EvSize},
    {WM_MOUSEMOVE, 0, v_U_POINT_Dispatch, &TDerivedWin::EvMouseMove},
    {WM_HSCROLL, 0, v_U_U_W_Dispatch, &TDerivedWin::EvHScroll},
    {WM_LBUTTONUP, 0, v_Dispatch, &TDerivedWin::EvLButtonUp},
    {0, CmdShared, v_Dispatch, &TDerivedWin::CmShared},
    {0, CmdShared, v_Dispatch, &TDerivedWin::CmSharedAgain},
    {0, CmdSize, v_Dispatch, &TDerivedWin::CmSize},
    {0, 0, nullptr, nullptr},
    {0, 77, v_Dispatch, &TDerivedWin::CmHidden},
END_RESPONSE_TABLE;

// The log is passed separately because TWindow has none. It is emptied first, so the copy returned
// holds just the lines this one message caused.
std::vector<std::string> Send(TWindow& w, UINT msg, WPARAM wParam, LPARAM lParam, std::vector<std::string>& log)
{
    log.clear();
    w.SendMessage(msg, wParam, lParam);
    return log;
}

using Strings = std::vector<std::string>;

TEST(Routing, OwnEntriesComeBeforeTheBaseAndTheFirstMatchWins)
{
    TDerivedWin w;
    EXPECT_EQ(Send(w, WM_COMMAND, CmdShared, 0, w.Log), Strings{"derived shared"});
    EXPECT_EQ(Send(w, WM_COMMAND, CmdBaseOnly, 0, w.Log), Strings{"base only"});
    EXPECT_EQ(Send(w, WM_RBUTTONDOWN, 0, 0, w.Log), Strings{"base rbutton"});
    // A message that a table handles must not reach the default as well.
    EXPECT_TRUE(w.Defaults.empty());
}

TEST(Routing, CommandsAndMessagesAreToldApartByTheMessageField)
{
    TDerivedWin w;
    // WM_SIZE and CmdSize are both 5, so only the message field can separate this call from the
    // next. The low word of LPARAM is the width: MAKELPARAM(3, 4) reads as 3x4.
    EXPECT_EQ(Send(w, WM_SIZE, 0, MAKELPARAM(3, 4), w.Log), Strings{"size 0 3x4"});
    EXPECT_EQ(Send(w, WM_COMMAND, CmdSize, 0, w.Log), Strings{"command 5"});

    // The command's identifier is the low word of WPARAM.
    EXPECT_EQ(Send(w, WM_COMMAND, MAKEWPARAM(CmdSize, 1), 0, w.Log), Strings{"command 5"});
}

TEST(Routing, UnhandledMessagesAndCommandsGetTheDefault)
{
    TDerivedWin w;
    EXPECT_TRUE(Send(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1), w.Log).empty());
    // An entry after the all-zero one is not part of the table.
    EXPECT_TRUE(Send(w, WM_COMMAND, 77, 0, w.Log).empty());
    EXPECT_TRUE(Send(w, WM_COMMAND, 999, 0, w.Log).empty());
    // The default is given the message, not the command: 77 and 999 both show up as WM_COMMAND.
    EXPECT_EQ(w.Defaults, (std::vector<UINT>{WM_LBUTTONDOWN, WM_COMMAND, WM_COMMAND}));
}

TEST(Routing, FindRecordsTheTargetAndTheEntry)
{
    TDerivedWin w;
    TEventInfo ev;
    ev.Msg = WM_HSCROLL;
    ASSERT_TRUE(w.Find(ev));
    EXPECT_EQ(ev.Object, &w);
    EXPECT_EQ(ev.Entry, &TDerivedWin::__entries[3]);

    TEventInfo none;
    none.Msg = WM_RBUTTONUP;
    EXPECT_FALSE(w.Find(none));
    // A failed search leaves no entry behind.
    EXPECT_EQ(none.Entry, nullptr);
}

TEST(Routing, AnEqualOperatorReplacesTheDefaultComparison)
{
    TDerivedWin w;
    // Matches any entry with the wanted identifier, message or not.
    const TEqualOperator byId = [](const TGenericTableEntry& e, const TEventInfo& ev) { return e.Id == ev.Id; };
    TEventInfo ev;
    ev.Msg = WM_SIZE;
    ev.Id = CmdBaseOnly;
    ASSERT_TRUE(w.Find(ev, byId));
    // Identifier 11 is in no entry of the derived table, so the search goes on to the base's,
    // where it has index 1. The default comparison would have stopped at the derived WM_SIZE
    // entry. The object is still the window searched, whichever class's table matched.
    EXPECT_EQ(ev.Entry, &TBaseWin::__entries[1]);
    EXPECT_EQ(ev.Object, &w);
}

struct TDecoderCase {
    // Becomes the end of the test's name, for which GoogleTest accepts only unique, non-empty
    // names of letters, digits and underscores.
    const char* Name;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    std::string Expected;
};

class Decoders : public ::testing::TestWithParam<TDecoderCase> {};

TEST_P(Decoders, HandTheHandlerItsArguments)
{
    const TDecoderCase& c = GetParam();
    TDerivedWin w;
    // The log must hold exactly one line, so a handler called twice fails too.
    EXPECT_EQ(Send(w, c.Msg, c.WParam, c.LParam, w.Log), Strings{c.Expected});
}

// Coordinates are read as signed 16-bit values: -5 travels as 0xFFFB and comes back as -5. A
// scroll position is unsigned, so 65535 stays 65535. MAKEWPARAM(5, 190) carries the code in its
// low word and the position in its high word, and the handle 0x1234 prints as 4660.
INSTANTIATE_TEST_SUITE_P(
    Routing, Decoders,
    ::testing::Values(
        TDecoderCase{"PointIsSigned", WM_MOVE, 99, MAKELPARAM(-5, 300), "move -5,300"},
        TDecoderCase{"PointExtremes", WM_MOVE, 0, MAKELPARAM(-32768, 32767), "move -32768,32767"},
        TDecoderCase{"UintAndPoint", WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(12, -1), "mouse 5 12,-1"},
        TDecoderCase{"UintAndSize", WM_SIZE, 2, MAKELPARAM(645, 300), "size 2 645x300"},
        TDecoderCase{"ScrollCodePositionHandle", WM_HSCROLL, MAKEWPARAM(5, 190), 0x1234, "scroll 5 190 4660"},
        TDecoderCase{"ScrollPositionIsUnsigned", WM_HSCROLL, MAKEWPARAM(1, 65535), 0, "scroll 1 65535 0"},
        TDecoderCase{"NoArguments", WM_LBUTTONUP, 123, 456, "lbutton up"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A client whose table holds a menu command that the frame handles too.
class TClient : public TWindow {
public:
    TClient() : TWindow(nullptr) {}
    // Must be set before any command arrives, since CmNew() follows it unchecked. The test points
    // it at the frame's log, so that one list tells which of the two answered.
    std::vector<std::string>* Log = nullptr;
    void CmNew() { Log->push_back("client 102"); }
    DECLARE_RESPONSE_TABLE(TClient);
};

DEFINE_RESPONSE_TABLE1(TClient, TWindow)
    {0, 102, v_Dispatch, &TClient::CmNew},
    {0, 0, nullptr, nullptr},
END_RESPONSE_TABLE;

class TFrame : public TFrameWindow {
public:
    TFrame(TClient* client) : TFrameWindow(nullptr, "routing", client) {}
    std::vector<std::string> Log;
    void CmNew() { Log.push_back("frame 102"); }
    void CmOwn() { Log.push_back("frame 300"); }
    DECLARE_RESPONSE_TABLE(TFrame);
};

DEFINE_RESPONSE_TABLE1(TFrame, TFrameWindow)
    {0, 102, v_Dispatch, &TFrame::CmNew},
    {0, 300, v_Dispatch, &TFrame::CmOwn},
    {0, 0, nullptr, nullptr},
END_RESPONSE_TABLE;

TEST(Routing, MenuCommandsReachTheClientsTableFirst)
{
    auto* client = new TClient;
    TFrame frame(client);
    client->Log = &frame.Log;
    // A single line shows that the client's entry keeps the frame's own 102 from running; 300,
    // which the client lacks, falls to the frame.
    EXPECT_EQ(Send(frame, WM_COMMAND, 102, 0, frame.Log), Strings{"client 102"});
    EXPECT_EQ(Send(frame, WM_COMMAND, 300, 0, frame.Log), Strings{"frame 300"});
}

// A window that brings its own widget, as a dialog does: no surface, and
// the table and the default hook still apply.
class TOwnWidgetWin : public TWindow {
public:
    TOwnWidgetWin() : TWindow(nullptr, "propre"), Own(std::make_unique<QWidget>())
    {
        // One widget serves as both outer and inner. It is set in the constructor, so Create()
        // finds it in place; ownership stays with Own.
        SetOuterWidget(Own.get(), Own.get());
    }
    int SetupCount = 0;
    std::vector<UINT> Defaults;
    std::vector<std::string> Log;
    void SetupWindow() override { ++SetupCount; }
    void CmOk() { Log.push_back("ok"); }
    DECLARE_RESPONSE_TABLE(TOwnWidgetWin);

protected:
    // Ends here without calling TWindow, so WM_CLOSE is recorded and nothing closes.
    LRESULT DefaultProcessing(UINT msg, WPARAM, LPARAM) override
    {
        Defaults.push_back(msg);
        return 0;
    }

private:
    // As a member it is destroyed before the TWindow base, whose destructor therefore runs when
    // the widget is already gone.
    std::unique_ptr<QWidget> Own;
};

DEFINE_RESPONSE_TABLE1(TOwnWidgetWin, TWindow)
    {0, 1, v_Dispatch, &TOwnWidgetWin::CmOk},
    {0, 0, nullptr, nullptr},
END_RESPONSE_TABLE;

TEST(Routing, AWindowWithItsOwnWidgetKeepsItAndRoutesAsAnyOther)
{
    TOwnWidgetWin w;
    w.Create();
    // The second call must change nothing: setup has run once.
    w.Create();
    EXPECT_EQ(w.SetupCount, 1);
    EXPECT_EQ(w.Surface(), nullptr);
    ASSERT_NE(WidgetOf(w), nullptr);
    EXPECT_EQ(WidgetOf(w), OuterWidgetOf(w));
    EXPECT_EQ(HandleOf(w), reinterpret_cast<HWND>(WidgetOf(w)));
    EXPECT_EQ(WindowOf(HandleOf(w)), &w);
    EXPECT_EQ(WidgetOf(w)->windowTitle(), QString("propre"));

    EXPECT_EQ(Send(w, WM_COMMAND, 1, 0, w.Log), Strings{"ok"});
    EXPECT_TRUE(Send(w, WM_COMMAND, 2, 0, w.Log).empty());
    w.SendMessage(WM_CLOSE);
    EXPECT_EQ(w.Defaults, (std::vector<UINT>{WM_COMMAND, WM_CLOSE}));
}

TEST(Routing, HandlesMapBackToTheirWindows)
{
    // Declared outside the block so that it outlives the window. After that it serves only as a
    // key to look up and is never dereferenced.
    HWND handle;
    {
        TBaseWin w;
        EXPECT_EQ(HandleOf(w), nullptr);
        w.Create();
        handle = HandleOf(w);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(reinterpret_cast<QWidget*>(handle), WidgetOf(w));
        EXPECT_EQ(WindowOf(handle), &w);
        // For this window the outer widget is distinct from the one behind the handle, and only
        // the latter maps back.
        EXPECT_EQ(WindowOf(reinterpret_cast<HWND>(OuterWidgetOf(w))), nullptr);
    }
    // Destroying the window must also remove its mapping, or the lookup would return a dangling
    // pointer.
    EXPECT_EQ(WindowOf(handle), nullptr);
    EXPECT_EQ(WindowOf(nullptr), nullptr);
}

}  // namespace
