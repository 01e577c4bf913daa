import QtQuick
import Kirt

// One glyph of the icon font, centred in a square of `size`. The common icon font carries every
// glyph of the icon set, so tag icons outside the common names draw from it as well.
Text {
    id: root

    property string glyph
    property real size: 16
    // The full icon set, loaded on demand, draws the same glyphs as "lucide_full".
    property string family: "lucide"

    text: root.glyph
    width: root.size
    height: root.size
    font.family: root.family
    font.pixelSize: root.size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    color: Theme.textPrimary
}
