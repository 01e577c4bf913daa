#pragma once

namespace kirt {

// How screens size themselves from the width of the window that hosts them.

// True when the window is too narrow for side-by-side layouts (below 720; 720 itself is wide).
bool isCompactLayout(double windowWidth);
// A side panel takes the whole of a compact window, else the width it wants.
double sidePanelWidth(double windowWidth, double wanted);
// The wanted width of a dialog, but at most the window width less a 16 px margin each side.
double fitDialogWidth(double windowWidth, double wanted);

} // namespace kirt
