import QtQuick
import Kirt

// One glyph of the icon font, centred in a square of `size`.
Text {
    id: root

    property string glyph
    property real size: 16
    property bool fullSet: false

    text: root.glyph
    width: root.size
    height: root.size
    font.family: root.fullSet ? "lucide_full" : "lucide"
    font.pixelSize: root.size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    color: Theme.textPrimary
}
