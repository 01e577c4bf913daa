import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A wrapping row of round colour swatches. A tap reports the swatch's colour text through
// `chooseAction`; the picker shows the new choice once its owner passes it back as `selected`.
Flow {
    id: root

    property string selected
    // A colour shown before the palette (the item's own colour), or empty.
    property string leading
    // The colours offered; empty for the shared palette.
    property var colors: []
    property real diameter: 26
    // The white border of the chosen swatch.
    property real markWidth: 2
    property var chooseAction: null

    spacing: 8

    ColorSwatchPickerModel {
        id: swatchModel
        selected: root.selected
        leading: root.leading
        palette: root.colors
    }

    Repeater {
        model: swatchModel.swatches

        delegate: AbstractButton {
            id: swatch

            required property var modelData
            required property int index
            readonly property string hex: swatch.modelData.hex

            objectName: "swatch_" + swatch.index
            checked: swatch.modelData.selected
            width: root.diameter
            height: root.diameter
            padding: 0
            focusPolicy: Qt.StrongFocus
            Accessible.name: swatch.hex
            onClicked: if (root.chooseAction) root.chooseAction(swatch.hex)

            background: Item {
                // The ring shadow: the swatch's own colour at half strength, 2 px around it.
                Rectangle {
                    objectName: "swatchRing"
                    anchors.centerIn: parent
                    width: root.diameter + 4
                    height: root.diameter + 4
                    radius: width / 2
                    color: Theme.ringShadow(swatch.modelData.color).color
                    opacity: swatch.checked ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: Theme.hoverMs } }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: swatch.modelData.color
                    border.width: root.markWidth
                    border.color: swatch.checked ? swatchModel.markColor : Theme.alpha(swatchModel.markColor, 0)
                    UiColorBehavior on border.color {}
                }
                // Keyboard focus only: the kit's accent ring.
                Rectangle {
                    anchors.centerIn: parent
                    width: root.diameter + 8
                    height: root.diameter + 8
                    radius: width / 2
                    color: "transparent"
                    border.width: 1.5
                    border.color: Theme.primaryAccent
                    visible: swatch.visualFocus
                }
            }
            contentItem: Item {
                UiIcon {
                    objectName: "swatchMark"
                    anchors.centerIn: parent
                    visible: swatch.checked
                    glyph: "\ue06c"
                    size: 12
                    color: swatchModel.markColor
                }
            }

            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    swatch.clicked();
                    event.accepted = true;
                }
            }
        }
    }
}
