import QtQuick
import QtQuick.Layouts
import Kirt

// Why a node ranks where it does: one line per reason with the points it brought, then the
// total.
Column {
    id: root

    // The dialog hands down its own model; alone, the card shows an empty one.
    property ScoreWhyModel model: ScoreWhyModel {}

    spacing: 10

    Text {
        width: root.width
        text: Tr.t("score_why_title", Tr.isGerman)
        wrapMode: Text.Wrap
        font: Theme.titleSmall
        color: Theme.textPrimary
    }

    Column {
        width: root.width
        spacing: 6

        Repeater {
            model: root.model.rows
            RowLayout {
                required property var modelData
                width: parent.width
                spacing: 8

                Text {
                    objectName: "scoreWhyReason"
                    Layout.fillWidth: true
                    text: parent.modelData.text
                    wrapMode: Text.Wrap
                    lineHeight: 1.35
                    font: Theme.styled(Theme.labelMedium, { weight: 400 })
                    color: parent.modelData.pointsText !== "" ? Theme.textPrimary : Theme.textMuted
                }
                Text {
                    objectName: "scoreWhyPoints"
                    Layout.alignment: Qt.AlignTop
                    visible: parent.modelData.pointsText !== ""
                    text: parent.modelData.pointsText
                    font: Theme.styled(Theme.labelMedium, { weight: 600 })
                    color: Theme.primaryAccent
                }
            }
        }
    }

    Rectangle {
        width: root.width
        height: 1
        color: Theme.divider
    }

    Text {
        objectName: "scoreWhyTotal"
        text: root.model.totalText
        font: Theme.titleSmall
        color: Theme.primaryAccent
    }
}
