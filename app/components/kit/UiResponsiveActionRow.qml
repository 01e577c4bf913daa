import QtQuick
import Kirt

// A dialog's action bar: the actions at the right end, the leading button at the left; when the
// line is too narrow the parts stack, one per line, right-aligned.
Item {
    id: root

    property Item leading: null
    property list<Item> actions

    readonly property var _items: root.leading ? [root.leading].concat(Array.from(root.actions)) : Array.from(root.actions)
    readonly property var _placement: {
        const sizes = [];
        for (let i = 0; i < root.actions.length; ++i)
            sizes.push(Qt.size(root.actions[i].implicitWidth, root.actions[i].implicitHeight));
        const lead = root.leading ? Qt.size(root.leading.implicitWidth, root.leading.implicitHeight) : undefined;
        return DialogLayout.placeActionRow(root.width, lead, sizes);
    }

    implicitHeight: root._placement[root._placement.length - 1]

    on_PlacementChanged: root._layout()
    Component.onCompleted: root._layout()

    function _layout() {
        for (let i = 0; i < root._items.length; ++i) {
            const item = root._items[i];
            const place = root._placement[i];
            item.parent = root;
            item.x = place.x;
            item.y = place.y;
        }
    }
}
