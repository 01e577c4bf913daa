import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The home page's help: a hub of cards (documentation, support, feedback) or the documentation
// shown inside the app. Leaving the section forgets where it was, so it opens on the hub.
Item {
    id: root

    property HelpSectionModel help: HelpSectionModel {}

    Component.onCompleted: Qt.callLater(() => root.help.firstFrameShown())

    Flickable {
        id: hub
        objectName: "helpHub"
        anchors.fill: parent
        visible: root.help.view === "hub"
        contentHeight: cards.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: cards
            width: Math.min(720, hub.width - 48)
            x: Math.round((hub.width - width) / 2)
            y: 24
            spacing: 16

            HelpDocsCard {
                objectName: "helpDocsCard"
                width: parent.width
                onOpen: root.help.showDocs()
            }
            HelpSupportCard {
                objectName: "helpSupportCard"
                width: parent.width
                supportSite: root.help.supportSite
                supportEmail: root.help.supportEmail
                copied: root.help.copied
                copyLabel: root.help.copyLabel
                copyIcon: root.help.copyIcon
                onOpenSite: root.help.openSupportSite()
                onSendMail: root.help.sendSupportMail()
                onCopyEmail: root.help.copySupportEmail()
            }
            SettingsFeedbackSection {
                objectName: "helpFeedbackCard"
                width: parent.width
            }
        }
    }

    // Made only while shown, so that the hub brings no web engine.
    Loader {
        objectName: "helpDocs"
        anchors.fill: parent
        active: root.help.view === "docs"
        sourceComponent: HelpDocsView {
            address: root.help.docsAddress
            pageKey: root.help.docsKey
            onBack: root.help.showHub()
            onOpenInBrowser: root.help.openDocsInBrowser()
            onReload: root.help.reload()
        }
    }
}
