import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Asks for a link text and an address and answers the Markdown link in `result` ("" for
// none) when it closes; with `answersFields` it answers the two fields as they were typed
// instead, for editors that make the link themselves.
UiCenteredDialog {
    id: root

    property string linkText
    property string result
    property bool answersFields: false

    shown: true
    wantedWidth: 420
    onDismissed: root.shown = false

    readonly property MarkdownLinkModel links: MarkdownLinkModel {}

    function insert() {
        root.result = root.answersFields ? root.links.fieldsFor(textField.text, urlField.text)
                                         : root.links.linkFor(textField.text, urlField.text);
        root.shown = false;
    }

    Item {
        implicitHeight: column.implicitHeight + 20 + 20 + footer.implicitHeight

        Column {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 6

            Row {
                spacing: 8
                bottomPadding: 10
                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "\ue102" // link
                    size: 20
                    color: Theme.primaryAccent
                }
                Text {
                    objectName: "linkTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: Tr.t("note_link_insert_title", Tr.isGerman)
                    font: Theme.styled(Theme.titleMedium, { weight: 600 })
                    color: Theme.textPrimary
                }
            }
            Text {
                text: Tr.t("note_link_title_label", Tr.isGerman)
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: Theme.textSecondary
            }
            UiTextInput {
                id: textField
                objectName: "linkTextField"
                width: parent.width
                text: root.linkText
                hint: Tr.t("note_link_title_hint", Tr.isGerman)
                focus: true
                submitAction: () => urlField.forceActiveFocus()
                Component.onCompleted: textField.forceActiveFocus()
            }
            Item { width: 1; height: 6 }
            Text {
                text: Tr.t("note_link_url_label", Tr.isGerman)
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: Theme.textSecondary
            }
            UiTextInput {
                id: urlField
                objectName: "linkUrlField"
                width: parent.width
                text: "https://"
                hint: "https://example.com"
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                submitAction: () => root.insert()
            }
        }

        UiDialogFooter {
            id: footer
            objectName: "linkFooter"
            anchors.bottom: parent.bottom
            width: parent.width
            primaryLabel: Tr.t("note_insert", Tr.isGerman)
            primaryAction: () => root.insert()
            cancelAction: () => root.shown = false
        }
    }
}
