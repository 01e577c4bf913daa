import QtQuick
import QtQuick.Layouts
import Kirt

// One task line of the day review: icon, title, how often it was carried over, its state, and
// below it the actions still open to it.
ColumnLayout {
    id: root

    property string title
    property string icon
    property string carriedText
    property color carriedColor: Theme.textMuted
    property string stateText
    property var actions: []
    property color actionIconColor: Theme.primary
    // Called with an action's kind.
    property var actionTapped: null

    spacing: 4

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        UiIcon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            glyph: root.icon
            size: 16
            color: Theme.textMuted
        }

        Text {
            objectName: "dayReviewRowTitle"
            Layout.fillWidth: true
            text: root.title
            font: Theme.bodyMedium
            color: Theme.textPrimary
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        Text {
            objectName: "dayReviewRowCarried"
            visible: root.carriedText.length > 0
            text: root.carriedText
            font: Theme.bodySmall
            color: root.carriedColor
        }

        Text {
            objectName: "dayReviewRowState"
            visible: root.stateText.length > 0
            text: root.stateText
            font: Theme.bodySmall
            color: Theme.textMuted
        }
    }

    Flow {
        Layout.fillWidth: true
        // Indented to where the title starts.
        Layout.leftMargin: 24
        visible: root.actions.length > 0
        spacing: 6

        Repeater {
            model: root.actions

            DayReviewAction {
                required property var modelData
                objectName: "dayReviewAction_" + modelData.kind
                label: modelData.label
                icon: modelData.icon
                iconColor: root.actionIconColor
                tapped: () => { if (root.actionTapped) root.actionTapped(modelData.kind); }
            }
        }
    }
}
