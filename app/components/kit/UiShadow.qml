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
    // Narrower than the nine-patch's corners and edges, the blur reaches across the shape: the
    // picture is then painted for the shape's own size.
    readonly property bool small: root.width < 2 * (root.border - root.margin) + 1
                                  || root.height < 2 * (root.border - root.margin) + 1
    readonly property string colorDigits: root.color.toString().substring(1)

    BorderImage {
        objectName: "shadowImage"
        x: root.offsetX - root.margin
        y: root.offsetY - root.margin
        width: root.width + 2 * root.margin
        height: root.height + 2 * root.margin
        border.left: root.small ? 0 : root.border
        border.right: root.small ? 0 : root.border
        border.top: root.small ? 0 : root.border
        border.bottom: root.small ? 0 : root.border
        // Painted only while shown: a shadow of a closed popup or a hidden page costs nothing,
        // and opening one loads its picture at once, before that frame is drawn. The shape's
        // size is read here, not through `small`, which may still hold the size before a change
        // of both sides and would paint a picture for a size the shape never had.
        source: {
            if (!root.visible || root.color.a <= 0 || root.width <= 0 || root.height <= 0)
                return "";
            const core = 2 * (root.border - root.margin) + 1;
            const sized = root.width < core || root.height < core;
            return "image://shadow/" + root.radius + "/" + root.blur + "/" + root.colorDigits
                   + (sized ? "/" + Math.round(root.width) + "x" + Math.round(root.height) : "");
        }
    }
}
