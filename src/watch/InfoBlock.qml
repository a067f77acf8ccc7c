import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Videos

// Title, statistics, the row of actions, the channel and the description.
ColumnLayout {
    id: info
    required property WatchController watch
    required property string videoSrc
    readonly property var detail: watch.detail

    spacing: 12

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        Label {
            Layout.fillWidth: true
            text: info.detail.video.title
            color: Theme.text
            font.pixelSize: 19
            font.bold: true
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        AiBadge { visible: info.detail.video.aiMade }
        Label {
            Layout.fillWidth: true
            text: info.watch.statsLine
            color: Theme.muted
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
    }

    Flow {
        Layout.fillWidth: true
        spacing: 10
        PillButton {
            iconName: info.watch.liked ? "thumb_up" : "thumb_up_off_alt"
            text: VFormat.compactNum(info.watch.likeCount)
            Accessible.name: qsTr("Like")
            active: info.watch.liked
            enabled: !info.watch.likeBusy
            onClicked: info.watch.toggleLike()
        }
        PillButton {
            iconName: info.watch.inWatchLater ? "watch_later" : "schedule"
            text: qsTr("Watch later")
            active: info.watch.inWatchLater
            onClicked: info.watch.toggleWatchLater()
        }
        PillButton {
            iconName: "playlist_add"
            text: qsTr("Save")
            onClicked: info.watch.saveToPlaylist()
        }
        PillButton {
            iconName: "share"
            text: qsTr("Share")
            onClicked: info.watch.share()
        }
        PillButton {
            visible: !info.detail.isOwner
            iconName: "outlined_flag"
            text: qsTr("Report")
            onClicked: info.watch.reportVideo()
        }
    }

    ChannelPanel {
        Layout.fillWidth: true
        channel: info.watch.channel
        isOwner: info.detail.isOwner
        videoSrc: info.videoSrc
        onSubscribeClicked: info.watch.toggleSubscription()
    }

    DescriptionBox {
        Layout.fillWidth: true
        visible: info.detail.description !== "" || info.detail.tags !== ""
        description: info.detail.description
        tags: info.watch.tagsLine
    }
}
