import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The dialog that names and colours a workspace or a project: a title icon in the chosen
// colour, the name field (focused), the palette's swatches and, for a project, a short
// description. What the buttons do is up to the page's model.
UiCenteredDialog {
    id: root

    property string titleIcon
    property string title
    property color chosenColor: Theme.primary
    property string chosenHex
    property string nameLabel
    property string nameHint
    property string initialName
    property bool withDescription: false
    property string descriptionLabel
    property string descriptionHint
    property string initialDescription
    property string primaryLabel
    property color primaryColor: Theme.primary
    property var pickAction: null
    // Receives the typed name and description, as typed.
    property var saveAction: null
    property var cancelAction: null

    shown: true
    wantedWidth: 420
    onDismissed: if (root.cancelAction) root.cancelAction()

    function submit() {
        if (root.saveAction)
            root.saveAction(nameField.text, descriptionField.text);
    }

    Item {
        implicitHeight: column.implicitHeight + 20 + 20 + footer.implicitHeight

        Column {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 8

            Row {
                spacing: 10
                bottomPadding: 6
                Rectangle {
                    objectName: "dialogTitleIcon"
                    width: 32
                    height: 32
                    radius: 8
                    color: Theme.alpha(root.chosenColor, 0.15)
                    UiIcon {
                        anchors.centerIn: parent
                        glyph: root.titleIcon
                        size: 18
                        color: root.chosenColor
                    }
                }
                Text {
                    objectName: "dialogTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.title
                    font: Theme.styled(Theme.titleMedium, { weight: 600 })
                    color: Theme.textPrimary
                }
            }
            Text {
                text: root.nameLabel
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: Theme.textSecondary
            }
            UiTextInput {
                id: nameField
                objectName: "nameField"
                width: parent.width
                hint: root.nameHint
                focus: true
                submitAction: () => root.submit()
                // Set once: the page's model notifies on every change of the state, and a
                // binding would put the first name back over what is being typed.
                Component.onCompleted: {
                    nameField.text = root.initialName;
                    nameField.forceActiveFocus();
                }
            }
            Item {
                width: 1
                height: 6
            }
            Text {
                text: Tr.t("settings_projects_color", Tr.isGerman)
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: Theme.textSecondary
            }
            UiColorSwatchPicker {
                objectName: "swatches"
                width: parent.width
                diameter: 30
                selected: root.chosenHex
                chooseAction: hex => { if (root.pickAction) root.pickAction(hex); }
            }
            Item {
                width: 1
                height: 6
                visible: root.withDescription
            }
            Text {
                visible: root.withDescription
                text: root.descriptionLabel
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: Theme.textSecondary
            }
            TextArea {
                id: descriptionField
                objectName: "descriptionField"
                visible: root.withDescription
                width: parent.width
                // Room for two lines; a longer text scrolls inside.
                height: Math.min(implicitHeight, 2 * descriptionMetrics.height + topPadding + bottomPadding)
                leftPadding: 12
                rightPadding: 12
                topPadding: 8
                bottomPadding: 8
                wrapMode: TextEdit.Wrap
                placeholderText: root.descriptionHint
                placeholderTextColor: Theme.textMuted
                font: Theme.bodyMedium
                color: Theme.textPrimary
                selectionColor: Theme.alpha(Theme.primaryAccent, 0.35)
                selectedTextColor: Theme.textPrimary
                KeyNavigation.priority: KeyNavigation.BeforeItem
                KeyNavigation.tab: footer
                Component.onCompleted: descriptionField.text = root.initialDescription
                background: Rectangle {
                    radius: Theme.radiusControl
                    color: Theme.page
                    border.width: 1
                    border.color: descriptionField.activeFocus ? Theme.primaryAccent : Theme.divider
                }
                FontMetrics {
                    id: descriptionMetrics
                    font: descriptionField.font
                }
            }
        }

        UiDialogFooter {
            id: footer
            objectName: "dialogFooter"
            anchors.bottom: parent.bottom
            width: parent.width
            primaryLabel: root.primaryLabel
            primaryColor: root.primaryColor
            primaryAction: () => root.submit()
            cancelAction: () => { if (root.cancelAction) root.cancelAction(); }
        }
    }
}
