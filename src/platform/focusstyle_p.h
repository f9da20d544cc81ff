// Inside the layer: how the keyboard focus and the default push button are
// drawn in every window of the program.
#pragma once

// Puts a style over Qt's own that marks the focused control with a dotted
// rectangle and the default push button with a heavier border.
void InstallFocusStyle();
