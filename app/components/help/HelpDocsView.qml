import QtQuick
import QtQuick.Layouts
import Kirt

// The documentation inside the app: a bar with the way back, the title, the browser and the
// reload button over the page of the current language. A new key loads the page again.
Item {
    id: root

    property url address
    property string pageKey

    property url _keyedAddress: ""

    signal back()
    signal openInBrowser()
    signal reload()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: bar.implicitHeight + 16 + 1
            color: "transparent"

            RowLayout {
                id: bar
                x: 20
                y: 8
                width: parent.width - 40
                spacing: 0

                UiHoverSurface {
                    objectName: "helpDocsBack"
                    padding: 8
                    tapAction: () => root.back()
                    background: Rectangle {
                        radius: Theme.radiusControl
                        color: Theme.card
                        border.width: 1
                        border.color: Theme.divider
                    }

                    Row {
                        spacing: 6
                        UiIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: "\ue048" // arrow-left
                            size: 14
                            color: Theme.textPrimary
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: Tr.t("help_docs_back", Tr.isGerman)
                            font: Theme.styled(Theme.labelMedium, { weight: 600 })
                            color: Theme.textPrimary
                        }
                    }
                }
                Text {
                    objectName: "helpDocsTitle"
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    text: Tr.t("help_docs_title", Tr.isGerman)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.titleSmall
                    color: Theme.textPrimary
                }
                UiGhostIconButton {
                    objectName: "helpDocsBrowser"
                    icon: "\ue0b9" // external-link
                    tooltip: Tr.t("help_docs_open_browser", Tr.isGerman)
                    pressAction: () => root.openInBrowser()
                }
                UiGhostIconButton {
                    objectName: "helpDocsReload"
                    icon: "\ue149" // rotate-cw
                    tooltip: Tr.t("help_docs_reload", Tr.isGerman)
                    pressAction: () => root.reload()
                }
            }

            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: Theme.divider
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Theme.card

            // One page for the view's life: a new address leads it there, a new key with the
            // same address loads it again. A page made anew while the old one still loads
            // takes the web engine down with its pending navigation.
            DesktopWebFrame {
                id: page
                objectName: "helpDocsFrame"
                anchors.fill: parent
                address: root.address
            }
        }
    }

    onPageKeyChanged: {
        if (root._keyedAddress.toString() === root.address.toString())
            page.reload()
        root._keyedAddress = root.address
    }
    Component.onCompleted: root._keyedAddress = root.address
}
