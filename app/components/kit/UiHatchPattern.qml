import QtQuick
import Kirt

// Diagonal lines over a rounded area, laid over a block that shows between them (tentative
// meetings).
HatchPainter {
    id: root

    anchors.fill: parent
}
