.pragma library

// Enter and Return press a focused button, as Space does.
function press(button, event) {
    if (button.checkable) {
        button.toggle()
        button.toggled()
    }
    button.clicked()
    event.accepted = true
}
