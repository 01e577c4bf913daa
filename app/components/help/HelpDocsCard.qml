import QtQuick
import Kirt

// The hub's documentation card: one row that shows the documentation inside the app.
UiHelpCard {
    id: root

    signal open()

    icon: "\ue05f" // book-open
    title: Tr.t("help_docs_title", Tr.isGerman)
    subtitle: Tr.t("help_docs_desc", Tr.isGerman)

    UiHelpRow {
        objectName: "helpDocsOpen"
        icon: "\ue54a" // book-open-text
        title: Tr.t("help_docs_open", Tr.isGerman)
        tapAction: () => root.open()
    }
}
