import QtQuick
import Kirt

// Placed once over a screen: the small dialog around the searchable icon grid that
// showTagIconPicker opens. Picking an icon closes it with that name; the close button, Escape
// and a tap outside close it without one.
Item {
    id: root

    readonly property TagIconPickerHostModel host: hostModel

    TagIconPickerHostModel { id: hostModel }

    UiCenteredDialog {
        id: dialog
        objectName: "tagIconDialog"
        shown: hostModel.shown
        wantedWidth: hostModel.contentWidth(root.Window.window ? root.Window.window.width : 480) + 40
        onDismissed: hostModel.dismiss()

        Item {
            implicitHeight: content.implicitHeight + 40

            Column {
                id: content
                x: 20
                y: 20
                width: parent.width - 40
                spacing: 12

                Item {
                    width: parent.width
                    height: Math.max(title.implicitHeight, close.height)
                    Text {
                        id: title
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - close.width - 8
                        text: Tr.t("settings_tags_pick_icon", Tr.isGerman)
                        elide: Text.ElideRight
                        font: Theme.titleMedium
                        color: Theme.textPrimary
                    }
                    UiGhostIconButton {
                        id: close
                        objectName: "tagIconDialogClose"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "\ue1b2"
                        pressAction: () => hostModel.dismiss()
                    }
                }

                Loader {
                    // A fresh grid for every opening: the search starts empty and the full icon
                    // font is asked for again (the font manager loads it once).
                    active: hostModel.shown
                    width: parent.width
                    sourceComponent: UiTagIconPicker {
                        objectName: "tagIconPicker"
                        width: content.width
                        selectedName: hostModel.current
                        chooseAction: name => hostModel.pick(name)
                    }
                }
            }
        }
    }
}
