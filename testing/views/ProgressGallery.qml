import QtQuick
import Kirt

// The kit's progress controls, goal window fields, hatches and QR card in their main states,
// for the screenshots that reviewers look at.
Rectangle {
    id: root
    objectName: "root"

    width: 900
    height: 640
    color: Theme.page

    component Caption: Text {
        font: Theme.labelSmall
        color: Theme.textMuted
    }

    Row {
        x: 24
        y: 20
        spacing: 32

        Column {
            width: 400
            spacing: 14

            Caption { text: "UiProgressRing: 0 · 0.5 behind, pace 0.8 · 1 · 1.3 behind · pace 0" }
            Row {
                spacing: 16
                UiProgressRing { progress: 0; label: "0/4"; tooltip: "0 of 4" }
                UiProgressRing { progress: 0.5; behind: true; pace: 0.8; label: Tr.t("goal_percent", Tr.isGerman, { count: 50 }) }
                UiProgressRing { progress: 1; label: "4/4" }
                UiProgressRing { progress: 1.3; behind: true; pace: 0.5; label: Tr.t("goal_percent", Tr.isGerman, { count: 100 }) }
                UiProgressRing { progress: 0.25; pace: 0; label: Tr.t("goal_percent", Tr.isGerman, { count: 25 }) }
            }
            Row {
                spacing: 16
                UiProgressRing { size: 48; progress: 0 }
                UiProgressRing { size: 48; progress: 0.5; behind: true; pace: 0.8 }
                UiProgressRing { size: 48; progress: 1.3; behind: true; pace: 0.5 }
                UiProgressRing { size: 48; progress: 0.25; pace: 1 }
            }

            Caption { text: "UiGoalProgressBar: with marker · behind · without marker · complete (4 px)" }
            Column {
                width: 400
                spacing: 10
                UiGoalProgressBar { width: 400; progress: 0.456; elapsed: 0.5 }
                UiGoalProgressBar { width: 400; progress: 0.2; elapsed: 0.7; behind: true }
                UiGoalProgressBar { width: 400; progress: 0.456 }
                UiGoalProgressBar { width: 400; progress: 1; elapsed: 0.9; barHeight: 4 }
            }

            Caption { text: "UiSubtaskProgressBar: 0/0 · 1/4 · 3/3" }
            Column {
                width: 400
                spacing: 10
                UiSubtaskProgressBar { width: 400; done: 0; total: 0 }
                UiSubtaskProgressBar { width: 400; done: 1; total: 4 }
                UiSubtaskProgressBar { width: 400; done: 3; total: 3 }
            }

            Caption { text: "UiGoalWindowFields: empty · set" }
            UiGoalWindowFields {
                objectName: "emptyFields"
                width: 400
                pickStart: date => {}
                pickEnd: date => {}
            }
            UiGoalWindowFields {
                objectName: "setFields"
                width: 400
                start: new Date(2025, 2, 5)
                end: new Date(2025, 11, 31)
                pickStart: date => {}
                pickEnd: date => {}
                clearStart: () => {}
                clearEnd: () => {}
            }
        }

        Column {
            width: 400
            spacing: 14

            Caption { text: "UiHatchFill in a day overview bar (spacing 4 and 3)" }
            Rectangle {
                width: 400
                height: 18
                radius: 4
                clip: true
                color: "transparent"
                Row {
                    Rectangle { width: 120; height: 18; color: "#4F7CAC" }
                    Item {
                        width: 80
                        height: 18
                        UiHatchFill { lineColor: Theme.alpha(Theme.textMuted, 0.45); backgroundColor: Theme.alpha(Theme.textMuted, 0.12); spacing: 4 }
                    }
                    Rectangle { width: 140; height: 18; color: "#C9774B" }
                    Item {
                        width: 60
                        height: 18
                        UiHatchFill { lineColor: Theme.alpha(Theme.textMuted, 0.45); backgroundColor: Theme.alpha(Theme.textMuted, 0.12); spacing: 3 }
                    }
                }
            }

            Caption { text: "UiHatchPattern over a tentative meeting block" }
            Rectangle {
                width: 260
                height: 64
                radius: 4
                color: Theme.alpha("#7C5CBF", Theme.isDarkMode ? 0.14 : 0.07)
                border.width: 1
                border.color: Theme.alpha("#7C5CBF", Theme.isDarkMode ? 0.75 : 0.6)
                UiHatchPattern { lineColor: Theme.alpha("#7C5CBF", Theme.isDarkMode ? 0.55 : 0.40) }
                Text {
                    x: 10
                    y: 8
                    text: "Planning · 09:00 – 10:00"
                    font: Theme.labelMedium
                    color: Theme.textPrimary
                }
            }

            Caption { text: "UiQrCode: a code · too long for any version" }
            Row {
                spacing: 16
                UiQrCode { text: "otpauth://totp/Kirt:ada%40example.org?secret=JBSWY3DPEHPK3PXP&issuer=Kirt" }
                UiQrCode { text: "x".repeat(3000) }
            }
        }
    }
}
