import QtQuick
import Kirt

// The small title over a section of a completion dialog. Titles are shown in capitals, all
// alike, whichever case their text is written in.
Text {
    font: Theme.styled(Theme.bodySmall, { weight: 600, letterSpacing: 0.4, capitalization: Font.AllUppercase })
    color: Theme.textMuted
    bottomPadding: 2
}
