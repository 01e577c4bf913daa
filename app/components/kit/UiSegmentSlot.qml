import QtQuick
import Kirt

// One segment's place in a segmented track: with `expand` it takes its share (`flex` of
// `totalFlex`) of the width the track hands out, else its content's natural width.
Item {
    id: root

    property bool expand: false
    property int flex: 1
    property int totalFlex: 1
    property real shareWidth: 0
    default property Item child: null

    implicitWidth: root.child ? root.child.implicitWidth : 0
    implicitHeight: root.child ? root.child.implicitHeight : 0
    width: root.expand ? root.shareWidth * root.flex / Math.max(1, root.totalFlex) : implicitWidth
    children: root.child ? [root.child] : []

    Binding {
        target: root.child
        when: root.child !== null
        property: "width"
        value: root.width
    }
    Binding {
        target: root.child
        when: root.child !== null
        property: "height"
        value: root.height
    }
}
