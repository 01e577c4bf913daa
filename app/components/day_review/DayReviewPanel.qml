import QtQuick
import QtQuick.Layouts
import Kirt

// The day review under the daily plan's header: the card of the due day or of the day the user
// stepped to, else a small link that opens today's card.
Item {
    id: root

    readonly property alias model: review

    implicitHeight: review.hasDay ? card.implicitHeight : link.implicitHeight

    DayReviewModel {
        id: review
    }

    UiHoverSurface {
        id: link
        objectName: "dayReviewLink"
        visible: !review.hasDay
        anchors.left: parent.left
        verticalPadding: 6
        tapAction: () => review.openToday()

        Row {
            spacing: 6

            UiIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue304" // calendar-clock
                size: 16
                color: Theme.primaryAccent
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.t("day_review_open_link", Tr.isGerman)
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: Theme.primaryAccent
            }
        }
    }

    Loader {
        id: card
        objectName: "dayReviewCardLoader"
        anchors.left: parent.left
        anchors.right: parent.right
        active: review.hasDay

        sourceComponent: DayReviewCard {
            model: review
        }
    }
}
