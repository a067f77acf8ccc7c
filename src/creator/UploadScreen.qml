import QtQuick
import Hud
import QtQuick.Dialogs
import QtQuick.Layouts
import Videos

// Publishing a video: a file or a link, its details, and Publish. While the upload runs
// the bar shows how far it is, and Cancel stops it with the form kept.
Page {
    id: screen
    objectName: "uploadScreen"
    property int requestId
    property string initialTitle
    property string initialTags
    property string initialCategory
    property string initialVisibility

    background: HudBackground {}

    UploadController {
        id: controller
        requestId: screen.requestId
        initialTitle: screen.initialTitle
        initialTags: screen.initialTags
        initialCategory: screen.initialCategory
        initialVisibility: screen.initialVisibility
    }

    FileDialog {
        id: picker
        objectName: "filePicker"
        // "video", "audio" or "image": which slot the choice fills.
        property string kind: "video"
        title: kind === "image" ? qsTr("Poster image (optional)")
                                : kind === "audio" ? qsTr("Choose a sound file") : qsTr("Choose video")
        fileMode: FileDialog.OpenFile
        nameFilters: kind === "image" ? [qsTr("Images") + " (*.jpg *.jpeg *.png *.webp)", qsTr("All files") + " (*)"]
                   : kind === "audio" ? [qsTr("Sound files") + " (*.mp3 *.m4a *.wav *.ogg *.opus *.flac)", qsTr("All files") + " (*)"]
                   : [qsTr("Video files") + " (*.mp4 *.webm *.mov *.m4v *.mkv *.ogg)", qsTr("All files") + " (*)"]
        onAccepted: controller.choose(kind, selectedFile)
    }

    function pick(kind) {
        picker.kind = kind
        picker.open()
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "backButton"
                icon.name: "arrow_back"
                Accessible.name: qsTr("Back")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Back")
                onClicked: Navigator.close(screen.requestId)
            }
            Label {
                text: qsTr("Upload video")
                color: Theme.text
                font.pixelSize: 19
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Button {
                objectName: "goLiveAction"
                flat: true
                text: qsTr("Go live")
                Accessible.name: text
                contentItem: Row {
                    spacing: 6
                    Icon { name: "videocam"; size: 20; color: Theme.alert; anchors.verticalCenter: parent.verticalCenter }
                    Label {
                        text: qsTr("Go live")
                        color: Theme.accent
                        font.weight: Font.ExtraBold
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                onClicked: Navigator.replace(screen.requestId, "creator/GoLiveScreen.qml", {})
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "uploadScroller"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(720, scroller.width - 32)
            x: (scroller.width - width) / 2
            y: 24
            spacing: 16

            RowLayout {
                objectName: "modeSwitch"
                spacing: 0
                Layout.fillWidth: true
                Button {
                    objectName: "fileModeButton"
                    checkable: true
                    checked: !controller.linkMode
                    icon.name: "video_file"
                    text: qsTr("Video file")
                    Accessible.name: text
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1 // the two halves alike
                    onClicked: controller.linkMode = false
                }
                Button {
                    objectName: "linkModeButton"
                    checkable: true
                    checked: controller.linkMode
                    icon.name: "link"
                    text: qsTr("Paste a link")
                    Accessible.name: text
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1 // the two halves alike
                    onClicked: controller.linkMode = true
                }
            }

            SectionCard {
                title: controller.linkMode ? qsTr("Video link") : qsTr("Video")
                iconName: controller.linkMode ? "link" : "movie"
                Layout.fillWidth: true

                TextField {
                    objectName: "linkField"
                    visible: controller.linkMode
                    text: controller.link
                    placeholderText: qsTr("YouTube, Vimeo or .mp4 link")
                    Accessible.name: placeholderText
                    inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                    Layout.fillWidth: true
                    onTextEdited: controller.link = text
                }
                Label {
                    visible: controller.linkMode
                    text: qsTr("You can also paste a link from our own apps — a video from Videos or a reel from Kavrel. It plays here as itself, with its picture.")
                    color: Theme.muted
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }

                HudPanel {
                    objectName: "chosenFile"
                    visible: !controller.linkMode && controller.videoFileName !== ""
                    tint: "#2BF0A0"
                    strength: 0.4
                    padding: 10
                    Layout.fillWidth: true
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        Icon { name: "check_circle"; size: 22; color: "#2BF0A0" }
                        Label {
                            objectName: "chosenFileName"
                            text: controller.videoFileName
                            color: Theme.text
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                            Layout.fillWidth: true
                        }
                        ToolButton {
                            objectName: "clearFileButton"
                            icon.name: "close"
                            enabled: !controller.busy
                            Accessible.name: qsTr("Remove")
                            onClicked: controller.clearVideoFile()
                        }
                    }
                }
                Flow {
                    visible: !controller.linkMode
                    spacing: 10
                    Layout.fillWidth: true
                    Button {
                        objectName: "chooseVideoButton"
                        icon.name: "folder_open"
                        text: qsTr("Choose video")
                        Accessible.name: text
                        enabled: !controller.busy
                        onClicked: screen.pick("video")
                    }
                    Button {
                        objectName: "chooseSoundButton"
                        outlined: true
                        icon.name: "music_note"
                        text: qsTr("Choose a sound file")
                        Accessible.name: text
                        enabled: !controller.busy
                        onClicked: screen.pick("audio")
                    }
                }
                Label {
                    objectName: "limitHint"
                    visible: !controller.linkMode
                    text: qsTr("Up to") + " " + controller.sizeLimitMb + " MB · mp4, webm, mov, m4v, ogg · mp3, m4a, wav"
                    color: Theme.secondary
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }

            SectionCard {
                title: qsTr("Details")
                iconName: "edit_note"
                Layout.fillWidth: true

                TextField {
                    objectName: "titleField"
                    text: controller.title
                    placeholderText: qsTr("Title")
                    Accessible.name: placeholderText
                    Layout.fillWidth: true
                    onTextEdited: controller.title = text
                }
                TextArea {
                    objectName: "descriptionField"
                    text: controller.description
                    placeholderText: qsTr("Description")
                    Accessible.name: placeholderText
                    wrapMode: TextEdit.Wrap
                    Layout.fillWidth: true
                    Layout.minimumHeight: 2 * font.pixelSize * 1.4 + topPadding + bottomPadding
                    Layout.maximumHeight: 5 * font.pixelSize * 1.4 + topPadding + bottomPadding
                    onTextChanged: if (text !== controller.description) controller.description = text
                }
                Label { text: qsTr("Category"); color: Theme.muted; font.pixelSize: 13 }
                ChoiceBox {
                    objectName: "categoryBox"
                    choices: controller.categoryChoices
                    value: controller.category
                    Accessible.name: qsTr("Category")
                    Layout.fillWidth: true
                    onPicked: (value) => controller.category = value
                }
                Label { text: qsTr("Who can watch"); color: Theme.muted; font.pixelSize: 13 }
                ChoiceBox {
                    objectName: "visibilityBox"
                    choices: controller.visibilityChoices
                    value: controller.visibility
                    Accessible.name: qsTr("Who can watch")
                    Layout.fillWidth: true
                    onPicked: (value) => controller.visibility = value
                }
                TextField {
                    objectName: "tagsField"
                    text: controller.tags
                    placeholderText: qsTr("Tags (comma separated)")
                    Accessible.name: placeholderText
                    Layout.fillWidth: true
                    onTextEdited: controller.tags = text
                }
                Switch {
                    objectName: "shortSwitch"
                    text: qsTr("This is a Short (vertical, under a minute)")
                    checked: controller.isShort
                    Layout.fillWidth: true
                    onToggled: controller.isShort = checked
                }
                Switch {
                    objectName: "liveLinkSwitch"
                    visible: controller.linkMode
                    text: qsTr("This is a live stream (paste your YouTube/Twitch live link above)")
                    checked: controller.liveLink
                    Layout.fillWidth: true
                    onToggled: controller.liveLink = checked
                }
                AiTick {
                    value: controller.aiMade
                    Layout.fillWidth: true
                    onToggled: (checked) => controller.aiMade = checked
                }
                RowLayout {
                    visible: !controller.linkMode
                    spacing: 10
                    Layout.fillWidth: true
                    Icon { name: "image"; size: 20; color: Theme.muted }
                    Label {
                        objectName: "posterName"
                        text: controller.posterFileName !== "" ? controller.posterFileName : qsTr("Poster image (optional)")
                        color: controller.posterFileName !== "" ? Theme.text : Theme.muted
                        elide: Text.ElideMiddle
                        Layout.fillWidth: true
                    }
                    Button {
                        objectName: "choosePosterButton"
                        flat: true
                        icon.name: "image"
                        text: controller.posterFileName !== "" ? qsTr("Change") : qsTr("Choose")
                        Accessible.name: text
                        enabled: !controller.busy
                        onClicked: screen.pick("image")
                    }
                }
            }

            Label {
                objectName: "errorLine"
                visible: controller.error !== ""
                text: controller.error
                color: Theme.alert
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            HudPanel {
                objectName: "progressPanel"
                visible: controller.busy
                strength: 0.35
                padding: 14
                spacing: 8
                Layout.fillWidth: true
                ProgressBar {
                    objectName: "uploadProgress"
                    from: 0
                    to: 1
                    value: controller.progress
                    Layout.fillWidth: true
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    Label {
                        objectName: "progressText"
                        text: controller.progressText
                        color: Theme.text
                        font.pixelSize: 13
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "remainingText"
                        text: controller.remainingText
                        color: Theme.muted
                        font.pixelSize: 13
                    }
                    Button {
                        objectName: "cancelUploadButton"
                        outlined: true
                        icon.name: "close"
                        text: qsTr("Cancel")
                        Accessible.name: text
                        onClicked: controller.cancel()
                    }
                }
            }

            Button {
                id: publishButton
                objectName: "publishButton"
                enabled: !controller.busy
                icon.name: "cloud_upload"
                text: qsTr("Publish")
                Accessible.name: text
                Layout.fillWidth: true
                Layout.preferredHeight: 46
                contentItem: Item {
                    implicitHeight: 24
                    Row {
                        visible: controller.busy
                        spacing: 10
                        anchors.centerIn: parent
                        BusyIndicator {
                            running: controller.busy
                            width: 22
                            height: 22
                            padding: 0
                        }
                        Label {
                            text: qsTr("Uploading… keep the app open")
                            color: Theme.accentText
                            font: publishButton.font
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    Row {
                        visible: !controller.busy
                        spacing: publishButton.spacing
                        anchors.centerIn: parent
                        Icon {
                            name: publishButton.icon.name
                            size: 18
                            color: Theme.accentText
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Label {
                            text: publishButton.text
                            font: publishButton.font
                            color: Theme.accentText
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
                onClicked: controller.submit()
            }
        }
    }

    BackShortcut {
        screenItem: screen
        requestId: screen.requestId
    }
}
