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

    function component(requestId, file) {
        const component = Qt.createComponent("qrc:/Videos/" + file)
        if (component.status !== Component.Ready) {
            console.warn("cannot open", file, component.errorString())
            Navigator.screenClosed(requestId, undefined)
            return null
        }
        return component
    }

    // Remembers an open page or sheet; `finished` is its signal of leaving.
    function track(requestId, item, sheet, finished) {
        const open = stack.pages
        open[requestId] = { page: item, sheet: sheet, result: undefined }
        finished.connect(function () {
            const entry = open[requestId]
            delete open[requestId]
            if (sheet) {
                item.destroy()
            }
            Navigator.screenClosed(requestId, entry ? entry.result : undefined)
        })
    }

    function pushScreen(requestId, screen, properties) {
        const made = component(requestId, screen)
        if (made) {
            const page = stack.push(made, Object.assign({ requestId: requestId }, properties))
            track(requestId, page, false, page.StackView.removed)
        }
    }

    function replaceScreen(replacedId, requestId, screen, properties) {
        const entry = stack.pages[replacedId]
        const made = entry && !entry.sheet ? component(requestId, screen) : null
        if (made) {
            const page = stack.replace(entry.page, made, Object.assign({ requestId: requestId }, properties))
            track(requestId, page, false, page.StackView.removed)
        }
    }

    function openSheet(requestId, sheet, properties) {
        const made = component(requestId, sheet)
        if (!made) {
            return
        }
        const popup = made.createObject(stack, Object.assign({ requestId: requestId }, properties))
        track(requestId, popup, true, popup.closed)
        popup.open()
    }

    function closeScreen(requestId, result) {
        const entry = stack.pages[requestId]
        if (!entry) {
            return
        }
        entry.result = result
        if (entry.sheet) {
            entry.page.close()
            return
        }
        const index = entry.page.StackView.index
        if (index > 0) {
            stack.pop(stack.get(index - 1))
        }
    }

    Connections {
        target: Navigator
        function onPushRequested(requestId, screen, properties) { stack.pushScreen(requestId, screen, properties) }
        function onSheetRequested(requestId, sheet, properties) { stack.openSheet(requestId, sheet, properties) }
        function onReplaceRequested(replacedId, requestId, screen, properties) {
            stack.replaceScreen(replacedId, requestId, screen, properties)
        }
        function onCloseRequested(requestId, result) { stack.closeScreen(requestId, result) }
    }

    // The window's messages, above sheets and dialogs too.
    MessageBar {}

    initialItem: Component { HomeShell {} }
    Component.onCompleted: Navigator.attachStack()
}
