import QtQuick
import QtQuick.Controls
import Videos

// The application root: every screen lives in the navigator, which sits inside the
// zoom host, inside the placements host, so both stay put while screens change.
Item {
    id: root
    anchors.fill: parent

    // Pushed pages, by request id, with the result each closes with.
    property var pages: ({})

    function pushScreen(requestId, screen, properties) {
        const component = Qt.createComponent("qrc:/Videos/" + screen)
        if (component.status !== Component.Ready) {
            console.warn("cannot open", screen, component.errorString())
            Navigator.screenClosed(requestId, undefined)
            return
        }
        const props = Object.assign({ requestId: requestId }, properties)
        const page = navigator.push(component, props)
        pages[requestId] = { page: page, result: undefined }
        page.StackView.removed.connect(function () {
            const entry = pages[requestId]
            delete pages[requestId]
            Navigator.screenClosed(requestId, entry ? entry.result : undefined)
        })
    }

    function closeScreen(requestId, result) {
        const entry = pages[requestId]
        if (!entry) {
            return
        }
        entry.result = result
        const index = entry.page.StackView.index
        if (index > 0) {
            navigator.pop(navigator.get(index - 1))
        }
    }

    Connections {
        target: Navigator
        function onPushRequested(requestId, screen, properties) { root.pushScreen(requestId, screen, properties) }
        function onCloseRequested(requestId, result) { root.closeScreen(requestId, result) }
    }

    PlacesHost {
        anchors.fill: parent

        ZoomHost {
            anchors.fill: parent

            // The backdrop and a spinner make the first frame; the shell is built right
            // after, without holding that frame back.
            HudBackground {
                anchors.fill: parent
                visible: navigator.depth === 0
                BusyIndicator {
                    anchors.centerIn: parent
                    running: parent.visible
                }
            }

            StackView {
                id: navigator
                objectName: "navigator"
                anchors.fill: parent
            }

            Loader {
                id: shellLoader
                asynchronous: true
                active: false
                sourceComponent: Component { HomeShell {} }
                onLoaded: navigator.push(item, {}, StackView.Immediate)
            }

            // Started once the first frame is on screen.
            Connections {
                target: root.Window.window
                enabled: !shellLoader.active
                function onFrameSwapped() { shellLoader.active = true }
            }
        }
    }
}
