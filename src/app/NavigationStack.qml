import QtQuick
import QtQuick.Controls
import Videos

// The window's stack of screens, driven by the Navigator: the home shell first, then
// every screen pushed by name.
StackView {
    id: stack
    objectName: "navigator"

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
        const page = stack.push(component, props)
        const open = stack.pages
        open[requestId] = { page: page, result: undefined }
        page.StackView.removed.connect(function () {
            const entry = open[requestId]
            delete open[requestId]
            Navigator.screenClosed(requestId, entry ? entry.result : undefined)
        })
    }

    function closeScreen(requestId, result) {
        const entry = stack.pages[requestId]
        if (!entry) {
            return
        }
        entry.result = result
        const index = entry.page.StackView.index
        if (index > 0) {
            stack.pop(stack.get(index - 1))
        }
    }

    Connections {
        target: Navigator
        function onPushRequested(requestId, screen, properties) { stack.pushScreen(requestId, screen, properties) }
        function onCloseRequested(requestId, result) { stack.closeScreen(requestId, result) }
    }

    initialItem: Component { HomeShell {} }
    Component.onCompleted: Navigator.attachStack()
}
