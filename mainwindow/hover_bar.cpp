// The hover icon bar: small icons come up over the picture, grow under the pointer and
// hide again after ten seconds or when the context menu opens.
#include "mainwindow/Unit1.h"

namespace quelvar {

namespace {
// Enabling a running timer changes nothing: the ten seconds run from the first move.
void Enable(QTimer* timer) {
    if (!timer->isActive())
        timer->start();
}
} // namespace

void TForm1::Image1MouseMove() {
    const bool learning = Lernmodusein1->isChecked();
    if (learning) {
        Image18->show();
        Image19->hide();
        Image14->hide();
        Image15->show();
        Image16->hide();
        Image17->show();
    }
    Image7->show();
    Image3->hide();
    Image6->show();
    Image4->hide();
    Image5->show();
    Image2->hide();
    // In the learning mode the icons stay on screen for good.
    if (!learning)
        Enable(Timer1);
}

void TForm1::Image7MouseMove() {
    Image3->show();
    Image7->hide();
}

void TForm1::Image6MouseMove() {
    Image4->show();
    Image6->hide();
}

void TForm1::Image5MouseMove() {
    Image2->show();
    Image5->hide();
}

void TForm1::Image15MouseMove() {
    Image14->show();
    Image15->hide();
}

void TForm1::Image17MouseMove() {
    Image16->show();
    Image17->hide();
}

void TForm1::Image18MouseMove() {
    Image19->show();
    Image18->hide();
}

void TForm1::Label1MouseMove() { Timer1->stop(); }

void TForm1::Label2MouseMove() { Timer1->stop(); }

void TForm1::Timer1Timer() {
    Image7->hide();
    Image6->hide();
    Image5->hide();
    Image4->hide();
    Image3->hide();
    Image2->hide();
    Timer1->stop();
}

void TForm1::PopupMenu1Popup() { Timer1Timer(); }

} // namespace quelvar
