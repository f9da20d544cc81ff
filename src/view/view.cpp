/*
 * Ties window messages and menu commands to the view's handlers, and owns the pen, brushes and
 * device context the view draws with. The constructor makes what needs no window; SetupWindow then
 * creates the DC, and from its clip box ComputeVisibleColumns derives the column count and the
 * scroll range. BaseLine reads the clip box again at each call, so it follows a resize.
 */
#include "view.h"

#include "state/state.h"
#include "res/resources.h"

// A row gives either a message or, after 0, a command id; the decoder in the third column must fit
// the handler's arguments, and the row of zeros comes last.
DEFINE_RESPONSE_TABLE1(TMyWindow, TWindow)
    {WM_MOVE,        0,              v_POINT_Dispatch,   &TMyWindow::EvMove},
    {WM_SIZE,        0,              v_U_POINT_Dispatch, &TMyWindow::EvSize},
    {WM_LBUTTONDOWN, 0,              v_U_POINT_Dispatch, &TMyWindow::EvLButtonDown},
    {WM_MOUSEMOVE,   0,              v_U_POINT_Dispatch, &TMyWindow::EvMouseMove},
    {WM_LBUTTONUP,   0,              v_U_POINT_Dispatch, &TMyWindow::EvLButtonUp},
    {WM_HSCROLL,     0,              v_U_U_W_Dispatch,   &TMyWindow::EvHScroll},
    {0,              CMD_NEW,        v_Dispatch,         &TMyWindow::CmNew},
    {0,              CMD_OPEN,       v_Dispatch,         &TMyWindow::CmFileOpen},
    {0,              CMD_SAVE,       v_Dispatch,         &TMyWindow::CmFileSave},
    {0,              CMD_SAVEAS,     v_Dispatch,         &TMyWindow::CmFileSaveAs},
    {0,              CMD_EDIT,       v_Dispatch,         &TMyWindow::CmEdit},
    {0,              CMD_SELECTTYPE, v_Dispatch,         &TMyWindow::CmSelectType},
    {0,              CMD_SELECTPAGE, v_Dispatch,         &TMyWindow::CmSelectPage},
    {0,              CMD_ABOUT,      v_Dispatch,         &TMyWindow::CmAbout},
    {0,              CMD_EXIT,       v_Dispatch,         &TMyWindow::CmExit},
    {0,              0,              nullptr,            nullptr},
END_RESPONSE_TABLE;

namespace {

// The bars' colours are shared with the tool's plots.
TColor ColourOf(const TBarColour& c)
{
    return TColor(c.Red, c.Green, c.Blue);
}

} // namespace

TMyWindow::TMyWindow(TWindow* parent)
    : TWindow(parent, nullptr, nullptr)
{
    PenWidth = 1;
    // Null until SetupWindow; Paint, EvSize and EvMouseMove return early while it is.
    DC = nullptr;
    BlackPen = new TPen(ColourOf(EDGE_COLOUR), PenWidth);
    PeriodBrush = new TBrush(ColourOf(PERIOD_COLOUR));
    OutsideBrush = new TBrush(ColourOf(OUTSIDE_COLOUR));
    IsNewFile = 1;
    IsDirty = 0;
    FileData = new TOpenSaveDialog::TData(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                                          "Fichier Binaire (*.BIN)|*.bin|", nullptr, "", "BIN");
    NbVisible = 0;
    ScrollMax = 0;
}

// The DC goes first, so no pen is deleted while still selected into it.
TMyWindow::~TMyWindow()
{
    delete DC;
    delete BlackPen;
    delete PeriodBrush;
    delete OutsideBrush;
    delete FileData;
}

void TMyWindow::SetupWindow()
{
    TWindow::SetupWindow();
    DC = new TClientDC(*this);
    DC->SelectObject(*BlackPen);
    ComputeVisibleColumns();
    ShowScrollBar(SB_HORZ, true);
    SetScrollRange(SB_HORZ, 0, ScrollMax, true);
    xorg = 0;
    SetScrollPos(SB_HORZ, xorg, true);
}

void TMyWindow::ComputeVisibleColumns()
{
    TRect clip;
    DC->GetClipBox(clip);
    NbVisible = static_cast<int16_t>((clip.right - clip.left) / COLUMN_WIDTH);
    // The origin that puts the last sample at the right edge: with xmax 255 and 100 visible
    // columns it is 156, so 156 to 255 show. With 300 visible it would be -44, hence the floor at
    // 0.
    ScrollMax = static_cast<int16_t>(xmax + 1 - NbVisible);
    if (ScrollMax < 0)
        ScrollMax = 0;
}

int16_t TMyWindow::BaseLine() const
{
    TRect clip;
    DC->GetClipBox(clip);
    return static_cast<int16_t>(clip.Height() - BASELINE_MARGIN);
}
