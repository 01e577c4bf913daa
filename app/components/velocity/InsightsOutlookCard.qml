import QtQuick
import Kirt

// When the open work will be done at the measured pace, and which deadlines will not fit.
InsightsCard {
    id: root

    property var figures: ({ hasOpen: false, headline: "", headlineLarge: false, subline: "", allFit: false, risks: [] })

    signal openTask(string nodeId)

    title: Tr.t("insights_outlook", Tr.isGerman)

    Text {
        objectName: "outlookHeadline"
        width: parent.width
        wrapMode: Text.Wrap
        text: root.figures.headline
        font: root.figures.headlineLarge ? Theme.styled(Theme.displayMedium, { weight: 600 }) : Theme.labelMedium
        color: Theme.textPrimary
    }
    Item { width: 1; height: 4; visible: root.figures.hasOpen }
    Text {
        objectName: "outlookSubline"
        visible: root.figures.hasOpen
        width: parent.width
        wrapMode: Text.Wrap
        text: root.figures.subline
        font: Theme.labelMedium
        color: Theme.textMuted
    }
    Item { width: 1; height: 12; visible: root.figures.hasOpen }
    Row {
        objectName: "outlookAllFit"
        visible: root.figures.allFit
        spacing: 8

        UiIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: "\ue226" // circle-check
            size: 14
            color: Theme.primaryAccent
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Tr.t("insights_outlook_all_fit", Tr.isGerman)
            font: Theme.labelMedium
            color: Theme.textMuted
        }
    }
    UiSectionHeader {
        visible: root.figures.risks.length > 0
        width: parent.width
        title: Tr.t("insights_outlook_risk_header", Tr.isGerman)
    }
    Repeater {
        model: root.figures.risks
        delegate: InsightsTaskLine {
            required property var modelData
            objectName: "risk_" + modelData.id
            width: root.width - 32
            title: modelData.title
            subtitle: modelData.subtitle
            value: modelData.value
            valueColor: modelData.valueColor
            onTapped: root.openTask(modelData.id)
        }
    }
}
