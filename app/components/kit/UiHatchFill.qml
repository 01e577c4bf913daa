import QtQuick
import Kirt

// Fills the space its parent gives it with a background colour crossed by diagonal lines, for
// time that has no colour of its own.
UiHatchPainter {
    id: root

    anchors.fill: parent
}
