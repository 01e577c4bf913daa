import QtQuick
import Kirt

// The folder chips of the compact layout, scrolling sideways: "All notes", then each folder
// with its count (0 where the counts run short).
Rectangle {
    id: root

    // Each {name, count}, in order.
    property var folders: []
    property int totalCount: 0
    property string selectedFolder: "all"

    signal select(string folder)

    implicitHeight: 48
    color: Theme.alpha(Theme.page, 0)

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.divider
    }

    Flickable {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        contentWidth: chips.implicitWidth
        flickableDirection: Flickable.HorizontalFlick
        clip: true

        Row {
            id: chips
            height: parent.height
            spacing: 4

            NotesFolderChip {
                objectName: "chip_all"
                anchors.verticalCenter: parent.verticalCenter
                icon: "\ue100" // library
                label: Tr.t("notes_studio_all_notes", Tr.isGerman)
                count: root.totalCount
                selected: root.selectedFolder === "all"
                tapAction: () => root.select("all")
            }
            Repeater {
                model: root.folders
                NotesFolderChip {
                    required property var modelData
                    objectName: "chip_" + modelData.name
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "\ue0d7" // folder
                    label: modelData.name
                    count: modelData.count
                    selected: modelData.name === root.selectedFolder
                    tapAction: () => root.select(modelData.name)
                }
            }
        }
    }
}
