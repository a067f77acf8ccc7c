import QtQuick
import Hud
import QtQuick.Layouts
import Videos

// One video's page: the player (or the live panel), the title and actions, the channel,
// the description, the comments, and "Up next" — beside the page from 1000 px, under it
// below that.
Page {
    id: page
    objectName: "watchScreen"
    property int requestId
    property var card
    property bool goLive: false

    // The body's player area while the page is shown (gone with the body).
    property Loader playerSlot: null
    readonly property LivePanel livePanel: page.playerSlot?.item as LivePanel
    readonly property bool playerFullScreen:
        ((page.playerSlot?.item as PlayerBox)?.player as FilePlayer)?.fullScreen === true

    background: HudBackground {}

    WatchController {
        id: controller
        card: page.card
    }

    // Runs `go` once the page may go: a running broadcast is ended (after asking) first,
    // and the page stays when the host keeps streaming.
    function whenLeaving(go) {
        const live = page.livePanel
        if (live && live.broadcasting) {
            live.endLive(function (ended) { if (ended) go() })
            return
        }
        go()
    }

    // Back, by button or key.
    function leave() {
        page.whenLeaving(function () { Navigator.close(page.requestId) })
    }

    function openRelated(relatedCard) {
        page.whenLeaving(function () {
            // The next video takes the player's place; this one does not go to the mini player.
            if (NowPlaying.player && !NowPlaying.mini) {
                NowPlaying.closePlayer()
            }
            Navigator.replace(page.requestId, "watch/WatchScreen.qml", { card: relatedCard })
        })
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                iconName: "arrow_back"
                Accessible.name: qsTr("Back")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Back")
                onClicked: page.leave()
            }
            Label {
                Layout.fillWidth: true
                text: controller.cardTitle
                color: Theme.text
                font.pixelSize: 19
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    FailureState {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: controller.view === WatchController.Error
        iconName: "error_outline"
        message: controller.error
        onRetry: controller.retry()
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: controller.view === WatchController.Loading
    }

    Loader {
        id: body
        anchors.fill: parent
        active: controller.view === WatchController.Page
        focus: true
        sourceComponent: Item {
            id: layout
            readonly property bool wide: width >= 1000

            Binding {
                target: page
                property: "playerSlot"
                value: playerArea
            }

            Flickable {
                id: main
                width: layout.wide ? layout.width - 400 : layout.width
                height: layout.height
                contentHeight: column.implicitHeight + 32
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                ColumnLayout {
                    id: column
                    x: 16
                    y: 16
                    width: main.width - 32
                    spacing: 16

                    Loader {
                        id: playerArea
                        Layout.fillWidth: true
                        // The live panel's controls stand under its picture.
                        Layout.preferredHeight: controller.isLive ? (item?.implicitHeight ?? 0)
                                                                  : width * 9 / 16
                        focus: true
                        sourceComponent: controller.isLive ? livePanelComponent : playerBoxComponent
                    }

                    InfoBlock {
                        Layout.fillWidth: true
                        watch: controller
                        videoSrc: page.card.src
                    }

                    CommentsCard {
                        Layout.fillWidth: true
                        watch: controller
                    }

                    Loader {
                        objectName: "upNextBelow"
                        Layout.fillWidth: true
                        active: !layout.wide
                        visible: active
                        sourceComponent: upNextComponent
                    }
                }
            }

            Flickable {
                id: side
                objectName: "upNextSide"
                visible: layout.wide
                x: layout.width - 400
                width: 400
                height: layout.height
                contentHeight: sideColumn.implicitHeight + 32
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                Loader {
                    id: sideColumn
                    x: 0
                    y: 16
                    width: side.width - 16
                    active: layout.wide
                    sourceComponent: upNextComponent
                }
            }

            // The keyboard's place is kept in view as Tab moves down the page or "Up next".
            function reveal(item) {
                for (let up = item; up; up = up.parent) {
                    if (up === main || up === side) {
                        const top = item.mapToItem(up.contentItem, 0, 0).y
                        if (top < up.contentY || top + item.height > up.contentY + up.height) {
                            up.contentY = Math.max(0, Math.min(top - 16, up.contentHeight - up.height))
                        }
                        return
                    }
                }
            }
            Connections {
                target: layout.Window.window
                function onActiveFocusItemChanged() {
                    const item = layout.Window.activeFocusItem
                    if (item) {
                        layout.reveal(item)
                    }
                }
            }

            Component.onCompleted: playerArea.forceActiveFocus()
        }
    }

    Component {
        id: playerBoxComponent
        PlayerBox {
            focus: true
            play: controller.detail.play
            thumb: controller.detail.video.thumb
            resume: controller.detail.resume
            videoId: page.card.id
            videoSrc: page.card.src
            reportProgress: Session.signedIn
            card: page.card
            nextCard: controller.related.count > 0 ? controller.related.cardAt(0) : null
            // Covered by another screen, the video goes on in the mini player.
            shown: page.StackView.status !== StackView.Inactive
            onMiniPlayerRequested: page.leave()
            onNextRequested: card => page.openRelated(card)
        }
    }

    Component {
        id: livePanelComponent
        LivePanel {
            id: live
            card: page.card
            goLive: page.goLive
            pollIntervalMs: 5000
            Component.onCompleted: {
                // One player at a time: a stream replaces the mini player.
                NowPlaying.closePlayer()
                controller.followLiveChat(live.liveController)
            }
        }
    }

    Component {
        id: upNextComponent
        UpNext {
            cards: controller.related
            onOpened: card => page.openRelated(card)
        }
    }

    Shortcut {
        // Named one by one: the platform's Back binding repeats one of these, and a key
        // bound twice would only be reported as ambiguous. Backspace counts only outside
        // text: a field being edited takes it first.
        sequences: ["Esc", "Alt+Left", "Backspace", "Back"]
        enabled: page.StackView.status === StackView.Active && !page.playerFullScreen
        onActivatedAmbiguously: activated()
        onActivated: {
            // With a comment being written the key only leaves the field, so nothing typed is lost.
            const typing = page.Window.activeFocusItem
            if (typing && typing.objectName === "composer" && typing.text !== "") {
                typing.focus = false
                return
            }
            page.leave()
        }
    }
}
