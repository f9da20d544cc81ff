// Inside the layer: what the dialog builder leaves on its controls for the
// control messages.
#pragma once

#include <QWidget>

#include "types.h"

namespace dlgctl {

inline constexpr char IdProperty[] = "zandrelControlId";  // int: the template's identifier
inline constexpr char SortedProperty[] = "zandrelSorted";  // bool, on list boxes with LBS_SORT

inline HWND ToHandle(QWidget* w)
{
    return reinterpret_cast<HWND>(w);
}

inline QWidget* FromHandle(HWND h)
{
    return reinterpret_cast<QWidget*>(h);
}

}  // namespace dlgctl
