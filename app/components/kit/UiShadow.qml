import QtQuick
import Kirt

// The soft shadow under a rounded rectangle of this item's size and corner radius: a picture
// painted once per radius, blur and colour and stretched as a nine-patch, so it needs no
// offscreen layer and no shader. Give it the theme's shadow tokens (color, offsetX, offsetY,
// blur) and place it under the shape, e.g. as the shape's child with z: -1.
Item {
    id: root

    property color color: "transparent"
    property real offsetX: 0
    property real offsetY: 0
    property real blur: 0
    property real radius: 0

    readonly property int margin: Math.ceil(Math.max(0, root.blur)) + 1
    readonly property int border: 2 * root.margin + Math.ceil(Math.max(0, root.radius))
    // Narrower or lower than the nine-patch's corners and edges (its side), the blur reaches
    // across the shape: the picture then takes the shape's own size on that axis and stretches
    // along the other only, so a long, low shape costs a picture of one stretched strip.
    readonly property int side: 2 * (root.border - root.margin) + 1
    readonly property string colorDigits: root.color.toString().substring(1)

    BorderImage {
        objectName: "shadowImage"
        x: root.offsetX - root.margin
        y: root.offsetY - root.margin
        width: root.width + 2 * root.margin
        height: root.height + 2 * root.margin
        border.left: root.width < root.side ? 0 : root.border
        border.right: root.width < root.side ? 0 : root.border
        border.top: root.height < root.side ? 0 : root.border
        border.bottom: root.height < root.side ? 0 : root.border
        // Painted only while shown: a shadow of a closed popup or a hidden page costs nothing,
        // and opening one loads its picture at once, before that frame is drawn. Reckoned from
        // the size itself in this one binding: a property of its own could still hold the last
        // size while a new one comes in, and ask for a picture of the whole shape.
        source: {
            if (!root.visible || root.color.a <= 0 || root.width <= 0 || root.height <= 0)
                return ""
            const narrow = root.width < root.side
            const low = root.height < root.side
            const base = "image://shadow/" + root.radius + "/" + root.blur + "/" + root.colorDigits
            if (!narrow && !low)
                return base
            return base + "/" + (narrow ? Math.max(1, Math.round(root.width)) : 0)
                   + "x" + (low ? Math.max(1, Math.round(root.height)) : 0)
        }
    }
}
