import QtQuick
import Kirt

// Where the node belongs (its project, else its note folder) and its priority stars.
Item {
    id: root

    property string projectName
    property color projectColor: Theme.primary
    property string folderName
    property int stars: 0

    readonly property bool hasPlace: root.projectName !== "" || root.folderName !== ""
    readonly property real starsWidth: root.stars > 0 ? starRow.implicitWidth : 0

    implicitHeight: root.hasPlace || root.stars > 0 ? 16 : 0
    implicitWidth: (root.hasPlace ? placeName.x + placeName.implicitWidth : 0) + (root.hasPlace && root.stars > 0 ? 8 : 0) + root.starsWidth

    Rectangle {
        visible: root.projectName !== ""
        anchors.verticalCenter: parent.verticalCenter
        width: 7.5
        height: 7.5
        radius: 3.75
        color: root.projectColor
    }
    UiIcon {
        visible: root.projectName === "" && root.folderName !== ""
        anchors.verticalCenter: parent.verticalCenter
        glyph: "\ue0d7"
        size: 12
        color: AppState.textMutedColor
    }
    Text {
        id: placeName
        objectName: "placeName"
        visible: root.hasPlace
        x: root.projectName !== "" ? 7.5 + 4 : 12 + 4
        anchors.verticalCenter: parent.verticalCenter
        text: root.projectName !== "" ? root.projectName : root.folderName
        width: Math.max(0, Math.min(implicitWidth, root.width - x - (root.stars > 0 ? root.starsWidth + 8 : 0)))
        elide: Text.ElideRight
        maximumLineCount: 1
        font: Theme.styled(Theme.bodySmall, { weight: root.projectName !== "" ? Font.Medium : Font.Normal })
        color: AppState.textMutedColor
    }

    Row {
        id: starRow
        objectName: "stars"
        visible: root.stars > 0
        x: root.hasPlace ? placeName.x + placeName.width + 8 : 0
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: root.stars
            UiStarGlyph {
                size: 12
                color: Theme.textPrimary
            }
        }
    }
}
