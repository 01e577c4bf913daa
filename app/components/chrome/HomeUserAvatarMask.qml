import QtQuick
import Qt5Compat.GraphicalEffects

// The user's picture cut to its circle. Loaded by its address only once a picture has come, so
// the graphical effects stay out of the window's start.
OpacityMask {
}
