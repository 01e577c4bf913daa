import QtQuick
import Kirt

// One line of the week list: the leading part takes the free width, then the free time, the
// completed time with its note and the converted share, right-aligned in fixed columns.
Item {
    id: root

    default property alias leading: leadingSlot.data
    property string free
    property string done
    property string doneNote
    property string ratio
    property bool bold: false
    property bool isHeader: false

    readonly property font cellFont: root.isHeader ? Theme.labelSmall
        : Theme.styled(Theme.bodySmall, { scale: 12.5 / 12, weight: root.bold ? 600 : 500 })

    implicitHeight: Math.max(leadingSlot.implicitHeight, doneColumn.implicitHeight, freeText.implicitHeight)

    Item {
        id: leadingSlot
        anchors.left: parent.left
        anchors.right: freeText.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
        height: implicitHeight
    }
    Text {
        id: freeText
        objectName: "colFree"
        x: root.width - 64 - 8 - 104 - 8 - 104
        width: 104
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignRight
        text: root.free
        font: root.cellFont
        color: root.isHeader ? Theme.textMuted : Theme.textPrimary
    }
    Column {
        id: doneColumn
        x: root.width - 64 - 8 - 104
        width: 104
        anchors.verticalCenter: parent.verticalCenter

        Text {
            objectName: "colDone"
            width: parent.width
            horizontalAlignment: Text.AlignRight
            text: root.done
            font: root.cellFont
            color: root.isHeader ? Theme.textMuted : Theme.textPrimary
        }
        Text {
            objectName: "colDoneNote"
            visible: root.doneNote !== ""
            width: parent.width
            horizontalAlignment: Text.AlignRight
            text: root.doneNote
            font: Theme.labelSmall
            color: Theme.textMuted
        }
    }
    Text {
        objectName: "colRatio"
        x: root.width - 64
        width: 64
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignRight
        text: root.ratio
        font: root.cellFont
        color: root.isHeader ? Theme.textMuted : Theme.primaryAccent
    }
}
