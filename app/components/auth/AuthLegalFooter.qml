import QtQuick
import Kirt

// The foot of the sign-in card: what the product is, where its legal pages are, and links to
// them in the card's language.
Column {
    id: root

    property bool isDark: false

    AuthLegalFooterModel { id: footer; isDark: root.isDark }

    spacing: 0

    Rectangle {
        width: root.width
        height: 1
        color: Theme.divider
    }
    Item { width: 1; height: 16 }
    Text {
        objectName: "legalIntro"
        width: root.width
        text: Tr.t("auth_legal_intro", footer.isGerman, { site: footer.siteName })
        wrapMode: Text.WordWrap
        lineHeight: 1.45
        font: Theme.bodySmall
        color: footer.introColor
    }
    Item { width: 1; height: 8 }
    // Links sit 14 apart and wrapped lines 4 apart: the flow keeps the smaller gap, each
    // link carries the rest beside it.
    Flow {
        width: root.width
        spacing: 4
        Item {
            width: terms.implicitWidth + 10
            height: terms.implicitHeight
            AuthLegalLink {
                id: terms
                objectName: "legalTerms"
                label: Tr.t("legal_terms", footer.isGerman)
                onOpenRequested: footer.open("terms")
            }
        }
        Item {
            width: privacy.implicitWidth + 10
            height: privacy.implicitHeight
            AuthLegalLink {
                id: privacy
                objectName: "legalPrivacy"
                label: Tr.t("legal_privacy", footer.isGerman)
                onOpenRequested: footer.open("privacy")
            }
        }
        Item {
            width: imprint.implicitWidth + 10
            height: imprint.implicitHeight
            AuthLegalLink {
                id: imprint
                objectName: "legalImprint"
                label: Tr.t("legal_imprint", footer.isGerman)
                onOpenRequested: footer.open("imprint")
            }
        }
    }
}
