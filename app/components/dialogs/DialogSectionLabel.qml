import QtQuick
import Kirt

// The small title over a section of a completion dialog.
Text {
    font.family: Theme.fontFamily
    font.pixelSize: 12
    font.weight: 600
    color: Theme.textMuted
    bottomPadding: 2
}
