import QtQuick
import QtQuick.Layouts
import Kirt

// The product funnel of the accounts of the last 30 days: for each milestone how many of them
// reached it. The card loads its data once, when it is made.
Rectangle {
    id: root

    readonly property alias model: funnel

    implicitHeight: column.implicitHeight + 40
    radius: 16
    color: Theme.card
    border.width: 1
    border.color: Theme.divider

    AdminFunnelCardModel {
        id: funnel
        objectName: "funnelModel"
    }
    Component.onCompleted: funnel.load()

    Column {
        id: column
        x: 20
        y: 20
        width: root.width - 40

        Text {
            width: column.width
            text: Tr.t("admin_funnel_title", Tr.isGerman)
            font: Theme.titleSmall
            color: Theme.textMuted
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 4 }
        Text {
            width: column.width
            text: Tr.t("admin_funnel_subtitle", Tr.isGerman)
            font: Theme.bodySmall
            color: Theme.textMuted
            lineHeight: 1.4
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 12; visible: funnel.unavailable }
        Text {
            objectName: "funnelUnavailable"
            visible: funnel.unavailable
            width: column.width
            text: Tr.t("admin_funnel_unavailable", Tr.isGerman)
            font: Theme.styled(Theme.labelMedium, { weight: 400 })
            color: Theme.warning
            wrapMode: Text.Wrap
        }
        Repeater {
            model: funnel.rows

            Item {
                id: funnelRow
                required property var modelData
                objectName: "funnelRow_" + funnelRow.modelData.step
                width: column.width
                implicitHeight: rowLayout.implicitHeight + 8

                RowLayout {
                    id: rowLayout
                    y: 8
                    width: parent.width
                    spacing: 12

                    Text {
                        Layout.preferredWidth: 190
                        text: funnelRow.modelData.label
                        font: Theme.styled(Theme.labelMedium, { weight: 400 })
                        color: Theme.textPrimary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 8
                        radius: 4
                        color: Theme.divider
                        Rectangle {
                            objectName: "funnelBar"
                            width: parent.width * funnelRow.modelData.ratio
                            height: parent.height
                            radius: 4
                            color: Theme.primaryAccent
                        }
                    }
                    Text {
                        objectName: "funnelValue"
                        Layout.preferredWidth: 96
                        horizontalAlignment: Text.AlignRight
                        text: funnelRow.modelData.value
                        font: Theme.styled(Theme.labelMedium, { weight: 400 })
                        color: Theme.textMuted
                        elide: Text.ElideLeft
                        maximumLineCount: 1
                    }
                }
            }
        }
    }
}
