import QtQuick
import Kirt

// The dot of unread replies on the feedback button; takes no space while there are none.
// Clicks pass through to what lies below.
Rectangle {
    id: root

    property color dotColor: Theme.primaryAccent
    property real size: 12
    property bool unread: false

    visible: root.unread
    width: root.unread ? root.size : 0
    height: root.unread ? root.size : 0
    radius: root.size / 2
    color: root.dotColor
}
