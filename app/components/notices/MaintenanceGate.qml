import QtQuick
import QtQuick.Layouts
import Kirt

// Around every routed screen: while maintenance keeps the user out, the notice covers the
// screen, which then takes no pointer, no keyboard focus and is hidden from assistive
// technology; an administrator works on with the strip above the screen instead.
Item {
    id: root

    default property Item screen: null
    property MaintenanceGateModel gate: MaintenanceGateModel {}

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        MaintenanceAdminStrip {
            objectName: "maintenanceAdminStrip"
            Layout.fillWidth: true
            visible: root.gate.showAdminStrip
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Item {
                id: holder
                objectName: "maintenanceGuarded"
                anchors.fill: parent
                enabled: !root.gate.blocking
                Accessible.ignored: root.gate.blocking
                children: root.screen ? [root.screen] : []

                Binding {
                    target: root.screen
                    when: root.screen !== null
                    property: "width"
                    value: holder.width
                }
                Binding {
                    target: root.screen
                    when: root.screen !== null
                    property: "height"
                    value: holder.height
                }
            }

            Loader {
                anchors.fill: parent
                active: root.gate.blocking
                sourceComponent: MaintenanceScreen {
                    objectName: "maintenanceScreen"
                    title: root.gate.title
                    message: root.gate.message
                    imageUrl: root.gate.imageUrl
                    offersAdminSignIn: root.gate.offersAdminSignIn
                    onRetry: root.gate.retry()
                    onAdminSignIn: root.gate.chooseAdminSignIn()
                }
            }
        }
    }
}
