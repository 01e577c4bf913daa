import QtQuick
import Kirt

// The sign-up choice of occasional e-mails about what is new: a tap anywhere on the row, or on
// the box itself, changes it.
UiCheckRow {
    property bool isGerman: true

    boxName: "updateMailsBox"
    titleName: "updateMailsText"
    title: Tr.t("auth_update_mails_checkbox", isGerman)
    hint: Tr.t("auth_update_mails_hint", isGerman)
}
