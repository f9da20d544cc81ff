// Inside the layer: what the dialog builder leaves on its controls for the
// control messages.
#pragma once

#include <QWidget>

#include "types.h"

namespace dlgctl {

inline constexpr char IdProperty[] = "zandrelControlId";  // int: the template's identifier
inline constexpr char SortedProperty[] = "zandrelSorted";  // bool, on list boxes with LBS_SORT
// bool, on a window while EnableWindow disables the control that has its
// focus: the focus is not moved on to the next control, as Qt would; the
// window keeps it with no control focused, so keys go to no control, Tab
// goes on to the next tab stop and Enter presses the default button.
inline constexpr char KeepFocusProperty[] = "zandrelKeepFocus";

inline HWND ToHandle(QWidget* w)
{
    return reinterpret_cast<HWND>(w);
}

inline QWidget* FromHandle(HWND h)
{
    return reinterpret_cast<QWidget*>(h);
}

}  // namespace dlgctl
