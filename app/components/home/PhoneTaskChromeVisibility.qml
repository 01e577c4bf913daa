import QtQuick
import Kirt

// Holds one bar of the home page. With hiding on, the bar gives way while a node is selected;
// hidden, it keeps its state and takes no room.
Item {
    id: root

    property bool hiding: false
    default property Item child

    PhoneTaskChromeVisibilityModel { id: rule; hiding: root.hiding }

    visible: rule.childVisible
    implicitWidth: root.child ? root.child.implicitWidth : 0
    implicitHeight: root.child ? root.child.height : 0

    // The bar spans the holder's width and keeps its own height.
    onChildChanged: {
        if (root.child) {
            root.child.parent = root
            root.child.anchors.left = root.left
            root.child.anchors.right = root.right
        }
    }
}
