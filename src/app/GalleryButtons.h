// The gallery's page of the operable objects: the owner-drawn check box, the button and the radio
// group in their states. 'still': the blinking ones stand in one phase and nothing moves, for a
// screenshot that shows the same every time.
#pragma once

class QWidget;

QWidget *ButtonGalleryPage(bool still);
